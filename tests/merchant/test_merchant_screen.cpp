// The merchant frame driven through its widgets: module cards and counts by
// role, sidebar selections opening module popups, saves through a module's
// callback, unreadable lists, and lists read again after a pull or a
// restore, never under an open module screen.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/db_worker.h"
#include "core/local_db.h"
#include "core/value_notifier.h"
#include "kit/desktop_nav.h"
#include "kit/navigator.h"
#include "kit/placeholder_page.h"
#include "kit/record_card_delegate.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "merchant/customer_list_model.h"
#include "merchant/inventory_list_model.h"
#include "merchant/screens/audit_log_screen.h"
#include "merchant/screens/customers_screen.h"
#include "merchant/screens/inventory_screen.h"
#include "merchant/screens/merchant_screen.h"
#include "merchant/screens/trash_screen.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QFloat16>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QtConcurrent>
#include <QToolButton>

#include "shell/notifications_screen.h"
#include "shell/settings_screen.h"
#include <QVBoxLayout>

using namespace ledgio;
using namespace ledgio::test;

// The platform and the app state are made once for the whole run, while the window, the stored
// data and the session are renewed around every test function and every data row. A test fills the
// store first, builds the frame with open() or by hand when the loading itself matters, then
// checks widgets found by object name against what the store holds. Store calls are awaited, so
// their data is in place before the next line; what the frame does with it may come later and is
// polled with the QTRY macros.
class MerchantScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The frame is built on a reference to this state, so a window has to be destroyed before the
    // state is.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;

    // Counts as a change made on this computer, unlike merge(), and returns once the text is
    // written.
    static void store(const char* key, const char* text) { await(LocalDb::instance().setString(key, text)); }
    // A pulled entry, `ageSeconds` older than now, merged as a pull does.
    static void merge(const char* db, const char* key, const char* data, int ageSeconds = 0)
    {
        // The age is widened to 64 bits before the multiplication, since 2,148 seconds in
        // microseconds already overflow an int. A negative age gives a time ahead of now: -60
        // becomes +60,000,000 microseconds, so the entry is newer than a write made a moment ago.
        const DateTime time = Clock::now().toUtc().addMicros(-std::int64_t(ageSeconds) * 1'000'000);
        await(SyncLedger::mergeFromServer({PulledEntry{db, key, data, time}}, {}));
    }
    static QString stored(const char* key)
    {
        // A key with no entry comes back as a marker, so a failed comparison tells it from an
        // entry holding empty text.
        const auto text = await(LocalDb::instance().getString(key));
        return text ? toQString(*text) : QStringLiteral("<absent>");
    }

    // Builds the frame over what the store holds at that moment and returns once its lists are
    // read, so data has to be stored before the call. A test about the loading itself builds the
    // window by hand instead. The frame belongs to m_window and goes with it.
    MerchantScreen* open(const QSize& size = {800, 640})
    {
        m_window = screenWindow(size);
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        // QTRY_VERIFY leaves the enclosing function with a plain return, which does not compile in
        // one that returns a pointer; the lambda gives it a void function to leave. A timeout is
        // still recorded as a failure of the test, and open() goes on to return the screen.
        [&] { QTRY_VERIFY(!screen->lists().loading()); }();
        return screen;
    }

    QString cardText(const char* key) const
    {
        // The lookup is made afresh on each call, because the cards can be replaced when the
        // dashboard is built again. The text holds the title and, where the card has a count, a
        // line break and the count: "Sales\n1".
        auto* card = m_window->findChild<QPushButton*>(QStringLiteral("card_") + QLatin1String(key));
        return card ? card->text() : QStringLiteral("<none>");
    }

    QStringList shownCards() const
    {
        QStringList keys;
        for (auto* card : m_window->findChildren<QPushButton*>()) {
            // Other buttons of the window are passed over, and the five characters of the prefix
            // are cut off: "card_sales" gives "sales". The order found is kept, so comparisons
            // check the order of the cards too.
            if (card->objectName().startsWith(QLatin1String("card_")))
                keys << card->objectName().mid(5);
        }
        return keys;
    }

    // The module screen in the popup on top, by its class name.
    QString popupScreen() const
    {
        // No navigator or an empty one gives an empty string, which the tests read as "no screen
        // is open".
        Navigator* root = Navigator::find(m_window.get());
        if (!root || root->depth() == 0)
            return {};
        if (auto* page = root->top()->findChild<PlaceholderPage*>())
            return page->screenName();
        // A module built already: its own class.
        for (QWidget* widget : root->top()->findChildren<QWidget*>()) {
            // The class name carries its namespace, so the part after the last "::" is taken:
            // "ledgio::CustomersScreen" gives "CustomersScreen". The first descendant whose name
            // ends in "Screen" wins.
            const QString name = QString::fromLatin1(widget->metaObject()->className()).section(QLatin1String("::"), -1);
            if (name.endsWith(QLatin1String("Screen")))
                return name;
        }
        // A popup is open but holds no screen; this must differ from the empty string that stands
        // for no popup.
        return QStringLiteral("<empty>");
    }

    QString snackText() const { return snackTextIn(m_window.get()); }

    // The frame read everything stored and holds no module screen.
    static bool settled(MerchantScreen* screen) { return !screen->lists().loading() && screen->openScreens() == 0; }

