#pragma once

#include "core/service_outcome.h"
#include "seller/seller_account.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ledgio {

class AppState;

// Where the owner adds, edits and deletes the accounts of his sellers and
// supervisors. Lists what the seller service holds and reloads it after
// every change; keeps no changes of its own.
class UserManagementScreen : public QWidget
{
    Q_OBJECT

public:
    explicit UserManagementScreen(AppState& state, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::vector<SellerAccount>& accounts() const { return m_accounts; }

    QCoro::Task<> reload();
    QCoro::Task<> addSeller();
    QCoro::Task<> editSeller(SellerAccount account);
    QCoro::Task<> deleteSeller(SellerAccount account);
    // Runs one change of the seller accounts: a refusal shows its reason in
    // red; otherwise the list is read again and `doneKey` shows in green.
    QCoro::Task<> applyChange(std::function<QCoro::Task<ServiceOutcome<>>()> change, const char* doneKey);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ownerCard();
    QWidget* accountIdCard();
    QWidget* accountCard(const SellerAccount& account);
    void showAccounts();
    void placeAddButton();
    void snack(const QString& text, QRgb color);

    AppState& m_state;
    QString m_language;
    std::vector<SellerAccount> m_accounts;
    bool m_loading = true;
    QStackedWidget* m_body = nullptr;
    QVBoxLayout* m_accountList = nullptr;
    QPushButton* m_add = nullptr;
    QWidget* m_messages = nullptr;
};

}  // namespace ledgio
