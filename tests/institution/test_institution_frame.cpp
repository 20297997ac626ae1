// The institution frame and its dashboard driven through their widgets:
// the month's figures, the recent expenses, the quick actions, module
// popups from the sidebar's notifier, saves of the lists that changed,
// unreadable lists, and a pull read only once no popup is open.
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/value_notifier.h"
#include "institution/screens/inst_screen_kit.h"
#include "institution/screens/inst_dashboard.h"
#include "institution/screens/inst_modules.h"
#include "institution/screens/inst_screen.h"
#include "kit/desktop_action_button.h"
#include "kit/desktop_nav.h"
#include "kit/desktop_topbar.h"
#include "kit/elided_label.h"
#include "kit/navigator.h"
#include "kit/placeholder_page.h"
#include "kit/theme.h"
#include "shell/notifications_screen.h"
#include "shell/settings_screen.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The store the frame loads its lists from and saves them to. It is separate from
// LocalDb::instance(), which holds the older employees list in the migration test.
LocalDb& institution()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

// Waits until the write has finished, so that a frame opened on the next line already loads this
// text. The text goes in as it is, which lets a test store a broken list such as "{bad".
void store(const char* key, const std::string& text)
{
    await(institution().setString(key, text));
}

// A missing key reads as "<absent>", so a test can tell a list that was never written from one
// written as empty text.
QString stored(const char* key)
{
    const auto text = await(institution().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// The text without the marks that keep numbers in their order.
QString plain(QString text)
{
    // These are the Unicode isolate characters, invisible on screen. Left in, they would make "300
    // USD" on a label differ from the "300 USD" a test expects.
    for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
        text.remove(mark);
    return text;
}

// Now: Wednesday 14 May 2025, 15:00 local time.
DateTime now()
{
    // The clock is held here by init(), so the current month in these tests runs from 1 May to 31
    // May 2025 whatever day they are run on.
    return DateTime::fromLocalParts(2025, 5, 14, 15);
}

// Midnight local time at the start of that day. Local parts keep a date such as 1 May on the right
// side of the month's edge in whatever time zone the tests run.
std::string iso(int year, int month, int day)
{
    return DateTime::fromLocalParts(year, month, day).toIso();
}

}  // namespace

// One platform and one app state serve all the tests, while each test builds its own window and
// starts from wiped stores. A test therefore stores its records first and opens the frame
// afterwards, because the lists are read when the frame loads.
class InstitutionFrameTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    // Owns the frame and the popups over it. A pointer returned by open() or found by findChild is
    // dead once this is reset.
    std::unique_ptr<QWidget> m_window;

    // Shows a new frame in a window of its own and returns once its lists have been loaded. The
    // window owns the screen. If the window is never exposed the result is null.
    InstitutionScreen* open(const QSize& size = {1100, 760})
    {
        m_window = screenWindow(size);
        auto* screen = new InstitutionScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        // QTRY_VERIFY leaves its function with a bare return when it fails, which a function
        // returning a pointer cannot contain, so it runs inside a void lambda.
        [&] { QTRY_VERIFY(!screen->lists().loading()); }();
        return screen;
    }

    QWidget* kpiCard(int index) const
    {
        const auto cards = m_window->findChildren<QWidget*>(QStringLiteral("kpiCard"));
        return index < cards.size() ? cards.at(index) : nullptr;
    }
    QString kpiValue(int index) const
    {
        QWidget* card = kpiCard(index);
        auto* value = card ? card->findChild<QLabel*>(QStringLiteral("kpiValue")) : nullptr;
        return value ? plain(value->text()) : QStringLiteral("<none>");
    }
    // The colour of a figure is checked by looking for the colour's name in this style sheet. A
    // missing card gives an empty string, so such a check fails instead of crashing.
    QString kpiStyle(int index) const
    {
        QWidget* card = kpiCard(index);
        auto* value = card ? card->findChild<QLabel*>(QStringLiteral("kpiValue")) : nullptr;
        return value ? value->styleSheet() : QString();
    }

    // The module screen in the popup on top.
    QString popupScreen() const
    {
        // With no navigator, or none of its pages open, the answer is an empty string. That
        // differs from "<other>", which means a popup is open but holds neither a placeholder nor
        // a module screen.
        Navigator* root = Navigator::find(m_window.get());
        if (!root || root->depth() == 0)
            return {};
        if (auto* page = root->top()->findChild<PlaceholderPage*>())
            return page->screenName();
        // A built screen: the first screen class under the popup.
        for (QWidget* widget : root->top()->findChildren<QWidget*>()) {
            // className() includes the namespace, so only the part after the last "::" is kept:
            // "ledgio::InstExpensesScreen" becomes "InstExpensesScreen".
            const QString name = QString::fromLatin1(widget->metaObject()->className()).section(QStringLiteral("::"), -1);
            if (name.startsWith(QLatin1String("Inst")) && name.endsWith(QLatin1String("Screen")))
                return name;
        }
        return QStringLiteral("<other>");
    }

    // Gathers one column of a table through the object name its cells share, top row first as long
    // as the rows were created in that order. Cells may be plain or elided labels; a widget of
    // another type with that name is skipped.
    QStringList column(const char* name) const
    {
        QStringList texts;
        for (QWidget* widget : m_window->findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts << plain(label->text());
            else if (auto* elided = qobject_cast<ElidedLabel*>(widget))
                texts << plain(elided->text());
        }
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The platform comes first because the state is started on top of it. cleanupTestCase()
        // takes them down in the opposite order, with the window before both, since the screen was
        // given a reference to the state.
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    void init()
    {
        // Runs before each test, and before each row of a data-driven one. The session and the
        // clock must both be set before open(), as the frame's figures depend on the current
        // month.
        await(m_state->setOwnerSession());
        Clock::setFixed(now());
    }
    void cleanup()
    {
        // The window goes before the stores are wiped, so no live frame is left working on them.
        // The module notifier outlives the window, so it is put back to "home" by hand and one
        // test's choice cannot reach the next.
        m_window.reset();
        wipeStores();
        Clock::setFixed(std::nullopt);
        desktopInstitutionModule().setValue(QStringLiteral("home"));
    }

    // The rows walk round both edges of May 2025 to the millisecond. The row from May 2024 shows
    // that the year is compared as well as the month, and the unreadable date "soon" belongs to no
    // month, so it adds nothing.
    void theMonthsRevenueCountsPaidPaymentsOfThisMonth_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("revenue");
        QTest::newRow("paid this month") << true << toQString(iso(2025, 5, 2)) << "300 USD";
        QTest::newRow("unpaid") << false << toQString(iso(2025, 5, 2)) << "0 USD";
        QTest::newRow("last month") << true << toQString(iso(2025, 4, 30)) << "0 USD";
        QTest::newRow("the month's first midnight") << true << toQString(iso(2025, 5, 1)) << "300 USD";
        QTest::newRow("the month's last moment")
            << true << toQString(DateTime::fromLocalParts(2025, 5, 31, 23, 59, 59, 999000).toIso()) << "300 USD";
        QTest::newRow("last month's last moment")
            << true << toQString(DateTime::fromLocalParts(2025, 4, 30, 23, 59, 59, 999000).toIso()) << "0 USD";
        QTest::newRow("next month's first midnight") << true << toQString(iso(2025, 6, 1)) << "0 USD";
        QTest::newRow("a year ago") << true << toQString(iso(2024, 5, 2)) << "0 USD";
        QTest::newRow("no readable date") << true << "soon" << "0 USD";
    }
    void theMonthsRevenueCountsPaidPaymentsOfThisMonth()
    {
        QFETCH(bool, paid);
        QFETCH(QString, date);
        QFETCH(QString, revenue);
        // The payment sits inside a contract's invoices list. For the first row, 300 paid on 2 May
        // gives a revenue of 300, and with no expenses or salaries stored the net is the same 300.
        Json payment = {{"amount", 300.0}, {"note", ""}, {"paid", paid}, {"date", toStd(date)}};
        Json contract = {{"client", "C"}, {"title", "T"}, {"invoices", Json::array({payment})}};
        store("contracts", dumpJson(Json::array({contract})));
        open();
        QCOMPARE(kpiValue(0), revenue);
        QCOMPARE(kpiValue(2), revenue);  // the net: nothing else counts
    }

    // The net is revenue less expenses less salaries: 0 - 0 - 500 = -500. The employee has no
    // salary date, so nothing is due and the alerts stay at a muted 0.
    void aSalaryAloneGivesARedFallingNet()
    {
        store("employees", R"([{"name":"A","salary":500.0}])");
        open();
        QCOMPARE(kpiValue(2), QStringLiteral("-500 USD"));
        QVERIFY(kpiStyle(2).contains(LedgioTheme::colour(ColourRole::DangerText).name()));
        QCOMPARE(kpiCard(2)->property("trend").toString(), QStringLiteral("down"));
        QCOMPARE(kpiValue(3), QStringLiteral("0"));
        QVERIFY(kpiStyle(3).contains(LedgioTheme::colour(ColourRole::Muted).name()));
    }

    // In the first half only A counts: B is due the same day but already paid, and C has no salary
    // date.
    void alertsCountDueSalariesEndingContractsAndAccountsBelowZero()
    {
        const std::string today = iso(2025, 5, 14);
        store("employees", R"([{"name":"A","salaryDate":")" + today + R"("},)"
                           R"({"name":"B","salaryDate":")" + today + R"(","paid":true},{"name":"C"}])");
        open();
        QCOMPARE(kpiValue(3), QStringLiteral("1"));
        QVERIFY(kpiStyle(3).contains(LedgioTheme::colour(ColourRole::Offline).name()));
        // The first window is closed so that the second one loads the lists again. The employees
        // are still stored, so A's alert carries over. The contract ending in three days and the
        // account at 0 - 1 = -1 add one each, which makes 3.
        m_window.reset();
        store("contracts", R"([{"title":"T","endDate":")" + iso(2025, 5, 17) + R"("}])");
        store("banks", R"([{"id":"1","name":"Cash","opening":0.0,"transactions":[{"type":"withdraw","amount":1.0}]}])");
        open();
        QCOMPARE(kpiValue(3), QStringLiteral("3"));
        QVERIFY(kpiStyle(3).contains(LedgioTheme::colour(ColourRole::Offline).name()));
    }

    void theRecentExpensesAreTheFourLatestAndABlankTitleShowsItsCategory()
    {
        // The records are stored out of date order, so the expected order can only come from
        // sorting by date. D has no date and is left out of the recent list.
        store("expenses", R"([{"title":"A","amount":10.0,"category":"rent","date":"2025-05-01T00:00:00.000"},)"
                          R"({"title":"B","amount":20.0,"category":"rent","date":"2025-05-09T00:00:00.000"},)"
                          R"({"title":"  ","amount":30.0,"category":"utilities","date":"2025-05-12T00:00:00.000"},)"
                          R"({"title":"D","amount":40.0,"category":"rent"},)"
                          R"({"title":"E","amount":50.0,"category":"rent","date":"2025-05-03T00:00:00.000"}])");
        open();
        QCOMPARE(column("recentExpenseDescription"), (QStringList{"Utilities", "B", "E", "A"}));
        QCOMPARE(column("recentExpenseDate"), (QStringList{"12/05/2025", "09/05/2025", "03/05/2025", "01/05/2025"}));
        QCOMPARE(column("recentExpenseAmount"), (QStringList{"30 USD", "20 USD", "50 USD", "10 USD"}));
        // The month's total is 10 + 20 + 30 + 50 = 110. D's 40 is missing from it because an
        // expense without a date belongs to no month.
        QCOMPARE(kpiValue(1), QStringLiteral("110 USD"));
    }

    // The two types differ in the first action only: a commercial institution gets Products where
    // one for services gets Quotes.
    void theQuickActionsFollowTheInstitutionType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("commercial") << "commercial"
                                    << QStringList{"Products", "Invoices", "Employees", "Contracts", "Expenses",
                                                   "Bank Accounts", "Monthly Report"};
        QTest::newRow("services") << "services"
                                  << QStringList{"Quotes", "Invoices", "Employees", "Contracts", "Expenses",
                                                 "Bank Accounts", "Monthly Report"};
    }
    void theQuickActionsFollowTheInstitutionType()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, labels);
        // Set before the frame is built, so the dashboard has the right type from its first
        // showing.
        await(m_state->setInstitutionType(type));
        open();
        QStringList shown;
        for (auto* button : m_window->findChildren<DesktopActionButton*>())
            shown << button->accessibleName();
        QCOMPARE(shown, labels);
        // A quick action opens its module.
        m_window->findChildren<DesktopActionButton*>().at(0)->click();
        // The first button is the one that depends on the type: Products leads to the inventory
        // screen and Quotes to the documents screen. The popup arrives a little later, hence the
        // polling.
        QTRY_COMPARE(popupScreen(), type == QLatin1String("commercial") ? QStringLiteral("InstInventoryScreen")
                                                                        : QStringLiteral("InstDocumentsScreen"));
    }

    void theTopBarOpensSettingsAndTheInstitutionsNotifications()
    {
        open({1000, 640});
        QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("topbarSettings")), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<SettingsScreen*>());
        // Settings must be closed and gone before the bell is pressed, as its page would otherwise
        // cover the top bar.
        Navigator::find(m_window.get())->maybePop();
        QTRY_VERIFY(!m_window->findChild<SettingsScreen*>());
        QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("topbarBell")), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<NotificationsScreen*>());
        QCOMPARE(m_window->findChild<NotificationsScreen*>()->category(), QStringLiteral("institution"));
    }

    // Selecting a module means writing its key to the notifier, as the sidebar does. The frame
    // answers by opening a popup and setting the notifier back to "home".
    void aModuleSelectedOpensInPlaceOfTheOpenOneAndHomeNone()
    {
        InstitutionScreen* screen = open();
        Navigator* root = Navigator::rootOf(screen);
        desktopInstitutionModule().setValue(QStringLiteral("home"));
        // That nothing opens can only be shown by watching for a while; a single check would pass
        // before a late popup had time to appear.
        QVERIFY(neverWithin([&] { return screen->openPopups() > 0; }));
        desktopInstitutionModule().setValue(QStringLiteral("employees"));
        QTRY_COMPARE(screen->openPopups(), 1);
        // Because the value has returned to "home", choosing the same module again is a change of
        // value once more. The second "expenses" below relies on this.
        QCOMPARE(desktopInstitutionModule().value().toString(), QStringLiteral("home"));
        // One module popup at a time: none is left underneath with figures
        // the top one has changed.
        desktopInstitutionModule().setValue(QStringLiteral("expenses"));
        QTRY_COMPARE(popupScreen(), QStringLiteral("InstExpensesScreen"));
        QCOMPARE(root->depth(), 1);
        QTRY_COMPARE(screen->openPopups(), 1);
        // Choosing the module that is already open must still leave one popup, not stack a second
        // copy on it.
        desktopInstitutionModule().setValue(QStringLiteral("expenses"));
        QTRY_COMPARE(screen->openPopups(), 1);
        QCOMPARE(root->depth(), 1);
        QCOMPARE(popupScreen(), QStringLiteral("InstExpensesScreen"));
        // A key that names no module opens a page too, and that page also takes the place of the
        // open popup.
        desktopInstitutionModule().setValue(QStringLiteral("unknown"));
        QTRY_COMPARE(popupScreen(), QStringLiteral("<other>"));
        QCOMPARE(root->depth(), 1);
    }

    void aProvidedScreenOpensInPlaceOfThePlaceholder()
    {
        // The builder gets the frame's own context. Its label shows the number of employees, so
        // the "1" checked below proves that the lists were loaded before the builder ran.
        InstitutionModules::provide(QStringLiteral("inst_invoices"), [](const InstitutionModuleContext& context) {
            auto* label = new QLabel(QString::number(context.lists.employees.size()));
            label->setObjectName(QStringLiteral("providedScreen"));
            return label;
        });
        store("employees", R"([{"name":"A"}])");
        InstitutionScreen* screen = open();
        desktopInstitutionModule().setValue(QStringLiteral("inst_invoices"));
        QTRY_COMPARE(screen->openPopups(), 1);
        auto* provided = m_window->findChild<QLabel*>(QStringLiteral("providedScreen"));
        // The registration is shared by the whole program, so it is withdrawn before the first
        // check that could fail. QVERIFY returns at once on failure and would otherwise leave this
        // builder in place for later tests.
        InstitutionModules::provide(QStringLiteral("inst_invoices"), {});
        QVERIFY(provided);
        QCOMPARE(provided->text(), QStringLiteral("1"));
    }

    void aChangeToTheExpensesWritesTheExpensesOnly()
    {
        store("employees", R"([{"name":"A","salary":500.0}])");
        store("contracts", R"([{"title":"T"}])");
        store("org_info", R"({"name":"Acme","nextSerial":"4"})");
        InstitutionScreen* screen = open();
        QCOMPARE(plain(m_window->findChild<DesktopTopbar*>()->findChild<ElidedLabel*>()->text()), QStringLiteral("Acme"));
        // The test edits the frame's lists in place, as a module screen would, and then calls the
        // refresh callback. The edit alone tells the frame nothing; the callback makes it redraw
        // and save.
        screen->lists().expenses.insert(screen->lists().expenses.begin(),
                                        Json{{"title", "Rent"}, {"amount", 80.0}, {"category", "rent"},
                                             {"date", iso(2025, 5, 14)}});
        screen->refreshCallback()();
        QCOMPARE(kpiValue(1), QStringLiteral("80 USD"));  // the dashboard follows at once
        // Saving goes on in the background, so the store is polled. Only the start of the text is
        // compared, which leaves room for further fields in the saved record.
        QTRY_VERIFY(stored("expenses").startsWith(QStringLiteral(R"([{"title":"Rent","amount":80.0,)")));
        QTRY_VERIFY(!screen->lists().saving());
        // Read only after saving has ended, so a late write to another list would be seen. The
        // texts are compared character by character with what was stored at the start.
        QCOMPARE(stored("employees"), QStringLiteral(R"([{"name":"A","salary":500.0}])"));
        QCOMPARE(stored("contracts"), QStringLiteral(R"([{"title":"T"}])"));
        QCOMPARE(stored("org_info"), QStringLiteral(R"({"name":"Acme","nextSerial":"4"})"));
    }

    void aChangeUnderAPopupShowsOnTheDashboardAsThePopupLeaves()
    {
        InstitutionScreen* screen = open();
        desktopInstitutionModule().setValue(QStringLiteral("expenses"));
        QTRY_COMPARE(screen->openPopups(), 1);
        // A QPointer turns null when its widget is destroyed. A plain pointer could go on matching
        // if a rebuilt dashboard landed at the same address.
        QPointer<QWidget> covered = m_window->findChild<QWidget*>(QStringLiteral("institutionContent"));
        screen->lists().expenses.insert(screen->lists().expenses.begin(),
                                        Json{{"title", "Rent"}, {"amount", 80.0}, {"category", "rent"},
                                             {"date", iso(2025, 5, 14)}});
        screen->refreshCallback()();
        // The save does not wait for the popup to close; only the redrawing of the dashboard does.
        QTRY_VERIFY(stored("expenses").startsWith(QStringLiteral(R"([{"title":"Rent","amount":80.0,)")));
        // Hidden under the popup, the dashboard is not built again for the change.
        QVERIFY(covered && covered == m_window->findChild<QWidget*>(QStringLiteral("institutionContent")));

        QVERIFY(Navigator::rootOf(screen)->maybePop());
        QTRY_COMPARE(kpiValue(1), QStringLiteral("80 USD"));
        QTRY_COMPARE(screen->openPopups(), 0);
    }

    void anUnreadableListIsShownRedAndNeverSavedOver()
    {
        // This text is not valid JSON, so the contracts list loads as unreadable while the others
        // load as usual.
        store("contracts", "{bad");
        InstitutionScreen* screen = open();
        QTRY_COMPARE(snackTextIn(m_window.get()),
                     QStringLiteral("These saved lists could not be read, so they are shown empty and will not be saved "
                                    "over: Contracts"));
        QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("unreadableLists")));
        // The list in memory still accepts a change. The refusal comes at saving time, with a
        // second message that differs from the one shown on loading.
        screen->lists().contracts.push_back(Json{{"title", "New"}});
        screen->refreshCallback()();
        QTRY_COMPARE(snackTextIn(m_window.get()),
                     QStringLiteral("Changes to these lists were not saved, because their stored copy cannot be read: "
                                    "Contracts"));
        // Waiting for saving to end makes the last check meaningful: by then a write over the
        // broken text would already have happened.
        QTRY_VERIFY(!screen->lists().saving());
        QCOMPARE(stored("contracts"), QStringLiteral("{bad"));
    }

    void aFailedSaveIsShownRedAndTriedAgainAtTheNextChange()
    {
        InstitutionScreen* screen = open();
        {
            // Works on the database file itself and refuses writes to the "assets" key only. The
            // refusal ends with this block, so the save after it can succeed.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("institution.db"));
            saboteur.refuseWrites("assets");
            screen->lists().assets.push_back(Json{{"name", "Desk"}});
            screen->refreshCallback()();
            QTRY_COMPARE(snackTextIn(m_window.get()),
                         QStringLiteral("The changes could not be saved. They will be saved with the next change."));
            QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
            QTRY_VERIFY(!screen->lists().saving());
            // The desk now exists in memory alone. The frame has to remember that the assets are
            // still unsaved, because the next change does not touch them.
            QCOMPARE(stored("assets"), QStringLiteral("<absent>"));
        }
        // The next change, to another list, writes the assets with it.
        screen->lists().expenses.push_back(Json{{"title", "Tea"}});
        screen->refreshCallback()();
        QTRY_VERIFY(stored("assets").startsWith(QStringLiteral("[{\"name\":\"Desk\"")));
        QTRY_VERIFY(stored("expenses").startsWith(QStringLiteral("[{\"title\":\"Tea\"")));
    }

    void theFirstLoadMovesTheOlderEmployeesListUnderItsOwnKey()
    {
        // The older list lies in the default store under "inst_employees". Loading copies it to
        // "employees" in the institution store and removes the old key, so the move cannot repeat.
        await(LocalDb::instance().setString("inst_employees", R"([{"id":"e1","name":"Old","salary":300.0}])"));
        InstitutionScreen* screen = open();
        QTRY_VERIFY(stored("employees").contains(QStringLiteral("\"name\":\"Old\"")));
        QTRY_VERIFY(!await(LocalDb::instance().getString("inst_employees")).has_value());
        QCOMPARE(screen->lists().employees.size(), std::size_t(1));
        QCOMPARE(snackTextIn(m_window.get()), QString());  // nothing to report
    }

    void aPullIsReadOnceNoPopupIsOpen()
    {
        InstitutionScreen* screen = open();
        // Stands in for a sync with the server: it merges one entry for the expenses key, stamped
        // with the test clock's current time. No refresh callback is called, so the frame has to
        // notice the merge by itself.
        const auto pull = [](const char* data) {
            await(SyncLedger::mergeFromServer({PulledEntry{LocalDb::kInstitutionStore, "expenses", data, Clock::nowUtc()}}, {}));
        };
        pull(R"([{"title":"P","amount":5.0,"category":"rent","date":"2025-05-10T00:00:00.000"}])");
        QTRY_COMPARE(kpiValue(1), QStringLiteral("5 USD"));
        desktopInstitutionModule().setValue(QStringLiteral("expenses"));
        QTRY_COMPARE(screen->openPopups(), 1);
        // The clock stands still unless moved. Without this step both pulls would carry the same
        // time and the second would not be newer than the first.
        Clock::advance(1'000'000);
        pull(R"([{"title":"Q","amount":7.0,"category":"rent","date":"2025-05-11T00:00:00.000"}])");
        // Two checks are needed while the popup is open: the size would change if Q were merged
        // in, and the title would change if Q replaced P.
        QVERIFY(neverWithin([&] { return screen->lists().expenses.size() != 1; }));
        QCOMPARE(textOf(screen->lists().expenses.front(), "title"), std::string("P"));  // what the popup holds
        // Closing the popup lets the waiting pull be read. P and Q together give 5 + 7 = 12.
        Navigator::find(m_window.get())->maybePop();
        // The pulled list joins the one here: P, which the other device never
        // had, stays beside Q.
        QTRY_COMPARE(kpiValue(1), QStringLiteral("12 USD"));
    }

    void theLogoShowsOnlyFromTheDocumentsFolder()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString inside = QDir(m_platform->folders->documents()).filePath(QStringLiteral("org_logo.png"));
        // QImage::save does not create missing folders, so each folder is made before its image is
        // written.
        QDir().mkpath(m_platform->folders->documents());
        QVERIFY(image.save(inside));
        const QString outside = QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("logo.png"));
        QDir().mkpath(m_platform->folders->applicationSupport());
        QVERIFY(image.save(outside));
        // The logo path is the only field stored, so the top bar also has to fall back to its
        // standard title for want of a name.
        store("org_info", dumpJson(Json{{"logo", toStd(outside)}}));
        open();
        QVERIFY(!m_window->findChild<DesktopTopbar*>()->showsLogo());
        QCOMPARE(m_window->findChild<DesktopTopbar*>()->findChild<ElidedLabel*>()->text(),
                 QStringLiteral("Institution Dashboard"));
        // A link in the documents folder that leads out of it counts as outside.
        const QString link = QDir(m_platform->folders->documents()).filePath(QStringLiteral("linked_logo.png"));
        // The link's own path lies in the documents folder, so comparing the path as text would
        // accept it. Only following the link to its target shows that it leads outside.
        QVERIFY(QFile::link(outside, link));
        m_window.reset();
        store("org_info", dumpJson(Json{{"logo", toStd(link)}}));
        open();
        QVERIFY(!m_window->findChild<DesktopTopbar*>()->showsLogo());
        m_window.reset();
        // The same picture is accepted from inside the folder, so the two refusals above came from
        // its place and not from the image. The blank name does not keep the logo from showing.
        store("org_info", dumpJson(Json{{"name", "  "}, {"logo", toStd(inside)}}));
        open();
        QVERIFY(m_window->findChild<DesktopTopbar*>()->showsLogo());
    }

    void theDateFieldPicksADayInsideItsRange()
    {
        QWidget host;
        std::optional<DateTime> picked;
        // The starting date, 1 April, lies before today, 14 May. The field shows it as given, but
        // the calendar starts at today, so its selection moves up to 14 May.
        QPushButton* field = inst::datePicker(&host, QStringLiteral("Salary date"), QDate(2025, 4, 1),
                                              [&picked](const DateTime& day) { picked = day; }, false,
                                              QStringLiteral("en"));
        QCOMPARE(field->text(), QStringLiteral("Salary date: 01/04/2025"));
        host.show();
        field->click();
        // The dialog can be looked up straight after the click, so the click must open it without
        // blocking until it is closed.
        auto* dialog = host.findChild<QDialog*>(QStringLiteral("datePicker"));
        QVERIFY(dialog);
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->minimumDate(), QDate(2025, 5, 14));
        QCOMPARE(calendar->maximumDate(), QDate(2035, 1, 1));
        QCOMPARE(calendar->selectedDate(), QDate(2025, 5, 14));
        // Days only, and buttons of words alone.
        QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        for (auto* button : dialog->findChildren<QPushButton*>())
            QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
        calendar->setSelectedDate(QDate(2025, 6, 2));
        // Accepting the dialog passes the chosen day to the callback, as local midnight of 2 June.
        // The optional is checked before it is read, because it stays empty if the callback was
        // never called.
        dialog->accept();
        QVERIFY(picked);
        QCOMPARE(*picked, DateTime::fromLocalParts(2025, 6, 2));
        // With no starting date the field shows its label alone, without a colon or a date.
        QPushButton* empty = inst::datePicker(&host, QStringLiteral("Hire date"), std::nullopt, {}, true,
                                              QStringLiteral("en"));
        QCOMPARE(empty->text(), QStringLiteral("Hire date"));
    }

    void thePanelsStandSideBySideFrom880Points()
    {
        const RecordList none;
        InstitutionDashboard dashboard(QStringLiteral("en"), QStringLiteral("USD"), QString(), QString(),
                                       {none, none, none, none}, false, true, {}, {}, {});
        // One point below the limit the panels are stacked, and at exactly 880 they stand side by
        // side. Going back to 879 shows that the layout changes in both directions. The later
        // checks poll, as a resize may take effect only after events are handled.
        dashboard.resize(879, 700);
        dashboard.show();
        QVERIFY(!dashboard.panelsSideBySide());
        dashboard.resize(880, 700);
        QTRY_VERIFY(dashboard.panelsSideBySide());
        // The expenses panel is there even though all four lists are empty.
        QVERIFY(dashboard.findChild<QWidget*>(QStringLiteral("recentExpensesPanel")));
        dashboard.resize(879, 700);
        QTRY_VERIFY(!dashboard.panelsSideBySide());
    }
};

// Creates the application object and runs the private slots in the order they are declared. The
// .moc file must be included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(InstitutionFrameTest)
#include "test_institution_frame.moc"
