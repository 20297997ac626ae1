#pragma once

#include "models/customer_record.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ledgio {

class AppState;
class CustomerFilterModel;
class CustomerListModel;

// The shop's customers: the summary cards, a search and four filters over
// the list, and the rows with their balances, overdue tags and last
// payments. It changes the frame's own list in place and then calls the
// frame's save callback. A row opens the customer's page.
class CustomersScreen : public QWidget
{
    Q_OBJECT

public:
    CustomersScreen(AppState& state, RecordList& customers, std::function<void()> onSave, QString currency,
                    QWidget* parent = nullptr);

    // Works every figure out again from the list.
    void refresh();

    // The add sheet without a position, the edit sheet with one.
    void showAdd(std::optional<int> position = std::nullopt);
    void confirmDelete(int position);
    void openDetails(int position);

    QLineEdit* searchField() const { return m_search; }
    QTableView* view() const { return m_view; }
    CustomerFilterModel* shownRows() const { return m_filter; }
    QPushButton* chip(CustomerRecord::Filter filter) const;
    QPushButton* addButton() const { return m_add; }
    // The texts of the three summary cards: receivables, overdue, count.
    QStringList cardTexts() const;
    // The text shown instead of rows, or "" when rows are shown.
    QString emptyText() const;

private:
    void changed();
    void rebuildCards();
    int positionAtRow(int row) const;

    AppState& m_state;
    RecordList& m_customers;
    std::function<void()> m_onSave;
    QString m_currency;
    QString m_language;

    CustomerListModel* m_model = nullptr;
    CustomerFilterModel* m_filter = nullptr;
    QVBoxLayout* m_cardsHolder = nullptr;
    QWidget* m_cards = nullptr;
    QStringList m_cardTexts;
    QLineEdit* m_search = nullptr;
    QButtonGroup* m_chips = nullptr;
    QList<QPushButton*> m_chipButtons;
    QPushButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
