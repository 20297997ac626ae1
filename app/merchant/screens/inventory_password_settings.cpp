/*
 * Runs the password and phone dialogs of the inventory lock as coroutines that wait for one
 * dialog, screen or store call after another. Proof that the user may change something comes
 * first: a new password and switching the lock off go through the verify dialog, a new phone
 * through that dialog or a recovery screen. New values are then written through
 * InventoryPasswordService, and a failed write ends the sequence with a red message. The page can
 * be destroyed during a wait, so it is held in a QPointer and tested again before a message is
 * shown on it.
 */
#include "merchant/screens/inventory_password_settings.h"

#include "l10n/app_localizations.h"
#include "l10n/inventory_password_texts.h"
#include "core/app_state.h"
#include "merchant/screens/inventory_otp_screen.h"
#include "merchant/inventory_password_service.h"
#include "kit/snack.h"
#include "kit/navigator.h"
#include "kit/password_prompt_dialog.h"
#include "merchant/screens/set_inventory_password_sheet.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "kit/dialog_runner.h"
#include "kit/plain_label.h"

namespace ledgio {

namespace {
// The page is passed on untested, so callers check their own QPointer first.
void snack(QWidget* page, const QString& text, bool success)
{
    showAppSnack(page, SnackBar::coloured(text, success ? SnackBar::kSuccess : SnackBar::kFailure));
}

// Yes, no, or nothing when closed without an answer.
QCoro::Task<std::optional<bool>> askRemember(QWidget* page, QString lang)
{
    // As a child of the page the dialog is destroyed with it, so after the wait the code uses the
    // returned number and does not touch the dialog.
    QPointer<QDialog> dialog = new QDialog(page);
    dialog->setObjectName(QLatin1String(InventoryPasswordSettings::kRememberDialogName));
    dialog->setModal(true);
    dialog->setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    dialog->setWindowTitle(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_title_change_phone")));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = plainLabel(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_title_change_phone")), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* question = plainLabel(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_remember_q")), dialog);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* no = new QPushButton(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_no_remember")), dialog);
    no->setObjectName(QStringLiteral("noButton"));
    auto* yes = new QPushButton(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_yes_remember")), dialog);
    yes->setObjectName(QStringLiteral("yesButton"));
    row->addWidget(no);
    row->addWidget(yes);
    layout->addLayout(row);
    // The codes are 1 for no and 2 for yes. Escape or the title bar rejects a QDialog with 0,
    // which stays distinct from both. Note that 1 equals QDialog::Accepted and still means no
    // here.
    QObject::connect(no, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(1); });
    QObject::connect(yes, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(2); });
    // A run that gives no code becomes -1, which like 0 matches neither answer and ends as
    // nullopt.
    const int answer = (co_await DialogRunner::run(dialog)).value_or(-1);
    if (answer == 1)
        co_return false;
    if (answer == 2)
        co_return true;
    co_return std::nullopt;
}
}  // namespace

