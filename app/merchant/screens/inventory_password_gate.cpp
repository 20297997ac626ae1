/*
 * Decides whether the user may enter the inventory, and clears the local lock when the server asks
 * for it. checkInvPassword reads the lock state, runs a password dialog if needed and answers true
 * or false; a forgotten password or too many wrong ones lead on to the recovery wizard or the
 * support message, started on their own after the refusal. Screens and dialogs are held by
 * QPointer, because either can be destroyed during a wait. The AppState is held by plain reference
 * or pointer and must outlive these coroutines.
 */
#include "merchant/screens/inventory_password_gate.h"
#include "core/detached.h"

#include "l10n/app_localizations.h"
#include "l10n/inventory_password_texts.h"
#include "core/app_state.h"
#include "merchant/screens/inventory_otp_screen.h"
#include "merchant/inventory_password_service.h"
#include "core/ledgio_api.h"
#include "kit/snack.h"
#include "kit/message_dialog.h"
#include "kit/navigator.h"
#include "kit/password_prompt_dialog.h"

#include <QPointer>
#include "kit/dialog_runner.h"

namespace ledgio {

namespace {
void redSnack(QWidget* context, const QString& text)
{
    showAppSnack(context, SnackBar::coloured(text, SnackBar::kFailure));
}

// Takes its arguments by value because it runs detached, after the caller's own locals are gone.
QCoro::Task<> showSupportDialog(QPointer<QWidget> screen, QString lang, QString accountId)
{
    if (!screen)
        co_return;
    const QString text = LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_support_send_id")) + QLatin1Char('\n')
                         + accountId + QStringLiteral("\n\n") + InventoryPasswordTexts::supportContactLines();
    co_await MessageDialog::show(screen, lang, LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_wrong_title")),
                                 text, QStringLiteral("🔒"));
}

// Opens the wizard with the stored recovery phone and, once it reports success, asks the user to
// try again; it does not open the inventory itself. Leaving the wizard by its back button gives no
// value, and then nothing more happens.
QCoro::Task<> openRecovery(QPointer<QWidget> screen, AppState* state)
{
    auto& service = InventoryPasswordService::instance();
    const QString accountId = state->userHandle();
    const auto storedPhone = co_await service.getPhone();
    const auto storedCode = co_await service.getPhoneCode();
    if (!screen)
        co_return;
    // A store that failed is not a missing phone.
    if (!storedPhone.ok() || !storedCode.ok()) {
        redSnack(screen, InventoryPasswordTexts::lockUnreadable(state->language()));
        co_return;
    }
    // Two levels are at work: the outcome says whether the read succeeded, and the optional inside
    // it whether a phone was ever stored. The value is opened only after both reads are known to
    // have succeeded.
    const std::optional<QString>& phone = *storedPhone.value;
    const std::optional<QString>& code = *storedCode.value;
    Navigator* navigator = Navigator::of(screen);
    if (!navigator)
        co_return;
    auto* wizard = new InventoryOtpScreen(OtpFlowType::recoverPassword, phone,
                                          code ? *code : QStringLiteral("+966"), accountId, *state);
    const Navigator::Result result = co_await navigator->push(wizard);
    if (!screen || !result || !result->toBool())
        co_return;
    showAppSnack(screen, SnackBar::coloured(LedgioLocalizations::t(state->language(), QStringLiteral("inv_pwd_new_set_retry")), SnackBar::kSuccess));
}
}  // namespace

// Gives true when the lock is off or the right password was entered, and false in every other
// case, including an unreadable store and a screen that has gone. With the lock off no dialog
// appears and the screen is not needed.
QCoro::Task<bool> InventoryPasswordGate::checkInvPassword(QWidget* screenWidget, AppState& state)
{
    QPointer<QWidget> screen(screenWidget);
    auto& service = InventoryPasswordService::instance();
    const auto lock = co_await service.lockState();
    if (lock == InventoryPasswordService::LockState::Off)
        co_return true;
    if (!screen)
        co_return false;
    const QString lang = state.language();
    // A lock that cannot be read counts as closed: a failing store must not open the inventory.
    if (lock == InventoryPasswordService::LockState::Unavailable) {
        redSnack(screen, InventoryPasswordTexts::lockUnreadable(lang));
        co_return false;
    }

    QPointer<PasswordPromptDialog> dialog =
            new PasswordPromptDialog(lang, LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_lock_title")),
                                     LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_enter")),
                                     LedgioLocalizations::t(lang, QStringLiteral("cancel")),
                                     LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_enter_btn")),
                                     LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_forgot")), screen);
    dialog->setObjectName(QLatin1String(kDialogName));

    // The dialog ends once with its outcome; each entry is checked on its own.
    enum Outcome { Refused = 0, Allowed = 1, Forgotten = 2, TooManyWrong = 3 };
    // Shared with the coroutines below, because the count has to last over several entries while
    // each check is a coroutine of its own.
    auto wrong = std::make_shared<int>(0);
    QObject::connect(dialog.data(), &PasswordPromptDialog::answered, dialog.data(), [dialog, wrong, lang](int choice) {
        if (choice == PasswordPromptDialog::Cancel) {
            dialog->done(Refused);
            return;
        }
        if (choice == PasswordPromptDialog::Forgot) {
            dialog->done(Forgotten);
            return;
        }
        // Set before the check starts and taken back once it answers, to mark the dialog as
        // occupied in between.
        dialog->setBusy(true);
        detached([](QPointer<PasswordPromptDialog> dialog, std::shared_ptr<int> wrong, QString lang) -> QCoro::Task<> {
            const auto attempt = co_await InventoryPasswordService::instance().tryPassword(dialog->text());
            // The dialog may have been closed or destroyed during the check; the late answer is
            // then dropped, even a right one.
            if (!dialog || !dialog->isVisible())
                co_return;
            dialog->setBusy(false);
            using Result = InventoryPasswordService::Attempt::Result;
            switch (attempt.result) {
            case Result::Right:
                dialog->done(Allowed);
                co_return;
            case Result::Unavailable:
                dialog->setError(InventoryPasswordTexts::lockUnreadable(lang));
                co_return;
            // A forced wait, like an unreadable store, shows its message and leaves the count
            // alone; only a really wrong password adds to it.
            case Result::MustWait:
                dialog->setError(InventoryPasswordTexts::mustWait(lang, attempt.secondsToWait));
                co_return;
            case Result::Wrong:
                break;
            }
            ++*wrong;
            // The first and second wrong entries clear the field and show 1 or 2 of 3; the third
            // closes the dialog with TooManyWrong.
            if (*wrong >= 3) {
                dialog->done(TooManyWrong);
                co_return;
            }
            dialog->clearText();
            dialog->setError(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_wrong_title")) + QStringLiteral(". ")
                             + LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_wrong_attempt")) + QLatin1Char(' ')
                             + QString::number(*wrong) + QLatin1Char(' ')
                             + LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_of_3")));
        }(dialog, wrong, lang));
    });
    dialog->field()->setFocus();

    // With no result the value becomes -1, which matches none of the outcomes and so ends as a
    // refusal.
    const int outcome = (co_await DialogRunner::run(dialog)).value_or(-1);
    if (!screen)
        co_return false;
    if (outcome == Allowed)
        co_return true;
    // Both follow-ups are detached, so the caller gets its false at once and does not wait for the
    // wizard or the message. After a recovery the user has to pass this check again.
    if (outcome == Forgotten)
        detached(openRecovery(screen, &state));
    else if (outcome == TooManyWrong)
        detached(showSupportDialog(screen, lang, state.userHandle()));
    co_return false;
}

// Asks the server whether the password of this device and user is to be reset, and does nothing if
// not. The local lock is removed first, and the user is told only when that has been stored.
QCoro::Task<> InventoryPasswordGate::checkAdminPasswordReset(QWidget* screenWidget, AppState& state)
{
    QPointer<QWidget> screen(screenWidget);
    const bool reset = co_await LedgioApi::checkInvPwdReset(state.deviceId(), state.userHandle());
    if (!reset || !screen)
        co_return;
    auto& service = InventoryPasswordService::instance();
    const QString lang = state.language();
    // The second write runs only if the first succeeded, so the lock is not switched off while the
    // old password is still stored. A failure of either one counts as a reset that was not stored.
    const bool cleared = (co_await service.clearPassword()).ok() && (co_await service.setEnabled(false)).ok();
    if (!screen)
        co_return;
    if (!cleared) {
        redSnack(screen, InventoryPasswordTexts::resetNotStored(lang));
        co_return;
    }
    co_await MessageDialog::show(screen, lang, QString(), LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_reset_msg")),
                                 QStringLiteral("🔓"), true);
}

}  // namespace ledgio
