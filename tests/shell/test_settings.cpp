// The settings panel, logout, export, linked devices and about screens,
// driven through their widgets against the stand-in.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/drive_credentials.h"
#include "core/drive_sync_service.h"
#include "core/ledgio_api.h"
#include "core/local_db.h"
#include "core/logout_service.h"
#include "core/platform/file_selector.h"
#include "core/platform/local_auth.h"
#include "core/platform/url_launcher.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
#include "documents/screens/inst_invoice_settings_screen.h"
#include "kit/choice_button.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/settings_tile.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "merchant/inventory_password_service.h"
#include "merchant/screens/inventory_password_settings.h"
#include "shell/about_screen.h"
#include "shell/ledgio_app.h"
#include "shell/ledgio_main.h"
#include "shell/linked_devices_screen.h"
#include "shell/settings_screen.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFloat16>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

// Drives the settings panel and the pages around it by clicks and keys, then checks the widgets,
// the application state, the preferences, the stores and the requests that reached a local test
// service. One platform and one service last for the whole class, while init resets them, empties
// the stores and signs an owner in, so each test begins with a session but no sync identity. Tests
// that need sync set the identity themselves, and some then reset the service so that only later
// requests are counted. Fakes decide what the file picker, the link opener and the device login
// answer.
Q_DECLARE_METATYPE(ledgio::LocalAuthOutcome)

namespace {

// Used both as the session's handle and as the sync identity, so the state and the service speak
// of one account.
const QString kWorkspace = QStringLiteral("LDG-AAAA-BBBB");

class FakeFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override { co_return picked; }
    // What the next pick answers, without a dialog. Empty, as init leaves it, is a user who chose
    // no file.
    std::optional<QString> picked;
};

