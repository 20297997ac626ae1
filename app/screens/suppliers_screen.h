#pragma once

#include "utils/json.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ledgio {

class AppState;
class SupplierListModel;

// The shop's suppliers: what is owed to them, what was paid over time, and
// the rows with their debts and last payments. It changes the frame's own
// list in place and then calls the frame's save callback. A row opens the
// supplier's page.
class SuppliersScreen : public QWidget
{
    Q_OBJECT

public:
    SuppliersScreen(AppState& state, RecordList& suppliers, std::function<void()> onSave, QString currency,
                    QWidget* parent = nullptr);

    void refresh();
    void showAdd(std::optional<int> position = std::nullopt);
    void confirmDelete(int position);
    void openDetails(int position);

    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    QStringList cardTexts() const { return m_cardTexts; }
    QString emptyText() const;

private:
    void changed();

    AppState& m_state;
    RecordList& m_suppliers;
    std::function<void()> m_onSave;
    QString m_currency;
    QString m_language;

    SupplierListModel* m_model = nullptr;
    QVBoxLayout* m_cardsHolder = nullptr;
    QWidget* m_cards = nullptr;
    QStringList m_cardTexts;
    QPushButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
