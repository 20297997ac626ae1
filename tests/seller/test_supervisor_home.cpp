// The supervisor's window driven through its widgets: the title, the module
// shown by the staff section, the sidebar to the shop's books (a purchase
// from a supplier recorded through it, the cash box seen) and the owner's
// settings kept from it, the sign-out question, the quiet pulls and the
// module made afresh after a pull.
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/record_merge.h"
#include "core/number_text.h"
#include "core/server_sync_service.h"
#include "institution/screens/inst_screen.h"
#include "kit/app_dialog.h"
#include "kit/app_lifecycle.h"
#include "kit/desktop_nav.h"
#include "kit/navigator.h"
#include "merchant/screens/cash_box_screen.h"
#include "merchant/screens/expenses_screen.h"
#include "merchant/screens/merchant_screen.h"
#include "merchant/screens/party_form_sheet.h"
#include "merchant/screens/purchase_order_editor_screen.h"
#include "merchant/screens/purchases_screen.h"
#include "merchant/screens/suppliers_screen.h"
#include "seller/screens/supervisor_home_screen.h"
#include "seller/staff_silent_sync.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Drives the supervisor's home screen in a shown window, on a clock that stands still, and checks
// both the widgets and what ends up in the stores. Each test goes through open(), which sets the
// staff section before the screen is built, and then clicks, runs the silent sync by hand or
// merges entries as the server would send them. The app state, the stores, the clock and the
// lifecycle state outlive a single test, so init() sets them up again and cleanup() drops the
// window before it wipes the stores. Work ends asynchronously, so results are polled with the QTRY
// macros, and neverWithin stands for what must not happen.
const DateTime kNow = DateTime::fromLocalParts(2026, 3, 10, 9, 30);

// Writes the raw text and waits for the write to end. The tests call it before open(), so that the
// screen finds the value when it first loads.
void store(const char* db, const char* key, const char* text)
{
    await(LocalDb::named(db).setString(key, text));
}

