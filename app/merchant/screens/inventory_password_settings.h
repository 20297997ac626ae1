#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace ledgio {

class AppState;

// The inventory password dialogs of the settings page. Each takes the page
// (`page`: the dialogs open over it, and nothing more is shown once it is
// gone) and the application state (language, account ID). They store
// through InventoryPasswordService and say in red when a store step fails,
// stopping there.
//
// The settings page's switch:
//   on  -> showSetPasswordDialog; turn the page's flag on when it gives true.
//   off -> turnOff; turn the flag off when it gives true.
// While the flag is on: "change password" -> showChangePasswordDialog,
// "change phone" -> showChangePhoneDialog with the account ID.
class InventoryPasswordSettings
{
public:
    // The set-password sheet. True when the password, phone and country code
    // were stored and the protection is on ("inv_pwd_activated" was shown).
    static QCoro::Task<bool> showSetPasswordDialog(QWidget* page, AppState& state);

    // Asks for the current password. True when it is right; false when it is
    // wrong ("inv_pwd_wrong_title" in red), when the dialog was closed, or
    // when wrong entries make the next try wait.
    static QCoro::Task<bool> showVerifyPasswordDialog(QWidget* page, AppState& state);

    // The verify dialog, then the set-password sheet. True when a new
    // password was stored.
    static QCoro::Task<bool> showChangePasswordDialog(QWidget* page, AppState& state);

    // "Do you remember the current password?": yes -> the verify dialog; no
    // -> the recovery wizard on the stored phone. Then the wizard that
    // stores a new phone. Completes when the sequence ends.
    static QCoro::Task<> showChangePhoneDialog(QWidget* page, AppState& state, QString accountId);

    // The verify dialog, then the protection off. True when it is off.
    static QCoro::Task<bool> turnOff(QWidget* page, AppState& state);

    static constexpr char kRememberDialogName[] = "rememberPasswordDialog";
    static constexpr char kVerifyDialogName[] = "verifyInventoryPasswordDialog";
};

}  // namespace ledgio