// Collects the values in the sheet, then stores them in four separate writes, each awaited before
// the next. The writes do not depend on the page: if it closes halfway they continue, and only the
// messages are dropped.
QCoro::Task<bool> InventoryPasswordSettings::showSetPasswordDialog(QWidget* pageWidget, AppState& state)
{
    QPointer<QWidget> page(pageWidget);
    const QString lang = state.language();
    QPointer<SetInventoryPasswordSheet> sheet = new SetInventoryPasswordSheet(lang, page);
    co_await DialogRunner::run(sheet);
    // The sheet is gone when the page was destroyed under it, so the pointer is tested before
    // saved() is asked.
    if (!sheet || !sheet->saved())
        co_return false;
    // Copied out now, because the sheet need not outlive the waits below.
    const QString password = sheet->password();
    const QString phone = sheet->phone();
    const QString code = sheet->countryCode();

    auto& service = InventoryPasswordService::instance();
    if (!(co_await service.setPassword(password)).ok()) {
        if (page)
            snack(page, InventoryPasswordTexts::passwordNotStored(lang), false);
        co_return false;
    }
    if (!(co_await service.setPhone(phone)).ok()) {
        if (page)
            snack(page, InventoryPasswordTexts::phoneNotStored(lang), false);
        co_return false;
    }
    if (!(co_await service.setPhoneCode(code)).ok()) {
        if (page)
            snack(page, InventoryPasswordTexts::phoneCodeNotStored(lang), false);
        co_return false;
    }
    // The switch comes last, so a failure in one of the three writes above returns before this
    // sequence turns the protection on.
    if (!(co_await service.setEnabled(true)).ok()) {
        if (page)
            snack(page, InventoryPasswordTexts::protectionNotSwitchedOn(lang), false);
        co_return false;
    }
    // A page that closed during the writes gives false, although all four of them went through.
    if (!page)
        co_return false;
    snack(page, LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_activated")), true);
    co_return true;
}

// Gets one entry from the dialog and makes one attempt with it. There is no retry loop: after a
// wrong entry the caller receives false and the user has to start again.
QCoro::Task<bool> InventoryPasswordSettings::showVerifyPasswordDialog(QWidget* pageWidget, AppState& state)
{
    QPointer<QWidget> page(pageWidget);
    const QString lang = state.language();
    QPointer<PasswordPromptDialog> dialog = new PasswordPromptDialog(
            lang, LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_enter_current")),
            LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_label")),
            LedgioLocalizations::t(lang, QStringLiteral("cancel")),
            LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_verify_btn")), QString(), page);
    dialog->setObjectName(QLatin1String(kVerifyDialogName));
    // The dialog ends once: "verify" accepts it, anything else rejects it.
    QObject::connect(dialog.data(), &PasswordPromptDialog::answered, dialog.data(), [d = dialog.data()](int choice) {
        d->done(choice == PasswordPromptDialog::Confirm ? QDialog::Accepted : QDialog::Rejected);
    });
    dialog->field()->setFocus();
    // Three outcomes end here as false: the dialog destroyed with its page, a rejection, and a run
    // without a code, which becomes -1.
    const int choice = (co_await DialogRunner::run(dialog)).value_or(-1);
    if (!dialog || choice != QDialog::Accepted)
        co_return false;
    const QString typed = dialog->text();

    const auto attempt = co_await InventoryPasswordService::instance().tryPassword(typed);
    using Result = InventoryPasswordService::Attempt::Result;
    // Success is returned without looking at the page, so a caller that wants to show something
    // next must test the page itself.
    if (attempt.result == Result::Right)
        co_return true;
    if (!page)
        co_return false;
    // A forced wait and an unreadable lock get their own texts, so that neither is reported as a
    // wrong password.
    if (attempt.result == Result::MustWait)
        snack(page, InventoryPasswordTexts::mustWait(lang, attempt.secondsToWait), false);
    else if (attempt.result == Result::Unavailable)
        snack(page, InventoryPasswordTexts::lockUnreadable(lang), false);
    else
        snack(page, LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_wrong_title")), false);
    co_return false;
}

QCoro::Task<bool> InventoryPasswordSettings::showChangePasswordDialog(QWidget* pageWidget, AppState& state)
{
    QPointer<QWidget> page(pageWidget);
    // The page is tested after the co_await, since a right password also gives true when the page
    // has closed meanwhile.
    if (!co_await showVerifyPasswordDialog(page, state) || !page)
        co_return false;
    co_return co_await showSetPasswordDialog(page, state);
}

// Two stages: first the user proves the right to change the phone, by password or by recovery on
// the stored number, then the changePhone screen opens. The account ID is taken by value, so it
// stays valid in the coroutine across the waits.
QCoro::Task<> InventoryPasswordSettings::showChangePhoneDialog(QWidget* pageWidget, AppState& state, QString accountId)
{
    QPointer<QWidget> page(pageWidget);
    const QString lang = state.language();
    // Closing the question without an answer is neither yes nor no and ends the sequence.
    const std::optional<bool> remembers = co_await askRemember(page, lang);
    if (!remembers || !page)
        co_return;
    bool proven = false;
    if (*remembers) {
        proven = co_await showVerifyPasswordDialog(page, state);
    } else {
        auto& service = InventoryPasswordService::instance();
        const auto storedPhone = co_await service.getPhone();
        const auto storedCode = co_await service.getPhoneCode();
        if (!page)
            co_return;
        // A store that failed is not a missing phone.
        if (!storedPhone.ok() || !storedCode.ok()) {
            snack(page, InventoryPasswordTexts::lockUnreadable(lang), false);
            co_return;
        }
        // The outer optional was covered by ok() above. The inner one tells whether a value was
        // ever stored, so an absent phone is a normal result here, not a failed read.
        const std::optional<QString>& phone = *storedPhone.value;
        const std::optional<QString>& code = *storedCode.value;
        if (!phone || phone->isEmpty()) {
            snack(page, LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_no_phone")), false);
            co_return;
        }
        Navigator* navigator = Navigator::of(page);
        if (!navigator)
            co_return;
        // Recovery needs a phone, but a missing country code falls back to +966.
        auto* recovery = new InventoryOtpScreen(OtpFlowType::recoverPassword, phone,
                                                code ? *code : QStringLiteral("+966"), accountId, state);
        const Navigator::Result result = co_await navigator->push(recovery);
        // A screen that closes without a result counts as not proven.
        proven = result && result->toBool();
    }
    if (!proven || !page)
        co_return;
    // Looked up afresh, as the password branch has no navigator yet and the recovery branch has
    // waited since its own lookup.
    Navigator* navigator = Navigator::of(page);
    if (!navigator)
        co_return;
    co_await navigator->push(new InventoryOtpScreen(OtpFlowType::changePhone, std::nullopt, std::nullopt, accountId, state));
}

QCoro::Task<bool> InventoryPasswordSettings::turnOff(QWidget* pageWidget, AppState& state)
{
    QPointer<QWidget> page(pageWidget);
    // The page is not tested here: once the password was right, the lock is switched off even if
    // the page has closed, and only the failure message needs the page.
    if (!co_await showVerifyPasswordDialog(page, state))
        co_return false;
    if ((co_await InventoryPasswordService::instance().setEnabled(false)).ok())
        co_return true;
    if (page)
        snack(page, InventoryPasswordTexts::protectionNotSwitchedOff(state.language()), false);
    co_return false;
}

}  // namespace ledgio