// A missing key reads as "<absent>", so a contains() check fails instead of crashing, and a failed
// comparison shows why.
QString stored(const char* key)
{
    const auto text = await(LocalDb::instance().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// An entry as a pull merges it, newer than what is stored.
void pulled(const char* db, const char* key, const char* data)
{
    // The entry is stamped 60,000,000 microseconds, one minute, ahead of the fixed clock: at
    // 9:30:00 it carries 9:31:00, in UTC.
    await(SyncLedger::mergeFromServer({PulledEntry{db, key, data, Clock::now().toUtc().addMicros(60'000'000)}}, {}));
}

// Adds to the fixed time, which does not run on its own, so calls add up: moveClock(10) and then
// moveClock(30) leave the clock 40 seconds on.
void moveClock(int seconds)
{
    // Widened before multiplying: as a plain int the product would overflow from 2148 seconds on.
    Clock::setFixed(Clock::now().addMicros(std::int64_t(seconds) * 1'000'000));
}

// Goes through Paused first, because the state already stands at Resumed between tests and a
// return needs something to return from.
void resume()
{
    AppLifecycle::instance().set(AppLifecycle::State::Paused);
    AppLifecycle::instance().set(AppLifecycle::State::Resumed);
}

}  // namespace

class SupervisorHomeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Made once for the whole run. Its session is not, since one test signs out: init() signs the
    // supervisor in again before every test.
    std::unique_ptr<AppState> m_state;
    // Owns the screen of the running test, which holds a reference to the state, so the window has
    // to go before m_state does.
    std::unique_ptr<QWidget> m_window;

    // Gives back a screen owned by the window: the pointer is good until cleanup() or the next
    // open() replaces that window.
    SupervisorHomeScreen* open(const QString& section, const QSize& size = {1000, 640})
    {
        await(m_state->setStaffSection(section));
        m_window = screenWindow(size);
        auto* home = new SupervisorHomeScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(home);
        showExposed(m_window.get());
        return home;
    }

    // Null when the section shows another kind of module. Otherwise it returns once the lists have
    // loaded, so a test does not click into a half-filled module. The pointer goes stale when a
    // pull renews the body; ask again after that.
    static MerchantScreen* merchantBody(SupervisorHomeScreen* home)
    {
        auto* body = qobject_cast<MerchantScreen*>(home->body());
        // QTRY_VERIFY leaves its function with a bare return, which a function that returns a
        // pointer cannot hold, hence the lambda. A timeout is recorded as a failure and the body
        // is still returned.
        if (body)
            [&] { QTRY_VERIFY(!body->lists().loading()); }();
        return body;
    }

    // Null when the sidebar has no such item, which the tests use to show that an entry is not
    // offered.
    QAbstractButton* navItem(const QString& key) const
    {
        return m_window->findChild<QAbstractButton*>(QStringLiteral("navItem_") + key);
    }

    // Presses the sidebar's item of `key` and waits for its module screen.
    template <typename Screen>
    Screen* openFromSidebar(MerchantScreen* body, const QString& key)
    {
        QAbstractButton* item = navItem(key);
        if (!item) {
            qWarning() << "no sidebar item" << key;
            return nullptr;
        }
        QTest::mouseClick(item, Qt::LeftButton);
        Screen* screen = nullptr;
        // The screen is made some time after the click, so it is looked up again on every turn.
        // findChild gives the first match, which is why the module opened before should be closed
        // first. After a timeout the last find is returned, and that may be null.
        if (!QTest::qWaitFor([&] { return (screen = m_window->findChild<Screen*>()) && screen->isVisible(); }))
            qWarning() << "the sidebar's" << key << "opened nothing";
        // One open screen is expected, so a module left open by an earlier step shows up here as a
        // warning.
        if (body->openScreens() != 1)
            qWarning() << body->openScreens() << "module screens open after" << key;
        return screen;
    }

    // Waits for the count to reach zero, because openFromSidebar() expects its own screen to be
    // the single open one.
    void closeModule(MerchantScreen* body)
    {
        Navigator::find(m_window.get())->maybePop();
        QTRY_COMPARE(body->openScreens(), 0);
    }

    // A missing button fails the test with its name as the message, but QVERIFY2 returns from this
    // helper alone: the caller runs on to its next check.
    void clickNamed(const char* name)
    {
        auto* button = m_window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QPushButton* signOutButton() const { return m_window->findChild<QPushButton*>(QStringLiteral("signOutButton")); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
        // The tests set the lifecycle state themselves, so changes reported by the system must not
        // add pauses or resumes of their own.
        AppLifecycle::instance().setFollowsSystem(false);
        // Only the turns a test runs itself.
        StaffSilentSync::interval() = std::chrono::hours(1);
    }
    // Taken down in the reverse order of making: the window uses the state, and the state was
    // started on the platform.
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    // Runs before each row of a data-driven test too. The clock is fixed first, so the session is
    // stored at the same moment every time.
    void init()
    {
        Clock::setFixed(kNow);
        await(m_state->setSupervisorSession(QStringLiteral("Mona"), QStringLiteral("18")));
        await(m_state->setLoggedIn(true));
    }
    // The window goes first, so no screen is left to react to the wiping or to save its lists
    // again afterwards. The clock then runs freely and the lifecycle is back at Resumed, where
    // resume() expects it.
    void cleanup()
    {
        m_window.reset();
        wipeStores();
        Clock::setFixed(std::nullopt);
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
    }

    // Each row says which store and key hold the name, the text kept there, and the title expected
    // from it.
    void theTitleAndTheModuleFollowTheSection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("title");
        QTest::newRow("shop") << "merchant" << "ledgio" << "ledgio_shopinfo" << R"({"name":"Shop A"})"
                              << isolatedText(QStringLiteral("Shop A")) + QStringLiteral(" · Supervisor");
        QTest::newRow("institution") << "institution" << "institution" << "org_info" << R"({"name":"Clinic"})"
                                     << isolatedText(QStringLiteral("Clinic")) + QStringLiteral(" · Supervisor");
        // A name of two spaces counts as no name: the title is the role alone, without the
        // separating dot.
        QTest::newRow("no brand") << "merchant" << "ledgio" << "ledgio_shopinfo" << R"({"name":"  "})"
                                  << "Supervisor";
    }
    void theTitleAndTheModuleFollowTheSection()
    {
        QFETCH(QString, section);
        QFETCH(QString, db);
        QFETCH(QString, key);
        QFETCH(QString, header);
        QFETCH(QString, title);
        // The toUtf8() results live until the end of this statement, and store() waits for its
        // write, so the pointers stay valid long enough.
        store(db.toUtf8().constData(), key.toUtf8().constData(), header.toUtf8().constData());
        SupervisorHomeScreen* home = open(section);
        // The name is read from the store after the screen is built, so the title is waited for,
        // not compared at once.
        QTRY_COMPARE(home->title(), title);
        if (section == QLatin1String("merchant"))
            QVERIFY(qobject_cast<MerchantScreen*>(home->body()));
        else
            QVERIFY(qobject_cast<InstitutionScreen*>(home->body()));
    }

    // The second size is the default of open(), the smallest one tried, where a long sidebar would
    // be cut off first.
    void theSidebarReachesTheShopsBooks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("1000 x 640") << QSize(1000, 640);
    }
    void theSidebarReachesTheShopsBooks()
    {
        QFETCH(QSize, size);
        SupervisorHomeScreen* home = open(QStringLiteral("merchant"), size);
        MerchantScreen* body = merchantBody(home);
        QVERIFY(body);

        // Every module of the shop lies whole within the window; the
        // owner's audit log and trash are not offered.
        const QRect window = m_window->rect();
        for (const char* key : {"home", "inventory", "sales", "invoices", "customers", "suppliers", "purchases",
                                "expenses", "cashbox", "reports"}) {
            QAbstractButton* item = navItem(QString::fromLatin1(key));
            QVERIFY2(item && item->isVisible(), key);
            // An item's own geometry is relative to its parent, so its corner is mapped into the
            // window before the rectangles are compared. Touching the edge is fine; one pixel
            // beyond it fails.
            QVERIFY2(window.contains(QRect(item->mapTo(m_window.get(), QPoint(0, 0)), item->size())), key);
            QVERIFY2(!item->accessibleName().isEmpty(), key);
        }
        for (const char* key : {"audit_log", "trash"})
            QVERIFY2(!navItem(QString::fromLatin1(key)), key);

        // A supplier added from the sidebar's suppliers.
        auto* suppliers = openFromSidebar<SuppliersScreen>(body, QStringLiteral("suppliers"));
        QVERIFY(suppliers);
        QTest::mouseClick(suppliers->addButton(), Qt::LeftButton);
        PartyFormSheet* sheet = nullptr;
        // The assignment sits inside the macro so that each poll looks for the sheet again until
        // it is on screen.
        QTRY_VERIFY((sheet = topSheet<PartyFormSheet>(suppliers)) != nullptr);
        QTest::keyClicks(sheet->nameField(), QStringLiteral("Omar"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The supplier has to be in the store before the purchases open, since the order editor is
        // expected to show him.
        QTRY_VERIFY(stored("ledgio_suppliers").contains(QLatin1String("\"name\":\"Omar\"")));
        closeModule(body);

        // An order of a new product from him, made in the purchases' editor.
        auto* purchases = openFromSidebar<PurchasesScreen>(body, QStringLiteral("purchases"));
        QVERIFY(purchases);
        QTest::mouseClick(purchases->addButton(), Qt::LeftButton);
        PurchaseOrderEditorScreen* editor = nullptr;
        QTRY_VERIFY((editor = m_window->findChild<PurchaseOrderEditorScreen*>()) != nullptr);
        // Nothing is chosen here: with one supplier stored, the editor comes up with him already
        // selected.
        QTRY_COMPARE(editor->supplierChoice()->currentText(), isolatedText(QStringLiteral("Omar")));
        // The store holds no product yet, so the typed text leads the add button to the sheet for
        // a new one.
        QTest::keyClicks(editor->searchInput(), QStringLiteral("Tea"));
        clickNamed("addItemButton");
        QWidget* productSheet = nullptr;
        QTRY_VERIFY((productSheet = m_window->findChild<QWidget*>(QStringLiteral("newProductSheet"))) != nullptr);
        productSheet->findChild<QLineEdit*>(QStringLiteral("buyPriceField"))->setText(QStringLiteral("2"));
        productSheet->findChild<QLineEdit*>(QStringLiteral("sellPriceField"))->setText(QStringLiteral("3"));
        QTest::mouseClick(productSheet->findChild<QAbstractButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QWidget* lineSheet = nullptr;
        QTRY_VERIFY((lineSheet = m_window->findChild<QWidget*>(QStringLiteral("addLineSheet"))) != nullptr);
        lineSheet->findChild<QLineEdit*>(QStringLiteral("quantityInput"))->setText(QStringLiteral("4"));
        QTest::mouseClick(lineSheet->findChild<QAbstractButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        // The order is saved only after the sheet has gone, when its line has been handed to the
        // editor.
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("addLineSheet")));
        clickNamed("saveOrderButton");
        QTRY_VERIFY(!m_window->findChild<PurchaseOrderEditorScreen*>());
        QTRY_VERIFY(stored("ledgio_purchases").contains(QLatin1String(
            R"("supplier":"Omar")")));
        const QString order = stored("ledgio_purchases");
        // Four at the buying price of 2 make the total of 8.0. The selling price of 3 plays no
        // part in an order. The text also fixes the number forms: a whole quantity, but prices and
        // total as reals.
        QVERIFY2(order.contains(QLatin1String(R"("items":[{"product":"Tea","quantity":4,"price":2.0,"total":8.0}])")),
                 qPrintable(order));
        QVERIFY(stored("ledgio_inventory").contains(QLatin1String(R"("name":"Tea")")));
        closeModule(body);

        // The expenses and the cash box open too.
        QVERIFY(openFromSidebar<ExpensesScreen>(body, QStringLiteral("expenses")));
        closeModule(body);
        auto* cash = openFromSidebar<CashBoxScreen>(body, QStringLiteral("cashbox"));
        QVERIFY(cash);
        // The order for 8.0 recorded above has moved no cash: the box still stands at zero.
        QCOMPARE(cash->balanceText(), QStringLiteral("0 USD"));
        QVERIFY(cash->cashInButton()->isVisible());
        closeModule(body);
    }

    // The institution's modules open as popups, so openPopups() is watched here where the shop's
    // tests watch openScreens().
    void theInstitutionsSidebarOpensItsModules()
    {
        SupervisorHomeScreen* home = open(QStringLiteral("institution"));
        auto* body = qobject_cast<InstitutionScreen*>(home->body());
        QVERIFY(body);
        for (const char* key : {"employees", "contracts", "banks", "assets", "expenses", "monthly_report"})
            QVERIFY2(navItem(QString::fromLatin1(key)) && navItem(QString::fromLatin1(key))->isVisible(), key);
        QTest::mouseClick(navItem(QStringLiteral("banks")), Qt::LeftButton);
        QTRY_COMPARE(body->openPopups(), 1);
        Navigator::find(m_window.get())->maybePop();
        QTRY_COMPARE(body->openPopups(), 0);
    }

    void theOwnersSettingsStayTheOwners()
    {
        SupervisorHomeScreen* home = open(QStringLiteral("merchant"));
        QVERIFY(merchantBody(home));
        QAbstractButton* settings = nullptr;
        QTRY_VERIFY((settings = m_window->findChild<QAbstractButton*>(QStringLiteral("topbarSettings"))) != nullptr);
        QTest::mouseClick(settings, Qt::LeftButton);
        QWidget* panel = nullptr;
        QTRY_VERIFY((panel = m_window->findChild<QWidget*>(QStringLiteral("SettingsScreen"))) && panel->isVisible());
        // A row that should be visible is checked first. Without it, a panel that showed nothing
        // would pass the checks for hidden rows below.
        QTRY_VERIFY(panel->findChild<QWidget*>(QStringLiteral("languageTile"))->isVisible());
        // The staff accounts, the backup and its restore, the export and
        // the linked devices are the owner's.
        for (const char* name : {"staffTile", "driveSyncTile", "driveRestoreTile", "exportTile", "devicesTile"}) {
            QWidget* row = panel->findChild<QWidget*>(QString::fromLatin1(name));
            // The row must exist, merely hidden: a mistyped name would otherwise pass as a row
            // that is not shown.
            QVERIFY2(row, name);
            // isVisibleTo() asks whether the row would show with the panel, so the answer does not
            // depend on the window's own state.
            QVERIFY2(!row->isVisibleTo(panel), name);
        }
        // Nor does the sidebar offer them.
        for (const char* key : {"settings", "staff", "audit_log", "trash"})
            QVERIFY2(!navItem(QString::fromLatin1(key)), key);
    }

    void signingOutAsksFirstAndKeepsTheStores()
    {
        store("ledgio", "ledgio_sales", R"([{"id":"s","total":5.0}])");
        open(QStringLiteral("merchant"));
        QTest::mouseClick(signOutButton(), Qt::LeftButton);
        // The button is off while the question is open, so a second press cannot ask twice.
        // Answering no turns it on again.
        QVERIFY(!signOutButton()->isEnabled());
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QTRY_VERIFY(signOutButton()->isEnabled());
        QVERIFY(m_state->isLoggedIn());
        QCOMPARE(m_state->role(), UserRole::Supervisor);

        QTest::mouseClick(signOutButton(), Qt::LeftButton);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY(!m_state->isLoggedIn());
        // Signing out ends the session but leaves the shop's records on this computer, down to the
        // same text.
        QCOMPARE(stored("ledgio_sales"), QStringLiteral(R"([{"id":"s","total":5.0}])"));
        QCOMPARE(ServerSyncService::pushesInFlight(), 0);
    }

    // With the tick at 9:30:00, the resume at 9:30:10 is refused and the one at 9:30:40 pulls. The
    // least gap between pulls therefore lies above 10 seconds and at most at 40.
    void aResumeSoonAfterAPullDoesNotPullAgain()
    {
        SupervisorHomeScreen* home = open(QStringLiteral("merchant"));
        merchantBody(home);
        QSignalSpy pulls(&home->silentSync(), &StaffSilentSync::pullEnded);
        QVERIFY(!home->silentSync().lastAttempt());
        QVERIFY(neverWithin([&] { return !pulls.isEmpty(); }));  // opening the window pulls nothing
        home->silentSync().run();   // a tick
        QTRY_COMPARE(pulls.size(), 1);
        const auto tick = home->silentSync().lastAttempt();
        moveClock(10);
        resume();
        QVERIFY(home->silentSync().lastAttempt() == tick);  // turned away on the spot
        QCOMPARE(pulls.size(), 1);
        moveClock(30);
        resume();
        QTRY_COMPARE(pulls.size(), 2);
    }

    void nothingIsPulledWhileSomethingIsOpen()
    {
        SupervisorHomeScreen* home = open(QStringLiteral("merchant"));
        MerchantScreen* body = merchantBody(home);
        QSignalSpy pulls(&home->silentSync(), &StaffSilentSync::pullEnded);
        // Setting the shared module value opens the inventory without a click in the sidebar.
        desktopMerchantModule().setValue(QStringLiteral("inventory"));
        QTRY_COMPARE(body->openScreens(), 1);
        await(home->silentSync().run());  // held back: over at once
        QCOMPARE(pulls.size(), 0);
        Navigator::find(m_window.get())->maybePop();
        QTRY_COMPARE(body->openScreens(), 0);

        // A question open over the window holds the pull back too.
        bool answered = false;
        // The lambda captures nothing on purpose: parameters are copied into the coroutine, while
        // captures would die with the temporary lambda at the end of this statement, before the
        // question is answered.
        [](QWidget* context, bool* done) -> QCoro::Task<> {
            co_await AppDialog::confirm(context, QString(), QStringLiteral("?"), QStringLiteral("No"),
                                        QStringLiteral("Yes"), false);
            *done = true;
        }(home, &answered);
        // The question counts as open once the navigator has something on its stack. A run()
        // before that would not be held back by it.
        QTRY_VERIFY(Navigator::find(m_window.get())->depth() > 0);
        await(home->silentSync().run());  // held back: over at once
        QCOMPARE(pulls.size(), 0);
        QVERIFY(answerQuestionIn(m_window.get(), false));
        // Also keeps `answered` alive until the coroutine has written to it through the pointer.
        QTRY_VERIFY(answered);

        // The skipped turns were not counted: the next one pulls at once.
        home->silentSync().run();
        QTRY_COMPARE(pulls.size(), 1);
    }

    void aPulledListIsNeverSavedOverByTheModule()
    {
        // Pens have sold 3 so far. The tests below tell the old list from the pulled one by this
        // number.
        store("ledgio", "ledgio_inventory",
              R"([{"id":"a","name":"Pen","sellPrice":10.0,"quantity":9,"sold":3},)"
              R"({"id":"b","name":"Cap","sellPrice":2.0,"quantity":4,"sold":0}])");
        SupervisorHomeScreen* home = open(QStringLiteral("merchant"));
        MerchantScreen* before = merchantBody(home);
        QSignalSpy renewed(home, &SupervisorHomeScreen::bodyRenewed);
        desktopMerchantModule().setValue(QStringLiteral("inventory"));
        QTRY_COMPARE(before->openScreens(), 1);

        // Another computer sold two pens: its list comes with its moves.
        auto moves = RecordMerge::readMoves(stored("ledgio_inventory.moves").toStdString());
        // Moves are kept by product name, field and computer. The other computer's slot adds 2 to
        // the 3 sold here, which gives the 5 in the pulled list.
        moves["Pen"]["sold"]["other-computer"] = RecordMerge::Slot{Json(2), Clock::stamp().microsSinceEpoch()};
        const std::string movesText = RecordMerge::writeMoves(moves);
        // The list and its moves arrive in one merge with the same time, so neither is seen
        // without the other.
        await(SyncLedger::mergeFromServer(
            {PulledEntry{"ledgio", "ledgio_inventory",
                         R"([{"id":"a","name":"Pen","sellPrice":10.0,"quantity":9,"sold":5},)"
                         R"({"id":"b","name":"Cap","sellPrice":2.0,"quantity":4,"sold":0}])",
                         Clock::now().toUtc().addMicros(60'000'000)},
             PulledEntry{"ledgio", "ledgio_inventory.moves", movesText, Clock::now().toUtc().addMicros(60'000'000)}},
            {}));
        QVERIFY(neverWithin([&] { return !renewed.isEmpty(); }));  // not under the open popup
        QCOMPARE(home->body(), static_cast<QWidget*>(before));
        Navigator::find(m_window.get())->maybePop();
        QTRY_COMPARE(renewed.size(), 1);
        // From here on `before` is good for comparing addresses alone, since the body has been
        // replaced.
        MerchantScreen* after = merchantBody(home);
        QVERIFY(after && after != before);
        QCOMPARE(after->lists().inventory[0].value("sold", 0), 5);

        // A price edit of the other product keeps what the pull brought.
        after->lists().inventory[1]["sellPrice"] = 2.5;
        // Saves the whole inventory, not just the edited price. A module still holding the old
        // list would write 3 sold pens back over the 5.
        after->saveCallback({QStringLiteral("inventory")})();
        QTRY_VERIFY(stored("ledgio_inventory").contains(QLatin1String("\"sellPrice\":2.5")));
        QVERIFY(stored("ledgio_inventory").contains(QLatin1String("\"sold\":5")));
    }

    void aPullWithNothingOpenRenewsTheModuleAtOnce()
    {
        SupervisorHomeScreen* home = open(QStringLiteral("institution"));
        QWidget* before = home->body();
        QSignalSpy renewed(home, &SupervisorHomeScreen::bodyRenewed);
        pulled("institution", "employees", R"([{"name":"Omar","salary":100.0}])");
        QTRY_COMPARE(renewed.size(), 1);
        QVERIFY(qobject_cast<InstitutionScreen*>(home->body()));
        // The old body is compared by address and not used, as the renewal has taken it out of
        // service.
        QVERIFY(home->body() != before);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output is included below; without
// it the class would not link.
QTEST_MAIN(SupervisorHomeTest)
#include "test_supervisor_home.moc"
