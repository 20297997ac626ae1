// The seller and supervisor login, opened from the owner's login and driven
// through its widgets against the stand-in: what the user sees, what the
// state keeps, what reaches the service and what stays in the stores.
#include "core/app_state.h"
#include "core/ledgio_api.h"
#include "core/local_db.h"
#include "core/platform/preferences.h"
#include "seller/seller_account.h"
#include "core/server_sync_service.h"
#include "kit/inert_cover.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"
#include "seller/owner_section.h"
#include "seller/screens/seller_login_screen.h"
#include "shell/ledgio_app.h"
#include "shell/login_screen.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The account the seller signs in to, as against kOwnData, the account this computer may already
// hold. The tests tell from these two whose data was pushed, pulled, kept or erased.
const char kOwner[] = "LDG-00AB-12CD";
const char kOwnData[] = "LDG-1111-2222";
const char kTime[] = "2024-01-01T00:00:00.000Z";

// Expected texts come from the program's own English table, so they match the screen as long as
// init() has set the language to "en".
QString sellerText(const char* key)
{
    return LedgioLocalizations::t(QStringLiteral("en"), QStringLiteral("seller_login"), QString::fromLatin1(key));
}

// Built through SellerAccount itself, so the seeded JSON has the form the program writes. The
// password is hashed here, while the tests type the plain text.
Json account(const char* id, const char* name, const char* password, const char* role)
{
    SellerAccount a;
    a.id = QString::fromLatin1(id);
    a.name = QString::fromUtf8(name);
    a.password = SellerAccount::hashPassword(QString::fromUtf8(password));
    a.createdAt = DateTime::fromLocalParts(2024, 1, 1);
    a.role = QString::fromLatin1(role);
    return a.toJson();
}

// Waits for the read to finish and gives std::nullopt for a key that is not there, which is how
// the tests tell erased data from data that is merely empty.
std::optional<std::string> stored(const char* key, const char* store = LocalDb::kMainStore)
{
    return await(LocalDb::named(store).getString(key));
}

// A missing preference comes back as a null QString, which compares equal to "", so this cannot
// tell a missing value from an empty one.
QString preference(const char* key)
{
    return Preferences::get().getString(key).value_or(QString());
}

// The text of the message dialog open over `screen`; "" when none is.
QString messageIn(QWidget* screen)
{
    // The search starts at the window because the dialog is laid over the screen there and is not
    // one of the screen's own children.
    auto* dialog = screen->window()->findChild<QWidget*>(QStringLiteral("messageDialog"));
    if (!dialog || !dialog->isVisible())
        return {};
    return dialog->findChild<QLabel*>(QStringLiteral("messageText"))->text();
}

// Does nothing when no message is there, so a test whose refusal shows in the bar instead can call
// it too.
void closeMessageIn(QWidget* screen)
{
    if (auto* dialog = screen->window()->findChild<QWidget*>(QStringLiteral("messageDialog")))
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
}

}  // namespace

class SellerLoginTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;
    // LedgioApp is built on a reference to this state. The state is therefore declared before the
    // app, so that it is destroyed after it, and the cleanup functions reset the two in that same
    // order.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<LedgioApp> m_app;

    // The owner's login on the root, then its seller entry.
    SellerLoginScreen* openSellerLogin()
    {
        // Leaves the navigator at depth 2, the owner's login with the seller login on top. It can
        // be called again in one test once m_app has been reset, and the new window then works on
        // the same m_state.
        m_app = std::make_unique<LedgioApp>(*m_state);
        m_app->resize(1100, 720);
        showExposed(m_app.get());
        auto* login = new LoginScreen(*m_state);
        (void)Navigator::rootOf(m_app.get())->push(login);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("sellerButton")), Qt::LeftButton);
        SellerLoginScreen* screen = nullptr;
        // The lambda stores what it finds as it tests, so the wait ends with the screen in hand.
        // If none appears in time the caller gets nullptr.
        if (!QTest::qWaitFor([&] { return (screen = m_app->findChild<SellerLoginScreen*>()) != nullptr; }))
            return nullptr;
        return screen;
    }

    // Clears the fields first because the ID field starts with this computer's own account ID when
    // there is one. Real key events are sent so that whatever the field does to typed text, such
    // as turning it into capitals, takes part in the test.
    void type(SellerLoginScreen* screen, const QString& id, const QString& password)
    {
        auto* idField = screen->findChild<QLineEdit*>(QStringLiteral("accountId"));
        idField->clear();
        QTest::keyClicks(idField, id);
        auto* passwordField = screen->findChild<QLineEdit*>(QStringLiteral("password"));
        passwordField->clear();
        QTest::keyClicks(passwordField, password);
    }

    // The click is delivered before this returns, so a caller can check isBusy() on the very next
    // line. A disabled button ignores it.
    void clickLogin(SellerLoginScreen* screen)
    {
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    }

    // The owner's accounts and products on the service.
    void seedOwner(bool withProducts = true)
    {
        // Two accounts under one owner: Sara, 17, signs in with "1234" as a seller, and Mona, 18,
        // with "9999" as a supervisor.
        Json users = Json::array({account("17", "Sara", "1234", "seller"), account("18", "Mona", "9999", "supervisor")});
        Json blobs = Json::array({Standin::blob("ledgio", "ledgio_app_users", dumpJson(users), kTime)});
        // This choice decides the owner's section. A stocked inventory makes it "merchant", while
        // an institution header with no inventory makes it "institution".
        if (withProducts)
            blobs.push_back(Standin::blob("ledgio", "ledgio_inventory", R"([{"name":"Pen","sold":1}])", kTime));
        else
            blobs.push_back(Standin::blob("institution", "org_info", R"({"name":"Clinic"})", kTime));
        QVERIFY(m_standin.seed(QString::fromLatin1(kOwner), blobs));
    }

    // This computer under its own account, holding a sale of it.
    void holdOwnData()
    {
        // The account ID comes first and the sale second, so the sale belongs to kOwnData when the
        // login looks at what this computer holds.
        await(m_state->restoreHandle(QString::fromLatin1(kOwnData)));
        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"mine","total":5.0}])"));
        // Drops whatever the lines above may have sent, so the tests count requests from zero.
        // Call seedOwner() after this function, as its callers do, or the reset comes after the
        // seed.
        QVERIFY(m_standin.reset());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.apiSignIn = true, .syncSignIn = true}));
    }
    void cleanupTestCase()
    {
        m_app.reset();
        m_state.reset();
        m_platform.reset();
    }

    // Qt runs this before each test function and before each row of a data-driven one, so every
    // row starts with empty stores and no account.
    void init()
    {
        // Set afresh each time because the "service down" row points the variable at another
        // address.
        qputenv("LEDGIO_SERVICE_URL", m_standin.baseUrl().toUtf8());
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        // The sync service is reached through static calls and does not belong to m_state, so
        // destroying the last test's state does not reset it.
        await(ServerSyncService::resetForLogout());
        wipeStores();
        // Created after the preferences and stores are cleared. Created earlier, it could load the
        // account of the test before.
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        await(m_state->setLanguage(QStringLiteral("en")));
    }
    void cleanup()
    {
        m_app.reset();
        m_state.reset();
    }

    void aSellerSignsInWithTheOwnersIdInAnyForm()
    {
        seedOwner();
        // A QPointer, because a successful sign-in destroys this screen. The pointer then turns
        // null, which is what the check further down waits for.
        QPointer<SellerLoginScreen> screen = openSellerLogin();
        QVERIFY(screen);
        type(screen, QStringLiteral(" ldg-00ab-12cd "), QStringLiteral("1234"));
        // Typed in capitals, read left to right.
        auto* idField = screen->findChild<QLineEdit*>(QStringLiteral("accountId"));
        QCOMPARE(idField->text(), QStringLiteral(" LDG-00AB-12CD "));
        QCOMPARE(idField->layoutDirection(), Qt::LeftToRight);
        clickLogin(screen);

        QTRY_COMPARE(m_app->currentScreen(), QStringLiteral("SellerHomeScreen"));
        // The field keeps the blanks around the ID, but the saved handle has none: " ldg-00ab-12cd
        // " is shown as " LDG-00AB-12CD " and kept as "LDG-00AB-12CD".
        QCOMPARE(preference("userHandle"), QString::fromLatin1(kOwner));
        QCOMPARE(preference("staffSection"), QStringLiteral("merchant"));
        // The role is saved under another word than the account's own: "seller" in the account
        // becomes "employee" here.
        QCOMPARE(preference("userRole"), QStringLiteral("employee"));
        QCOMPARE(preference("currentUserName"), QStringLiteral("Sara"));
        QCOMPARE(preference("currentSellerId"), QStringLiteral("17"));
        QCOMPARE(Preferences::get().getBool("isLoggedIn"), std::optional<bool>(true));
        // The pages under the home are gone, the owner's data is here.
        QTRY_VERIFY(!screen);
        // Depth 0 means that both the owner's login and the seller login have been taken off the
        // root.
        QCOMPARE(Navigator::rootOf(m_app.get())->depth(), 0);
        QCOMPARE(stored("ledgio_inventory"), std::optional<std::string>(R"([{"name":"Pen","sold":1}])"));
        const Json pulls = m_standin.requestsTo(QStringLiteral("/api/sync/pull"));
        // One pull has to bring the accounts and the products together. A second request would
        // mean the data was fetched again after the password matched.
        QCOMPARE(pulls.size(), std::size_t(1));
        QCOMPARE(pulls[0]["query"]["workspace_id"], Json(kOwner));
    }

    void aSupervisorReachesTheSupervisorHome()
    {
        // Seeded without products, so the institution header alone decides the section checked at
        // the end.
        seedOwner(false);
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("9999"));
        // Enter in the password field signs in too.
        QTest::keyClick(screen->findChild<QLineEdit*>(QStringLiteral("password")), Qt::Key_Return);

        QTRY_COMPARE(m_app->currentScreen(), QStringLiteral("SupervisorHomeScreen"));
        QCOMPARE(preference("userRole"), QStringLiteral("supervisor"));
        QCOMPARE(preference("currentUserName"), QStringLiteral("Mona"));
        QCOMPARE(preference("staffSection"), QStringLiteral("institution"));
    }

    void whileBusyNothingStartsASecondSignIn()
    {
        seedOwner();
        // The scripted reply stands in for the seeded blobs: a success with an empty list, so the
        // accounts never arrive. It is held back so that the checks below run while the sign-in is
        // still under way.
        m_standin.script(QStringLiteral("GET"), QStringLiteral("/api/sync/pull"), 200,
                         Json{{"success", true}, {"blobs", Json::array()}}, 400);
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("nope"));
        clickLogin(screen);
        // Checked without waiting, because the screen must be busy from the click itself. A gap
        // here would let a second sign-in start.
        QVERIFY(screen->isBusy());
        auto* button = screen->findChild<QPushButton*>(QStringLiteral("loginButton"));
        QVERIFY(!button->isEnabled());
        QVERIFY(screen->findChild<QProgressBar*>(QStringLiteral("loginProgress"))->isVisible());
        // Enter is a second way into the sign-in that the disabled button does not close. The
        // single pull counted at the end shows that it was ignored.
        QTest::keyClick(screen->findChild<QLineEdit*>(QStringLiteral("password")), Qt::Key_Return);

        // The delayed pull brought nothing; the accounts were not here yet.
        QTRY_COMPARE(messageIn(screen), sellerText("no_data"));
        // Shown as the program's dialogs are: a card in the window, over a
        // shade that covers the login card, not a window of its own.
        auto* message = m_app->findChild<QWidget*>(QStringLiteral("messageDialog"));
        QVERIFY(!message->isWindow());
        QWidget* shade = m_app->findChild<QWidget*>(QStringLiteral("appDialog"));
        QVERIFY(shade && shade->isAncestorOf(message));
        auto* password = screen->findChild<QLineEdit*>(QStringLiteral("password"));
        // The shade and the field have different parents, so both rectangles are taken to global
        // coordinates before they are compared.
        QVERIFY(QRect(shade->mapToGlobal(QPoint()), shade->size())
                        .contains(QRect(password->mapToGlobal(QPoint()), password->size())));
        QVERIFY(!screen->isBusy());
        // Enabled again; inert while the message covers it.
        QVERIFY(InertCover::enabledOnceUncovered(button));
        QVERIFY(!button->isEnabled());
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size(), std::size_t(1));
        closeMessageIn(screen);
        QTRY_VERIFY(button->isEnabled());
    }

    void whatTheUserSeesForEachRefusal_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<bool>("serviceDown");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("sends");
        QTest::newRow("no password") << kOwner << "" << true << false << "" << sellerText("empty") << false;
        // An ID of blanks counts as missing, unlike a password of blanks, which goes on to be
        // checked against the accounts.
        QTest::newRow("no id") << "  " << "1234" << true << false << "" << sellerText("empty") << false;
        // An ID of the wrong form gets the same text as an owner without accounts, but it is
        // turned down before anything is sent.
        QTest::newRow("not an account id") << "LDG-XYZ" << "1234" << true << false << sellerText("no_data") << "" << false;
        QTest::newRow("no accounts") << kOwner << "1234" << false << false << sellerText("no_data") << "" << true;
        QTest::newRow("service down") << kOwner << "1234" << false << true << sellerText("no_conn") << "" << false;
        // The pull is needed even for a wrong password, since the accounts to check it against
        // come with it.
        QTest::newRow("wrong password") << kOwner << "4321" << true << false << "" << sellerText("wrong") << true;
        // A password of blanks is tested like any other.
        QTest::newRow("blank password") << kOwner << "   " << true << false << "" << sellerText("wrong") << true;
    }
    void whatTheUserSeesForEachRefusal()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(bool, seeded);
        QFETCH(bool, serviceDown);
        QFETCH(QString, dialog);
        QFETCH(QString, bar);
        QFETCH(bool, sends);
        if (seeded)
            seedOwner();
        // Has to come before the login is opened and used. init() puts the right address back for
        // the next row.
        if (serviceDown)
            qputenv("LEDGIO_SERVICE_URL", "http://127.0.0.1:1");
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, id, password);
        clickLogin(screen);

        if (!dialog.isEmpty())
            QTRY_COMPARE(messageIn(screen), dialog);
        else
            QTRY_COMPARE(snackTextIn(m_app.get()), bar);
        QVERIFY(!screen->isBusy());
        QVERIFY(!m_state->isLoggedIn());
        // currentScreen() names the page at the root, not the logins pushed over it. It therefore
        // stays at the language page until a sign-in succeeds.
        QCOMPARE(m_app->currentScreen(), QStringLiteral("SelectLanguageScreen"));
        QCOMPARE(!m_standin.requestsTo(QStringLiteral("/api/sync/pull")).empty(), sends);
        closeMessageIn(screen);
    }

    // A store that fails on the way stops the sign-in, and the login says
    // at which step, in the store's words: nothing after it is tried and
    // nothing is erased.
    void aFailedStepIsNamed_data()
    {
        // The account held here decides which step meets the locked store first. Under another
        // account the check for local data comes first; under the owner's own account that check
        // is passed over and reading the accounts is the first to fail.
        QTest::addColumn<bool>("otherAccount");
        QTest::addColumn<QString>("step");
        QTest::newRow("checking this computer") << true << sellerText("failed_local_data");
        QTest::newRow("reading the accounts") << false << sellerText("failed_accounts");
    }
    void aFailedStepIsNamed()
    {
        QFETCH(bool, otherAccount);
        QFETCH(QString, step);
        if (otherAccount)
            holdOwnData();
        else
            await(m_state->restoreHandle(QString::fromLatin1(kOwner)));
        seedOwner();
        SellerLoginScreen* screen = openSellerLogin();
        QVERIFY(screen);
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("1234"));
        {
            // The block sets how long the store is blocked. The saboteur must be gone before
            // stored() reads the same file below, and it starts after the screen is open so that
            // the failure falls in the sign-in.
            StoreSaboteur saboteur(LocalDb::instance().filePath());
            saboteur.refuseReads();
            clickLogin(screen);
            // The store gives up on the locked file after its busy wait.
            QTRY_VERIFY_WITH_TIMEOUT(snackTextIn(m_app.get()).startsWith(step + QStringLiteral(": ")), 40000);
        }
        QVERIFY(!screen->isBusy());
        QVERIFY(!m_state->isLoggedIn());
        QCOMPARE(m_app->currentScreen(), QStringLiteral("SelectLanguageScreen"));
        if (otherAccount) {
            // The other row has nothing to lose, so these checks are for the computer that holds
            // another account's sale: the sale and the handle are unchanged and the owner's data
            // was not asked for.
            QCOMPARE(stored("ledgio_sales"), std::optional<std::string>(R"([{"id":"mine","total":5.0}])"));
            QCOMPARE(m_state->userHandle(), QString::fromLatin1(kOwnData));
            QVERIFY(m_standin.requestsTo(QStringLiteral("/api/sync/pull")).empty());
        }
    }

    void anotherAccountsDataStaysWhenTheSwitchIsCancelled()
    {
        holdOwnData();
        seedOwner();
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("1234"));
        clickLogin(screen);
        // The false answer declines the switch. QVERIFY fails the test if the question could not
        // be answered.
        QVERIFY(answerQuestionIn(m_app.get(), false));

        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(m_state->userHandle(), QString::fromLatin1(kOwnData));
        QCOMPARE(stored("ledgio_sales"), std::optional<std::string>(R"([{"id":"mine","total":5.0}])"));
        // Seeding is not counted as a request, so zero means that the login sent nothing before or
        // after the answer.
        QCOMPARE(m_standin.requests().size(), std::size_t(0));
        QVERIFY(!m_state->isLoggedIn());
    }

    void anotherAccountsDataReachesItsAccountBeforeItIsErased()
    {
        holdOwnData();
        seedOwner();
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("1234"));
        clickLogin(screen);
        QVERIFY(answerQuestionIn(m_app.get(), true));

        QTRY_COMPARE(m_app->currentScreen(), QStringLiteral("SellerHomeScreen"));
        const Json pushes = m_standin.requestsTo(QStringLiteral("/api/sync/push"));
        QCOMPARE(pushes.size(), std::size_t(1));
        // The push carries its account in the body, while a pull carries it in the query. That is
        // why the two are read differently here and in the loop below.
        const Json body = parseJson(pushes[0]["body"].get<std::string>()).value();
        QCOMPARE(body["workspace_id"], Json(kOwnData));
        QCOMPARE(body["device_id"], Json(toStd(m_state->deviceId())));
        QCOMPARE(body["blobs"].size(), std::size_t(1));
        QCOMPARE(body["blobs"][0]["key"], Json("ledgio_sales"));
        // The push came first (after a pull of what this account's other
        // computers sent, to be joined with it), then the pull of the owner's data.
        QStringList order;
        // Each entry is the path, a space and, for pulls, the account: "/api/sync/pull
        // LDG-1111-2222". A push has nothing after the space, so the search text for it must end
        // in a blank.
        for (const Json& request : m_standin.requests()) {
            const std::string path = request["path"].get<std::string>();
            const std::string workspace = request["query"].value("workspace_id", std::string());
            order << QString::fromStdString(path + " " + (path == "/api/sync/pull" ? workspace : std::string()));
        }
        const int pushedAt = order.indexOf(QStringLiteral("/api/sync/push "));
        QVERIFY(pushedAt >= 0);
        // The three must be neighbours: the pull for kOwnData, the push, then the pull for kOwner.
        // Any request slipped in between fails the comparison.
        QCOMPARE(order.indexOf(QStringLiteral("/api/sync/pull ") + QLatin1String(kOwnData)), pushedAt - 1);
        QCOMPARE(order.indexOf(QStringLiteral("/api/sync/pull ") + QLatin1String(kOwner)), pushedAt + 1);
        // The sale now rests with its own account on the service, and the next line shows that it
        // has left this computer.
        QCOMPARE(m_standin.entries(QString::fromLatin1(kOwnData)).size(), std::size_t(1));
        QCOMPARE(stored("ledgio_sales"), std::optional<std::string>());
        QCOMPARE(m_state->userHandle(), QString::fromLatin1(kOwner));
    }

    void aRefusedPushErasesNothing()
    {
        holdOwnData();
        seedOwner();
        // Refuses the push alone; pulls are still answered as usual. The sign-in must stop there
        // although the owner's data could be fetched.
        m_standin.script(QStringLiteral("POST"), QStringLiteral("/api/sync/push"), 500, Json{{"success", false}});
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("1234"));
        clickLogin(screen);
        QVERIFY(answerQuestionIn(m_app.get(), true));

        QTRY_COMPARE(messageIn(screen), sellerText("no_conn"));
        QVERIFY(!screen->isBusy());
        QCOMPARE(stored("ledgio_sales"), std::optional<std::string>(R"([{"id":"mine","total":5.0}])"));
        QCOMPARE(m_state->userHandle(), QString::fromLatin1(kOwnData));
        // The saved handle is checked as well as the one in memory, since a half-made switch could
        // change one and not the other.
        QCOMPARE(preference("userHandle"), QString::fromLatin1(kOwnData));
        for (const Json& pull : m_standin.requestsTo(QStringLiteral("/api/sync/pull")))
            QCOMPARE(pull["query"]["workspace_id"], Json(kOwnData));  // nothing of the owner's was asked for
        QVERIFY(!m_state->isLoggedIn());
        closeMessageIn(screen);
    }

    void emptyListsAreNoDataToKeep()
    {
        await(m_state->restoreHandle(QString::fromLatin1(kOwnData)));
        // "[]" in the main store and "{}" in another store both count as nothing to keep, so the
        // login neither asks nor pushes, though the account is a different one.
        await(LocalDb::instance().setString("ledgio_sales", "[]"));
        await(LocalDb::named("personal").setString("debts", "{}"));
        seedOwner();
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("1234"));
        clickLogin(screen);

        QTRY_COMPARE(m_app->currentScreen(), QStringLiteral("SellerHomeScreen"));
        QVERIFY(!m_app->findChild<QPushButton*>(QStringLiteral("confirmButton")));
        QVERIFY(m_standin.requestsTo(QStringLiteral("/api/sync/push")).empty());
        // The switch still erases: the stored "[]" is gone altogether, not left behind as an empty
        // list.
        QCOMPARE(stored("ledgio_sales"), std::optional<std::string>());
    }

    void theSameOwnerAgainNeitherAsksNorErases()
    {
        seedOwner();
        // The handle matches the ID that signs in, so there is no switch and the sale stored next
        // must survive.
        await(m_state->restoreHandle(QString::fromLatin1(kOwner)));
        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"kept"}])"));
        SellerLoginScreen* screen = openSellerLogin();
        // The field starts with this computer's account ID.
        QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("accountId"))->text(), QString::fromLatin1(kOwner));
        // Types the password alone and leaves the ID as the field offered it; type() would clear
        // it.
        QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("password")), QStringLiteral("1234"));
        clickLogin(screen);

        QTRY_COMPARE(m_app->currentScreen(), QStringLiteral("SellerHomeScreen"));
        // What waited here goes to this same account, as any change does.
        for (const Json& push : m_standin.requestsTo(QStringLiteral("/api/sync/push")))
            QCOMPARE(parseJson(push["body"].get<std::string>()).value()["workspace_id"], Json(kOwner));
        QCOMPARE(stored("ledgio_sales"), std::optional<std::string>(R"([{"id":"kept"}])"));
    }

    void signingOutLeavesTheDataForTheNextSignIn()
    {
        seedOwner();
        SellerLoginScreen* screen = openSellerLogin();
        type(screen, QString::fromLatin1(kOwner), QStringLiteral("1234"));
        clickLogin(screen);
        QTRY_COMPARE(m_app->currentScreen(), QStringLiteral("SellerHomeScreen"));
        // Forgets the requests of the sign-in, so the count at the end covers signing out alone.
        m_standin.reset();

        QTest::mouseClick(m_app->currentPage()->findChild<QPushButton*>(QStringLiteral("signOutButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(m_app->currentScreen(), QStringLiteral("SelectLanguageScreen"));
        QVERIFY(!m_state->isLoggedIn());
        QCOMPARE(m_state->role(), UserRole::Owner);
        // The account ID and the seller accounts outlast the sign-out. The next sign-in with this
        // ID is then the case of the same owner again, which neither asks nor erases.
        QCOMPARE(m_state->userHandle(), QString::fromLatin1(kOwner));
        QVERIFY(stored("ledgio_app_users").has_value());
        QCOMPARE(m_standin.requests().size(), std::size_t(0));
    }

    void theEyeShowsThePassword()
    {
        SellerLoginScreen* screen = openSellerLogin();
        auto* field = screen->findChild<QLineEdit*>(QStringLiteral("password"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        auto* eye = field->findChild<QAction*>(QStringLiteral("togglePassword"));
        // The action is triggered directly, so the test does not depend on where the icon is drawn
        // in the field.
        eye->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        eye->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }

    void theOwnerLoginIsOneClickAway()
    {
        SellerLoginScreen* screen = openSellerLogin();
        QCOMPARE(Navigator::rootOf(m_app.get())->depth(), 2);
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("ownerLoginButton")), Qt::LeftButton);
        // Going from 2 to 1 shows that the seller login was taken off and the owner's login
        // beneath it uncovered. Pushing a new login would have made the depth 3.
        QTRY_COMPARE(Navigator::rootOf(m_app.get())->depth(), 1);
        QVERIFY(m_app->findChild<LoginScreen*>());
    }

    void theBrandIsTheShopsElseTheInstitutions()
    {
        await(LocalDb::named("institution").setString("org_info", R"({"name":"Clinic","logo":""})"));
        SellerLoginScreen* screen = openSellerLogin();
        QTRY_COMPARE(screen->brandName(), QStringLiteral("Clinic"));
        // The first window goes before the shop's name is stored, and a new login is opened to
        // read it. The institution's name is still stored, so the second result shows that the
        // shop's comes first, with its blanks trimmed.
        m_app.reset();
        await(LocalDb::instance().setString("ledgio_shopinfo", R"({"name":" Corner shop ","logo":""})"));
        screen = openSellerLogin();
        QTRY_COMPARE(screen->brandName(), QStringLiteral("Corner shop"));
    }

    void theOwnersSection_data()
    {
        QTest::addColumn<QString>("inventory");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("section");
        const QString none;  // absent
        QTest::newRow("nothing at all") << none << none << none << none << "merchant";
        QTest::newRow("products, empty shop") << R"([{"name":"Pen"}])" << R"({"name":""})" << none << none
                                              << "merchant";
        // A phone number without a name is enough for a shop profile, and it outweighs the
        // institution's products. In the next row a name made of blanks is not enough, so the
        // products decide.
        QTest::newRow("shop profile only") << "[]" << R"({"phone":" 055 "})" << R"([{"id":"1"}])" << none
                                           << "merchant";
        QTest::newRow("blank shop, institution products") << "[]" << R"({"name":"  "})" << R"([{"id":"1"}])"
                                                          << none << "institution";
        QTest::newRow("an empty product list") << "[]" << "{}" << " [] " << R"({"name":""})" << "merchant";
        // The products count by the length of their text, not by what it holds.
        QTest::newRow("a spaced empty product list") << "[]" << "{}" << " [ ] " << R"({"name":""})"
                                                     << "institution";
        QTest::newRow("an empty product text") << "[]" << "{}" << "" << R"({"name":""})" << "merchant";
        // With no shop and no products, a named institution is enough. The rows above with an
        // empty name there fall back to "merchant" unless the products count.
        QTest::newRow("institution header only") << none << none << none << R"({"name":"Clinic"})"
                                                 << "institution";
    }
    void theOwnersSection()
    {
        QFETCH(QString, inventory);
        QFETCH(QString, shop);
        QFETCH(QString, products);
        QFETCH(QString, org);
        QFETCH(QString, section);
        // Keeps an absent value apart from an empty one: a null QString becomes std::nullopt,
        // while "" becomes an empty string.
        const auto text = [](const QString& value) {
            return value.isNull() ? std::nullopt : std::optional<std::string>(toStd(value));
        };
        // The order is fixed: inventory, shop profile, institution products, institution header.
        // All four are text, so swapping two of them would still compile.
        QCOMPARE(OwnerSection::of({text(inventory), text(shop), text(products), text(org)}), section);
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SellerLoginTest)
#include "test_seller_login.moc"
