#pragma once

#include "seller/seller_sign_in.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ledgio {

class AppState;

// The sign-in of a seller or a supervisor on a shop computer: the owner's
// account ID and the account's password, nothing else. Opened over the
// owner's login, which its "Login as owner" button goes back to. A
// successful sign-in changes the state, and the root screen then shows the
// staff home in place of every page.
class SellerLoginScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SellerLoginScreen(AppState& state, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    // The brand shown, once read.
    QString brandName() const;

Q_SIGNALS:
    // "Login as owner" was pressed; the screen closes its route too.
    void ownerLoginRequested();
    // The brand was read and shown.
    void brandLoaded();

private:
    QWidget* buildCard();
    QString t(const char* key) const;
    void setBusy(bool busy);
    void startSignIn();
    QCoro::Task<> signIn(QString accountId, QString password);
    QCoro::Task<> loadBrand();
    void backToOwnerLogin();

    AppState& m_state;
    QString m_language;
    bool m_busy = false;
    QString m_brandText;
    QLabel* m_brandTile = nullptr;
    QLabel* m_brandName = nullptr;
    QLineEdit* m_accountId = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_login = nullptr;
    QLabel* m_loginIcon = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ownerLogin = nullptr;
};

}  // namespace ledgio
