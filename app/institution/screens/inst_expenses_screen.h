#pragma once

#include "core/json.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace ledgio {

class AppState;
class InstExpenseListModel;
class OpenScreens;
class RecordLists;

// The institution's running expenses of one month (the current one when it
// opens; earlier and later months by the arrows, without limit) with their
// total, the add sheet (dated at the moment of saving, put first in the
// list) and deletion at once. An expense is found by its id in the whole
// list, whatever month is shown. Every change is saved with the expense
// list in one transaction, then the frame is told through `onChanged`.
class InstExpensesScreen : public QWidget
{
    Q_OBJECT

public:
    InstExpensesScreen(RecordLists& lists, AppState& state, std::function<void()> onChanged = {},
                       QWidget* parent = nullptr);

    void refresh();
    void shiftMonth(int step);
    void showAdd();
    void deleteExpense(int row);

    const QDate& month() const { return m_month; }
    QString monthText() const;
    QString totalText() const;
    const RecordList& filtered() const { return m_filtered; }

    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QPushButton* addButton() const { return m_add; }
    QTableView* view() const { return m_view; }

private:
    void build();
    void save();

    RecordLists& m_lists;
    OpenScreens* m_openForms = nullptr;  // the sheets open over the lists, which they hold
    AppState& m_state;
    std::function<void()> m_onChanged;
    QString m_language;
    QString m_currency;
    QDate m_month;
    RecordList m_filtered;
    QWidget* m_content = nullptr;
    InstExpenseListModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_monthLabel = nullptr;
    QWidget* m_total = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QPushButton* m_add = nullptr;
};

}  // namespace ledgio