private Q_SLOTS:
    void initTestCase()
    {
        // The platform comes before the state that starts on it, and the state starts in English
        // because the expected texts are written in English.
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    void cleanupTestCase()
    {
        // The reverse of the order of creation: the window uses the state, and the state was
        // started on the platform.
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    // One test signs in a supervisor; signing in the owner before each test keeps that from
    // reaching the tests after it.
    void init() { await(m_state->setOwnerSession()); }
    void cleanup()
    {
        // The frame goes before the stores are wiped, so no live frame is left to react to the
        // wipe or save over it.
        m_window.reset();
        wipeStores();
        // This switch lives outside the window and would otherwise carry a low-stock request into
        // the next test.
        desktopInventoryLowStockOnly().setValue(false);
    }

    void anEmptyStoreShowsZeroesToTheOwner()
    {
        open();
        // All eleven cards in their order. The supervisor's test expects the same list without the
        // reports, the audit log and the trash.
        QCOMPARE(shownCards(), (QStringList{"inventory", "sales", "customers", "suppliers", "purchases", "expenses",
                                            "cashbox", "reports", "invoices", "audit_log", "trash"}));
        QCOMPARE(cardText("inventory"), QStringLiteral("Inventory\n0 items"));
        QCOMPARE(cardText("sales"), QStringLiteral("Sales\n0"));
        QCOMPARE(cardText("customers"), QStringLiteral("Customers\n0"));
        QCOMPARE(cardText("cashbox"), QStringLiteral("Cash Box\n0 USD"));
        // The reports and the audit log have no count, so their text is the title alone, with no
        // second line.
        QCOMPARE(cardText("reports"), QStringLiteral("Reports"));
        QCOMPARE(cardText("audit_log"), QStringLiteral("Audit log"));
        QCOMPARE(cardText("trash"), QStringLiteral("Trash\n0"));
        QVERIFY(!m_window->findChild<QLabel*>(QStringLiteral("unreadableLists")));
    }

    void countsFollowTheStoredLists()
    {
        // Deleted and trashed records leave their own card and count in the trash. Of two products
        // one is deleted, of two sales one is trashed: 1 item, 1 sale and 2 in the trash. The cash
        // box is money in less money out: 150.5 - 20.0 = 130.50.
        store("ledgio_inventory", R"([{"name":"T","quantity":10,"sold":3.0},{"name":"D","status":"deleted"}])");
        store("ledgio_sales", R"([{"total":5.0},{"total":2.0,"status":"trashed"}])");
        store("ledgio_cash_transactions", R"([{"type":"in","amount":150.5},{"type":"out","amount":20.0}])");
        open();
        QCOMPARE(cardText("inventory"), QStringLiteral("Inventory\n1 items"));
        QCOMPARE(cardText("sales"), QStringLiteral("Sales\n1"));
        QCOMPARE(cardText("cashbox"), QStringLiteral("Cash Box\n130.50 USD"));
        QCOMPARE(cardText("trash"), QStringLiteral("Trash\n2"));
    }

    // A start whose store is as the last session left it shows that
    // session's dashboard while the lists are read, on a later day too. A
    // write to one of the lists since, here or by a pull, shows the loading
    // page until the lists are read.
    void theLastDashboardShowsWhileTheListsAreRead_data()
    {
        // Each row names what happens between the first session and the second; the empty text
        // stands for no change at all.
        QTest::addColumn<QString>("since");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a write") << QStringLiteral("write");
        QTest::newRow("a pull") << QStringLiteral("pull");
        QTest::newRow("another day") << QStringLiteral("day");
    }
    void theLastDashboardShowsWhileTheListsAreRead()
    {
        QFETCH(QString, since);
        // The list is assembled as text, with a comma before every record but the first, which
        // keeps the array valid JSON. All the sales carry an old fixed date.
        std::string sales = "[";
        for (int i = 0; i < 20000; ++i)
            sales += std::string(i ? "," : "") + "{\"id\":\"s" + std::to_string(i) +
                     "\",\"total\":10.0,\"date\":\"2024-05-01T10:00:00.000\",\"customerName\":\"Someone\"}";
        sales += "]";
        store("ledgio_sales", sales.c_str());
        store("ledgio_customers", R"([{"id":"c1","name":"Ali"}])");
        // The first session: once it has read the lists, it leaves behind the dashboard that the
        // second frame may show.
        open();
        QCOMPARE(cardText("customers"), QStringLiteral("Customers\n1"));
        QCOMPARE(cardText("sales"), QStringLiteral("Sales\n20000"));
        // The frame kept its dashboard as the lists were read, before
        // anything asked of the store below.
        m_window.reset();

        const char* two = R"([{"id":"c1","name":"Ali"},{"id":"c2","name":"Omar"}])";
        // Both changes put a second customer into the store, by a local write or by a pull. The
        // pull is stamped a minute ahead, so it counts as newer than the customers stored above.
        // An empty value matches no branch and leaves the store alone.
        if (since == QLatin1String("write"))
            store("ledgio_customers", two);
        else if (since == QLatin1String("pull"))
            merge(LocalDb::kMainStore, "ledgio_customers", two, -60);
        else if (since == QLatin1String("day"))
            Clock::setFixed(Clock::now().addMicros(std::int64_t(24) * 3600 * 1'000'000));
        // The real clock comes back however the test ends, also when a failed check returns early;
        // a fixed clock would carry over into later tests.
        const auto realClock = qScopeGuard([] { Clock::setFixed(std::nullopt); });

        m_window = screenWindow({800, 640});
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        // The store's worker is held once the frame has asked for the stamps
        // of its last dashboard: the lists are read only when the test lets
        // them, however fast or busy the machine.
        QSemaphore held, release;
        (void)QtConcurrent::run(&dbThreadPool(), [&held, &release] {
            held.release();
            release.acquire();
        });
        // A failed check returns from the test at once, and without this guard the worker would
        // stay blocked and every later store call with it. The normal path dismisses the guard and
        // releases by hand.
        auto letGo = qScopeGuard([&release] { release.release(); });
        // Going on before the worker is really parked would let the lists be read early, and the
        // checks below would prove nothing.
        QVERIFY(held.tryAcquire(1, 60000));
        m_window->layout()->addWidget(screen);
        m_window->show();
        // A card that exists but is hidden counts as not shown, so a dashboard built behind the
        // loading page does not pass for a visible one.
        const auto shownCustomers = [this]() -> QString {
            auto* card = m_window->findChild<QPushButton*>(QStringLiteral("card_customers"));
            return card && card->isVisible() ? card->text() : QString();
        };
        // With the store unchanged, or only the day changed, the kept figure has to appear while
        // the worker is still held. After a write or a pull the card has to stay away for the
        // whole watch, since its figure would be out of date.
        if (since.isEmpty() || since == QLatin1String("day"))
            QTRY_COMPARE_WITH_TIMEOUT(shownCustomers(), QStringLiteral("Customers\n1"), 30000);
        else
            QVERIFY(neverWithin([&] { return !shownCustomers().isEmpty(); }));
        // Proves that the figure seen above came from the kept dashboard and not from lists
        // already read.
        QVERIFY(screen->lists().loading());
        // A QPointer turns null when its button is destroyed, which is how a rebuilt dashboard is
        // noticed further down.
        const QPointer<QPushButton> shownWhileRead =
                m_window->findChild<QPushButton*>(QStringLiteral("card_customers"));
        letGo.dismiss();
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->lists().loading(), 120000);
        // Only these two rows stored a second customer, so they expect 2 and the others 1.
        const bool added = since == QLatin1String("write") || since == QLatin1String("pull");
        QCOMPARE(cardText("customers"), added ? QStringLiteral("Customers\n2") : QStringLiteral("Customers\n1"));
        QCOMPARE(cardText("sales"), QStringLiteral("Sales\n20000"));
        // The lists read tell the figures already shown: the dashboard the
        // user may be reaching into stays as it is, not built again.
        if (!added)
            QVERIFY(shownWhileRead && shownWhileRead->isVisible()
                    && shownWhileRead == m_window->findChild<QPushButton*>(QStringLiteral("card_customers")));
    }

    void theTrashRestoresThroughTheFrame()
    {
        // The record carries both a modifier and a deleter, so the restore can be seen to drop one
        // field and leave the other.
        store("ledgio_sales", R"([{"id":"a","total":5.0,"status":"trashed","modifiedBy":"Amina","deletedBy":"Omar"}])");
        MerchantScreen* screen = open({1280, 800});
        QSignalSpy saved(screen, &MerchantScreen::saveFinished);
        desktopMerchantModule().setValue(QStringLiteral("trash"));
        TrashScreen* trash = nullptr;
        // The popup is built some time after the selection, so the search is repeated until the
        // screen exists.
        QVERIFY(QTest::qWaitFor([&] { return (trash = m_window->findChild<TrashScreen*>()) != nullptr; }));
        QListView* list = trash->findChild<QTabWidget*>()->widget(0)->findChild<QListView*>();
        // The restore button is no widget of its own: its place inside the row comes from the
        // delegate, which needs the layout direction for it. The click therefore goes to the
        // list's viewport, at the centre of action 0.
        auto* delegate = qobject_cast<RecordCardDelegate*>(list->itemDelegate());
        QTRY_VERIFY(list->isVisible());
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          delegate->actionRect(row, list->layoutDirection(), 0).center());
        // The save may have finished during the click. wait() notices only signals sent after it
        // is called, so the count is looked at first.
        QVERIFY(saved.count() > 0 || saved.wait());
        // Restoring turns the status to active and removes deletedBy, while modifiedBy stays as it
        // was.
        QCOMPARE(stored("ledgio_sales"), QStringLiteral(R"([{"id":"a","total":5.0,"status":"active","modifiedBy":"Amina"}])"));
        // A wide frame shows the dashboard, not the cards.
        QTRY_COMPARE(screen->countText(QStringLiteral("trash")), QStringLiteral("0"));
        QVERIFY(m_window->findChild<AuditLogScreen*>() == nullptr);
    }

    void aSupervisorSeesNoOwnerCardsAndCannotOpenOwnerScreens()
    {
        await(m_state->setSupervisorSession(QStringLiteral("Sara"), QStringLiteral("LDG-0000-0001")));
        open();
        QCOMPARE(shownCards(), (QStringList{"inventory", "sales", "customers", "suppliers", "purchases", "expenses",
                                            "cashbox", "invoices"}));
        desktopMerchantModule().setValue(QStringLiteral("trash"));
        // The refused selection is already back at home when setValue returns. The watch below
        // then makes sure that no screen opens later either.
        QCOMPARE(desktopMerchantModule().text(), QStringLiteral("home"));
        QVERIFY(neverWithin([&] { return !popupScreen().isEmpty(); }));
        QCOMPARE(snackText(), QStringLiteral("Only the owner can open this page"));
        // The reports open from the dashboard's quick action all the same.
        MerchantScreen::navigate(QStringLiteral("reports"));
        QTRY_COMPARE(popupScreen(), QStringLiteral("ReportsScreen"));
    }

    void aSidebarSelectionOpensTheModulePopup()
    {
        MerchantScreen* screen = open({700, 600});  // narrow: the cards, and still a popup
        desktopMerchantModule().setValue(QStringLiteral("customers"));
        // The selection returns to home within setValue itself, although the popup it asked for is
        // still to come.
        QCOMPARE(desktopMerchantModule().text(), QStringLiteral("home"));
        QTRY_COMPARE(popupScreen(), QStringLiteral("CustomersScreen"));
        QCOMPARE(screen->openScreens(), 1);
        // Popping only starts the screen's departure; the count of open screens falls once it has
        // gone, hence the polling.
        Navigator::find(m_window.get())->maybePop();
        QTRY_COMPARE(screen->openScreens(), 0);

        // The part after the colon asks for the low-stock filter together with the module.
        MerchantScreen::navigate(QStringLiteral("inventory:low"));
        QTRY_COMPARE(popupScreen(), QStringLiteral("InventoryScreen"));
        // The products screen took the request over: filtered now, not next time.
        auto* products = Navigator::find(m_window.get())->top()->findChild<InventoryScreen*>();
        QVERIFY(products->model()->lowStockOnly());
        // The shared switch is off again once the screen has taken the filter over, so an ordinary
        // opening later starts unfiltered.
        QVERIFY(!desktopInventoryLowStockOnly().flag());
    }

    // Beside the sidebar of the smallest window (the frame under 900 wide)
    // the shop's home shows its key figures, today's sales among them, each
    // whole and in sight; only a narrow window shows the module cards.
    void theSmallestWindowShowsTheShopsFigures_data()
    {
        // Arabic lays the window out from right to left and has labels of other widths, so the
        // same checks run on a mirrored layout.
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void theSmallestWindowShowsTheShopsFigures()
    {
        QFETCH(QString, language);
        await(m_state->setLanguage(language));
        // The state outlives this test, so English has to return even after a failed check; later
        // tests compare English texts.
        const auto english = qScopeGuard([this] { await(m_state->setLanguage(QStringLiteral("en"))); });
        // The sale is dated at the current moment in local time, so that it falls under today's
        // sales.
        const QString today = QDateTime::fromMSecsSinceEpoch(Clock::now().millisSinceEpoch()).toString(Qt::ISODateWithMs);
        store("ledgio_sales", QStringLiteral(R"([{"total":1250.0,"date":"%1"}])").arg(today).toUtf8().constData());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 640);
        auto* row = new QHBoxLayout(m_window.get());
        row->setContentsMargins(0, 0, 0, 0);
        auto* sidebar = new QWidget(m_window.get());
        sidebar->setFixedWidth(221);
        row->addWidget(sidebar);
        auto* frame = new MerchantScreen(*m_state, m_window.get());
        row->addWidget(frame, 1);
        showExposed(m_window.get());
        QTRY_VERIFY(!frame->lists().loading());
        QVERIFY(frame->width() < MerchantScreen::kWideWidth);

        QList<QWidget*> cards;
        // The assignment inside the macro runs on every retry, so "cards" ends up holding the four
        // widgets of the try that matched.
        QTRY_COMPARE((cards = m_window->findChildren<QWidget*>(QStringLiteral("kpiCard"))).size(), 4);
        // Pending layout requests are carried out now; the positions and widths measured below
        // would otherwise be those from before the layout settled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString sales = LedgioLocalizations::t(language, QStringLiteral("dashboard.today_sales"));
        QCOMPARE(cards[0]->accessibleName(), sales + QStringLiteral(": 1,250 USD"));
        // The frame's area in window coordinates. Each card is mapped to the same coordinates, so
        // the two rectangles can be compared directly, and a card that sticks out by one pixel
        // fails.
        const QRect inSight(frame->mapTo(m_window.get(), QPoint()), frame->size());
        for (QWidget* card : cards) {
            QTRY_VERIFY(card->isVisible());
            QVERIFY2(inSight.contains(QRect(card->mapTo(m_window.get(), QPoint()), card->size())),
                     qPrintable(card->accessibleName()));
            auto* value = card->findChild<QLabel*>(QStringLiteral("kpiValue"));
            // The text must be no wider than its label, otherwise the figure would be cut off
            // although the card itself is in sight.
            QVERIFY2(value->fontMetrics().horizontalAdvance(value->text()) <= value->width(), qPrintable(value->text()));
        }
        QVERIFY(shownCards().isEmpty());

        // With the same sidebar the frame now gets at most 579 pixels, narrow enough for the
        // module cards to take the place of the key figures.
        m_window->resize(800, 640);
        QTRY_VERIFY(!shownCards().isEmpty());
        QTRY_VERIFY(m_window->findChildren<QWidget*>(QStringLiteral("kpiCard")).isEmpty());
        // The narrow home's top bar shows the shop's icon, as the wide one does.
        QLabel* mark = nullptr;
        QTRY_VERIFY((mark = m_window->findChild<QLabel*>(QStringLiteral("topbarMark"))) && mark->isVisible());
        QVERIFY(!mark->pixmap().isNull());
    }

    void theTopBarOpensSettingsAndNotifications_data()
    {
        // Both layouts have a top bar of their own, and each has to offer the same two buttons
        // under the same object names.
        QTest::addColumn<QSize>("size");
        QTest::newRow("the dashboard of a wide area") << QSize(1280, 800);
        // A window narrower than the smallest one of the home window.
        QTest::newRow("the cards of a narrow area") << QSize(780, 640);
    }
    void theTopBarOpensSettingsAndNotifications()
    {
        QFETCH(QSize, size);
        open(size);
        auto* settings = m_window->findChild<QToolButton*>(QStringLiteral("topbarSettings"));
        QVERIFY(settings);
        QVERIFY(!settings->toolTip().isEmpty());
        QTest::mouseClick(settings, Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<SettingsScreen*>());
        Navigator::find(m_window.get())->maybePop();
        // The screen leaves some time after the pop, so its disappearance is polled before the
        // bell is pressed.
        QTRY_VERIFY(!m_window->findChild<SettingsScreen*>());

        QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("topbarBell")), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<NotificationsScreen*>());
    }

    // The second way in besides the sidebar: a click on the card. The screen counts as open and
    // sits on top of the navigator just as a popup does.
    void aCardOpensItsScreenAsAPage()
    {
        MerchantScreen* screen = open();
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("card_expenses")), Qt::LeftButton);
        QTRY_COMPARE(screen->openScreens(), 1);
        QTRY_COMPARE(popupScreen(), QStringLiteral("ExpensesScreen"));
    }

    void aModuleCallbackShowsTheChangeAndSavesItsLists()
    {
        // The stored shop lacks most fields and has one, "x", that the app does not fill in
        // itself; the save has to complete the first and carry the second along.
        store("ledgio_shopinfo", R"({"name":"A","x":"1"})");
        MerchantScreen* screen = open();
        QSignalSpy saved(screen, &MerchantScreen::saveFinished);
        // A module changes the lists in memory first and then calls its callback. saveCallback()
        // returns a function, and the trailing parentheses call it at once.
        screen->lists().sales.insert(screen->lists().sales.begin(), Json::parse(R"({"total":9.0})"));
        screen->saveCallback({"sales", "inventory", "customers", "shop"})();
        // Compared without polling: the card shows the change as soon as the callback returns,
        // before the save has reported its end.
        QCOMPARE(cardText("sales"), QStringLiteral("Sales\n1"));
        // Four lists saved by one callback end in a single report.
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(stored("ledgio_sales"), QStringLiteral(R"([{"total":9.0}])"));
        // The absent fields are written as empty texts in a fixed order, and the unknown "x"
        // follows them with its value intact.
        QCOMPARE(stored("ledgio_shopinfo"),
                 QStringLiteral(R"({"name":"A","phone":"","address":"","logo":"","whatsapp":"","x":"1"})"));
    }

    void anUnreadableListIsShownAndNeverSavedOver()
    {
        // The number 5 is no record, and that makes the whole list unreadable, its valid first
        // entry included.
        store("ledgio_sales", R"([{"a":1},5])");
        store("ledgio_inventory", R"([{"name":"T","quantity":5,"sold":1}])");
        MerchantScreen* screen = open();
        auto* warning = m_window->findChild<QLabel*>(QStringLiteral("unreadableLists"));
        QVERIFY(warning);
        QVERIFY(warning->isVisible());
        // The inventory is readable, so the sales are the one list the warning names.
        QVERIFY(warning->text().endsWith(QLatin1String(": Sales")));
        QSignalSpy saved(screen, &MerchantScreen::saveFinished);
        // A sale and its stock move: neither is kept when the sales cannot be saved.
        screen->lists().sales.push_back(Json::parse(R"({"total":1.0})"));
        screen->lists().inventory[0]["sold"] = 2;
        screen->saveCallback({"sales", "inventory"})();
        QTRY_COMPARE(saved.size(), 1);
        // The first argument of the first report. Both lists are named as not written, although
        // the inventory alone could have been: a save is kept whole or not at all.
        const auto outcome = saved.first().first().value<MerchantSaveOutcome>();
        QVERIFY(outcome.written.isEmpty());
        QCOMPARE(outcome.notWritten, (QStringList{"ledgio_sales", "ledgio_inventory"}));
        QCOMPARE(stored("ledgio_sales"), QStringLiteral(R"([{"a":1},5])"));
        QCOMPARE(stored("ledgio_inventory"), QStringLiteral(R"([{"name":"T","quantity":5,"sold":1}])"));
        QCOMPARE(snackText(), QStringLiteral("Nothing of this change was saved, because the stored copy of these lists "
                                             "cannot be read: Sales"));
        // The message has to appear in the danger colour, so that it is not taken for a
        // confirmation.
        QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
    }

    void aPullReloadsTheListsOnceNoModuleIsOpen()
    {
        MerchantScreen* screen = open();
        merge("ledgio", "ledgio_customers", R"([{"name":"C1"}])");
        // With no module open the pull reaches the card without any action by the user.
        QTRY_COMPARE(cardText("customers"), QStringLiteral("Customers\n1"));

        desktopMerchantModule().setValue(QStringLiteral("customers"));
        QTRY_COMPARE(screen->openScreens(), 1);
        merge("ledgio", "ledgio_customers", R"([{"name":"C1"},{"name":"C2"}])");
        // The popup works on this very list in memory, so replacing it under the popup would pull
        // the records away from the screen. Closing the popup lets the reload go ahead.
        QVERIFY(neverWithin([&] { return screen->lists().customers.size() != 1; }));  // still the list the popup holds
        Navigator::find(m_window.get())->maybePop();
        QTRY_COMPARE(cardText("customers"), QStringLiteral("Customers\n2"));
    }

    void aPullAnsweredWhileTheFrameLoadsIsKeptByTheNextSale()
    {
        store("ledgio_inventory", R"([{"name":"A","quantity":5,"sold":0}])");
        // open() would wait until the lists are read, which is too late here: the pull has to land
        // before that.
        m_window = screenWindow({800, 640});
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        // The start-up pull is answered while the frame reads its lists.
        merge("ledgio", "ledgio_inventory", R"([{"name":"A","quantity":5,"sold":0},{"name":"B","quantity":2,"sold":0}])");
        // Confirms the situation the test is about; with the lists already read, this would be an
        // ordinary pull.
        QVERIFY(screen->lists().loading());
        showExposed(m_window.get());
        QTRY_VERIFY(!screen->lists().loading());
        QCOMPARE(cardText("inventory"), QStringLiteral("Inventory\n2 items"));

        MerchantLists& lists = screen->lists();
        // A sale from the stock the frame holds. Had the frame kept the list from before the pull,
        // this save would write the inventory back without "B".
        lists.inventory[0]["sold"] = 1;
        lists.sales.insert(lists.sales.begin(), Json::parse(R"({"total":3.0})"));
        QVERIFY(await(lists.saveKeys(SalesCart::saveWords())).ok());
        QCOMPARE(stored("ledgio_inventory"),
                 QStringLiteral(R"([{"name":"A","quantity":5,"sold":1},{"name":"B","quantity":2,"sold":0}])"));
    }

    void aModuleAskedForDuringAReloadOpensOnceTheListsAreRead()
    {
        store("ledgio_customers", R"([{"name":"C1"}])");
        MerchantScreen* screen = open();
        // The reload the pull asks for waits while the lists are held, and
        // then reads only when the store's worker is let go: it still runs
        // when the module is asked for, however fast or busy the machine.
        RecordLists::Busy holding = screen->lists().busy();
        merge("ledgio", "ledgio_customers", R"([{"name":"C1"},{"name":"C2"}])");
        QSemaphore held, release;
        (void)QtConcurrent::run(&dbThreadPool(), [&held, &release] {
            held.release();
            release.acquire();
        });
        auto letGo = qScopeGuard([&release] { release.release(); });
        QVERIFY(held.tryAcquire(1, LEDGIO_TEST_WAIT_MS));
        // The order matters: the worker is parked first and the hold is dropped second, so the
        // reload starts and then stops at its first read.
        holding.release();
        QVERIFY(screen->lists().loading());  // the cards show the old lists meanwhile
        desktopMerchantModule().setValue(QStringLiteral("customers"));
        // The request is remembered and not answered yet; opening now would show the old list with
        // one customer.
        QCOMPARE(popupScreen(), QString());
        letGo.dismiss();
        release.release();
        CustomersScreen* customers = nullptr;
        QTRY_VERIFY((customers = m_window->findChild<CustomersScreen*>()) != nullptr);
        QVERIFY(!screen->lists().loading());
        // Two rows show that the screen was built on the pulled list and not on the one in memory
        // when it was asked for.
        QCOMPARE(customers->shownRows()->rowCount(), 2);
    }

    void aModuleOpensOnceTheListsItShowsAreRead_data()
    {
        QTest::addColumn<QString>("module");
        // Whether the module may open while the sales are still unread. The trash and the cash box
        // have to wait for them.
        QTest::addColumn<bool>("beforeTheSales");
        QTest::newRow("products") << QStringLiteral("inventory") << true;
        QTest::newRow("customers") << QStringLiteral("customers") << true;
        QTest::newRow("trash") << QStringLiteral("trash") << false;
        QTest::newRow("cash box") << QStringLiteral("cashbox") << false;
    }
    // The sales are read last: a module that neither shows nor writes them
    // opens while they are still read, the others once they are.
    void aModuleOpensOnceTheListsItShowsAreRead()
    {
        QFETCH(QString, module);
        QFETCH(bool, beforeTheSales);
        store("ledgio_inventory", R"([{"name":"A","quantity":5,"sold":0}])");
        store("ledgio_sales", R"([{"total":3.0}])");
        m_window = screenWindow({800, 640});
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        // Stays without a value if the inventory is never reported as read. The comparison at the
        // end then fails, where a plain false would pass for the modules that have to wait.
        std::optional<bool> openedBeforeTheSales;
        // Runs between two reads of the loading: the inventory has just arrived and the sales have
        // not. Signals for other lists are ignored, so the module is asked for at this one point.
        connect(&screen->lists(), &RecordLists::listRead, screen, [&](const QString& word) {
            if (word != QLatin1String("inventory"))
                return;
            QVERIFY(!screen->lists().readable({QStringLiteral("sales")}));
            desktopMerchantModule().setValue(module);
            // Taken straight after the request, since a moment later the sales may be read and any
            // module open.
            openedBeforeTheSales = screen->openScreens() == 1;
        });
        showExposed(m_window.get());
        QTRY_VERIFY(!screen->lists().loading());
        QCOMPARE(openedBeforeTheSales, std::optional<bool>(beforeTheSales));
        QTRY_COMPARE(screen->openScreens(), 1);
        QCOMPARE(screen->lists().sales.size(), std::size_t(1));
    }

    void aClosedModuleHoldsOffTheReloadUntilItIsGone()
    {
        store("ledgio_customers", R"([{"name":"C1"}])");
        MerchantScreen* screen = open();
        desktopMerchantModule().setValue(QStringLiteral("customers"));
        QPointer<CustomersScreen> module;
        QTRY_VERIFY(!(module = m_window->findChild<CustomersScreen*>()).isNull());
        merge("ledgio", "ledgio_customers", R"([{"name":"C1"},{"name":"C2"}])");
        // Whether the module screen still existed at each replacement of the lists.
        QList<bool> moduleThere;
        // One entry is added for every reload, telling whether the module screen was still alive
        // at that moment.
        connect(&screen->lists(), &MerchantLists::loaded, screen, [&] { moduleThere << !module.isNull(); });
        Navigator::find(m_window.get())->maybePop();  // it fades out before it goes
        // The card follows the pull at once; the lists are read again once.
        QTRY_COMPARE(moduleThere, QList<bool>{false});
        QCOMPARE(cardText("customers"), QStringLiteral("Customers\n2"));
    }

    // A pull that writes the lists once they are read shows on the
    // dashboard as soon as it is stored, from what it changed, before the
    // lists are read again; a save here in between leaves the figures to
    // the lists.
    void aPullShowsOnTheDashboardBeforeTheListsAreReadAgain_data()
    {
        QTest::addColumn<bool>("savedHereFirst");
        QTest::newRow("pulled") << false;
        QTest::newRow("saved here, then pulled") << true;
    }
    void aPullShowsOnTheDashboardBeforeTheListsAreReadAgain()
    {
        QFETCH(bool, savedHereFirst);
        store("ledgio_customers", R"([{"name":"C1"}])");
        MerchantScreen* screen = open();
        QCOMPARE(cardText("customers"), QStringLiteral("Customers\n1"));
        // The write goes to another list than the one pulled, and still it is enough to make the
        // frame wait for the lists.
        if (savedHereFirst)
            store("ledgio_suppliers", R"([{"name":"S1"}])");
        merge("ledgio", "ledgio_customers", R"([{"name":"C1"},{"name":"C2"}])");
        // Stored, and not read again yet.
        QCOMPARE(screen->lists().customers.size(), std::size_t(1));
        QCOMPARE(cardText("customers"),
                 savedHereFirst ? QStringLiteral("Customers\n1") : QStringLiteral("Customers\n2"));
        QTRY_COMPARE(screen->lists().customers.size(), std::size_t(2));
        QCOMPARE(cardText("customers"), QStringLiteral("Customers\n2"));
    }

    // On a wide window a pull that changes only the figures shows them on
    // the dashboard as it stands (its cards read aloud with them, the new
    // sale among the recent invoices); one that renames the shop builds the
    // dashboard again.
    void aPullShowsItsFiguresOnTheWideDashboardAsItStands()
    {
        const QString today = QDateTime::fromMSecsSinceEpoch(Clock::now().millisSinceEpoch()).toString(Qt::ISODateWithMs);
        // Every "%1" in the text gets today's date, since arg() replaces all places with the same
        // number. The bytes returned live until the end of the full statement, long enough for the
        // store call that reads them.
        const auto sales = [&](const char* records) { return QString::fromLatin1(records).arg(today).toUtf8(); };
        store("ledgio_sales", sales(R"([{"id":"a","total":5.0,"date":"%1","status":"active"}])").constData());
        MerchantScreen* screen = open({1280, 800});
        // These pointers turn null if their widgets are destroyed, so they tell an update in place
        // from a rebuild.
        QPointer<QWidget> dashboard = m_window->findChild<QWidget*>(QStringLiteral("merchantDashboard"));
        QVERIFY(dashboard);
        QPointer<QWidget> card = m_window->findChildren<QWidget*>(QStringLiteral("kpiCard")).value(0);
        QTRY_COMPARE(card->accessibleName(), QStringLiteral("Today Sales: 5 USD"));

        // The pulled sale comes first in the list. Both sales are of today, so the figure goes
        // from 5 to 5.0 + 7.5 = 12.50.
        merge("ledgio", "ledgio_sales",
              sales(R"([{"id":"b","total":7.5,"date":"%1","status":"active","customerName":"Pulled"},)"
                    R"({"id":"a","total":5.0,"date":"%1","status":"active"}])").constData());
        // Stored, and not read again yet.
        QCOMPARE(screen->lists().sales.size(), std::size_t(1));
        QVERIFY(dashboard && card);
        QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("merchantDashboard")), dashboard.data());
        // The name read aloud and the visible label are separate texts, and both have to follow
        // the pull.
        QCOMPARE(card->accessibleName(), QStringLiteral("Today Sales: 12.50 USD"));
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("kpiValue"))->text(), QStringLiteral("12.50 USD"));
        QStringList recent;
        for (QWidget* row : dashboard->findChildren<QPushButton*>(QStringLiteral("recentInvoiceRow"))) {
            QVERIFY(row->isVisible());
            recent << row->accessibleName();
        }
        QCOMPARE(recent.size(), 2);
        // The pulled sale stands first among the recent invoices, as it does in the stored list.
        QVERIFY2(recent.first().contains(QStringLiteral("Pulled")), qPrintable(recent.join(u'|')));

        merge("ledgio", "ledgio_shopinfo", R"({"name":"Renamed"})");
        // The old dashboard has to be destroyed before the new one is looked for, or the search
        // could find the old one.
        QTRY_VERIFY(!dashboard);
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("merchantDashboard")));
    }

    void aSaveRunHoldsOffTheReloadUntilItEnds()
    {
        MerchantScreen* screen = open();
        // A run that writes the products last; a reload reads them first.
        MerchantLists& lists = screen->lists();
        // Four lists are changed in memory, with nothing of it in the store yet. A reload in the
        // middle of the run would read the products before they are written and lose the new one.
        lists.sales.insert(lists.sales.begin(), Json::parse(R"({"total":3.0})"));
        lists.customers.push_back(Json::parse(R"({"name":"C"})"));
        lists.expenses.push_back(Json::parse(R"({"amount":1.0})"));
        lists.inventory.push_back(Json::parse(R"({"name":"New","quantity":1})"));
        auto run = lists.saveKeys({"sales", "customers", "expenses", "inventory"});
        merge("ledgio", "ledgio_suppliers", R"([{"name":"S1"}])");  // lands while the run writes
        QVERIFY(await(std::move(run)).ok());
        QTRY_COMPARE(cardText("suppliers"), QStringLiteral("Suppliers\n1"));
        // The new product is still there after the reload, so the reload read the store after the
        // last write of the run.
        QCOMPARE(cardText("inventory"), QStringLiteral("Inventory\n1 items"));
    }

    void aSaveAskedOfTheListsIsShownAndReportedByTheFrame()
    {
        MerchantScreen* screen = open();
        QSignalSpy saved(screen, &MerchantScreen::saveFinished);
        MerchantLists& lists = screen->lists();
        lists.sales.insert(lists.sales.begin(), Json::parse(R"({"total":4.0})"));
        // Works on the database file that the app itself uses, and makes writes to this one key
        // fail.
        StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"));
        saboteur.refuseWrites("ledgio_sales");
        // Asked of the lists, as the sale editor does, not of the frame.
        auto run = lists.saveKeys(SalesCart::saveWords());
        // Compared before the save is awaited, so the card shows the sale whether or not the save
        // succeeds in the end.
        QCOMPARE(cardText("sales"), QStringLiteral("Sales\n1"));  // shown as the save starts
        const auto outcome = await(std::move(run));
        QCOMPARE(outcome.failedKey, QStringLiteral("ledgio_sales"));
        // The frame reports a save it did not start itself, and it does so once.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(snackText(), QStringLiteral("The changes could not be saved. They will be saved with the next change."));
    }

    void aSaveUnderAModuleScreenShowsOnTheDashboardAsTheScreenLeaves()
    {
        MerchantScreen* screen = open();
        QWidget* card = m_window->findChild<QPushButton*>(QStringLiteral("card_sales"));
        // The focus is set before the module covers the dashboard, so that there is a place for
        // the keyboard to return to.
        card->setFocus();
        desktopMerchantModule().setValue(QStringLiteral("customers"));
        QTRY_COMPARE(popupScreen(), QStringLiteral("CustomersScreen"));
        // Tells later whether the content under the module is still the same object.
        QPointer<QWidget> covered = m_window->findChild<QWidget*>(QStringLiteral("merchantContent"));
        QSignalSpy saved(screen, &MerchantScreen::saveFinished);
        screen->lists().sales.insert(screen->lists().sales.begin(), Json::parse(R"({"total":9.0})"));
        screen->saveCallback({"sales"})();
        QTRY_COMPARE(saved.size(), 1);
        // Hidden under the screen, the dashboard is not built again for the save.
        QVERIFY(covered && covered == m_window->findChild<QWidget*>(QStringLiteral("merchantContent")));

        Navigator::find(m_window.get())->maybePop();
        QTRY_COMPARE(cardText("sales"), QStringLiteral("Sales\n1"));
        // The keyboard is back on the card it left, in the dashboard as rebuilt.
        QTRY_VERIFY(QApplication::focusWidget());
        // The name is that of the card that had the focus, while the pointer differs: the focus
        // moved to the new button that replaced it.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("card_sales"));
        QVERIFY(QApplication::focusWidget() != card);
        QTRY_COMPARE(screen->openScreens(), 0);
    }

    void aPullWhileAModuleIsOpenIsNeverOverwrittenByItsNextSave()
    {
        store("ledgio_customers", R"([{"name":"C1"}])");
        MerchantScreen* screen = open();
        desktopMerchantModule().setValue(QStringLiteral("customers"));
        QPointer<CustomersScreen> module;
        QTRY_VERIFY(!(module = m_window->findChild<CustomersScreen*>()).isNull());
        const QString pulled = QStringLiteral(R"([{"name":"C1"},{"name":"Pulled"}])");
        merge("ledgio", "ledgio_customers", toStd(pulled).c_str());

        // The module's change, made on the list it still shows, and its
        // save: joined with what the other computer wrote, neither lost.
        QSignalSpy saved(screen, &MerchantScreen::saveFinished);
        // Memory now holds C1 and the typed customer, the store C1 and the pulled one. Joined they
        // make three: C1, then the pulled customer, then the typed one.
        screen->lists().customers.push_back(Json::parse(R"({"name":"Typed here"})"));
        screen->lists().cash.insert(screen->lists().cash.begin(),
                                    Json::parse(R"({"id":"c1","type":"in","amount":5.0,"note":"with it"})"));
        screen->saveCallback({"customers", "cash"})();
        QTRY_COMPARE(saved.size(), 1);
        const auto outcome = saved.first().first().value<MerchantSaveOutcome>();
        // A pull in between does not make the save outdated: both lists are written, in the order
        // in which they were asked for.
        QVERIFY(outcome.outdated.isEmpty());
        QCOMPARE(outcome.written, (QStringList{"ledgio_customers", "ledgio_cash_transactions"}));
        QCOMPARE(stored("ledgio_customers"), QStringLiteral(R"([{"name":"C1"},{"name":"Pulled"},{"name":"Typed here"}])"));
        QCOMPARE(stored("ledgio_cash_transactions"), QStringLiteral(R"([{"id":"c1","type":"in","amount":5.0,"note":"with it"}])"));

        // The next change is made on the joined list, and saved.
        QTRY_COMPARE(screen->lists().customers.size(), std::size_t(3));
        screen->lists().customers.push_back(Json::parse(R"({"name":"Again"})"));
        screen->saveCallback({"customers", "cash"})();
        QTRY_COMPARE(saved.size(), 2);
        QCOMPARE(stored("ledgio_customers"),
                 QStringLiteral(R"([{"name":"C1"},{"name":"Pulled"},{"name":"Typed here"},{"name":"Again"}])"));
    }

    // The module is opened in each of the two ways, sidebar and card, and once not at all, since
    // the restore has to clear away whatever is open.
    void aRestoreClosesTheModuleScreensAndTheNextSaveKeepsTheRestoredLists_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("nothing open") << QString();
        QTest::newRow("a module popup") << QStringLiteral("popup");
        QTest::newRow("a module page") << QStringLiteral("page");
    }
    void aRestoreClosesTheModuleScreensAndTheNextSaveKeepsTheRestoredLists()
    {
        QFETCH(QString, opened);
        store("ledgio_customers", R"([{"name":"Before"}])");
        MerchantScreen* screen = open();
        if (opened == QLatin1String("popup"))
            desktopMerchantModule().setValue(QStringLiteral("customers"));
        else if (opened == QLatin1String("page"))
            QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("card_customers")), Qt::LeftButton);
        if (!opened.isEmpty())
            QTRY_VERIFY(m_window->findChild<CustomersScreen*>());

        const QString restored = QStringLiteral(R"([{"name":"Restored"}])");
        // Replaces the stored customers under whatever is open. Unlike a pull, a restore does not
        // wait for the user to close the module.
        await(LocalDb::instance().importAll(Json{{"ledgio_customers", restored.toStdString()}}));
        // The module has to be gone and the lists read again, both at the same time; one without
        // the other would be a state in between.
        QTRY_VERIFY(settled(screen));
        QVERIFY(!m_window->findChild<CustomersScreen*>());
        QCOMPARE(cardText("customers"), QStringLiteral("Customers\n1"));

        QSignalSpy saved(screen, &MerchantScreen::saveFinished);
        // Saves with nothing changed, so memory is written as it stands. If the frame still held
        // the customer from before the restore, the comparison below would find it in the store.
        screen->saveCallback({"customers", "cash"})();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(stored("ledgio_customers"), restored);
    }
};

// The class is declared in a source file and not in a header, so the code that moc generates for
// its slots has to be included below for the program to link.
QTEST_MAIN(MerchantScreenTest)
#include "test_merchant_screen.moc"
