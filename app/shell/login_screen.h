#pragma once

#include "shell/restore_account_dialog.h"
#include "core/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace ledgio {

class AppState;

// The owner's sign-in: Google sign-in with the link of this device to the
// account, restore by account ID or through Google, and the way to the
// seller login. Every success leaves the owner signed in on the
// account-type screen.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    // A Google account signed in for the login: {"email", "idToken"}.
    using SignIn = std::function<QCoro::Task<std::optional<Json>>()>;

    explicit LoginScreen(AppState& state, QWidget* parent = nullptr);

    static bool isAccountId(const QString& text);  // after trimming and upper-casing

    // The Google sign-in the screen uses; the desktop browser sign-in unless replaced.
    static void setSignIn(SignIn signIn);

    bool isBusy() const { return m_busy; }
    RestoreAccountDialog* restoreDialog() const { return m_restoreDialog; }

Q_SIGNALS:
    // The owner is signed in: the account-type screen replaces every page.
    void accountReady();
    // The seller and supervisor login was asked for.
    void sellerLoginRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBrandPanel();
    QWidget* buildCard();
    void setBusy(bool busy);
    void updateLayout();
    void showRestoreDialog();
    void openSellerLogin();

    struct GoogleAccount
    {
        QString email;
        QString idToken;
    };
    // The account Google gives; nothing when the user stopped, or (with a red
    // bar of `missingTokenKey`) when it came without an ID token. Ends the
    // busy state whenever it gives nothing.
    QCoro::Task<std::optional<GoogleAccount>> chooseGoogleAccount(const char* missingTokenKey);
    // The service's answer to linking the account; nothing, with the red
    // "link_failed" bar and the busy state ended, when the link failed.
    QCoro::Task<std::optional<Json>> linkGoogleAccount(GoogleAccount account);
    // The account the service named, or this computer's handle.
    QString accountIdOf(const Json& reply) const;
    QCoro::Task<> signIn();
    QCoro::Task<> signInRestore();
    QCoro::Task<> restoreById(QPointer<RestoreAccountDialog> dialog, QString id);
    // Another account than the one whose data is here: the data goes first.
    QCoro::Task<> ensureCleanForAccount(QString accountId);
    // Signs this computer in as the owner of the account, its data cleared
    // first when it held another account's.
    QCoro::Task<> enterAccount(QString accountId);
    QCoro::Task<> linkAndPull(QString accountId);
    QCoro::Task<> maybeShowEvictedNotice();

    AppState& m_state;
    bool m_busy = false;
    QWidget* m_brandPanel = nullptr;
    QWidget* m_narrowHeader = nullptr;
    QWidget* m_narrowPrivacy = nullptr;
    QPushButton* m_googleButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_sellerButton = nullptr;
    QPointer<RestoreAccountDialog> m_restoreDialog;
};

}  // namespace ledgio
