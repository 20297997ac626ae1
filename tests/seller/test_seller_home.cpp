// The seller's window driven through its widgets against the stand-in: the
// rail and its pages, the sales and customers pages, the pages made afresh
// after a change or a pull, and the sign-out.
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/platform/preferences.h"
#include "core/server_sync_service.h"
#include "core/turns.h"
#include "kit/app_lifecycle.h"
#include "kit/navigator.h"
#include "seller/screens/seller_cashbox_screen.h"
#include "seller/screens/seller_home_screen.h"
#include "seller/screens/seller_sale_dialog.h"
#include "seller/screens/seller_sales_page.h"
#include "seller/screens/seller_tiers_screen.h"
#include "seller/seller_customer_list_model.h"
#include "seller/staff_silent_sync.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFloat16>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Fixed for each test, and moved on by hand where the time between two pulls matters.
const DateTime kNow = DateTime::fromLocalParts(2026, 3, 10, 9, 30);

// Waits for the write to end, so the home opened next reads the new text.
void store(const char* key, const char* text)
{
    await(LocalDb::instance().setString(key, text));
}

// Takes out the direction marks round amounts and names, so cells compare with plain text.
QString shownText(const QString& text)
{
    return withoutBidiControls(text);
}

}  // namespace

class SellerHomeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The home is built on a reference to it, so a window has to be gone before the state is.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    Standin m_standin;

    // Returns as soon as the window is shown; the pages read their data later, so the tests wait
    // for what they expect to see.
    SellerHomeScreen* open()
    {
        m_window = screenWindow({1000, 640});
        auto* home = new SellerHomeScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(home);
        Navigator::attach(m_window.get());
        showExposed(m_window.get());
        return home;
    }

    std::size_t pulls() { return m_standin.requestsTo("/api/sync/pull").size(); }

    // Null while no list is visible, as on an empty sales page, so callers check it before use.
    QTableWidget* invoiceList() const
    {
        // The list of the page shown; a renewed page's old one may linger hidden.
        for (auto* list : m_window->findChildren<QTableWidget*>(QStringLiteral("invoices")))
            if (list->isVisible())
                return list;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.openStore = false}));
        m_state = startEnglishState();
        // Only the tests change the lifecycle state. Otherwise a window gaining or losing the
        // focus could count as a resume and start a pull of its own.
        AppLifecycle::instance().setFollowsSystem(false);
        // Far longer than a test runs, so the timer never ticks by itself and a test that wants a
        // tick calls run().
        StaffSilentSync::interval() = std::chrono::hours(1);
    }
    void cleanupTestCase()
    {
        // The order matters: the window uses the state, and the state uses what the platform set
        // up.
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    void init()
    {
        Clock::setFixed(kNow);
        // Starts the count of requests at zero for each test.
        QVERIFY(m_standin.reset());
        ServerSyncService::setIdentity(QStringLiteral("LDG-00AB-12CD"), QStringLiteral("dev-1"));
        await(m_state->setStaffSection(QStringLiteral("merchant")));
        // Signed in again for every test, because some of them end by signing out.
        await(m_state->setSellerSession(QStringLiteral("Sara"), QStringLiteral("17")));
        await(m_state->setLoggedIn(true));
    }
    void cleanup()
    {
        m_window.reset();
        // Only a test that stopped halfway leaves a folder in place of the preferences file; it
        // would make every later write of the preferences fail.
        if (QFileInfo(m_platform->preferencesPath()).isDir())
            QDir(m_platform->preferencesPath()).removeRecursively();
        QVERIFY(syncSettles());  // a send a test's writes started does not reach the next test
        wipeStores();
        Clock::setFixed(std::nullopt);
        // Puts the state back in case a test stopped between its pause and its resume.
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
    }

    // Three invoices are stored, but that of seller 18 is left out. The first has no total of its
    // own, so its amount comes from its lines: 3 x 15 = 45. Without a name it is listed by its id.
    void theSalesPageListsTheSellersInvoices()
    {
        store("ledgio_sales",
              R"([{"id":"a1","sellerId":"17","invoiceName":"","date":"2026-03-10T09:00:00.000",)"
              R"("items":[{"name":"Pen","price":15.0,"qty":3,"total":45.0}]},)"
              R"({"id":"a0","sellerId":"17","invoiceName":"Ali","date":"2026-03-09T18:00:00.000","items":[]},)"
              R"({"id":"b","sellerId":"18","invoiceName":"Other","date":"2026-03-09T18:00:00.000","items":[]}])");
        SellerHomeScreen* home = open();
        QCOMPARE(home->selected(), SellerHomeScreen::Sales);
        QTRY_VERIFY(invoiceList() && invoiceList()->isVisible());
        QTableWidget* list = invoiceList();
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(shownText(list->item(0, 0)->text()), QStringLiteral("🧾 #a1"));
        QCOMPARE(shownText(list->item(0, 1)->text()), QStringLiteral("2026-03-10"));
        QCOMPARE(shownText(list->item(0, 2)->text()), QStringLiteral("45 USD"));
        QCOMPARE(shownText(list->item(1, 0)->text()), QStringLiteral("🧾 Ali"));
        QCOMPARE(pulls(), std::size_t(0));  // opening the home pulls nothing
    }

    // Filtering happens as the text changes, so the row counts are checked right after the typing,
    // without a wait.
    void theCustomersPageSearchesAndShowsWhatIsOwed()
    {
        store("ledgio_customers", R"([{"name":"ali","phone":"0550","balance":12.5},{"name":"Mona","phone":"0661","balance":0}])");
        SellerHomeScreen* home = open();
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("nav_tiers")), Qt::LeftButton);
        QCOMPARE(home->selected(), SellerHomeScreen::Tiers);
        auto* tiers = qobject_cast<SellerTiersScreen*>(home->page());
        QVERIFY(tiers);
        auto* table = m_window->findChild<QTableView*>(QStringLiteral("customers"));
        QTRY_VERIFY(table->isVisible());
        // Asks the model for a new index on each call, since an index kept from before a search
        // may no longer be valid after it.
        const auto cell = [table](int row, int column) { return table->model()->index(row, column); };
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(shownText(cell(0, SellerCustomerListModel::Balance).data().toString()), QStringLiteral("12.50 USD"));
        QCOMPARE(cell(0, SellerCustomerListModel::Balance).data(Qt::ForegroundRole).value<QColor>(), QColor(0xFFC62828));
        QCOMPARE(shownText(cell(1, SellerCustomerListModel::Balance).data().toString()), QStringLiteral("No debt"));
        QCOMPARE(cell(1, SellerCustomerListModel::Balance).data(Qt::ForegroundRole).value<QColor>(), QColor(0xFF388E3C));
        // Each name with its round initial badge; a customer without a name
        // shows "?" in the badge only.
        QCOMPARE(cell(0, SellerCustomerListModel::Name).data(SellerCustomerListModel::BadgeTextRole).toString(),
                 QStringLiteral("A"));
        QVERIFY(!cell(0, SellerCustomerListModel::Name).data(Qt::DecorationRole).value<QPixmap>().isNull());
        // A model of its own, with no table, as the stored customers both have names.
        SellerCustomerListModel nameless(QStringLiteral("en"), QStringLiteral("USD"));
        nameless.setCustomers({SellerCustomerLite{QString(), QStringLiteral("0770"), 0.0}});
        QCOMPARE(nameless.index(0, SellerCustomerListModel::Name).data().toString(), QString());
        QCOMPARE(nameless.index(0, SellerCustomerListModel::Name).data(SellerCustomerListModel::BadgeTextRole).toString(),
                 QStringLiteral("?"));
        // A leading blank is skipped, so the badge shows the first letter.
        QCOMPARE(SellerCustomerListModel::badgeText(QStringLiteral(" مريم")), QStringLiteral("م"));

        auto* search = m_window->findChild<QLineEdit*>(QStringLiteral("search"));
        // Typed in capitals against a stored "ali": the case does not count.
        QTest::keyClicks(search, QStringLiteral("ALI"));
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(shownText(cell(0, SellerCustomerListModel::Name).data().toString()), QStringLiteral("ali"));
        search->clear();
        // Matches the phone and not the name: 066 is found in Mona's 0661 but not in 0550.
        QTest::keyClicks(search, QStringLiteral("066"));
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(shownText(cell(0, SellerCustomerListModel::Name).data().toString()), QStringLiteral("Mona"));
        // Adds to what is there, which makes 0669; no phone holds that, so the empty text takes
        // the place of the table.
        QTest::keyClicks(search, QStringLiteral("9"));
        QVERIFY(!table->isVisible());
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());
    }

    void aChangeRenewsTheShownPageAndKeepsTheChoice()
    {
        SellerHomeScreen* home = open();
        home->select(SellerHomeScreen::Cashbox);
        // A guarded pointer turns null when its page is deleted. A plain one could by chance equal
        // a new page placed at the same address.
        QPointer<QWidget> before = home->page();
        QVERIFY(qobject_cast<SellerCashboxScreen*>(before.data()));
        home->afterChange();
        QCOMPARE(home->selected(), SellerHomeScreen::Cashbox);
        QVERIFY(qobject_cast<SellerCashboxScreen*>(home->page()));
        QVERIFY(home->page() != before.data());
        QVERIFY(m_window->findChild<QPushButton*>(QStringLiteral("nav_caisse"))->isChecked());
    }

    // Two things are checked together: pages are renewed only by a pull that succeeded, and a
    // resume pulls only when the last attempt is old enough.
    void aSuccessfulPullRenewsThePagesAFailedOneDoesNot()
    {
        SellerHomeScreen* home = open();
        QSignalSpy renewed(home, &SellerHomeScreen::pageRenewed);
        home->silentSync().run();  // a tick: the pull brings nothing, yet succeeds
        QTRY_COMPARE(renewed.size(), 1);
        QCOMPARE(pulls(), std::size_t(1));

        // A resume 10 s after the tick's pull does not pull; 40 s after it does.
        QVERIFY(m_standin.script("GET", "/api/sync/pull", 500, Json{{"success", false}}));
        const auto tick = home->silentSync().lastAttempt();
        QVERIFY(tick);
        Clock::advance(10'000'000);
        // Paused comes first, so that setting Resumed is a real change of state.
        AppLifecycle::instance().set(AppLifecycle::State::Paused);
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        QVERIFY(home->silentSync().lastAttempt() == tick);  // turned away on the spot
        QCOMPARE(pulls(), std::size_t(1));
        QSignalSpy ended(&home->silentSync(), &StaffSilentSync::pullEnded);
        // 10 s and 30 s make 40 s since the tick.
        Clock::advance(30'000'000);
        AppLifecycle::instance().set(AppLifecycle::State::Paused);
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        QTRY_COMPARE(pulls(), std::size_t(2));
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        QCOMPARE(renewed.size(), 1);  // the failed pull changed nothing
    }

    // Follows a sale from the dialog through the cart and the store to the list: 2 pens at 10 make
    // the 20 in the row, and the stock counts 2 as sold.
    void newSaleRecordsASaleTheSalesPageThenShows()
    {
        store("ledgio_inventory", R"([{"name":"Pen","code":"P-1","sellPrice":10.0,"quantity":9,"sold":0}])");
        SellerHomeScreen* home = open();
        // An empty sales page may show no list at all, so both cases are accepted.
        QVERIFY(!invoiceList() || invoiceList()->rowCount() == 0);
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("newSaleButton")), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<SellerSaleDialog*>());
        auto* dialog = m_window->findChild<SellerSaleDialog*>();
        QTest::keyClicks(dialog->searchField(), QStringLiteral("pen"));
        QTRY_COMPARE(dialog->resultsView()->model()->rowCount(), 1);
        // Sends the list's own signal, which spares working out where the row is painted.
        Q_EMIT dialog->resultsView()->clicked(dialog->resultsView()->model()->index(0, 0));
        QTRY_VERIFY(m_window->findChild<QLineEdit*>(QStringLiteral("saleQtyInput")));
        m_window->findChild<QLineEdit*>(QStringLiteral("saleQtyInput"))->setText(QStringLiteral("2"));
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("saleAddButton")), Qt::LeftButton);
        // The sheet has to be gone before the cart is read, as its closing shows that the line was
        // taken over.
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("saleAddSheet")));
        QCOMPARE(dialog->cart().lines().size(), std::size_t(1));
        QSignalSpy renewed(home, &SellerHomeScreen::pageRenewed);
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<SellerSaleDialog*>());
        // At least one, since more than one thing may renew the page after a sale.
        QTRY_VERIFY(renewed.size() >= 1);
        QTRY_VERIFY(invoiceList() && invoiceList()->rowCount() == 1);
        QCOMPARE(shownText(invoiceList()->item(0, 2)->text()), QStringLiteral("20 USD"));
        // The stock is read back from the store, so the sale is shown to have reached more than
        // the list.
        QVERIFY(await(LocalDb::instance().getString("ledgio_inventory"))->find(R"("sold":2)") != std::string::npos);
    }

    // A sale and a pull both write the stores, so they take turns. Holding the turn here stands
    // for a sale in progress: the pull may begin but must not send its request until the turn is
    // released.
    void theQuietPullWaitsForASaleThatRuns()
    {
        SellerHomeScreen* home = open();
        auto turn = await(home->storeTurns().take());  // a sale or return running
        home->silentSync().run();
        QVERIFY(home->silentSync().lastAttempt());  // the pull began and waits for the sale
        QVERIFY(neverWithin([&] { return pulls() > 0; }));
        turn.release();
        QTRY_COMPARE(pulls(), std::size_t(1));
        // The pull has to give the turn back too, or the next sale would wait for ever.
        QTRY_VERIFY(!home->storeTurns().busy());
    }

    void signingOutAsksNothingAndKeepsTheStores()
    {
        store("ledgio_sales", R"([{"id":"s","total":5.0}])");
        await(Preferences::get().setString("language", "en"));
        // The seeded sale starts a send by itself. It has to finish before the reset below, or its
        // push would be counted against the sign-out.
        QVERIFY(syncSettles());  // the sale has gone out
        QVERIFY(m_standin.reset());  // only what the sign-out sends counts
        open();
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("signOutButton")), Qt::LeftButton);
        QTRY_VERIFY(!m_state->isLoggedIn());
        QCOMPARE(Navigator::find(m_window.get())->depth(), 0);  // no question
        // What tells who was signed in is gone, while the language, a setting of the computer,
        // stays.
        for (const char* key : {"userRole", "currentUserName", "currentSellerId", "staffSection"})
            QVERIFY2(!Preferences::get().getString(key).has_value(), key);
        QCOMPARE(Preferences::get().getString("language"), std::optional<QString>(QStringLiteral("en")));
        // Compared as raw text: the sign-out leaves the sales exactly as they were.
        QCOMPARE(await(LocalDb::instance().getString("ledgio_sales")), std::optional<std::string>(R"([{"id":"s","total":5.0}])"));
        QCOMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(0));
    }

    // A sign-out the preferences cannot keep still ends the session on this
    // computer, and says that Ledgio may open in it next time.
    void aSignOutThatCannotBeKeptSaysSo()
    {
        open();
        const QString file = m_platform->preferencesPath();
        // A folder at the path of the file makes each write fail, whatever rights the user running
        // the tests has.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));  // a folder where the file is written
        auto* signOut = m_window->findChild<QPushButton*>(QStringLiteral("signOutButton"));
        QTest::mouseClick(signOut, Qt::LeftButton);
        QTRY_COMPARE(snackTextIn(m_window.get()),
                     QStringLiteral("The session ended on this computer but could not be saved: Ledgio may open in this "
                                    "session next time."));
        // The running state and the stored one now differ: the session is over in memory, while
        // the preferences still hold the true that init() wrote. That difference is what the
        // message warns about.
        QVERIFY(!m_state->isLoggedIn());
        QCOMPARE(Preferences::get().getBool("isLoggedIn"), std::optional<bool>(true));
        // The button comes back, so the seller can try again.
        QTRY_VERIFY(signOut->isEnabled());
        QVERIFY(QDir(file).removeRecursively());
    }
};

// Creates the application object and runs the tests one after another.
QTEST_MAIN(SellerHomeTest)
#include "test_seller_home.moc"
