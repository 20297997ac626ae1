// The owner's login screen driven through its widgets, against the stand-in.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/drive_credentials.h"
#include "core/drive_sync_service.h"
#include "core/google_desktop_auth.h"
#include "core/ledgio_api.h"
#include "core/local_db.h"
#include "seller/seller_account.h"
#include "seller/seller_service.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "shell/login_screen.h"
#include "shell/restore_account_dialog.h"
#include "support/accessible_walk.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "seller/seller_sign_in.h"
#include "support/waits.h"

#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Account id in the form the screen accepts: the prefix and two groups of four hex digits. The
// first test links it to an e-mail beforehand, so the sign-in finds an account already there.
const char kKnownAccount[] = "LDG-AAAA-BBBB";

// A Google sign-in that answers at once with this account.
void signInAs(const QString& email, const QString& idToken = QStringLiteral("id-token-1"))
{
    // The replacement is set on the class, not on one screen, so it stays until another test sets
    // its own. Both strings are captured by copy, because the caller's arguments are gone by the
    // time a click starts the sign-in. The captures belong to the lambda object and not to the
    // coroutine's frame, so a body that suspends would need the lambda kept alive.
    LoginScreen::setSignIn([email, idToken]() -> QCoro::Task<std::optional<Json>> {
        // An empty token still travels as an "idToken" key with an empty text;
        // noLinkWithoutAnIdToken relies on that to look like an answer without a token.
        co_return Json{{"email", toStd(email)}, {"idToken", toStd(idToken)}};
    });
}

}  // namespace

class LoginTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Records the requests it receives; the tests count them and read their bodies. A request a
    // test sends itself as preparation is counted too.
    Standin m_standin;
    // Replaced in init. The screens built on it are locals of the tests, so they are gone before
    // it changes.
    std::unique_ptr<AppState> m_state;

    // The screen is built from the state as it is now, so language and preferences have to be set
    // before this call. It is shown but not waited for; tests that measure widgets or read pixels
    // wait for the window to be exposed themselves.
    std::unique_ptr<LoginScreen> makeScreen()
    {
        auto screen = std::make_unique<LoginScreen>(*m_state);
        screen->resize(1000, 700);
        screen->show();
        return screen;
    }


    // The click only starts the sign-in. Its outcome arrives through the event loop, so callers
    // poll with the QTRY macros instead of checking straight away.
    void clickGoogle(LoginScreen& screen)
    {
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("googleButton")), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The platform comes first and is released last, because the states the tests create load
        // their preferences through it.
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.apiSignIn = true, .syncSignIn = true, .googleDrive = true}));
        // The sign-in itself is played by the test; a Drive restore without
        // stored credentials would ask for a browser consent nobody answers.
        GoogleDesktopAuth::instance().setConsentTimeout(std::chrono::milliseconds(100));
    }
    void cleanupTestCase()
    {
        // The reverse of the order of creation: the state goes while the platform it was loaded
        // from still exists.
        m_state.reset();
        m_platform.reset();
    }

    void init()
    {
        // The order counts: the recorded requests, the preferences, the secure store, the
        // process-wide services and the local stores are cleared first, and only then is a state
        // built and loaded from what is left. If this check fails, Qt Test does not run the test
        // function.
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        m_platform->secureStore->values.clear();
        // The services are reached through an instance or static functions and outlive a test, so
        // a binding or an identity left by the last sign-in would carry over into the next one.
        DriveSyncService::instance().unbind();
        await(ServerSyncService::resetForLogout());
        await(SyncAuth::saveGrant(QString()));
        wipeStores();
        // The new state is constructed before the assignment destroys the old one, so for a moment
        // both exist.
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        // Many tests compare English texts word for word, so the language is fixed here. Tests
        // that run over several languages set theirs afterwards.
        await(m_state->setLanguage(QStringLiteral("en")));
    }

    void aKnownGoogleAccountAdoptsItsAccountIdLinksAndPulls()
    {
        // The stand-in answers is_new_device true for an e-mail it already holds.
        QVERIFY(m_standin.send("POST", QStringLiteral("/_standin/reset")).status == 200);
        // Another device links the e-mail to the known account first. The app's own sign-in then
        // has to take over this account id instead of keeping the one its fresh state came with.
        const Json first{{"email", "a@x.com"}, {"device_id", "other"}, {"user_handle", kKnownAccount}};
        m_standin.send("POST", QStringLiteral("/api/auth/google-link"), QByteArray::fromStdString(first.dump()));
        signInAs(QStringLiteral("a@x.com"));
        auto screen = makeScreen();
        // The spy has to exist before the click, or a signal sent early would be missed.
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);

        clickGoogle(*screen);
        QTRY_COMPARE(ready.count(), 1);

        QCOMPARE(m_state->userHandle(), QString::fromLatin1(kKnownAccount));
        QVERIFY(m_state->isLoggedIn());
        QCOMPARE(m_state->role(), UserRole::Owner);
        QCOMPARE(m_state->dataOwnerEmail(), QStringLiteral("a@x.com"));
        const Json links = m_standin.requestsTo(QStringLiteral("/api/auth/google-link"));
        // Two links: index 0 is the one sent above as preparation, index 1 is the app's, and that
        // one must carry the Google token.
        QCOMPARE(links.size(), std::size_t(2));
        QCOMPARE(parseJson(links[1]["body"].get<std::string>())->value("id_token", std::string()),
                 std::string("id-token-1"));
        const Json claims = m_standin.requestsTo(QStringLiteral("/api/sync/link"));
        // Compared without polling: the device must already have been claimed when accountReady
        // arrives. The pull may follow later, so it is polled for.
        QCOMPARE(claims.size(), std::size_t(1));
        QCOMPARE((*parseJson(claims[0]["body"].get<std::string>()))["claim"], Json(true));
        QTRY_COMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size(), std::size_t(1));
        QCOMPARE(snackTextIn(screen.get()),
                 LedgioLocalizations::t(QStringLiteral("en"), QStringLiteral("login.linked_device")));
        // The snack's kind is told by its colour, searched for in the style text as a hex name
        // with alpha.
        QVERIFY(snackStyleIn(screen.get()).contains(LedgioTheme::colour(ColourRole::Success).name(QColor::HexArgb)));
        QVERIFY(!screen->isBusy());
    }

    void aNewGoogleAccountRestoresFromDriveBeforeItMovesOn()
    {
        signInAs(QStringLiteral("new@x.com"));
        // With credentials in the secure store the restore can go straight to Drive without a
        // browser consent.
        m_platform->secureStore->values.insert(
            QString::fromLatin1(DriveCredentials::kSecureKey),
            QString::fromStdString([] {
                DriveCredentials c;
                c.accessToken = QStringLiteral("t");
                // 3,600,000,000 microseconds are 3,600 seconds, so the token runs out one hour
                // from now and is still current while the test runs.
                c.expiry = Clock::nowUtc().addMicros(3'600'000'000LL);
                c.refreshToken = QStringLiteral("r");
                return c.toJsonText();
            }()));
        // The handle is this device's own, so the backup counts as belonging to the account signed
        // in. With a foreign handle it would be refused, as the "another account" row below shows.
        // The sales are a JSON text inside the JSON, not a nested array.
        const Json backup{{"v", 2},
                          {"prefs", {{"currency", "EUR"}, {"userHandle", m_state->userHandle().toStdString()}}},
                          {"db", {{"ledgio_sales", "[]"}}}};
        m_standin.send("POST", QStringLiteral("/_standin/drive/files"),
                       QByteArray::fromStdString(
                           Json{{"name", "ledgio_backup.json"}, {"parents", {"appDataFolder"}}, {"content", backup.dump()}}
                               .dump()));
        // The id has to be that of the file just stored, since the currency expected below comes
        // from its content. The busy checks need this reply to be still outstanding; the trailing
        // 400 is given here and in no other scripted reply of these tests.
        QVERIFY(m_standin.script("GET", QStringLiteral("/drive/v3/files"), 200,
                                 Json{{"files", Json::array({{{"id", "drivefile1"}}})}}, 400));
        auto screen = makeScreen();
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);

        clickGoogle(*screen);
        // The request is recorded before its reply has been handled, which opens the window in
        // which the waiting screen can be looked at.
        QTRY_COMPARE(m_standin.requestsTo(QStringLiteral("/drive/v3/files")).size(), std::size_t(1));
        // The restore is still on its way: the screen waits, busy.
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("googleButton"))->isEnabled());
        // Nobody may move on while the restore runs: no signal, no login flag, and a disabled
        // button so that a second click cannot start another sign-in.
        QCOMPARE(ready.count(), 0);
        QVERIFY(!m_state->isLoggedIn());

        QTRY_COMPARE(ready.count(), 1);
        // EUR stands only in the backup, so finding it in the preferences proves that the restore
        // was applied and not merely asked for.
        QCOMPARE(m_platform->preferences->getString("currency"), std::optional<QString>(QStringLiteral("EUR")));
        QVERIFY(m_state->isLoggedIn());
        QCOMPARE(m_platform->preferences->getBool("isLoggedIn"), std::optional<bool>(true));
        QCOMPARE(m_state->dataOwnerEmail(), QStringLiteral("new@x.com"));
        // Syncing starts once the restore has ended, not at the next start.
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/link")).size(), std::size_t(1));
        QTRY_COMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size(), std::size_t(1));
        // Keeps just the Drive listing and the sync calls, in the order they came in. The first
        // must be the listing: a sync call ahead of it would have worked on data the restore was
        // about to replace.
        QStringList order;
        for (const Json& request : m_standin.requests()) {
            const QString path = toQString(request["path"].get<std::string>());
            if (path == QLatin1String("/drive/v3/files") || path.startsWith(QLatin1String("/api/sync/")))
                order << path;
        }
        QCOMPARE(order.first(), QStringLiteral("/drive/v3/files"));
        QVERIFY(!screen->isBusy());
    }

    // A backup the restore refuses at the sign-in says why, as the restore
    // tile says it; the owner goes on with the data as it was.
    void aRefusedRestoreAtTheSignInSaysWhy_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        // The handle differs from the one the fresh state carries, so the backup is readable but
        // foreign. The expected message wraps the id in the invisible marks U+2066 and U+2069,
        // which keep its direction apart from the text around it; the comparison fails without
        // them.
        QTest::newRow("another account")
            << QString::fromStdString(Json{{"v", 3},
                                           {"prefs", {{"userHandle", "LDG-BBBB-2222"}}},
                                           {"db", {{"ledgio_sales", "[]"}}}}
                                          .dump())
            << QStringLiteral("This backup belongs to the account \u2066LDG-BBBB-2222\u2069, not to the account signed in "
                              "here. Nothing was changed.");
        // The text breaks off inside an open object, so it cannot be parsed at all. This gives the
        // other reason for a refusal, with its own message.
        QTest::newRow("damaged") << QStringLiteral("{\"v\":3,\"prefs\":{") << "The backup could not be read. Nothing was changed.";
    }
    void aRefusedRestoreAtTheSignInSaysWhy()
    {
        QFETCH(QString, content);
        QFETCH(QString, message);
        signInAs(QStringLiteral("new@x.com"));
        m_platform->secureStore->values.insert(
            QString::fromLatin1(DriveCredentials::kSecureKey),
            QString::fromStdString([] {
                DriveCredentials c;
                c.accessToken = QStringLiteral("t");
                c.expiry = Clock::nowUtc().addMicros(3'600'000'000LL);
                c.refreshToken = QStringLiteral("r");
                return c.toJsonText();
            }()));
        // Stored before the sign-in and compared character for character at the end, to show that
        // a refused backup does not touch the data.
        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"mine","total":1.0}])"));
        m_standin.send("POST", QStringLiteral("/_standin/drive/files"),
                       QByteArray::fromStdString(Json{{"name", "ledgio_backup.json"},
                                                      {"parents", {"appDataFolder"}},
                                                      {"content", content.toStdString()}}
                                                     .dump()));
        auto screen = makeScreen();
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);

        clickGoogle(*screen);
        // A refused restore does not stop the sign-in: accountReady still comes once and the owner
        // ends up logged in, with a snack in the danger colour.
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(snackTextIn(screen.get()), message);
        QVERIFY(snackStyleIn(screen.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
        QVERIFY(m_state->isLoggedIn());
        QCOMPARE(await(LocalDb::instance().getString("ledgio_sales")),
                 std::optional<std::string>(R"([{"id":"mine","total":1.0}])"));
    }

    void aNewOwnerSyncsFromTheSignInSoTheCounterFindsHisSellers()
    {
        // No account is linked to this e-mail and no Drive credentials are stored, so the owner
        // starts with the account id his own state holds.
        signInAs(QStringLiteral("fresh@x.com"));
        auto screen = makeScreen();
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);

        clickGoogle(*screen);
        QTRY_COMPARE(ready.count(), 1);
        const QString accountId = m_state->userHandle();
        QVERIFY(LoginScreen::isAccountId(accountId));

        // Without a restart: the identity is set, the device claimed, the
        // first pull asked within seconds.
        QCOMPARE(ServerSyncService::workspaceId(), std::optional<QString>(accountId));
        // The device claims the workspace once, and this has to be done by the time accountReady
        // arrives.
        const Json claims = m_standin.requestsTo(QStringLiteral("/api/sync/link"));
        QCOMPARE(claims.size(), std::size_t(1));
        QCOMPARE((*parseJson(claims[0]["body"].get<std::string>()))["claim"], Json(true));
        QTRY_VERIFY_WITH_TIMEOUT(ServerSyncService::pulledOnce(), LEDGIO_TEST_WAIT_MS);
        const Json pulls = m_standin.requestsTo(QStringLiteral("/api/sync/pull"));
        QCOMPARE(pulls.size(), std::size_t(1));
        // The pull has to name the same account id as its workspace; with another one the owner
        // and his counter would look at different data.
        QCOMPARE(pulls[0]["query"]["workspace_id"], Json(toStd(accountId)));

        // A seller the owner adds now reaches the service at once...
        const SellerAccount sara = *await(SellerService::instance().add(QStringLiteral("Sara"), QStringLiteral("1234"),
                                                                         QStringLiteral("seller")))
                                            .value;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Json& entry : m_standin.entries(accountId))
                    if (entry.value("key", std::string()) == SellerService::kStoreKey)
                        return true;
                return false;
            }(),
            10000);

        // ...so the shop's counter computer, empty, finds her through its
        // seller login's pull.
        screen.reset();
        // Turns the same process into a second computer: no sync identity, empty stores and empty
        // preferences. The state created next then gets a device id of its own, and the check
        // below compares it with the owner's, which is still alive in m_state.
        await(ServerSyncService::resetForLogout());
        wipeStores();
        m_platform->resetPreferences();
        AppState counter;
        await(counter.loadPreferences());
        QVERIFY(counter.deviceId() != m_state->deviceId());
        // Both callbacks agree at once, so the sign-in does not wait for a person.
        SellerSignIn::Asker asker{[] { return true; }, []() -> QCoro::Task<bool> { co_return true; }};
        // The local stores are empty, so Sara can be found only in what the sign-in pulls. The
        // code is the one she was added with, and the id compared at the end shows it is the same
        // seller and not a new one.
        const auto outcome = await(SellerSignIn::signIn(&counter, accountId, QStringLiteral("1234"), asker));
        QVERIFY2(outcome.ok(), qPrintable(outcome.reason + QStringLiteral(": ") + outcome.detail));
        QCOMPARE(*outcome.value, SellerSignIn::Outcome::Seller);
        QCOMPARE(counter.currentSellerId(), sara.id);
    }

    void anotherDataOwnerWipesTheStoresBeforeTheLink_data()
    {
        QTest::addColumn<QString>("storedOwner");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<bool>("wiped");
        QTest::newRow("same owner, other case and blanks") << "A@x.com " << "a@x.com" << false;
        QTest::newRow("another owner") << "A@x.com " << "b@x.com" << true;
        // Without a stored owner, the data on the device has no other owner to be protected from,
        // so it is kept and goes to whoever signs in.
        QTest::newRow("no owner yet") << "" << "b@x.com" << false;
    }
    void anotherDataOwnerWipesTheStoresBeforeTheLink()
    {
        QFETCH(QString, storedOwner);
        QFETCH(QString, signedIn);
        QFETCH(bool, wiped);
        // Owner and sales are put in place before the sign-in, and the handle is noted, so that
        // each of the three can be compared afterwards.
        await(m_state->setDataOwnerEmail(storedOwner));
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":1.0}]"));
        const QString handleBefore = m_state->userHandle();
        signInAs(signedIn);
        auto screen = makeScreen();
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);

        clickGoogle(*screen);
        QTRY_COMPARE(ready.count(), 1);

        QCOMPARE(!await(LocalDb::instance().getString("ledgio_sales")).has_value(), wiped);
        const Json links = m_standin.requestsTo(QStringLiteral("/api/auth/google-link"));
        QCOMPARE(links.size(), std::size_t(1));
        const QString sentHandle =
            toQString(parseJson(links[0]["body"].get<std::string>())->value("user_handle", std::string()));
        // Read from the link request itself, not from the state: the new handle has to be in place
        // before the link goes out, or the new owner would be linked to the previous owner's
        // account.
        QCOMPARE(sentHandle != handleBefore, wiped);
        QVERIFY(LoginScreen::isAccountId(sentHandle));
        // The address is kept as Google gave it, so in the first row it replaces the stored
        // spelling.
        QCOMPARE(m_state->dataOwnerEmail(), signedIn);
    }

    void noLinkWithoutAnIdToken()
    {
        // The e-mail is there but the token is empty. Without proof of who signed in, no request
        // may leave and the user stays signed out.
        signInAs(QStringLiteral("a@x.com"), QString());
        auto screen = makeScreen();
        clickGoogle(*screen);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/auth/google-link")).size(), std::size_t(0));
        QCOMPARE(snackTextIn(screen.get()), QStringLiteral("Sign in failed"));
        QVERIFY(!m_state->isLoggedIn());
    }

    void aCancelledSignInShowsNothing()
    {
        // An empty optional stands for a cancelled sign-in: no snack and not one request of any
        // kind.
        LoginScreen::setSignIn([]() -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; });
        auto screen = makeScreen();
        clickGoogle(*screen);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(snackTextIn(screen.get()), QString());
        QCOMPARE(m_standin.requests().size(), std::size_t(0));
    }

    void aSignInWithNoBrowserSaysWhy()
    {
        LoginScreen::setSignIn([]() -> QCoro::Task<std::optional<Json>> {
            // An object without an e-mail but with this flag is told apart from a cancelled
            // sign-in, which gives no object at all; the one is explained to the user, the other
            // passes in silence.
            Json failure = Json::object();
            failure["noBrowser"] = true;
            co_return failure;
        });
        auto screen = makeScreen();
        clickGoogle(*screen);
        QTRY_VERIFY(!screen->isBusy());
        // Only the beginning is compared, as the message goes on after it.
        QVERIFY(snackTextIn(screen.get()).startsWith(QStringLiteral("No web browser could be opened")));
        QCOMPARE(m_standin.requests().size(), std::size_t(0));
        QVERIFY(!m_state->isLoggedIn());
    }

    void aFailedLinkLeavesTheUserSignedOut()
    {
        signInAs(QStringLiteral("a@x.com"));
        // Google has agreed here, but the service fails. The login must hang on the link and not
        // on Google's answer alone, and the button has to be free again for another try.
        QVERIFY(m_standin.script("POST", QStringLiteral("/api/auth/google-link"), 500, Json{{"success", false}}));
        auto screen = makeScreen();
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);
        clickGoogle(*screen);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(snackTextIn(screen.get()),
                 LedgioLocalizations::t(QStringLiteral("en"), QStringLiteral("login.link_failed")));
        QVERIFY(!m_state->isLoggedIn());
        QCOMPARE(ready.count(), 0);
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("googleButton"))->isEnabled());
    }

    void theRestoreDialogSendsOnlyAnAccountId_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // Blanks are cut off and letters raised: " ldg-3f2a-9c1b " is sent as "LDG-3F2A-9C1B". An
        // empty second column marks input that must be stopped in the dialog.
        QTest::newRow("lower case with blanks") << " ldg-3f2a-9c1b " << "LDG-3F2A-9C1B";
        // G is not a hex digit, so the id is refused although its length and dashes are right.
        QTest::newRow("a letter past F") << "LDG-3F2A-9C1G" << "";
        QTest::newRow("wrong prefix") << "LDX-3F2A-9C1B" << "";
        QTest::newRow("short group") << "LDG-3F2-9C1B" << "";
    }
    void theRestoreDialogSendsOnlyAnAccountId()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto screen = makeScreen();
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("restoreButton")), Qt::LeftButton);
        // A QPointer turns null when the dialog is destroyed, so the test can see it close without
        // touching a dead object.
        QPointer<RestoreAccountDialog> dialog = screen->restoreDialog();
        QVERIFY(dialog);
        dialog->idField()->setText(typed);
        QTest::mouseClick(dialog->restoreButton(), Qt::LeftButton);

        if (sent.isEmpty()) {
            // Watches for a while instead of checking once: right after the click the list would
            // be empty even if a request were about to leave.
            QVERIFY(neverWithin([&] { return !m_standin.requests().empty(); }));
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(snackTextIn(screen.get()), QString());
            return;
        }
        // An account the service does not hold.
        QTRY_VERIFY(!dialog);
        // An id the service does not know closes the dialog and leaves the message on the screen.
        // A failing service keeps the dialog open, as the next test shows.
        const Json restores = m_standin.requestsTo(QStringLiteral("/api/subscriptions/restore"));
        QCOMPARE(restores.size(), std::size_t(1));
        QCOMPARE(parseJson(restores[0]["body"].get<std::string>())->value("user_handle", std::string()),
                 sent.toStdString());
        QCOMPARE(snackTextIn(screen.get()), QStringLiteral("No account found with this ID"));
        QVERIFY(!m_state->isLoggedIn());
    }

    void aRestoreByIdThatFailsKeepsTheDialogOpen()
    {
        QVERIFY(m_standin.script("POST", QStringLiteral("/api/subscriptions/restore"), 500, Json{{"success", false}}));
        auto screen = makeScreen();
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("restoreButton")), Qt::LeftButton);
        QPointer<RestoreAccountDialog> dialog = screen->restoreDialog();
        dialog->idField()->setText(QStringLiteral("LDG-3F2A-9C1B"));
        QTest::mouseClick(dialog->restoreButton(), Qt::LeftButton);
        // Checked directly after the click, before the test goes back to the event loop where the
        // reply is handled. Cancel is locked meanwhile, so the dialog cannot be closed under a
        // running request.
        QVERIFY(dialog->isBusy());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QTRY_COMPARE(snackTextIn(screen.get()), QStringLiteral("An error occurred, please try again"));
        // The typed id is still there and the button works again, so the user can retry without
        // entering it anew.
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->restoreButton()->isEnabled());
        QVERIFY(!m_state->isLoggedIn());
    }

    void aRestoreByIdAdoptsTheAccount()
    {
        // Another device registers the handle first, so that the service knows it when it is typed
        // below in lower case.
        const Json registration{{"device_id", "other"}, {"user_handle", "LDG-3F2A-9C1B"}};
        m_standin.send("POST", QStringLiteral("/api/subscriptions/register-handle"),
                       QByteArray::fromStdString(registration.dump()));
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":1.0}]"));
        auto screen = makeScreen();
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("restoreButton")), Qt::LeftButton);
        QPointer<RestoreAccountDialog> dialog = screen->restoreDialog();
        dialog->idField()->setText(QStringLiteral("ldg-3f2a-9c1b"));
        QTest::mouseClick(dialog->restoreButton(), Qt::LeftButton);

        QTRY_COMPARE(ready.count(), 1);
        QVERIFY(!dialog);
        QCOMPARE(m_state->userHandle(), QStringLiteral("LDG-3F2A-9C1B"));
        QVERIFY(m_state->isLoggedIn());
        // A restore by id brings no e-mail with it, so none is recorded as owner of the data.
        QCOMPARE(m_state->dataOwnerEmail(), QString());
        // Another account's data does not stay on the device.
        QVERIFY(!await(LocalDb::instance().getString("ledgio_sales")).has_value());
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/link")).size(), std::size_t(1));
        QCOMPARE(snackTextIn(screen.get()), QStringLiteral("Account restored successfully"));
    }

    void aRestoreThroughGoogleNeedsAKnownAccount()
    {
        // The same unknown e-mail would get through the page's own Google button as a new owner.
        // From the restore dialog it must not: nothing is adopted, and the handle stays as it was.
        signInAs(QStringLiteral("nobody@x.com"));
        const QString handleBefore = m_state->userHandle();
        auto screen = makeScreen();
        QSignalSpy ready(screen.get(), &LoginScreen::accountReady);
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("restoreButton")), Qt::LeftButton);
        QTest::mouseClick(screen->restoreDialog()->googleButton(), Qt::LeftButton);
        QTRY_COMPARE(snackTextIn(screen.get()), QStringLiteral("No account linked to this email"));
        QVERIFY(!screen->isBusy());
        QCOMPARE(ready.count(), 0);
        QVERIFY(!m_state->isLoggedIn());
        QCOMPARE(m_state->userHandle(), handleBefore);
    }

    void theEvictedNoticeShowsOnce_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ok");
        // Arabic has its own word on the button; English and French share theirs.
        QTest::newRow("ar") << "ar" << QStringLiteral("حسناً");
        QTest::newRow("en") << "en" << "OK";
        QTest::newRow("fr") << "fr" << "OK";
    }
    void theEvictedNoticeShowsOnce()
    {
        QFETCH(QString, language);
        QFETCH(QString, ok);
        await(m_state->setLanguage(language));
        // The flag must be stored before the screen is built, as the notice is expected without
        // anything being clicked.
        await(m_platform->preferences->setBool("evicted_notice", true));
        auto screen = makeScreen();
        QTRY_VERIFY(screen->findChild<QDialog*>(QStringLiteral("evictedNotice")));
        auto* notice = screen->findChild<QDialog*>(QStringLiteral("evictedNotice"));
        QCOMPARE(notice->findChild<QPushButton*>(QStringLiteral("okButton"))->text(), ok);
        QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("body"))->text(),
                 LedgioLocalizations::t(language, QStringLiteral("login.evicted_body")));
        // The flag is already gone while the notice is open, before OK is pressed. Closing the
        // program at this point would therefore not bring the notice back.
        QVERIFY(!m_platform->preferences->contains("evicted_notice"));
        QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);

        auto again = makeScreen();
        // The search covers only the second screen's children, so the first screen, still alive,
        // cannot disturb it. It waits a while because a notice could also open late.
        QVERIFY(neverWithin([&] { return again->findChild<QDialog*>(QStringLiteral("evictedNotice")) != nullptr; }));
    }

    // Every wrapped text of the sign-in page shows whole: each label is as
    // tall as its lines at the width it is given, in each language and at
    // the smallest window as at a large one.
    void noWrappedTextIsCutOff_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Three languages at three sizes make nine rows, each named after both, so a failure tells
        // which combination cuts a text.
        for (const char* language : {"ar", "en", "fr"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 1000x640").arg(QLatin1String(language))))
                    << QString::fromLatin1(language) << QSize(1000, 640);
            QTest::newRow(qPrintable(QStringLiteral("%1 1280x800").arg(QLatin1String(language))))
                    << QString::fromLatin1(language) << QSize(1280, 800);
            QTest::newRow(qPrintable(QStringLiteral("%1 narrow").arg(QLatin1String(language))))
                    << QString::fromLatin1(language) << QSize(700, 640);
        }
    }
    void noWrappedTextIsCutOff()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        await(m_state->setLanguage(language));
        LedgioTheme::apply(false, language);
        // Built here and not through makeScreen, so that the window has its final size before it
        // is first shown.
        auto screen = std::make_unique<LoginScreen>(*m_state);
        screen->resize(size);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Polled because the layout may settle only after the window is exposed. Comparing with an
        // empty list, not a count, makes a failure print the texts concerned.
        QTRY_COMPARE(textsCutOff(screen.get()), QStringList());
    }

    // The restore dialog shows its texts whole in each language, the hint in
    // its empty field among them, and still fits the smallest screen.
    void theRestoreDialogShowsItsTextsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
    }
    void theRestoreDialogShowsItsTextsWhole()
    {
        QFETCH(QString, language);
        await(m_state->setLanguage(language));
        LedgioTheme::apply(false, language);
        // The theme holds for the whole process. The guard also runs when a failed check leaves
        // the function early, so later tests find English again.
        const auto restore = qScopeGuard([] { LedgioTheme::apply(false, QStringLiteral("en")); });
        auto screen = makeScreen();
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("restoreButton")), Qt::LeftButton);
        QPointer<RestoreAccountDialog> dialog = screen->restoreDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QLineEdit* field = dialog->idField();
        QCOMPARE(field->placeholderText(), LedgioLocalizations::t(language, QStringLiteral("login.restore_hint")));
        // The room the field writes in: its contents less the margin the
        // line keeps on each side.
        QStyleOptionFrame frame;
        frame.initFrom(field);
        frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
        frame.state |= QStyle::State_Sunken;
        // Two pixels go off on each side: a contents rectangle 200 wide leaves 196 for the hint.
        const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field).width() - 2 * 2;
        // elidedText gives the text back unchanged when it fits and shortens it with an ellipsis
        // when it does not, so equality means the hint shows whole.
        QCOMPARE(field->fontMetrics().elidedText(field->placeholderText(), Qt::ElideRight, room),
                 field->placeholderText());
        for (QLabel* label : dialog->findChildren<QLabel*>())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        QVERIFY2(dialog->frameGeometry().width() <= 1000, qPrintable(QString::number(dialog->frameGeometry().width())));
    }

    // The buttons of the page that show an icon show it beside their text
    // at the start side: on the text's right in Arabic, on its left in
    // English.
    void theButtonsIconsStandAtTheStartOfTheirTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void theButtonsIconsStandAtTheStartOfTheirTexts()
    {
        QFETCH(QString, language);
        await(m_state->setLanguage(language));
        LedgioTheme::apply(false, language);
        const auto restore = qScopeGuard([] { LedgioTheme::apply(false, QStringLiteral("en")); });
        auto screen = makeScreen();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        for (const char* name : {"googleButton", "restoreButton", "sellerButton"}) {
            auto* button = screen->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(button && !button->icon().isNull(), name);
            // The icon told apart by a colour nothing else on the button has.
            QPixmap mark(button->iconSize());
            // Filled at the size of the real icon, so the button's layout stays as it was.
            mark.fill(Qt::magenta);
            button->setIcon(QIcon(mark));
            // Gives the first and last column in which the colour is found; a negative first one
            // means it was not found, which is checked before the gap is worked out. The text is
            // searched for in white, so the test counts on these buttons writing in white.
            const QPair<int, int> icon = columnsNear(button, Qt::magenta, 30);
            const QPair<int, int> text = columnsNear(button, Qt::white, 60);
            QVERIFY2(icon.first >= 0 && text.first >= 0, name);
            // Measured from the inner edges. In Arabic, text in columns 40-100 and an icon in
            // 108-124 give 108 - 100 = 8; in English, an icon in 40-56 and text from 64 give 64 -
            // 56 = 8. An icon on the wrong side makes the gap negative, and one pushed to the
            // button's far edge makes it larger than 12.
            const int gap = language == QLatin1String("ar") ? icon.first - text.second : text.first - icon.second;
            QVERIFY2(gap > 0 && gap <= 12, qPrintable(QStringLiteral("%1: icon %2-%3, text %4-%5")
                                                          .arg(QLatin1String(name)).arg(icon.first).arg(icon.second)
                                                          .arg(text.first).arg(text.second)));
        }
    }

    void everyKeyHasItsTextInEachLanguage()
    {
        const QStringList keys{"subtitle", "welcome", "drive", "login", "loading", "create", "privacy", "error",
                               "restore", "restore_title", "restore_hint", "restore_btn", "restore_cancel",
                               "restore_not_found", "restore_error", "restore_success", "linked_device", "restore_or",
                               "restore_google", "google_not_found", "link_failed", "employee_login", "evicted_title",
                               "evicted_body"};
        const QString part = QStringLiteral("login");
        for (const QString& key : keys) {
            // A lookup that finds nothing is taken to give back the key, so a result equal to the
            // key counts as a missing text.
            QVERIFY2(LedgioLocalizations::t(QStringLiteral("en"), part, key) != key, qPrintable(key));
            // French equal to Arabic would point to a missing translation answered by the
            // fallback. The hint is let off, since it may read the same in both.
            QVERIFY2(LedgioLocalizations::t(QStringLiteral("fr"), part, key)
                                     != LedgioLocalizations::t(QStringLiteral("ar"), part, key)
                             || key == QLatin1String("restore_hint"),
                     qPrintable(key));
        }
        // A language without texts of its own falls back to Arabic, not to English.
        QCOMPARE(LedgioLocalizations::t(QStringLiteral("de"), QStringLiteral("login.restore_title")),
                 QStringLiteral("استعادة الحساب"));
    }

    void theLayoutFollowsTheWidth()
    {
        auto screen = makeScreen();
        // The brand panel shows at 1280 and hides at 800. Nothing waits between resize and check,
        // so the switch has to happen within the resize itself.
        screen->resize(1280, 800);
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("brandPanel"))->isVisible());
        screen->resize(800, 640);
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("brandPanel"))->isVisible());
    }
};

// Creates the application object and runs the slots. The moc output is included below because the
// class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(LoginTest)
#include "test_login.moc"