class FakeLauncher : public UrlLauncher
{
public:
    // Notes the address before it throws or answers, so failed attempts are recorded too. With
    // throwsFirst the first call throws because the list then holds one entry; the second call
    // holds two and gives the answer.
    bool openExternal(const QUrl& url) override
    {
        opened << url;
        if (throwsFirst && opened.size() == 1)
            throw std::runtime_error("no handler");
        return answer;
    }
    QList<QUrl> opened;
    bool throwsFirst = false;
    bool answer = true;
};

}  // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;
    std::unique_ptr<AppState> m_state;
    // Screens in the window are built on *m_state, so the window has to go before the state. Being
    // declared after m_state gives that order on destruction as well.
    std::unique_ptr<QWidget> m_window;
    // Registered once for the whole class, so init resets the fields of the two fakes instead of
    // making new objects, which the registry would not know.
    std::shared_ptr<FakeFileSelector> m_files = std::make_shared<FakeFileSelector>();
    std::shared_ptr<FakeLauncher> m_launcher = std::make_shared<FakeLauncher>();

    // Replaces the window, so widgets found in an earlier one are gone after this call. The screen
    // belongs to the window.
    SettingsScreen* openSettings()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        auto* screen = new SettingsScreen(*m_state, m_window.get());
        // The window has no layout, so the panel is placed by hand along its right edge: 900 + 380
        // = 1280.
        screen->setGeometry(900, 0, 380, 800);
        m_window->show();
        return screen;
    }

    // Looks through the whole window, because lists and dialogs opened by a click need not lie
    // inside the screen. Gives null when nothing of that name and type exists.
    template <typename T = QPushButton>
    T* find(const QString& name) { return m_window->findChild<T*>(name); }

    // A failed QVERIFY leaves only this helper; the test that called it goes on, already marked as
    // failed.
    void click(QAbstractButton* button)
    {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Opens the tile's list, waits for the entry and clicks it. It does not wait for the choice to
    // take effect, so the callers do.
    void choose(const QString& tile, const QString& choice)
    {
        click(find<SettingsTile>(tile));
        QTRY_VERIFY(find(QStringLiteral("choice_") + choice));
        click(find(QStringLiteral("choice_") + choice));
    }

    // Needs a sync identity. The tests that use it pull once before they make the change whose
    // push they look for.
    void pullOnce() { QVERIFY(await(ServerSyncService::pullAndMerge())); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        auto& registry = PlatformRegistry::instance();
        registry.registerPlugin(PluginKind::FileSelector, m_files);
        registry.registerPlugin(PluginKind::UrlLauncher, m_launcher);
        QVERIFY(startStandin(m_standin, {.apiSignIn = true, .syncSignIn = true, .googleDrive = true}));
    }
    void cleanupTestCase()
    {
        // From the outside in: the screens use the state, and the state uses the platform's
        // preferences.
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }

    // The order matters: what the tests share is cleared first and the state is built last, as
    // loadPreferences would otherwise read what the previous test left.
    void init()
    {
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        m_platform->secureStore->values.clear();
        // The sync service is used through static calls, so an identity set by the previous test
        // would live on and let this one push.
        await(ServerSyncService::resetForLogout());
        // An empty grant takes the place of one saved by the previous test.
        await(SyncAuth::saveGrant(QString()));
        wipeStores();
        // By default the device can ask its user and the user proves who they are; the lock tests
        // change the answer. prompts counts how often the question was put.
        m_platform->localAuth->supported = true;
        m_platform->localAuth->next = LocalAuthOutcome::Authenticated;
        m_platform->localAuth->prompts = 0;
        m_files->picked.reset();
        m_launcher->opened.clear();
        m_launcher->throwsFirst = false;
        m_launcher->answer = true;
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        // Set outright, since many checks below compare with English texts.
        await(m_state->setLanguage(QStringLiteral("en")));
        await(m_state->setLoggedIn(true));
        await(m_state->setOwnerSession());
        await(m_state->restoreHandle(kWorkspace));
    }
    void cleanup() { m_window.reset(); }

    void choosingTheCurrentLanguageOrCurrencyWritesNothing()
    {
        openSettings();
        // Started after the panel is open, so that only the two choices below are counted.
        QSignalSpy changes(m_state.get(), &AppState::changed);
        choose(QStringLiteral("languageTile"), QStringLiteral("en"));
        choose(QStringLiteral("currencyTile"), QStringLiteral("USD"));
        // The list closing is the sign that the last choice was handled; reading the count sooner
        // could miss a late change.
        QTRY_VERIFY(!find(QStringLiteral("choice_USD")));
        QCOMPARE(changes.count(), 0);
    }

    // The language list is wide enough for its entries, in the application's own look.
    void theLanguageListFitsItsEntries()
    {
        const QFont font = QApplication::font();
        const QPalette palette = QApplication::palette();
        LedgioTheme::apply(false, QStringLiteral("en"));
        // The look belongs to the whole application. The guard puts it back even when a check
        // leaves the function early, so later tests do not measure with this font.
        const auto restore = qScopeGuard([font, palette] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(font);
            QApplication::setPalette(palette);
        });
        openSettings();
        click(find<SettingsTile>(QStringLiteral("languageTile")));
        QTRY_VERIFY(find(QStringLiteral("choice_fr")));
        QVERIFY(waitForOpenedRoutes(m_window.get()));  // shown in full
        for (const char* code : {"ar", "en", "fr"}) {
            auto* entry = find(QStringLiteral("choice_") + QLatin1String(code));
            QVERIFY(entry->width() >= entry->sizeHint().width());
            // A separate demand: a short entry could fit its own size hint and still be narrower
            // than 260.
            QVERIFY2(entry->width() >= 260, qPrintable(QString::number(entry->width())));
        }
    }

    // The panel is as wide as the side panel: no row is cut at the side and
    // nothing scrolls sideways, in any language.
    void thePanelFitsItsWidth_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"en", "fr", "ar"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void thePanelFitsItsWidth()
    {
        QFETCH(QString, language);
        await(m_state->setLanguage(language));
        const QFont font = QApplication::font();
        const QPalette palette = QApplication::palette();
        LedgioTheme::apply(false, language);
        // As in the test above, but the direction is put back too, since Arabic may leave the
        // application laid out from right to left.
        const auto restore = qScopeGuard([font, palette] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(font);
            QApplication::setPalette(palette);
            QApplication::setLayoutDirection(Qt::LeftToRight);
        });
        SettingsScreen* screen = openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Layout work is posted as events, so one round lets the sizes settle before they are
        // measured.
        QCoreApplication::processEvents();
        auto* scroll = screen->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // If the content's smallest width exceeded the viewport's, rows would be cut or the panel
        // would scroll sideways. Both widths go into the failure message.
        QVERIFY2(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(scroll->widget()->minimumSizeHint().width())
                                    .arg(scroll->viewport()->width())));
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        for (const char* name : {"lockSwitch", "inventoryPasswordSwitch"}) {
            auto* box = find<ChoiceButton>(QLatin1String(name));
            // Below its size hint a switch would have less room than its content asks for.
            QVERIFY(box->width() >= box->sizeHint().width());
        }
        // The language's and currency's values ("AR", "USD") sit at the start, under their captions.
        for (const char* tile : {"languageTile", "currencyTile"}) {
            auto* value = find<SettingsTile>(QLatin1String(tile))->findChild<QLabel*>(QStringLiteral("tileSubtitle"));
            QVERIFY(value);
            // The start is the right side in Arabic and the left otherwise. The flag is tested
            // with & because alignment() also carries the vertical part.
            const Qt::Alignment start = language == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft;
            QVERIFY2(value->alignment() & start, tile);
        }
        // The account ID keeps clear of both rounded ends of its chip.
        auto* chip = find<QPushButton>(QStringLiteral("copyAccountIdButton"));
        auto* id = chip->findChild<QLabel*>(QStringLiteral("accountId"));
        // The label's rectangle in the chip's own coordinates, however many widgets lie between
        // the two.
        const QRect idAt(id->mapTo(chip, QPoint()), id->size());
        QVERIFY2(idAt.left() >= 8 && chip->width() - idAt.right() >= 8,
                 qPrintable(QStringLiteral("%1..%2 in %3").arg(idAt.left()).arg(idAt.right()).arg(chip->width())));
    }

    void frenchShowsAtOnce()
    {
        openSettings();
        choose(QStringLiteral("languageTile"), QStringLiteral("fr"));
        QTRY_COMPARE(m_state->language(), QStringLiteral("fr"));
        // The open panel has to change its texts in place; no second one is opened here.
        QTRY_COMPARE(find<QLabel>(QStringLiteral("title"))->text(), QStringLiteral("Paramètres"));
        QCOMPARE(find<SettingsTile>(QStringLiteral("languageTile"))->subtitle(), QStringLiteral("FR"));
        // The choice has to reach the stored preferences as well, or the next start would return
        // to the old language.
        QCOMPARE(m_platform->preferences->getString("language"), std::optional<QString>(QStringLiteral("fr")));
        // The currency names follow the language.
        click(find<SettingsTile>(QStringLiteral("currencyTile")));
        QTRY_VERIFY(find(QStringLiteral("choice_EUR")));
        QVERIFY(find(QStringLiteral("choice_USD"))->text().contains(QStringLiteral("Dollar américain")));
        click(find(QStringLiteral("choice_EUR")));
        QTRY_COMPARE(m_state->currency(), QStringLiteral("EUR"));
        QTRY_COMPARE(find<SettingsTile>(QStringLiteral("currencyTile"))->subtitle(), QStringLiteral("EUR"));
    }

    void theLockNeedsAWayToProveTheUser_data()
    {
        QTest::addColumn<bool>("supported");
        // Q_DECLARE_METATYPE at the top is what lets this enumeration be a column and be fetched
        // again.
        QTest::addColumn<LocalAuthOutcome>("outcome");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("colour");
        const QString none = QStringLiteral("No lock method configured on this device");
        // Written with the alpha part, as #AARRGGBB, which is the form looked for in the notice's
        // style.
        const QString red = LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb);
        const QString green = LedgioTheme::colour(ColourRole::Success).name(QColor::HexArgb);
        // Without a lock method the outcome plays no part: it says Authenticated, yet the lock
        // stays off and the user is not asked.
        QTest::newRow("no lock configured") << false << LocalAuthOutcome::Authenticated << false << none << red;
        QTest::newRow("proved") << true << LocalAuthOutcome::Authenticated << true << "App lock enabled" << green;
        // Cancelling and, in the next row, a wrong password leave the lock off without a notice.
        // An empty message stands for no notice, so there is no colour to check either.
        QTest::newRow("cancelled") << true << LocalAuthOutcome::Cancelled << false << "" << "";
        QTest::newRow("wrong password") << true << LocalAuthOutcome::Failed << false << "" << "";
        QTest::newRow("locked out") << true << LocalAuthOutcome::LockedOut << false
                                    << "Too many attempts — use your PIN/password" << red;
        QTest::newRow("no password") << true << LocalAuthOutcome::PasscodeNotSet << false << none << red;
    }
    void theLockNeedsAWayToProveTheUser()
    {
        QFETCH(bool, supported);
        QFETCH(LocalAuthOutcome, outcome);
        QFETCH(bool, locked);
        QFETCH(QString, message);
        QFETCH(QString, colour);
        m_platform->localAuth->supported = supported;
        m_platform->localAuth->next = outcome;
        openSettings();
        auto* lockSwitch = find<ChoiceButton>(QStringLiteral("lockSwitch"));
        click(lockSwitch);
        QTRY_COMPARE(m_state->lockEnabled(), locked);
        // The wait above ends at once when the expected value is already there, as in the rows
        // where the lock stays off. This keeps watching for a change that comes late.
        QVERIFY(neverWithin([&] { return m_state->lockEnabled() != locked; }));
        // The switch must show the state and not the click, so after a refusal it is off again.
        QCOMPARE(lockSwitch->isChecked(), locked);
        QCOMPARE(snackTextIn(m_window.get()), message);
        if (!colour.isEmpty())
            QVERIFY(snackStyleIn(m_window.get()).contains(colour));
        // Asked exactly once where the device can ask, and not at all where it cannot.
        QCOMPARE(m_platform->localAuth->prompts, supported ? 1 : 0);
    }

    void onlyTheUserTheLockGuardsSwitchesItOff_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<LocalAuthOutcome>("outcome");
        QTest::addColumn<bool>("off");
        QTest::addColumn<QString>("message");
        QTest::newRow("proved") << true << LocalAuthOutcome::Authenticated << true << "";
        QTest::newRow("cancelled") << true << LocalAuthOutcome::Cancelled << false << "";
        QTest::newRow("wrong password") << true << LocalAuthOutcome::Failed << false << "";
        QTest::newRow("locked out") << true << LocalAuthOutcome::LockedOut << false
                                    << "Too many attempts — use your PIN/password";
        // As on the lock screen, a computer without any means does not keep its user out.
        QTest::newRow("no means of authentication") << false << LocalAuthOutcome::Failed << true << "";
    }
    void onlyTheUserTheLockGuardsSwitchesItOff()
    {
        QFETCH(bool, supported);
        QFETCH(LocalAuthOutcome, outcome);
        QFETCH(bool, off);
        QFETCH(QString, message);
        // Set through the state and not through the switch, so no question is spent and prompts
        // still stands at 0.
        await(m_state->setLockEnabled(true));
        m_platform->localAuth->supported = supported;
        m_platform->localAuth->next = outcome;
        openSettings();
        auto* lockSwitch = find<ChoiceButton>(QStringLiteral("lockSwitch"));
        QVERIFY(lockSwitch->isChecked());
        click(lockSwitch);
        // Waited for first: the lock is on to begin with, so in the rows that keep it on the next
        // check could pass before the click was handled.
        QTRY_COMPARE(m_platform->localAuth->prompts, supported ? 1 : 0);
        QTRY_COMPARE(m_state->lockEnabled(), !off);
        QVERIFY(neverWithin([&] { return m_state->lockEnabled() != !off; }));
        // A lock switched off only in memory would be back after a restart, so the stored value
        // has to agree.
        QCOMPARE(m_platform->preferences->getBool("lockEnabled"), std::optional<bool>(!off));
        QCOMPARE(lockSwitch->isChecked(), !off);
        QCOMPARE(snackTextIn(m_window.get()), message);
    }

    void theAccountIdCopyButtonHasAName()
    {
        openSettings();
        auto* copy = find<QPushButton>(QStringLiteral("copyAccountIdButton"));
        QVERIFY(copy);
        // The name includes the handle, so someone who cannot see the chip hears what will be
        // copied.
        QCOMPARE(copy->accessibleName(), QStringLiteral("Copy ") + m_state->userHandle());
        QVERIFY(!copy->accessibleDescription().isEmpty());
    }

    void theInventoryPasswordSwitchOpensTheSetPasswordSheet()
    {
        openSettings();
        auto* protect = find<ChoiceButton>(QStringLiteral("inventoryPasswordSwitch"));
        QVERIFY(protect && !protect->isChecked());
        // The change tiles exist from the start and are only hidden, so they can be found and
        // their visibility is what counts.
        QVERIFY(!find<SettingsTile>(QStringLiteral("inventoryChangePasswordTile"))->isVisible());
        QVERIFY(!find<SettingsTile>(QStringLiteral("inventoryChangePhoneTile"))->isVisible());
        click(protect);
        // Two waits, because the sheet has to exist before isVisible() can be called on the
        // pointer that find() gives.
        QTRY_VERIFY(find<QWidget>(QStringLiteral("setInventoryPasswordSheet")));
        QTRY_VERIFY(find<QWidget>(QStringLiteral("setInventoryPasswordSheet"))->isVisible());
        QVERIFY(!protect->isChecked());  // not on before a password is stored
        // Disabled while the sheet is open, so a second click cannot ask again. Becoming enabled
        // is then the sign that the end of the sheet was handled.
        QVERIFY(!protect->isEnabled());
        // reject() is what a QDialog does on Escape, so this is leaving without having set a
        // password.
        static_cast<QDialog*>(find<QWidget>(QStringLiteral("setInventoryPasswordSheet")))->reject();
        QTRY_VERIFY(protect->isEnabled());
        QVERIFY(!protect->isChecked());
        QVERIFY(!find<SettingsTile>(QStringLiteral("inventoryChangePasswordTile"))->isVisible());

        // A screen reader's toggle asks the same, and shows no protection
        // while none is set.
        QTRY_VERIFY(!find<QWidget>(QStringLiteral("setInventoryPasswordSheet")));
        // The accessibility interface acts without a mouse or key event, so a switch that opened
        // its sheet only on a real click would fail here.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(protect);
        QVERIFY(node && node->actionInterface());
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(find<QWidget>(QStringLiteral("setInventoryPasswordSheet")));
        QTRY_VERIFY(find<QWidget>(QStringLiteral("setInventoryPasswordSheet"))->isVisible());
        QVERIFY(!protect->isChecked());
        static_cast<QDialog*>(find<QWidget>(QStringLiteral("setInventoryPasswordSheet")))->reject();
        QTRY_VERIFY(protect->isEnabled());
        QVERIFY(!protect->isChecked());
    }

    void aProtectedInventoryShowsItsSwitchOnAndTheChangeTiles()
    {
        auto& service = InventoryPasswordService::instance();
        // Protection is set up through the service before the panel opens, so the panel has to
        // find it out by itself.
        QVERIFY(await(service.setPassword(QStringLiteral("pw"))).ok());
        QVERIFY(await(service.setEnabled(true)).ok());
        openSettings();
        auto* protect = find<ChoiceButton>(QStringLiteral("inventoryPasswordSwitch"));
        // The service answers asynchronously, so the switch may turn on a little after the panel
        // is shown.
        QTRY_VERIFY(protect->isChecked());
        auto* changePassword = find<SettingsTile>(QStringLiteral("inventoryChangePasswordTile"));
        auto* changePhone = find<SettingsTile>(QStringLiteral("inventoryChangePhoneTile"));
        QVERIFY(changePassword->isVisible() && changePhone->isVisible());
        QCOMPARE(changePassword->title(), QStringLiteral("Change Password"));
        QCOMPARE(changePhone->title(), QStringLiteral("Change linked phone number"));
        QCOMPARE(changePhone->subtitle(), QStringLiteral("For password recovery via SMS"));

        // Change password starts by asking for the current one.
        click(changePassword);
        QWidget* dialog = nullptr;
        // The assignment sits inside the macro so that each try looks again; the extra parentheses
        // mark it as intended.
        QTRY_VERIFY((dialog = find<QWidget>(QString::fromLatin1(InventoryPasswordSettings::kVerifyDialogName))));
        QTRY_VERIFY(dialog->isVisible());
        click(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")));
        // The tile is enabled again once the cancelled dialog has been dealt with, which leaves
        // the way free for the next click.
        QTRY_VERIFY(changePassword->isEnabled());

        // Switching off with a wrong password keeps it on; the right one turns it off.
        for (const bool right : {false, true}) {
            // The wrong password has to come first, since the right one ends the protection.
            click(protect);
            QTRY_VERIFY((dialog = find<QWidget>(QString::fromLatin1(InventoryPasswordSettings::kVerifyDialogName)))
                        && dialog->isVisible());
            // "PW" against "pw" also shows that case counts.
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("passwordField")),
                             right ? QStringLiteral("pw") : QStringLiteral("PW"));
            click(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")));
            QTRY_VERIFY(protect->isEnabled());
            // After the wrong password the switch is on, the tile is shown and the service still
            // protects; after the right one all three are off.
            QCOMPARE(protect->isChecked(), !right);
            QCOMPARE(changePassword->isVisible(), !right);
            QCOMPARE(await(service.isEnabled()), !right);
        }
    }

    void aPickedPhotoIsScaledKeptAndSynchronised()
    {
        const QString documents = m_platform->folders->documents();
        const QString previous = QDir(documents).filePath(QStringLiteral("profile_avatar_1.jpg"));
        // A real file under the old path, so that its removal can be checked at the end.
        QImage(10, 10, QImage::Format_RGB32).save(previous);
        await(m_state->setAvatarPath(previous));
        const QString source = QDir(m_platform->root()).filePath(QStringLiteral("big.png"));
        QImage big(1600, 1200, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QVERIFY(big.save(source));
        m_files->picked = source;
        // The identity and a first pull come before the change, and the service's record is
        // emptied after them. The push looked for below is then the one the new picture caused.
        ServerSyncService::setIdentity(kWorkspace, m_state->deviceId());
        pullOnce();
        QVERIFY(m_standin.reset());

        openSettings();
        click(find<QToolButton>(QStringLiteral("avatar")));
        QTRY_VERIFY(find(QStringLiteral("choice_gallery")));
        QVERIFY(find(QStringLiteral("choice_remove")));
        click(find(QStringLiteral("choice_gallery")));

        // The changed path is the sign that the new picture has been scaled and stored.
        QTRY_VERIFY(m_state->avatarPath() != previous);
        const QString kept = m_state->avatarPath();
        QVERIFY(QRegularExpression(QStringLiteral("/profile_avatar_\\d+\\.jpg$")).match(kept).hasMatch());
        // The picture is kept as a copy in the documents folder, so it does not depend on the
        // picked file staying where it was.
        QCOMPARE(QFileInfo(kept).absolutePath(), QDir(documents).absolutePath());
        // 1600 by 1200 is halved to 800 by 600, so the proportions are kept.
        QCOMPARE(QImageReader(kept).size(), QSize(800, 600));
        // Without this removal each change of picture would leave one more file behind.
        QVERIFY(!QFile::exists(previous));
        // The push may follow the new path after a moment, so it is waited for separately.
        QTRY_VERIFY(!m_standin.requestsTo(QStringLiteral("/api/sync/push")).empty());
        const Json push = *parseJson(m_standin.requestsTo(QStringLiteral("/api/sync/push"))[0]["body"].get<std::string>());
        QCOMPARE(push["blobs"][0]["key"], Json("ledgio_profile_avatar"));
        QTRY_VERIFY(find<QToolButton>(QStringLiteral("avatar"))->property("hasPicture").toBool());
    }

    void theTilesFollowTheRoleAndTheAccountTypes_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("institutionType");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("invoice");
        QTest::addColumn<bool>("ownerOnly");
        QTest::newRow("merchant owner") << "owner" << QStringList{"merchant"} << "" << true << false << true;
        QTest::newRow("services institution") << "owner" << QStringList{"institution"} << "services" << false
                                              << true << true;
        // The two institution rows differ only in their kind, and the staff tile alone follows it:
        // hidden for services, shown for commercial.
        QTest::newRow("commercial institution") << "owner" << QStringList{"institution"} << "commercial" << true
                                                << true << true;
        // The section is the same as in the first row, so it is the role alone that hides the
        // tiles here.
        QTest::newRow("supervisor") << "supervisor" << QStringList{"merchant"} << "" << false << false << false;
    }
    void theTilesFollowTheRoleAndTheAccountTypes()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, types);
        QFETCH(QString, institutionType);
        QFETCH(bool, staff);
        QFETCH(bool, invoice);
        QFETCH(bool, ownerOnly);
        await(m_state->setActiveSection(types.first()));
        if (!institutionType.isEmpty())
            await(m_state->setInstitutionType(institutionType));
        // init has already opened an owner session, so only the supervisor row has to replace it.
        if (role == QLatin1String("supervisor"))
            await(m_state->setSupervisorSession(QStringLiteral("Sam"), QStringLiteral("1")));
        openSettings();
        QCOMPARE(find<SettingsTile>(QStringLiteral("staffTile"))->isVisible(), staff);
        QCOMPARE(find<SettingsTile>(QStringLiteral("invoiceSettingsTile"))->isVisible(), invoice);
        // The account's one backup is the owner's: staff neither write nor restore it.
        for (const char* tile : {"driveSyncTile", "driveRestoreTile", "exportTile", "devicesTile"})
            QCOMPARE(find<SettingsTile>(QString::fromLatin1(tile))->isVisible(), ownerOnly);
    }

    void theInvoiceTileOpensTheInstitutionHeaderForm()
    {
        await(m_state->setActiveSection(QStringLiteral("institution")));
        openSettings();
        // Attached before the click, because the page opens on this navigator. The settings panel
        // is not on its stack, so one opened page makes the depth 1.
        Navigator* navigator = Navigator::attach(m_window.get());
        click(find<SettingsTile>(QStringLiteral("invoiceSettingsTile")));
        QTRY_VERIFY(m_window->findChild<InstitutionInvoiceSettingsScreen*>());
        QCOMPARE(navigator->depth(), 1);
    }

    void logoutPushesEverythingThenWipes()
    {
        // Five values in three stores, two of them empty: "[]" and "{}". The upload below holds
        // three, so empty lists and maps are left out of it.
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":1.0}]"));
        await(LocalDb::instance().setString("ledgio_empty", "[]"));
        await(LocalDb::named("personal").setString("transactions", "[{\"a\":1}]"));
        await(LocalDb::named("personal").setString("budget_map", "{}"));
        await(LocalDb::named("institution").setString("employees", "[{\"name\":\"N\"}]"));
        // A grant and a drive credential are planted so that their removal can be seen afterwards.
        await(SyncAuth::saveGrant(QStringLiteral("grant-1")));
        m_platform->secureStore->values.insert(QString::fromLatin1(DriveCredentials::kSecureKey), QStringLiteral("{}"));
        ServerSyncService::setIdentity(kWorkspace, m_state->deviceId());
        // Requests made so far are forgotten, so the single push counted below is the one from the
        // logout.
        QVERIFY(m_standin.reset());
        auto* screen = openSettings();
        QSignalSpy out(screen, &SettingsScreen::loggedOut);

        click(find<SettingsTile>(QStringLiteral("logoutTile")));
        // The checks after this do not wait, so they also demand that loggedOut is emitted only
        // once the upload and the wipe are over.
        QTRY_COMPARE(out.count(), 1);

        const Json pushes = m_standin.requestsTo(QStringLiteral("/api/sync/push"));
        QCOMPARE(pushes.size(), std::size_t(1));
        const Json blobs = (*parseJson(pushes[0]["body"].get<std::string>()))["blobs"];
        // One request carries the values of all three stores, in the order ledgio, personal,
        // institution.
        QCOMPARE(blobs.size(), std::size_t(3));
        QCOMPARE(blobs[0]["db_name"], Json("ledgio"));
        QCOMPARE(blobs[1]["db_name"], Json("personal"));
        QCOMPARE(blobs[2]["db_name"], Json("institution"));
        QVERIFY(!await(LocalDb::hasAnyData()));
        QVERIFY(!SyncAuth::grant());
        QVERIFY(m_platform->secureStore->values.isEmpty());
        QVERIFY(!m_state->isLoggedIn());
        QVERIFY(!ServerSyncService::isReady());
        // The handle outlives the logout, although the stores, the grant and the credentials are
        // gone.
        QCOMPARE(m_state->userHandle(), kWorkspace);
    }

    // A supervisor or a seller who reaches Settings signs out as from their
    // own home: asked first, nothing pushed, nothing erased, the owner's
    // access kept.
    void staffLogoutSignsOutAndKeepsTheOwnersData()
    {
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":1.0}]"));
        await(SyncAuth::saveGrant(QStringLiteral("grant-1")));
        ServerSyncService::setIdentity(kWorkspace, m_state->deviceId());
        QVERIFY(m_standin.reset());
        // A supervisor session in the merchant section, on top of the owner's data, grant and sync
        // identity set up above.
        await(m_state->setActiveSection(QStringLiteral("merchant")));
        await(m_state->setSupervisorSession(QStringLiteral("Sam"), QStringLiteral("1")));
        auto* screen = openSettings();
        Navigator::attach(m_window.get());
        QSignalSpy out(screen, &SettingsScreen::loggedOut);

        // Cancel keeps the session.
        click(find<SettingsTile>(QStringLiteral("logoutTile")));
        QTRY_VERIFY(find<QWidget>(QStringLiteral("confirmDialog")));
        // The expected text comes from the translations, so this checks that the staff's own
        // question is asked, whatever its wording.
        QCOMPARE(find<QLabel>(QStringLiteral("dialogText"))->text(),
                 LedgioLocalizations::t(QStringLiteral("en"), QStringLiteral("settings.staff_logout_question")));
        QVERIFY(answerQuestionIn(m_window.get(), false));
        // After Cancel the same tile is used again below, so a refusal must leave the panel ready
        // for another try.
        QVERIFY(m_state->isLoggedIn());

        click(find<SettingsTile>(QStringLiteral("logoutTile")));
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_COMPARE(out.count(), 1);
        QVERIFY(!m_state->isLoggedIn());
        // An identity and a grant are both in place, so a push would have been possible; none is
        // wanted for staff.
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/push")).size(), std::size_t(0));
        QCOMPARE(await(LocalDb::instance().getString("ledgio_sales")), std::optional<std::string>("[{\"total\":1.0}]"));
        QVERIFY(SyncAuth::grant());
        QVERIFY(ServerSyncService::isReady());
        // The owner's choices of this computer stay: the next start opens the login.
        QCOMPARE(m_state->accountTypes(), QStringList{QStringLiteral("merchant")});
        // The preferences are read again and loaded into a second AppState, as on a new start, so
        // values left only in the first state's memory would not pass.
        m_platform->reloadPreferences();
        AppState next;
        await(next.loadPreferences());
        QCOMPARE(next.accountTypes(), QStringList{QStringLiteral("merchant")});
        QCOMPARE(next.activeSection(), std::optional<QString>(QStringLiteral("merchant")));
        // On the stack although it has a parent: it is destroyed when the test returns, before
        // cleanup drops the window, and its destructor takes it out of the window's children.
        LedgioApp root(next, m_window.get());
        QCOMPARE(root.currentScreen(), QStringLiteral("LoginScreen"));
    }

    void aFailedUploadOffersRetryOrLeavingWithoutTheWipe()
    {
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":1.0}]"));
        await(SyncAuth::saveGrant(QStringLiteral("grant-1")));
        ServerSyncService::setIdentity(kWorkspace, m_state->deviceId());
        QVERIFY(m_standin.reset());
        // The first upload and the retry both have to fail. A retry that went through would end in
        // the ordinary logout with its wipe.
        QVERIFY(m_standin.script("POST", QStringLiteral("/api/sync/push"), 500, Json{{"success", false}}, 0, 2));
        auto* screen = openSettings();
        QSignalSpy out(screen, &SettingsScreen::loggedOut);
        click(find<SettingsTile>(QStringLiteral("logoutTile")));

        QTRY_VERIFY(find(QStringLiteral("retrySync")));
        click(find(QStringLiteral("retrySync")));
        // The second request shows that the retry really sent the data again instead of repeating
        // the question.
        QTRY_COMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/push")).size(), std::size_t(2));
        QTRY_VERIFY(find(QStringLiteral("logoutAnyway")));
        click(find(QStringLiteral("logoutAnyway")));
        QTRY_COMPARE(out.count(), 1);

        // Nothing was uploaded, so this computer may hold the only copy of the sales and they must
        // stay. The sync identity stays as well, while the grant and the session go.
        QVERIFY(await(LocalDb::instance().getString("ledgio_sales")).has_value());
        QVERIFY(!SyncAuth::grant());
        QVERIFY(!m_state->isLoggedIn());
        QVERIFY(ServerSyncService::isReady());
    }

    void withoutASyncIdentityTheFailureComesAtOnce()
    {
        // init leaves no sync identity and this test sets none, which is the condition it is
        // about.
        await(LocalDb::instance().setString("ledgio_sales", "[]"));
        openSettings();
        click(find<SettingsTile>(QStringLiteral("logoutTile")));
        QTRY_VERIFY(find(QStringLiteral("logoutAnyway")));
        // No request at all: the missing identity is noticed before the network is tried.
        QCOMPARE(m_standin.requests().size(), std::size_t(0));
        click(find(QStringLiteral("logoutAnyway")));
        QTRY_VERIFY(!m_state->isLoggedIn());
    }

    void theExportWritesEveryStoreForItsOwnerOnly()
    {
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":1.0}]"));
        // An empty list, which the upload at logout leaves out but the export has to keep.
        await(LocalDb::instance().setString("ledgio_empty", "[]"));
        await(LocalDb::named("personal").setString("transactions", "[]"));
        await(LocalDb::named("institution").setString("employees", "[{\"name\":\"N\"}]"));
        openSettings();
        click(find<SettingsTile>(QStringLiteral("exportTile")));
        QTRY_VERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("Backup saved to: ")));
        // The path keeps its order (its leading "/" first) inside Arabic text.
        const QString shownPath = snackTextIn(m_window.get()).mid(QStringLiteral("Backup saved to: ").size());
        // These characters isolate a left-to-right run inside other text. They belong to the
        // notice and not to the path, so one is cut off at each end: mid(1, size - 2).
        QVERIFY(shownPath.startsWith(QChar(0x2066)) && shownPath.endsWith(QChar(0x2069)));
        const QString path = shownPath.mid(1, shownPath.size() - 2);
        QVERIFY(QRegularExpression(QStringLiteral("/ledgio_backup_\\d+\\.json$")).match(path).hasMatch());
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_platform->folders->documents()).absolutePath());
        // The bits for the group and for others. The file holds the data of all the stores in
        // plain text, so not one of them may be set.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json exported = *parseJson(file.readAll().toStdString());
        std::vector<std::string> members;
        for (const auto& [key, value] : exported.items())
            members.push_back(key);
        // Compared in order: Json keeps the members as they were written, where a sorted map would
        // put "date" first.
        QCOMPARE(members, (std::vector<std::string>{"version", "date", "ledgio", "institution", "personal"}));
        QCOMPARE(exported["version"], Json("1.0"));
        // Each value is the stored text itself, a string inside the export and not a parsed list,
        // so it can be put back unchanged.
        QCOMPARE(exported["ledgio"]["ledgio_sales"], Json("[{\"total\":1.0}]"));
        QCOMPARE(exported["ledgio"]["ledgio_empty"], Json("[]"));
        QCOMPARE(exported["personal"]["transactions"], Json("[]"));
        QCOMPARE(exported["institution"]["employees"], Json("[{\"name\":\"N\"}]"));
    }

    void theDevicesScreenMarksThisDeviceAndUnlinksAnother()
    {
        // Takes on the identity of another device just long enough to link it, then returns to
        // this computer's own. The order matters: the screen is opened with this device as the
        // current one.
        ServerSyncService::setIdentity(kWorkspace, QStringLiteral("other-phone"), QStringLiteral("android"));
        QVERIFY(await(ServerSyncService::linkDevice(false)) == LinkOutcome::Ok);
        ServerSyncService::setIdentity(kWorkspace, m_state->deviceId());
        QVERIFY(await(ServerSyncService::linkDevice(false)) == LinkOutcome::Ok);

        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        auto* screen = new LinkedDevicesScreen(*m_state, m_window.get());
        screen->resize(1280, 800);
        m_window->show();
        QTRY_VERIFY(!screen->isLoading());
        // This computer's card goes by another object name, so one deviceCard means one other
        // device.
        QCOMPARE(m_window->findChildren<QFrame*>(QStringLiteral("deviceCard")).size(), 1);
        auto* mine = m_window->findChild<QFrame*>(QStringLiteral("thisDeviceCard"));
        QVERIFY(mine);
        QCOMPARE(mine->findChild<QLabel*>(QStringLiteral("thisDeviceBadge"))->text(), QStringLiteral("This device"));

        auto* other = m_window->findChild<QFrame*>(QStringLiteral("deviceCard"));
        click(other->findChild<QToolButton*>(QStringLiteral("unlinkButton")));
        // The dialog is waited for here and fetched on the next line, since a failed wait leaves
        // the test before a null pointer is used.
        QTRY_VERIFY(m_window->findChild<QDialog*>(QStringLiteral("unlinkConfirm")));
        auto* dialog = m_window->findChild<QDialog*>(QStringLiteral("unlinkConfirm"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("body"))->text(),
                 LedgioLocalizations::t(QStringLiteral("en"), QStringLiteral("devices.remove_confirm")));
        click(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")));
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Device unlinked"));
        const Json unlinks = m_standin.requestsTo(QStringLiteral("/api/sync/unlink"));
        QCOMPARE(unlinks.size(), std::size_t(1));
        QCOMPARE(unlinks[0]["method"], Json("DELETE"));
        // The other device is named in the body; naming this one would unlink the wrong device.
        QCOMPARE((*parseJson(unlinks[0]["body"].get<std::string>()))["target_device_id"], Json("other-phone"));
        // One request from opening the page and one after the unlinking, which fetches the list
        // again.
        QTRY_COMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/devices")).size(), std::size_t(2));
        // Waited for as well: the card goes only when the new list has arrived and the cards are
        // built again.
        QTRY_COMPARE(m_window->findChildren<QFrame*>(QStringLiteral("deviceCard")).size(), 0);
    }

    // The devices page leaves as every full page does: by the back arrow at
    // its start side (the right in Arabic), named in the chosen language,
    // the first control the keyboard reaches, and by Escape.
    void theDevicesPageGoesBackByItsArrowAndEscape_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << "en";
        QTest::newRow("right to left") << "ar";
    }
    void theDevicesPageGoesBackByItsArrowAndEscape()
    {
        QFETCH(QString, language);
        QVERIFY(await(m_state->setLanguage(language)));
        openSettings();
        // The focus can be followed with focusWidget() only while the window is active.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        click(find<SettingsTile>(QStringLiteral("devicesTile")));
        LinkedDevicesScreen* page = nullptr;
        QTRY_VERIFY((page = m_window->findChild<LinkedDevicesScreen*>()) != nullptr);
        // The page is tested after loading, so that its controls have settled before Tab and
        // Escape are tried.
        QTRY_VERIFY(!page->isLoading());
        auto* bar = page->findChild<PageTitleBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->title(), LedgioLocalizations::t(language, QStringLiteral("devices.title")));
        // The helper describes what is wrong, or gives an empty text. Comparing with that puts the
        // description into the failure message.
        QCOMPARE(backControlProblem(page, language), QString());
        QToolButton* back = bar->backButton();
        // Tab from the back arrow has to reach the refresh button, so the arrow comes right before
        // it in the tab order.
        QTest::keyClick(back, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("refreshButton"));
        // Sent to the refresh button, so Escape has to leave the page while a control inside it
        // has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!m_window->findChild<LinkedDevicesScreen*>());
    }

    void unlinkingThisDeviceFirstUploadsEverything()
    {
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":1.0}]"));
        ServerSyncService::setIdentity(kWorkspace, m_state->deviceId());
        QVERIFY(await(ServerSyncService::linkDevice(false)) == LinkOutcome::Ok);
        // Making the upload fail is what reveals the order: if the device were unlinked first, its
        // request would be there in spite of the failed push.
        QVERIFY(m_standin.script("POST", QStringLiteral("/api/sync/push"), 500, Json{{"success", false}}));
        m_window = std::make_unique<QWidget>();
        auto* screen = new LinkedDevicesScreen(*m_state, m_window.get());
        m_window->resize(1000, 640);
        m_window->show();
        QTRY_VERIFY(!screen->isLoading());
        // Called directly with true for this computer's own device, which is expected to bring the
        // question about unlinking oneself.
        screen->confirmRemove(m_state->deviceId(), true);
        QTRY_VERIFY(m_window->findChild<QDialog*>(QStringLiteral("unlinkConfirm")));
        auto* dialog = m_window->findChild<QDialog*>(QStringLiteral("unlinkConfirm"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("body"))->text(),
                 LedgioLocalizations::t(QStringLiteral("en"), QStringLiteral("devices.remove_self_confirm")));
        click(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")));
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Failed to unlink device"));
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/push")).size(), std::size_t(1));
        // With the upload refused, the unlinking is not even attempted. The sales and the session
        // below have to survive for the same reason.
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/unlink")).size(), std::size_t(0));
        QVERIFY(await(LocalDb::instance().getString("ledgio_sales")).has_value());
        QVERIFY(m_state->isLoggedIn());
    }

    void theDriveTilesBackUpAndRestore()
    {
        DriveCredentials credentials;
        credentials.accessToken = QStringLiteral("t");
        // 3,600,000,000 microseconds are one hour, so the token is still valid throughout the
        // test.
        credentials.expiry = Clock::nowUtc().addMicros(3'600'000'000LL);
        credentials.refreshToken = QStringLiteral("r");
        // One service object is shared by the whole process, so an earlier binding is dropped
        // before the new credentials are stored.
        DriveSyncService::instance().unbind();
        m_platform->secureStore->values.insert(QString::fromLatin1(DriveCredentials::kSecureKey),
                                               QString::fromStdString(credentials.toJsonText()));
        ServerSyncService::setIdentity(kWorkspace, m_state->deviceId());
        // The first pull is done here, so that the restore further down is able to push its
        // changes.
        pullOnce();
        openSettings();
        auto* sync = find<SettingsTile>(QStringLiteral("driveSyncTile"));
        QCOMPARE(sync->subtitle(), QStringLiteral("Never synced"));
        click(sync);
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Sync complete"));
        QVERIFY(sync->subtitle().startsWith(QStringLiteral("Last sync: ") + QChar(0x2066)));
        QVERIFY(sync->subtitle().endsWith(QChar(0x2069)));  // the date reads left to right in Arabic too
        QVERIFY(m_state->lastSyncAt().has_value());

        // Each entry under "db" is the stored text as a string, and the handle is this account's
        // own. One list has a sale in it and the other is empty, which matters for the push at the
        // end.
        const Json backup{{"v", 2},
                          {"prefs", {{"userHandle", kWorkspace.toStdString()}}},
                          {"db", {{"ledgio_sales", "[{\"total\":1.0}]"}, {"ledgio_customers", "[]"}}}};
        // Put on the drive after the sync, so restoring has to take this later backup; its sales
        // are what the last push carries.
        m_standin.send("POST", QStringLiteral("/_standin/drive/files"),
                       QByteArray::fromStdString(
                           Json{{"name", "ledgio_backup.json"}, {"parents", {"appDataFolder"}}, {"content", backup.dump()}}
                               .dump()));
        auto* restore = find<SettingsTile>(QStringLiteral("driveRestoreTile"));
        click(restore);
        QTRY_VERIFY(m_window->findChild<QDialog*>(QStringLiteral("restoreConfirm")));
        click(m_window->findChild<QDialog*>(QStringLiteral("restoreConfirm"))->findChild<QPushButton*>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!m_window->findChild<QDialog*>(QStringLiteral("restoreConfirm")));
        // After Cancel the tile must not turn busy even for a moment.
        QVERIFY(neverWithin([&] { return restore->isBusy(); }));
        // The backup's content is not fetched before the user has agreed.
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/drive/v3/files/drivefile2")).size(), std::size_t(0));

        // Earlier steps may already have pushed, so the restore's own push is measured against
        // this count instead of against zero.
        const std::size_t pushesBefore = m_standin.requestsTo(QStringLiteral("/api/sync/push")).size();
        click(restore);
        QTRY_VERIFY(m_window->findChild<QDialog*>(QStringLiteral("restoreConfirm")));
        click(m_window->findChild<QDialog*>(QStringLiteral("restoreConfirm"))->findChild<QPushButton*>(QStringLiteral("confirmButton")));
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Restored — please restart the app"));
        QTRY_COMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/push")).size(), pushesBefore + 1);
        // The newest request is the last in the list, hence back().
        const Json blobs = (*parseJson(m_standin.requestsTo(QStringLiteral("/api/sync/push")).back()["body"].get<std::string>()))["blobs"];
        // The restored sales go; an empty list the service never held tells it nothing.
        QCOMPARE(blobs.size(), std::size_t(1));
        QCOMPARE(blobs[0]["key"], Json("ledgio_sales"));
        QVERIFY(!restore->isBusy());
    }

    void lastSeenReadsAsARelativeTime_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("shown");
        QTest::newRow("30 s") << "en" << qint64(30) << "Now";
        // The clocks of two devices can differ. A time five minutes ahead of now reads as the
        // present and not as a negative number of minutes.
        QTest::newRow("future") << "en" << qint64(-300) << "Now";
        // This row and the two after it take a high value of each unit: 59 minutes, 23 hours, 6
        // days. At 7 days the date takes over.
        QTest::newRow("59 min") << "en" << qint64(59 * 60) << "59m ago";
        QTest::newRow("23 h") << "en" << qint64(23 * 3600) << "23h ago";
        QTest::newRow("6 d") << "en" << qint64(6 * 86400) << "6d ago";
        // The date is that of the last visit, 3 January 2025, with the day first and no leading
        // zeros.
        QTest::newRow("7 d") << "en" << qint64(7 * 86400) << "3/1/2025";
        QTest::newRow("fr minutes") << "fr" << qint64(5 * 60) << "Il y a 5 min";
        QTest::newRow("ar hours") << "ar" << qint64(2 * 3600) << QStringLiteral("منذ 2 س");
    }
    void lastSeenReadsAsARelativeTime()
    {
        QFETCH(QString, lang);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, shown);
        const DateTime seen = DateTime::fromLocalParts(2025, 1, 3, 12, 0, 0);
        // The present is worked out from the visit and passed in, so the test does not depend on
        // the real clock: with 7 days, now is noon on 10 January.
        const DateTime now = seen.addMicros(secondsAgo * 1'000'000);
        QCOMPARE(LinkedDevicesScreen::formatDate(lang, QString::fromStdString(seen.toIso()), now), shown);
        // A missing time, and below it one that cannot be read, both show as never and not as an
        // error.
        QCOMPARE(LinkedDevicesScreen::formatDate(lang, QString(), now),
                 LedgioLocalizations::t(lang, QStringLiteral("devices.never")));
        QCOMPARE(LinkedDevicesScreen::formatDate(lang, QStringLiteral("yesterday"), now),
                 LedgioLocalizations::t(lang, QStringLiteral("devices.never")));
    }

    void aboutTextsAndLinks()
    {
        QCOMPARE(LedgioLocalizations::t(QStringLiteral("fr"), QStringLiteral("about.title")),
                 QStringLiteral("À propos"));
        // There are no texts for "de" here, and the title falls back to Arabic, not to English.
        QCOMPARE(LedgioLocalizations::t(QStringLiteral("de"), QStringLiteral("about.title")),
                 QStringLiteral("حول البرنامج"));
        // Has to be changed together with the version and the build number.
        QCOMPARE(AboutScreen::versionText(), QStringLiteral("v1.0.84 (4084)"));
        QVERIFY(AboutScreen::whatsappUrl().toString().startsWith(QStringLiteral("https://wa.me/")));
        // Links of this kind take the number in its international form but without the leading
        // plus.
        QVERIFY(!AboutScreen::whatsappUrl().path().contains(QLatin1Char('+')));
        QCOMPARE(AboutScreen::emailUrl().scheme(), QStringLiteral("mailto"));
        QCOMPARE(AboutScreen::websiteUrl().scheme(), QStringLiteral("https"));
    }

    void aLinkThatCannotOpenOffersACopy_data()
    {
        QTest::addColumn<bool>("throwsFirst");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("shown");
        // The first attempt throws and the second succeeds, so the error is dropped and nothing is
        // shown.
        QTest::newRow("second mode opens") << true << true << "";
        QTest::newRow("nothing opens") << false << false << "Could not open link";
        // The second attempt answers false instead, and the text of the first one's exception is
        // added to the notice.
        QTest::newRow("nothing opens after an error") << true << false << "Could not open link: no handler";
    }
    void aLinkThatCannotOpenOffersACopy()
    {
        QFETCH(bool, throwsFirst);
        QFETCH(bool, answer);
        QFETCH(QString, shown);
        m_launcher->throwsFirst = throwsFirst;
        m_launcher->answer = answer;
        m_window = std::make_unique<QWidget>();
        auto* about = new AboutScreen(*m_state, m_window.get());
        m_window->resize(880, 736);
        about->resize(880, 736);
        m_window->show();
        click(m_window->findChild<SettingsTile*>(QStringLiteral("emailRow")));
        // Without this wait, the row that expects no notice could pass before the click had been
        // handled.
        QTRY_VERIFY(!m_launcher->opened.isEmpty());
        if (shown.isEmpty())
            QVERIFY(neverWithin([&] { return !snackTextIn(m_window.get()).isEmpty(); }));
        else
            QTRY_COMPARE(snackTextIn(m_window.get()), shown);
        QCOMPARE(m_launcher->opened.first(), AboutScreen::emailUrl());
    }
};

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
