#pragma once

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class AppState;
class ExpenseListModel;

// The shop's expenses: the total banner and one row per expense in stored
// order, with add, edit and delete. It changes the frame's own list in
// place and then calls the frame's save callback. The texts follow the
// language and the currency of the application state.
class ExpensesScreen : public QWidget
{
    Q_OBJECT

public:
    ExpensesScreen(AppState& state, RecordList& expenses, std::function<void()> onSave, QWidget* parent = nullptr);

    void refresh();
    void showAdd();
    void showEdit(int position);
    void confirmDelete(int position);

    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    QString totalText() const;
    QString emptyText() const;

private:
    void build();
    void changed();

    AppState& m_state;
    RecordList& m_expenses;
    std::function<void()> m_onSave;
    QString m_language;
    QString m_currency;

    QWidget* m_content = nullptr;
    ExpenseListModel* m_model = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_total = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
