// The inventory password as the user meets it: the gate before a product
// change, the support reset, the recovery wizard and the settings dialogs.
#include "core/country_codes.h"
#include "core/platform/preferences.h"
#include "core/app_state.h"
#include "merchant/screens/inventory_otp_screen.h"
#include "merchant/screens/inventory_password_gate.h"
#include "merchant/screens/inventory_password_settings.h"
#include "merchant/inventory_password_service.h"
#include "core/local_db.h"
#include "merchant/otp_service.h"
#include "core/number_text.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "kit/country_code_picker.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QFloat16>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {
// The LocalDb key of the whole lock record, one JSON object. The tests read it directly to see
// what was really written, and hand it to StoreSaboteur to refuse writes of this record.
constexpr char kKey[] = "ledgio_inv_lock";

// Where a tracked task leaves its result. The test and the running coroutine share it through a
// shared_ptr, so it stays valid whichever ends first. Until done is true, value is only the
// default, false for a bool, so wait for done before reading it.
template <typename T>
struct Outcome
{
    bool done = false;
    T value{};
};

// Runs a task in the background so that the test can go on and operate the dialog the task is
// waiting for. Both parameters are taken by value because they must live in the coroutine's frame
// across the suspension; a reference could dangle once the caller returns.
template <typename T>
QCoro::Task<> track(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> into)
{
    // The value is written before done, so a poll that sees done also sees the final value.
    into->value = co_await std::move(task);
    into->done = true;
}

// The same for a task without a result: only done carries meaning here, and value stays false.
QCoro::Task<> trackVoid(QCoro::Task<> task, std::shared_ptr<Outcome<bool>> into)
{
    co_await std::move(task);
    into->done = true;
}

// The visible widget of that name, a window or a dialog inside one, or null.
template <typename T = QWidget>
T* shown(const QString& name)
{
    // A dialog is a window of its own even when it has a parent, so the search starts from the
    // top-level widgets and then goes into the visible ones. When a window's own name matches but
    // its type is not T, the cast gives null and the search ends there.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (widget->objectName() == name)
            return qobject_cast<T*>(widget);
        for (T* inside : widget->findChildren<T*>(name)) {
            if (inside->isVisible())
                return inside;
        }
    }
    return nullptr;
}

// Presses a button as the user would, after checking that it exists and is visible, since
// findChild also returns hidden children. QVERIFY2 returns only from this helper: a failure is
// recorded, but the calling test goes on to its next line.
void click(QWidget* parent, const char* name)
{
    auto* button = parent->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the field's text by real key events. Without the clear, text left by an earlier step
// would stay in front of the new one. Spaces are typed as given, which the trimming checks rely
// on.
void type(QWidget* parent, const char* name, const QString& text)
{
    auto* field = parent->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(field, name);
    field->clear();
    QTest::keyClicks(field, text);
}

// Sends nothing; reports a sent code or a failure, and checks codes against one.
class FakeOtpService : public OtpService
{
public:
    // The number is noted before the failure is decided, so a refused sending is in sentTo too.
    // Nothing is awaited inside, so the call has finished by the time it returns and a test can
    // compare sentTo right after the click.
    QCoro::Task<ServiceOutcome<>> sendOtp(QString fullNumber) override
    {
        sentTo << fullNumber;
        if (failSending)
            co_return ServiceOutcome<>::failed(ServiceFailure::Refused, {}, QStringLiteral("no network"));
        co_return ServiceOutcome<>::done();
    }
    // Notes each code it is asked about, right or wrong, so the size of checked tells how many
    // checks the wizard really made.
    QCoro::Task<ServiceOutcome<>> verifyCode(QString code) override
    {
        checked << code;
        if (code != rightCode)
            co_return ServiceOutcome<>::failed(ServiceFailure::Refused, QStringLiteral("invalid-code"));
        co_return ServiceOutcome<>::done();
    }
    QStringList sentTo;
    QStringList checked;
    // The digits 1 to 6 in order, so a loop that types i + 1 into box i, for i from 0 to 5, enters
    // the right code.
    QString rightCode = QStringLiteral("123456");
    bool failSending = false;
};
}  // namespace

class InventoryPasswordScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Bound while the test object is being constructed, which is before initTestCase() has made
    // the platform. The tests use it to prepare the lock and to look at what the dialogs did to
    // it, such as the count of failed attempts.
    InventoryPasswordService& service = InventoryPasswordService::instance();

    // Makes the window that the dialogs, wizards and snack messages of one test belong to. It
    // waits until the window is exposed because click() and shown() depend on isVisible(), which
    // is false for children of a window that is not shown.
    void screen()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Sets a password and switches the lock on, checking both writes. No phone number is stored,
    // so a test that needs one calls setPhone() itself.
    void lockWith(const QString& password)
    {
        QVERIFY(await(service.setPassword(password)).ok());
        QVERIFY(await(service.setEnabled(true)).ok());
    }
    // Reads the record past the service, straight from the store. A missing record becomes an
    // empty object, so contains() simply answers false for it.
    Json stored() { return Json::parse(await(LocalDb::instance().getString(kKey)).value_or("{}")); }
    QString storePath() const { return QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"); }

    // Starts the gate and returns at once. Awaiting it here would wait for an answer that only the
    // test's later clicks can give.
    std::shared_ptr<Outcome<bool>> gate()
    {
        auto outcome = std::make_shared<Outcome<bool>>();
        track(InventoryPasswordGate::checkInvPassword(m_window.get(), *m_state), outcome);
        return outcome;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin));
    }
    // The window goes first, while the platform it was shown on still exists.
    void cleanupTestCase()
    {
        m_window.reset();
        m_platform.reset();
    }
    void init()
    {
        // The order matters: the preferences are emptied first, then the migration flag is
        // written, and only then does the new AppState load them.
        m_platform->resetPreferences();
        QVERIFY(await(Preferences::get().setBool("inv_lock_migrated", true)));
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        // The tests compare whole English sentences, so the language is fixed before any screen is
        // built. The ones about reading direction change it themselves.
        QVERIFY(await(m_state->setLanguage(QStringLiteral("en"))));
        screen();
    }
    void cleanup()
    {
        // A test that stops at a failed check can leave its dialog open. Closing a visible QDialog
        // rejects it, so it does not remain on screen for shown() to find in the next test.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->close();
        }
        m_window.reset();
        // Removes the stored lock after the window is gone, so the next test starts without a
        // password.
        wipeStores();
    }

    // The gate.

    void noLockNoQuestion()
    {
        // Nothing is stored at this point, so the gate must allow the action without asking.
        auto result = gate();
        QTRY_VERIFY(result->done);
        QVERIFY(result->value);
        QVERIFY(!shown(InventoryPasswordGate::kDialogName));
    }

    // Two mistakes are below the limit of three, so the third entry may still succeed, and a
    // success sets the count back to 0.
    void twoWrongEntriesThenTheRightOne()
    {
        lockWith(QStringLiteral("s3cret"));
        auto result = gate();
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = shown(InventoryPasswordGate::kDialogName)));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("errorLine"));
        for (int i = 1; i <= 2; ++i) {
            type(dialog, "passwordField", QStringLiteral("nope"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("passwordField")), Qt::Key_Return);
            // Pressing Return does not finish the gate. The click that follows must then bring the
            // count to exactly i: 1 in the first round, 2 in the second.
            QVERIFY(!result->done);
            click(dialog, "confirmButton");
            QTRY_COMPARE(error->text(), QStringLiteral("Wrong Password. Attempt %1 of 3").arg(i));
            // The wrong entry is removed, so the user starts again from an empty field.
            QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("passwordField"))->text().isEmpty());
        }
        type(dialog, "passwordField", QStringLiteral("s3cret"));
        click(dialog, "confirmButton");
        QTRY_VERIFY(result->done);
        QVERIFY(result->value);
        QCOMPARE(service.failedAttempts(), 0);
    }

    // The entries differ from the password only in case, which shows that case counts. The third
    // one closes the gate with false and brings up the support message.
    void threeWrongEntriesShowTheSupport()
    {
        lockWith(QStringLiteral("s3cret"));
        auto result = gate();
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = shown(InventoryPasswordGate::kDialogName)));
        for (int i = 0; i < 3; ++i) {
            type(dialog, "passwordField", QStringLiteral("S3CRET"));
            click(dialog, "confirmButton");
            // The check runs asynchronously, so its message is awaited before the next entry is
            // typed. After the third entry the dialog ends instead, and the wait for result->done
            // below takes over.
            if (i < 2)
                QTRY_VERIFY(dialog->findChild<QLabel*>(QStringLiteral("errorLine"))->text().endsWith(
                    QStringLiteral("Attempt %1 of 3").arg(i + 1)));
        }
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value);
        QWidget* support = nullptr;
        QTRY_VERIFY((support = shown("messageDialog")));
        const QString text = support->findChild<QLabel*>(QStringLiteral("messageText"))->text();
        // The message carries the user's handle. Its two contact labels are Arabic even though the
        // language is English here.
        QVERIFY2(text.contains(m_state->userHandle()), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("واتساب: ")) && text.contains(QStringLiteral("إيميل: ")));

        // A new action starts a new dialog, but the wrong entries still count here.
        click(support, "okButton");
        auto next = gate();
        QTRY_VERIFY((dialog = shown(InventoryPasswordGate::kDialogName)));
        type(dialog, "passwordField", QStringLiteral("s3cret"));
        click(dialog, "confirmButton");
        // The right password is answered with a wait starting at 30 and not with success. The
        // dialog stays open, and only Cancel ends it, again with false.
        QTRY_VERIFY(dialog->findChild<QLabel*>(QStringLiteral("errorLine"))->text().contains(QStringLiteral("Try again in 30")));
        QVERIFY(!next->done);
        click(dialog, "cancelButton");
        QTRY_VERIFY(next->done);
        QVERIFY(!next->value);
    }

    // The gate answers false as soon as the user chooses this way, without waiting for the
    // recovery to end. The product change is therefore not carried out later by itself.
    void forgotGivesFalseAndOpensTheWizard()
    {
        lockWith(QStringLiteral("s3cret"));
        auto result = gate();
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = shown(InventoryPasswordGate::kDialogName)));
        click(dialog, "forgotButton");
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value);
        InventoryOtpScreen* wizard = nullptr;
        // The wizard is a page inside the window, not a dialog, so it is looked up among the
        // window's children.
        QTRY_VERIFY((wizard = m_window->findChild<InventoryOtpScreen*>()));
        // lockWith() stored no phone, so the wizard falls back to +966 with an empty number field.
        QCOMPARE(wizard->selectedCode(), QStringLiteral("+966"));
        QCOMPARE(wizard->findChild<QToolButton*>(QStringLiteral("countryCodeButton"))->text(), QStringLiteral("🇸🇦 ") + isolatedLtr(QStringLiteral("+966")) + QStringLiteral(" ▾"));
        QVERIFY(wizard->findChild<QLineEdit*>(QStringLiteral("phoneField"))->text().isEmpty());
        // Leaving it shows nothing.
        click(wizard, "backButton");
        // findChild returns the wizard for as long as the object exists, so this waits for its
        // deletion and not just for it to be hidden.
        QTRY_VERIFY(!m_window->findChild<InventoryOtpScreen*>());
        QVERIFY(snackTextIn(m_window.get()).isEmpty());
    }

    // If the lock cannot be read, the gate cannot know whether there is one, and it refuses the
    // action with a message.
    void anUnreadableLockRefusesTheAction()
    {
        lockWith(QStringLiteral("s3cret"));
        // Created after lockWith(), which still has to write. It goes out of scope at the end of
        // the test, before cleanup() wipes the stores.
        StoreSaboteur saboteur(storePath());
        saboteur.refuseReads();
        auto result = gate();
        // The store gives up on the locked file after its busy wait.
        QTRY_VERIFY_WITH_TIMEOUT(result->done, 20000);
        QVERIFY(!result->value);
        QVERIFY(snackTextIn(m_window.get()).contains(QStringLiteral("could not be read")));
    }

    // The support reset.

    void aResetByTheSupportClearsTheLock_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("reset") << 200 << true << true;
        QTest::newRow("not reset") << 200 << false << false;
        // The body says "reset" but the status is 500: the answer may count only when the request
        // succeeded.
        QTest::newRow("failed") << 500 << true << false;
    }
    void aResetByTheSupportClearsTheLock()
    {
        QFETCH(int, status);
        QFETCH(bool, answer);
        QFETCH(bool, cleared);
        lockWith(QStringLiteral("s3cret"));
        // The phone is stored so that the checks below can show that a reset removes the password
        // and switches the lock off but keeps the number.
        QVERIFY(await(service.setPhone(QStringLiteral("555"))).ok());
        // The answer must be in place before the check is started, since the check sends its
        // request on its own.
        QVERIFY(m_standin.script("GET", "/api/subscriptions/inv-pwd-reset", status, Json{{"inv_pwd_reset", answer}}));
        auto done = std::make_shared<Outcome<bool>>();
        trackVoid(InventoryPasswordGate::checkAdminPasswordReset(m_window.get(), *m_state), done);
        if (cleared) {
            QWidget* info = nullptr;
            QTRY_VERIFY((info = shown("messageDialog")));
            QCOMPARE(info->findChild<QLabel*>(QStringLiteral("messageText"))->text(),
                     QStringLiteral("Support has reset your inventory password.\nPlease set a new password from Settings."));
            // Looked at while the message is still open: the lock is already cleared before the
            // user confirms it.
            QVERIFY(!stored().contains("pwdHash"));
            QCOMPARE(stored()["enabled"], Json(false));
            QCOMPARE(stored()["phone"], Json("555"));
            click(info, "okButton");
            QTRY_VERIFY(done->done);
        } else {
            // The absence of a dialog says something only after the task has ended. Tested
            // earlier, it would hold merely because the server had not answered yet.
            QTRY_VERIFY(done->done);
            QVERIFY(stored().contains("pwdHash"));
            QCOMPARE(stored()["enabled"], Json(true));
            QVERIFY(!shown("messageDialog"));
        }
        const Json asked = m_standin.requestsTo("/api/subscriptions/inv-pwd-reset");
        QVERIFY(!asked.empty());
        // The last request is the one examined, so requests recorded by earlier rows do not
        // matter. It must name both the user and the device.
        QCOMPARE(asked.back()["query"]["user_handle"], Json(m_state->userHandle().toStdString()));
        QCOMPARE(asked.back()["query"]["device_id"], Json(m_state->deviceId().toStdString()));
    }

    void aResetAfterTheScreenClosedClearsNothing()
    {
        lockWith(QStringLiteral("s3cret"));
        QVERIFY(m_standin.script("GET", "/api/subscriptions/inv-pwd-reset", 200, Json{{"inv_pwd_reset", true}}, 300));
        auto done = std::make_shared<Outcome<bool>>();
        trackVoid(InventoryPasswordGate::checkAdminPasswordReset(m_window.get(), *m_state), done);
        // The window is destroyed while the task is still under way. The task must still come to
        // its end, and although the answer is "reset", the password has to stay stored.
        m_window.reset();
        QTRY_VERIFY_WITH_TIMEOUT(done->done, LEDGIO_TEST_WAIT_MS);
        QVERIFY(stored().contains("pwdHash"));
    }

    // The recovery wizard.

    void withoutAnSmsServiceTheWizardStaysOnThePhone()
    {
        // No sender is passed, which is how the wizard meets a computer without an SMS service.
        // The window is its parent and so deletes it.
        auto* wizard = new InventoryOtpScreen(OtpFlowType::recoverPassword, std::nullopt, QStringLiteral("+1"),
                                              QStringLiteral("LDG-AAAA-BBBB"), *m_state, nullptr, m_window.get());
        wizard->show();
        // The code +1 is shown with a globe, where +966 and +20 have the flag of a country.
        QCOMPARE(wizard->findChild<QToolButton*>(QStringLiteral("countryCodeButton"))->text(), QStringLiteral("🌍 ") + isolatedLtr(QStringLiteral("+1")) + QStringLiteral(" ▾"));
        // Three spaces count as no number: the wizard asks for one and does not start sending.
        type(wizard, "phoneField", QStringLiteral("   "));
        click(wizard, "sendButton");
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Enter your phone number"));
        QVERIFY(!wizard->sending());

        type(wizard, "phoneField", QStringLiteral("5551234"));
        click(wizard, "sendButton");
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Codes cannot be sent by SMS from this computer."));
        QCOMPARE(wizard->step(), 0);
        // No code was sent from here: a check of one is refused, with why.
        const ServiceOutcome<> checked = await(OtpService::instance().verifyCode(QStringLiteral("123456")));
        QCOMPARE(checked.failure, ServiceFailure::Refused);
        QCOMPARE(checked.reason, QStringLiteral("no-verification-id"));
        // After the refusal the button must be usable again and carry its usual label, or the user
        // could not try another number.
        auto* send = wizard->findChild<QPushButton*>(QStringLiteral("sendButton"));
        QVERIFY(send->isEnabled());
        QVERIFY(send->text().endsWith(QStringLiteral("Send Verification Code")));

        click(wizard, "countryCodeButton");
        QListWidget* list = nullptr;
        QTRY_VERIFY(shown(CountryCodePicker::kObjectName));
        list = shown(CountryCodePicker::kObjectName)->findChild<QListWidget*>();
        const auto egypt = list->findItems(QStringLiteral("مصر"), Qt::MatchContains);
        // Exactly one row may match, so that the click below is sure to choose Egypt.
        QCOMPARE(egypt.size(), 1);
        // A list row is not a widget that could be clicked by name. The click goes to the viewport
        // instead, at the centre of the row, because visualItemRect() gives its rectangle in
        // viewport coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(egypt.first()).center());
        QTRY_COMPARE(wizard->selectedCode(), QStringLiteral("+20"));
        QCOMPARE(wizard->findChild<QToolButton*>(QStringLiteral("countryCodeButton"))->text(), QStringLiteral("🇪🇬 ") + isolatedLtr(QStringLiteral("+20")) + QStringLiteral(" ▾"));
    }

    // The wizard leaves as every full page does: by the back arrow at its
    // start side (the right in Arabic), named in the chosen language, the
    // first control the keyboard reaches, and by Escape, with no answer.
    void theWizardGoesBackByItsArrowAndEscape_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << "en";
        QTest::newRow("right to left") << "ar";
    }
    void theWizardGoesBackByItsArrowAndEscape()
    {
        QFETCH(QString, language);
        QVERIFY(await(m_state->setLanguage(language)));
        // Keyboard focus belongs to the active window. Without this, focusWidget() below could be
        // null.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* wizard = new InventoryOtpScreen(OtpFlowType::recoverPassword, QStringLiteral("5551234"), std::nullopt,
                                              QStringLiteral("LDG-AAAA-BBBB"), *m_state);
        auto closed = std::make_shared<Outcome<Navigator::Result>>();
        // Here the Navigator shows the page, so the wizard is created without a parent. The
        // tracked result ends when the page is left.
        track(Navigator::rootOf(m_window.get())->push(wizard), closed);
        auto* bar = wizard->findChild<PageTitleBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->title(), LedgioLocalizations::t(language, QStringLiteral("inv_pwd_title_recover")));
        // The helper returns a description of what is wrong, or an empty string. Comparing it with
        // an empty string puts that description into the failure output.
        QCOMPARE(backControlProblem(wizard, language), QString());
        QToolButton* back = bar->backButton();
        QTest::keyClick(back, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("countryCodeButton"));
        // Escape is sent to the control that has the focus, not to the wizard, so it also has to
        // work from inside the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(closed->done);
        // The push has finished but holds no value, which is how the caller tells going back from
        // a completed flow.
        QVERIFY(!closed->value.has_value());
        QTRY_VERIFY(!m_window->findChild<InventoryOtpScreen*>());
    }

    // The phone number and its dialling code keep their left-to-right order
    // in Arabic: "+222" is not shown as "222+", nor the "+" of the number
    // the code goes to at its far end.
    void aPhoneNumberReadsLeftToRight_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void aPhoneNumberReadsLeftToRight()
    {
        QFETCH(QString, language);
        await(m_state->setLanguage(language));
        FakeOtpService sender;
        auto* wizard = new InventoryOtpScreen(OtpFlowType::recoverPassword, QStringLiteral("5551234"),
                                              QStringLiteral("+222"), QStringLiteral("LDG-AAAA-BBBB"), *m_state,
                                              &sender, m_window.get());
        wizard->show();
        // The dialling code +222 and the number 5551234 joined, wrapped as one isolated run. Both
        // labels must end with exactly this run, on the phone step and on the code step.
        const QString number = isolatedText(QStringLiteral("+2225551234"));
        QVERIFY(wizard->findChild<QAbstractButton*>(QStringLiteral("countryCodeButton"))
                        ->text()
                        .contains(isolatedLtr(QStringLiteral("+222"))));
        QVERIFY(wizard->findChild<QLabel*>(QStringLiteral("willSendTo"))->text().endsWith(number));
        click(wizard, "sendButton");
        QTRY_COMPARE(wizard->step(), 1);
        QVERIFY(wizard->findChild<QLabel*>(QStringLiteral("otpHint"))->text().endsWith(number));
    }

    void theCodeStepCountsWrongCodes()
    {
        FakeOtpService sender;
        auto* wizard = new InventoryOtpScreen(OtpFlowType::recoverPassword, QStringLiteral("5551234"), std::nullopt,
                                              QStringLiteral("LDG-AAAA-BBBB"), *m_state, &sender, m_window.get());
        // The countdown has 60 steps, so a very short interval lets it run out within the test.
        wizard->setCountdownInterval(5);
        wizard->show();
        // A sending that fails stays on the phone and says why.
        sender.failSending = true;
        click(wizard, "sendButton");
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("The code could not be sent: no network"));
        QCOMPARE(wizard->step(), 0);
        QVERIFY(!wizard->sending());
        sender.failSending = false;
        // The fake also noted the failed sending. Clearing the list leaves only the next one to
        // compare.
        sender.sentTo.clear();
        click(wizard, "sendButton");
        // The default code +966 is put in front of the stored number, giving +9665551234.
        QCOMPARE(sender.sentTo, QStringList{QStringLiteral("+9665551234")});
        QTRY_COMPARE(wizard->step(), 1);
        QVERIFY(wizard->findChild<QLabel*>(QStringLiteral("otpHint"))
                        ->text()
                        .endsWith(QStringLiteral("sent to ") + isolatedText(QStringLiteral("+9665551234"))));

        // Support before any check names 0 attempts.
        click(wizard, "notReceivedLink");
        QWidget* support = nullptr;
        QTRY_VERIFY((support = shown("messageDialog")));
        // The spaces around the 0 keep it from matching a digit inside another number.
        QVERIFY(support->findChild<QLabel*>(QStringLiteral("messageText"))->text().contains(QStringLiteral(" 0 ")));
        click(support, "okButton");

        // Empties all six boxes, then types one digit into each. With fewer than six digits the
        // later boxes stay empty.
        auto fill = [&](const QString& digits) {
            for (int i = 0; i < 6; ++i)
                wizard->findChild<QLineEdit*>(QStringLiteral("codeBox%1").arg(i))->clear();
            for (int i = 0; i < digits.size(); ++i)
                QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("codeBox%1").arg(i)), digits.mid(i, 1));
        };
        // Five digits leave the last box empty, so the wizard asks for the rest and the sender is
        // not consulted.
        fill(QStringLiteral("12345"));
        click(wizard, "verifyButton");
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Enter the complete code"));
        QVERIFY(sender.checked.isEmpty());

        for (int attempt = 1; attempt <= 4; ++attempt) {
            // No button is pressed: the sixth digit starts the check by itself. The codes run from
            // 999991 to 999994, all different from the right one.
            fill(QStringLiteral("99999") + QString::number(attempt));
            QTRY_COMPARE(wizard->wrongCodes(), attempt);
            // The first two wrong codes give a short message. From the third on the support dialog
            // opens with the current count, and the fourth shows that further codes are still
            // accepted for checking.
            if (attempt < 3) {
                QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Wrong code. Attempt %1 of 3").arg(attempt));
            } else {
                QTRY_VERIFY((support = shown("messageDialog")));
                const QString text = support->findChild<QLabel*>(QStringLiteral("messageText"))->text();
                QVERIFY2(text.contains(QStringLiteral(" %1 ").arg(attempt)) && text.contains(QStringLiteral("LDG-AAAA-BBBB")),
                         qPrintable(text));
                click(support, "okButton");
                // The old dialog must be gone before the next round, or shown() could return it in
                // place of the new one.
                QTRY_VERIFY(!shown("messageDialog"));
            }
        }
        // Four full codes, four checks: the incomplete one was not sent, and no entry was checked
        // twice.
        QCOMPARE(sender.checked.size(), 4);

        // The countdown runs down to the resend link, which starts it again.
        QTRY_COMPARE(wizard->secondsLeft(), 0);
        QVERIFY(wizard->findChild<QPushButton*>(QStringLiteral("resendLink"))->isVisible());
        // Set before the countdown restarts, so it stays at 60 long enough to be compared.
        wizard->setCountdownInterval(60000);
        click(wizard, "resendLink");
        QCOMPARE(wizard->secondsLeft(), 60);
        QVERIFY(!wizard->findChild<QPushButton*>(QStringLiteral("resendLink"))->isVisible());
        QCOMPARE(wizard->findChild<QLabel*>(QStringLiteral("resendAfter"))->text(), QStringLiteral("Resend after 60 seconds"));
        // One sending after the list was cleared and one from the resend link.
        QCOMPARE(sender.sentTo.size(), 2);

        // The right code is still accepted after four wrong ones and leads to the password step.
        fill(QStringLiteral("123456"));
        QTRY_COMPARE(wizard->step(), 2);
    }

    void theNewPasswordIsStoredAndSwitchedOn()
    {
        FakeOtpService sender;
        auto* wizard = new InventoryOtpScreen(OtpFlowType::recoverPassword, QStringLiteral("5"), std::nullopt,
                                              QStringLiteral("LDG-AAAA-BBBB"), *m_state, &sender, m_window.get());
        wizard->show();
        QSignalSpy completed(wizard, &InventoryOtpScreen::completed);
        click(wizard, "sendButton");
        // Types 123456, one digit per box, which is the code the fake accepts.
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("codeBox%1").arg(i)), QString::number(i + 1));
        QTRY_COMPARE(wizard->step(), 2);

        click(wizard, "savePasswordButton");
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Enter your password"));
        type(wizard, "newPasswordField", QStringLiteral("x"));
        // The two entries differ only by a trailing space. That counts as a difference, so
        // passwords are compared untrimmed and nothing is stored.
        type(wizard, "confirmPasswordField", QStringLiteral("x "));
        click(wizard, "savePasswordButton");
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Passwords do not match"));
        QVERIFY(!stored().contains("pwdHash"));

        type(wizard, "confirmPasswordField", QStringLiteral("x"));
        click(wizard, "savePasswordButton");
        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("New password set successfully"));
        // A failed check has no value and counts as false here, so this passes only when the
        // password was really verified.
        QVERIFY(await(service.verify(QStringLiteral("x"))).value.value_or(false));
        QVERIFY(await(service.isEnabled()));
    }

    void aPasswordThatCannotBeStoredIsNotSwitchedOn()
    {
        FakeOtpService sender;
        auto* wizard = new InventoryOtpScreen(OtpFlowType::recoverPassword, QStringLiteral("5"), std::nullopt,
                                              QStringLiteral("LDG-AAAA-BBBB"), *m_state, &sender, m_window.get());
        wizard->show();
        QSignalSpy completed(wizard, &InventoryOtpScreen::completed);
        click(wizard, "sendButton");
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("codeBox%1").arg(i)), QString::number(i + 1));
        QTRY_COMPARE(wizard->step(), 2);
        type(wizard, "newPasswordField", QStringLiteral("new"));
        type(wizard, "confirmPasswordField", QStringLiteral("new"));
        {
            // Only writes of the lock record are refused, and only within this block. The failure
            // message is awaited inside it, so the saving is over before the store works again.
            StoreSaboteur saboteur(storePath());
            saboteur.refuseWrites(kKey);
            click(wizard, "savePasswordButton");
            QTRY_VERIFY(snackTextIn(m_window.get()).contains(QStringLiteral("could not be saved")));
        }
        // The flow must not report success, and the record must not exist at all, not even one
        // with the lock switched on but without a password.
        QCOMPARE(completed.count(), 0);
        QVERIFY(!await(service.isEnabled()));
        QVERIFY(!await(LocalDb::instance().getString(kKey)));
    }

    void thePhoneFlowStoresTheNewNumber()
    {
        FakeOtpService sender;
        auto* wizard = new InventoryOtpScreen(OtpFlowType::changePhone, std::nullopt, std::nullopt,
                                              QStringLiteral("LDG-AAAA-BBBB"), *m_state, &sender, m_window.get());
        wizard->show();
        QSignalSpy completed(wizard, &InventoryOtpScreen::completed);
        QCOMPARE(wizard->findChild<PageTitleBar*>()->title(), QStringLiteral("Change Phone Number"));
        // The spaces are removed before storing: " 777 " becomes "777" in the record below.
        type(wizard, "phoneField", QStringLiteral(" 777 "));
        click(wizard, "sendButton");
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("codeBox%1").arg(i)), QString::number(i + 1));
        QTRY_COMPARE(completed.count(), 1);
        // Comparing the whole record shows that this flow writes only the number and its code,
        // with no password and no switched-on lock. It also ends right after the code, without the
        // password step.
        QCOMPARE(QString::fromStdString(stored().dump()), QStringLiteral(R"({"phone":"777","phoneCode":"+966"})"));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Phone number updated successfully"));
    }

    // The settings dialogs.

    void theSetPasswordSheetChecksInOrder()
    {
        auto result = std::make_shared<Outcome<bool>>();
        track(InventoryPasswordSettings::showSetPasswordDialog(m_window.get(), *m_state), result);
        QWidget* sheet = nullptr;
        QTRY_VERIFY((sheet = shown("setInventoryPasswordSheet")));
        // The sheet starts with +222, unlike the wizard, which starts with +966 when it is given
        // no code.
        QCOMPARE(sheet->findChild<QToolButton*>(QStringLiteral("countryCodeButton"))->text(), QStringLiteral("🇲🇷 +222 ▾"));
        auto* error = sheet->findChild<QLabel*>(QStringLiteral("errorLine"));
        // The sheet reports one problem at a time: first the phone, then the password, then the
        // confirmation. Each step below mends one and expects the next message.
        click(sheet, "savePasswordButton");
        QCOMPARE(error->text(), QStringLiteral("Enter phone number to recover password later"));
        type(sheet, "phoneField", QStringLiteral("  "));
        click(sheet, "savePasswordButton");
        QCOMPARE(error->text(), QStringLiteral("Enter phone number to recover password later"));
        type(sheet, "phoneField", QStringLiteral(" 3612 "));
        click(sheet, "savePasswordButton");
        QCOMPARE(error->text(), QStringLiteral("Enter your password"));
        type(sheet, "passwordField", QStringLiteral(" pw "));
        type(sheet, "confirmPasswordField", QStringLiteral(" pw"));
        click(sheet, "savePasswordButton");
        QCOMPARE(error->text(), QStringLiteral("Passwords do not match"));

        // Closed after an error: nothing is stored.
        static_cast<QDialog*>(sheet)->reject();
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value);
        QVERIFY(!await(LocalDb::instance().getString(kKey)));

        // A fresh outcome is needed, since the first one is already done and would end the wait
        // below at once.
        result = std::make_shared<Outcome<bool>>();
        track(InventoryPasswordSettings::showSetPasswordDialog(m_window.get(), *m_state), result);
        QTRY_VERIFY((sheet = shown("setInventoryPasswordSheet")));
        type(sheet, "phoneField", QStringLiteral(" 3612 "));
        type(sheet, "passwordField", QStringLiteral(" pw "));
        type(sheet, "confirmPasswordField", QStringLiteral(" pw "));
        click(sheet, "savePasswordButton");
        QTRY_VERIFY(result->done);
        QVERIFY(result->value);
        // The phone is stored trimmed, "3612", while the password is hashed with its spaces. The
        // order of the keys is part of the comparison.
        QCOMPARE(QString::fromStdString(stored().dump()),
                 QStringLiteral(R"({"pwdHash":"%1","phone":"3612","phoneCode":"+222","enabled":true})")
                     .arg(InventoryPasswordService::hash(QStringLiteral(" pw "))));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Inventory protection activated successfully"));
    }

    // One answer ends this dialog, right or wrong, unlike the gate, which allows more tries. It
    // offers no way to recover a forgotten password either.
    void theVerifyDialogAnswers()
    {
        lockWith(QStringLiteral("pw"));
        for (const bool right : {false, true}) {
            auto result = std::make_shared<Outcome<bool>>();
            track(InventoryPasswordSettings::showVerifyPasswordDialog(m_window.get(), *m_state), result);
            QWidget* dialog = nullptr;
            QTRY_VERIFY((dialog = shown(InventoryPasswordSettings::kVerifyDialogName)));
            QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("forgotButton")));
            // Wrong only in case, and tried first, so the loop also shows that one mistake does
            // not block the right entry after it.
            type(dialog, "passwordField", right ? QStringLiteral("pw") : QStringLiteral("PW"));
            click(dialog, "confirmButton");
            QTRY_VERIFY(result->done);
            QCOMPARE(result->value, right);
            if (!right)
                QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Wrong Password"));
        }
    }

    // Cancelling leaves the lock on and answers false. Only the verified password switches it off.
    void turningOffNeedsThePassword()
    {
        lockWith(QStringLiteral("pw"));
        auto result = std::make_shared<Outcome<bool>>();
        track(InventoryPasswordSettings::turnOff(m_window.get(), *m_state), result);
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = shown(InventoryPasswordSettings::kVerifyDialogName)));
        click(dialog, "cancelButton");
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value);
        QVERIFY(await(service.isEnabled()));

        result = std::make_shared<Outcome<bool>>();
        track(InventoryPasswordSettings::turnOff(m_window.get(), *m_state), result);
        QTRY_VERIFY((dialog = shown(InventoryPasswordSettings::kVerifyDialogName)));
        type(dialog, "passwordField", QStringLiteral("pw"));
        click(dialog, "confirmButton");
        QTRY_VERIFY(result->done);
        QVERIFY(result->value);
        QVERIFY(!await(service.isEnabled()));
    }

    // lockWith() stores no phone, so there is no number a code could go to. The user is sent to
    // the support, and no wizard opens.
    void forgettingWithoutAPhoneOpensNothing()
    {
        lockWith(QStringLiteral("pw"));
        auto done = std::make_shared<Outcome<bool>>();
        trackVoid(InventoryPasswordSettings::showChangePhoneDialog(m_window.get(), *m_state, QStringLiteral("LDG-1")), done);
        QWidget* ask = nullptr;
        QTRY_VERIFY((ask = shown(InventoryPasswordSettings::kRememberDialogName)));
        click(ask, "noButton");
        QTRY_VERIFY(done->done);
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("No registered phone number. Contact support."));
        QVERIFY(!m_window->findChild<InventoryOtpScreen*>());
    }

    void forgettingWhileTheStoreFailsSaysSo()
    {
        // A phone is stored: a store that cannot be read is not "no phone".
        lockWith(QStringLiteral("pw"));
        QVERIFY(await(service.setPhone(QStringLiteral("555"))).ok());
        auto done = std::make_shared<Outcome<bool>>();
        trackVoid(InventoryPasswordSettings::showChangePhoneDialog(m_window.get(), *m_state, QStringLiteral("LDG-1")), done);
        QWidget* ask = nullptr;
        QTRY_VERIFY((ask = shown(InventoryPasswordSettings::kRememberDialogName)));
        // The reads are refused only once the question is on screen, so the failure meets the
        // lookup of the phone that follows the answer.
        StoreSaboteur saboteur(storePath());
        saboteur.refuseReads();
        click(ask, "noButton");
        // The store gives up on the locked file after its busy wait.
        QTRY_VERIFY_WITH_TIMEOUT(done->done, 20000);
        QVERIFY(snackTextIn(m_window.get()).contains(QStringLiteral("could not be read")));
        QVERIFY(!m_window->findChild<InventoryOtpScreen*>());
    }

    // A user who remembers the password proves it first and only then reaches the wizard, which
    // here has the title of the phone change and not of the recovery.
    void rememberingLeadsToTheNewPhone()
    {
        lockWith(QStringLiteral("pw"));
        auto done = std::make_shared<Outcome<bool>>();
        trackVoid(InventoryPasswordSettings::showChangePhoneDialog(m_window.get(), *m_state, QStringLiteral("LDG-1")), done);
        QWidget* ask = nullptr;
        QTRY_VERIFY((ask = shown(InventoryPasswordSettings::kRememberDialogName)));
        click(ask, "yesButton");
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = shown(InventoryPasswordSettings::kVerifyDialogName)));
        type(dialog, "passwordField", QStringLiteral("pw"));
        click(dialog, "confirmButton");
        InventoryOtpScreen* wizard = nullptr;
        QTRY_VERIFY((wizard = m_window->findChild<InventoryOtpScreen*>()));
        QCOMPARE(wizard->findChild<PageTitleBar*>()->title(), QStringLiteral("Change Phone Number"));
        // Leaving without a new number must still let the awaited task end.
        click(wizard, "backButton");
        QTRY_VERIFY(done->done);
    }
};

// QTEST_MAIN creates the QApplication before the test object, so the widgets have one to live in.
// The class is declared in a .cpp file, which is why its generated moc code is included after it.
QTEST_MAIN(InventoryPasswordScreensTest)
#include "test_inventory_password_screens.moc"
