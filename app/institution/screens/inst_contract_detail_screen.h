#pragma once

#include "core/json.h"
#include "institution/screens/contract_doors.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QPushButton;
class QToolButton;

namespace ledgio {

class AppState;
class PageTitleBar;
class RecordLists;

// One contract: what was invoiced, collected and is pending, the customer
// box button (and, for the owner, the deal expenses button and the deal
// report action), and its payments with the official invoice, the paid
// toggle and deletion at once. It reads the contract from the held lists
// by its id on every refresh, and refreshes when a page it opened closes.
class InstContractDetailScreen : public QWidget
{
    Q_OBJECT

public:
    InstContractDetailScreen(RecordLists& lists, std::string contractId, AppState& state,
                             std::function<void()> onChanged = {}, ContractDoors doors = {},
                             QWidget* parent = nullptr);

    void refresh();
    void togglePaid(int index);
    void deletePayment(int index);
    void openCustomerBox();
    void openDealExpenses();
    void openDealReport();
    void openOfficialInvoice(int index);

    std::optional<Record> contract() const;
    QPushButton* customerBoxButton() const { return m_boxButton; }
    QPushButton* dealExpensesButton() const { return m_expensesButton; }
    QToolButton* reportAction() const { return m_reportAction; }
    QWidget* paymentsArea() const { return m_rows; }

private:
    void build();
    void saved();
    void financeButtons(QWidget* holder);
    void reportActions(PageTitleBar* bar);
    QWidget* paymentRow(const Record& payment, int index);
    // Changes the payment at `index` as the list shows it (`change` is handed
    // the contract, the index and the payment shown) and saves the contracts.
    using PaymentChange = bool (*)(Record& contract, std::size_t hint, const Json& asked);
    void changePayment(int index, PaymentChange change);
    void openPage(QWidget* page);
    bool isOwner() const;

    RecordLists& m_lists;
    std::string m_id;
    AppState& m_state;
    std::function<void()> m_onChanged;
    ContractDoors m_doors;
    QString m_language;
    QString m_currency;
    QWidget* m_content = nullptr;
    PageTitleBar* m_bar = nullptr;
    QWidget* m_cards = nullptr;
    QWidget* m_rows = nullptr;
    QPushButton* m_boxButton = nullptr;
    QPushButton* m_expensesButton = nullptr;
    QToolButton* m_reportAction = nullptr;
};

}  // namespace ledgio
