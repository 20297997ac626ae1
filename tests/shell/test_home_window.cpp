// The owner's home window, its sidebar and background work, and the lock gate.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/detached.h"
#include "core/ledgio_notification_service.h"
#include "core/local_db.h"
#include "core/platform/local_auth.h"
#include "core/server_sync_service.h"
#include "core/sync_progress.h"
#include "core/value_notifier.h"
#include "kit/choice_button.h"
#include "kit/app_lifecycle.h"
#include "kit/desktop_layout.h"
#include "kit/desktop_nav.h"
#include "kit/desktop_sidebar.h"
#include "kit/desktop_window_close_button.h"
#include "kit/elided_label.h"
#include "kit/placeholder_page.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "merchant/screens/merchant_screen.h"
#include "merchant/screens/sales_screen.h"
#include "shell/home_screen.h"
#include "shell/ledgio_app.h"
#include "shell/lock_gate.h"
#include "shell/settings_screen.h"
#include "support/accessible_walk.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The same handle and device go into the stored preferences in signIn() and into the sync
// service's identity in init(), so both sides speak for one owner.
constexpr char kHandle[] = "LDG-0A1B-2C3D";
constexpr char kDevice[] = "device-1";
// In microseconds, the unit that DateTime::addMicros() takes here: 3,600 s times 1,000,000.
constexpr std::int64_t kHour = 3'600'000'000LL;
// The clock is fixed at this local noon before each test, so ages such as "1d 2h" come out the
// same on every run and in every time zone.
const DateTime kNow = DateTime::fromLocalParts(2025, 6, 15, 12, 0);

// The texts of the labels in `widget`.
QStringList textsIn(const QWidget* widget)
{
    // findChildren() searches the whole tree below the widget, so labels nested at any depth are
    // included, hidden ones too.
    QStringList texts;
    for (const auto* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Reads the sidebar's entries back from their object names: the prefix "navItem_" is 8 characters
// long, so "navItem_inventory" gives "inventory". The list is empty when the sidebar has no module
// entries, as under the personal tab.
QStringList navKeys(QWidget* home)
{
    QStringList keys;
    for (auto* item : home->findChildren<QAbstractButton*>()) {
        if (item->objectName().startsWith(QStringLiteral("navItem_")))
            keys << item->objectName().mid(8);
    }
    return keys;
}

}  // namespace

class HomeWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;
    // The screens in this window hold references to m_state, so the window has to go first
    // whenever the state is replaced or destroyed.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AppState> m_state;

    // An owner signed in, with the given preferences on top.
    AppState& signIn(const QMap<QString, QVariant>& extra = {})
    {
        // The old window goes before anything else: its screens refer to the AppState that is
        // replaced further down and would be left with a dangling reference.
        m_window.reset();
        m_platform->resetPreferences();
        // Taken after the reset, so that the writes below go to the store the platform holds from
        // now on.
        auto& prefs = *m_platform->preferences;
        await(prefs.setBool("isLoggedIn", true));
        await(prefs.setString("userHandle", QString::fromLatin1(kHandle)));
        await(prefs.setString("deviceId", QString::fromLatin1(kDevice)));
        await(prefs.setString("language", QStringLiteral("en")));
        await(prefs.setString("userRole", QStringLiteral("owner")));
        // The extras are written after the defaults, so an extra with the same key wins:
        // {"userRole", "supervisor"} replaces the owner's role.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            // Preferences are typed, so the variant's type picks the setter. A list and a bool
            // keep their type; anything else is stored as text, so an integer passed here would
            // arrive as a string.
            if (it.value().typeId() == QMetaType::QStringList)
                await(prefs.setStringList(it.key().toStdString(), it.value().toStringList()));
            else if (it.value().typeId() == QMetaType::Bool)
                await(prefs.setBool(it.key().toStdString(), it.value().toBool()));
            else
                await(prefs.setString(it.key().toStdString(), it.value().toString()));
        }
        // The state is built only once all preferences are in place, and loadPreferences() then
        // reads them as a program start would. The returned reference holds until the next
        // signIn().
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        return *m_state;
    }

    // Makes a new, still hidden host and destroys the previous one with all screens in it. The
    // fixture owns the host, and the host owns what is put in it, which is why the helpers below
    // can use plain new.
    QWidget* window()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        return m_window.get();
    }

    // The host has no layout, so the screen is given its size by hand. It is created before
    // show(), because a child added to a window that already shows stays hidden until shown
    // itself. The focus goes to the home window, to which the tests send their shortcuts.
    HomeScreen* openHome(AppState& state)
    {
        QWidget* host = window();
        auto* home = new HomeScreen(state, host);
        home->resize(1280, 800);
        host->show();
        home->setFocus();
        return home;
    }

    // The gate gets a factory and not a finished home window, so it decides when the home window
    // is built: at once with the lock off, after the first successful prompt with it on. The
    // lambda keeps a reference to the state, which must therefore outlive the gate.
    LockGate* openGate(AppState& state)
    {
        QWidget* host = window();
        auto* gate = new LockGate(state, [&state](QWidget* parent) { return new HomeScreen(state, parent); }, host);
        gate->resize(1280, 800);
        host->show();
        return gate;
    }

    std::size_t pulls() { return m_standin.requestsTo("/api/sync/pull").size(); }

    // The root screen with its lock gate over `state`, in a window.
    LedgioApp* openApp(AppState& state)
    {
        QWidget* host = window();
        auto* root = new LedgioApp(state, host);
        root->resize(1280, 800);
        host->show();
        return root;
    }

    // The first widget besides the lock screen that shows in the window of
    // `gate`, takes its keyboard or a click in its middle; "" when none.
    static QString besideTheLock(LockGate* gate)
    {
        // The checks go from what can be seen to what can be reached: visible widgets in the
        // window, other visible windows, the focus, then a click. The first offender is returned
        // by class and object name, so a failed comparison with an empty string says which widget
        // leaked.
        QWidget* host = gate->window();
        QWidget* lock = gate->findChild<QWidget*>(QStringLiteral("lockScreen"));
        // Ancestors count as part of the lock screen too: the gate and its host have to be visible
        // for the lock screen to show at all.
        const auto partOfTheLock = [lock](const QWidget* widget) {
            return widget == lock || lock->isAncestorOf(widget) || widget->isAncestorOf(lock);
        };
        const auto name = [](const QWidget* widget) {
            return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        };
        // Checked first, since a window with neither lock screen nor content visible would
        // otherwise pass as well locked.
        if (!lock->isVisible())
            return QStringLiteral("no lock screen");
        // This also finds dialogs that have the host as parent: they are windows of their own but
        // still its children in the object tree.
        for (QWidget* widget : host->findChildren<QWidget*>()) {
            if (widget->isVisible() && !partOfTheLock(widget))
                return name(widget);
        }
        // Catches windows that are not below the host in the object tree, such as a dialog opened
        // without a parent.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget != host)
                return QStringLiteral("window ") + name(widget);
        }
        // focusWidget() of the window is asked, not the application's: it remembers the child that
        // would get the keyboard even while the window is not the active one, which is common on a
        // test machine.
        if (QWidget* focus = host->focusWidget(); focus && !partOfTheLock(focus))
            return QStringLiteral("focus ") + name(focus);
        // childAt() gives the topmost visible child at that point, so it tells what a click would
        // hit. In a window of 1280 by 800 the middle is (639, 399).
        if (QWidget* hit = host->childAt(host->rect().center()); hit && !partOfTheLock(hit))
            return QStringLiteral("click ") + name(hit);
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin));
        // The tests set the lifecycle states themselves; a test window losing focus to another
        // program must not add pauses or resumes of its own.
        AppLifecycle::instance().setFollowsSystem(false);
        // Long enough that only the pulls a test asks for happen.
        HomeScreen::intervals().silentSync = std::chrono::hours(1);
        // The intervals are shared by all home windows of the process, so a test that shortens
        // them has to put them back, as theOfflineBanner() does.
        HomeScreen::intervals().probe = std::chrono::hours(1);
    }

    // QtTest calls this before every test function and again before every data row, so rows do not
    // inherit each other's requests, prompts or module values.
    void init()
    {
        Clock::setFixed(kNow);
        QVERIFY(m_standin.reset());
        // A test may end while paused, as the language row of
        // aLanguageOrThemeChangeKeepsTheWindow() does. No window is open at this point, so no
        // screen reacts to the change.
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        ServerSyncService::setIdentity(QString::fromLatin1(kHandle), QString::fromLatin1(kDevice));
        // By default a prompt is answered at once with `next`. With `hold` set it stays open until
        // the test calls answer(), which lets a test look at the time in between.
        m_platform->localAuth->hold = false;
        m_platform->localAuth->supported = true;
        m_platform->localAuth->next = LocalAuthOutcome::Authenticated;
        m_platform->localAuth->prompts = 0;
        // The sidebar and the frames talk through these two global values; a request left over
        // from one test would open a module in the next.
        desktopMerchantModule().setValue(QStringLiteral("home"));
        desktopInstitutionModule().setValue(QStringLiteral("home"));
    }

    // Runs after a failed test too, since a failing QVERIFY only returns from the test function.
    // The state stays alive until the next signIn() or the end, so the closing screens still have
    // it.
    void cleanup()
    {
        m_window.reset();
    }

    void cleanupTestCase()
    {
        Clock::setFixed(std::nullopt);
        // The state goes before the platform whose preferences it was loaded from.
        m_state.reset();
        m_platform.reset();
    }

    // An empty section means that the preference is not written at all, while the list of types is
    // written even when it is empty. No types gives all three tabs; a list that names no known tab
    // gives none, and the personal frame shows all the same.
    void tabs_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("frame");
        QTest::newRow("a merchant") << "merchant" << QStringList{"merchant"} << QStringList{"merchant"} << "MerchantScreen";
        QTest::newRow("no section, no types") << "" << QStringList{}
                                              << QStringList{"personal", "merchant", "institution"} << "PersonalScreen";
        // The stored order is institution, personal; the tabs come out as personal, institution.
        QTest::newRow("types in their fixed order") << "" << QStringList{"institution", "personal"}
                                                    << QStringList{"personal", "institution"} << "PersonalScreen";
        QTest::newRow("names of no tab") << "shop" << QStringList{"shop"} << QStringList{} << "PersonalScreen";
    }
    void tabs()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, types);
        QFETCH(QStringList, tabs);
        QFETCH(QString, frame);
        QMap<QString, QVariant> extra{{"accountTypes", types}};
        if (!section.isEmpty())
            extra.insert("activeSection", section);
        HomeScreen* home = openHome(signIn(extra));
        QCOMPARE(home->tabs(), tabs);
        // The switcher exists only when there is something to switch between: with one tab, or
        // none, it is not built.
        QCOMPARE(static_cast<bool>(home->findChild<QWidget*>("accountSwitcher")), tabs.size() >= 2);
        QCOMPARE(home->frame()->objectName(), frame);
        QCOMPARE(home->findChild<DesktopSidebar*>()->width(), 220);
        if (frame == QLatin1String("MerchantScreen"))
            QVERIFY(navKeys(home).contains("inventory"));
        // The personal tab has no modules, so the sidebar stands at its full width without a
        // single module entry.
        if (frame == QLatin1String("PersonalScreen"))
            QVERIFY(navKeys(home).isEmpty());
    }

    void shortcutsSelectTabsByNumber()
    {
        // No account types are stored, so there are three tabs: personal at 0, merchant at 1 and
        // institution at 2. Ctrl and a digit n select index n - 1.
        HomeScreen* home = openHome(signIn());
        // Set while the personal frame shows. With a merchant frame open the value would be taken
        // as a request and go back to "home", and the check further down would prove nothing.
        desktopMerchantModule().setValue(QStringLiteral("sales"));
        QTest::keyClick(home, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(home->selectedKey(), QStringLiteral("institution"));
        QCOMPARE(home->frame()->objectName(), QStringLiteral("InstitutionScreen"));
        QVERIFY(navKeys(home).contains("employees"));
        // There is no fourth tab, so the key is ignored and the selection is not clamped or
        // wrapped.
        QTest::keyClick(home, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(home->selectedIndex(), 2);
        // Digits on the keypad do not count as shortcuts, and neither does a plain digit without
        // Ctrl.
        QTest::keyClick(home, Qt::Key_2, Qt::KeypadModifier | Qt::ControlModifier);
        QCOMPARE(home->selectedIndex(), 2);
        QTest::keyClick(home, Qt::Key_1);
        QCOMPARE(home->selectedIndex(), 2);
        // The shortcut leaves the module values alone; the switcher resets them.
        QCOMPARE(desktopMerchantModule().text(), QStringLiteral("sales"));
        home->findChild<QPushButton*>("switcher_merchant")->click();
        QCOMPARE(home->selectedKey(), QStringLiteral("merchant"));
        QCOMPARE(desktopMerchantModule().text(), QStringLiteral("home"));
        QCOMPARE(home->frame()->objectName(), QStringLiteral("MerchantScreen"));
        // A change of state keeps the frame of the same tab.
        QPointer<QWidget> frame = home->frame();
        // Any setting that makes the state report a change would do. The QPointer turns null if
        // the frame is deleted, so the two checks together rule out both a new frame and a missing
        // one.
        await(m_state->setCurrency(QStringLiteral("EUR")));
        QCOMPARE(home->frame(), frame.data());
        QVERIFY(frame);
    }

    void sidebarItemsAskTheFramesForAModule()
    {
        // The merchant frame has to be the one on show: it is the one that answers a merchant
        // module request.
        HomeScreen* home = openHome(signIn({{"activeSection", "merchant"}}));
        auto* inventory = home->findChild<QAbstractButton*>("navItem_inventory");
        QCOMPARE(inventory->text(), QStringLiteral("Inventory"));
        inventory->click();
        // The merchant frame takes the request: the value goes back to "home"
        // and the module opens in the popup.
        QCOMPARE(desktopMerchantModule().text(), QStringLiteral("home"));
        // The popup is looked for from the window down, because it opens over the home screen and
        // not inside it. It may come after a turn of the event loop, hence the retry.
        QTRY_VERIFY(home->window()->findChild<QWidget*>(QStringLiteral("InventoryScreen")));
        QCOMPARE(home->findChild<QAbstractButton*>("navItem_home")->text(), QStringLiteral("Home"));
    }

    void merchantNavigationByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("ownerItems");
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("supervisor") << "supervisor" << false;
    }
    void merchantNavigationByRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, ownerItems);
        // The role given here replaces the "owner" that signIn() writes by default.
        HomeScreen* home = openHome(signIn({{"activeSection", "merchant"}, {"userRole", role}}));
        const QStringList keys = navKeys(home);
        QVERIFY(keys.contains("reports"));
        // The audit log and the trash are for the owner alone; "reports" is checked first so that
        // an empty sidebar cannot pass for a supervisor's.
        QCOMPARE(keys.contains("audit_log"), ownerItems);
        QCOMPARE(keys.contains("trash"), ownerItems);
    }

    void institutionDocumentsByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("documents");
        QTest::newRow("commercial") << "commercial" << QStringList{"inst_inventory", "inst_invoices"};
        QTest::newRow("services") << "services" << QStringList{"inst_quotes", "inst_invoices"};
        // With no type stored, the documents are those of a services institution: quotes and
        // invoices, no inventory.
        QTest::newRow("unset") << "" << QStringList{"inst_quotes", "inst_invoices"};
        QTest::newRow("both") << "both" << QStringList{"inst_inventory", "inst_quotes", "inst_invoices"};
    }
    void institutionDocumentsByType()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, documents);
        QMap<QString, QVariant> extra{{"activeSection", "institution"}};
        if (!type.isEmpty())
            extra.insert("institutionType", type);
        AppState& state = signIn(extra);
        QStringList keys;
        // The type reaches the sidebar as two flags, one for inventory and one for projects, which
        // "both" sets together. Section 1 holds the documents, and the order of its items is
        // compared as well.
        const auto sections = institutionNavSectionsFor(state.instHasInventory(), state.instHasProjects());
        for (const MerchantNavItem& item : sections.at(1))
            keys << item.key;
        QCOMPARE(keys, documents);
        QCOMPARE(institutionNavSectionLabel(1, "fr"), QStringLiteral("Documents"));
        QCOMPARE(institutionNavSectionLabel(7, "en"), QStringLiteral("Finance"));
        // A language without its own texts gets the Arabic ones.
        QCOMPARE(merchantNavSectionLabel(0, "de"), QStringLiteral("القائمة الرئيسية"));
    }

    // The rows sit on both sides of each limit: under 24 h is green, from 24 h up to but not
    // including 72 h is orange, and from 72 h on is red. A stamp in the future, as after a clock
    // change, counts as fresh, and no stamp at all is red.
    void syncDot_data()
    {
        QTest::addColumn<qint64>("ago");  // microseconds; -1 for never
        QTest::addColumn<int>("status");
        const qint64 minute = 60'000'000LL;
        QTest::newRow("23 h 59 min") << qint64(24 * kHour - minute) << int(HomeScreen::SyncStatus::Green);
        QTest::newRow("24 h") << qint64(24 * kHour) << int(HomeScreen::SyncStatus::Orange);
        QTest::newRow("71 h 59 min") << qint64(72 * kHour - minute) << int(HomeScreen::SyncStatus::Orange);
        QTest::newRow("72 h") << qint64(72 * kHour) << int(HomeScreen::SyncStatus::Red);
        // Five hours ahead is -18,000,000,000 microseconds, so it cannot be mistaken for the -1
        // that stands for never.
        QTest::newRow("in the future") << qint64(-5 * kHour) << int(HomeScreen::SyncStatus::Green);
        QTest::newRow("never") << qint64(-1) << int(HomeScreen::SyncStatus::Red);
    }
    void syncDot()
    {
        QFETCH(qint64, ago);
        QFETCH(int, status);
        std::optional<DateTime> last;
        if (ago != -1)
            last = kNow.addMicros(-ago);
        QCOMPARE(int(HomeScreen::syncStatus(last, kNow)), status);
    }

    void syncTooltips()
    {
        QCOMPARE(HomeScreen::syncTooltip(std::nullopt, kNow, "en"), QStringLiteral("Never synced"));
        // From 14 June 09:05 to 15 June 12:00 is 26 h 55 min, shown as 1d 2h: the minutes are
        // dropped, not rounded up.
        const DateTime last = DateTime::fromLocalParts(2025, 6, 14, 9, 5);
        QCOMPARE(HomeScreen::syncTooltip(last, kNow, "en"), QStringLiteral("Last sync: 14/06/2025 09:05 (1d 2h)"));
        QCOMPARE(HomeScreen::syncTooltip(last, kNow, "de"), QStringLiteral("آخر مزامنة: 14/06/2025 09:05 (1d 2h)"));
    }

    // The shortcut and the sidebar button both start a manual sync, and both outcomes are told in
    // the message bar. The first pull is waited for, so the counts 2 and 3 belong to the two
    // manual ones.
    void manualSyncReports()
    {
        HomeScreen* home = openHome(signIn({{"activeSection", "merchant"}}));
        QTRY_COMPARE(pulls(), std::size_t(1));  // the first-frame pull
        QTest::keyClick(home, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(pulls(), std::size_t(2));
        QFrame* bar = nullptr;
        QTRY_VERIFY((bar = m_window->findChild<QFrame*>("appSnack")));
        QTRY_COMPARE(bar->findChild<QLabel*>("appSnackText")->text(), QStringLiteral("Synced"));
        QVERIFY(m_state->lastSyncAt().has_value());

        // Scripted only now, after two pulls have gone through, so that the failure meets the
        // button's sync.
        QVERIFY(m_standin.script("GET", "/api/sync/pull", 500, Json{{"success", false}}));
        home->findChild<QPushButton*>("syncAction")->click();
        QTRY_COMPARE(pulls(), std::size_t(3));
        // The bar is looked up again at every try and not kept from above, as the bar with
        // "Synced" may be gone or replaced by the time the failure is shown.
        QTRY_VERIFY(m_window->findChild<QFrame*>("appSnack")
                    && m_window->findChild<QFrame*>("appSnack")->findChild<QLabel*>("appSnackText")->text()
                           == QStringLiteral("Sync failed"));
    }

    // A sync stamp moves the sidebar's sync mark only: no one else is told
    // that the state changed, so no window is built again and no theme
    // applied again, and the content frame stays.
    void aSyncStampRebuildsNoWindow()
    {
        HomeScreen* home = openHome(signIn({{"activeSection", "merchant"}}));
        QTRY_COMPARE(pulls(), std::size_t(1));
        // The first pull's own stamp has to be in before the spies are set up; otherwise it could
        // arrive later and be counted as a second one.
        QTRY_VERIFY(m_state->lastSyncAt().has_value());
        // The QPointer turns null if the content is deleted, so a rebuilt content widget cannot
        // pass for the old one.
        QPointer<QWidget> content = home->findChild<QWidget*>("homeContent");
        QSignalSpy changed(m_state.get(), &AppState::changed);
        QSignalSpy stamped(m_state.get(), &AppState::syncStamped);
        QTest::keyClick(home, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(stamped.size(), 1);
        QCOMPARE(changed.size(), 0);
        QVERIFY(content);
        QCOMPARE(home->findChild<QWidget*>("homeContent"), content.data());
    }

    // Changes waiting and failed sends show on the sync entry, which changes
    // in place: the sidebar is not built again for them.
    void theSyncEntryShowsWhatWaits()
    {
        HomeScreen* home = openHome(signIn({{"activeSection", "merchant"}}));
        QTRY_COMPARE(pulls(), std::size_t(1));
        // Sidebar, button and label are fetched once and used to the end: a rebuild would leave
        // the label and button pointers dangling, and the last two checks compare the widgets by
        // identity.
        QPointer<QWidget> sidebar = home->findChild<DesktopSidebar*>();
        QVERIFY(sidebar);
        auto* button = home->findChild<QPushButton*>("syncAction");
        auto* label = home->findChild<QLabel*>("syncLabel");
        QVERIFY(label);
        SyncProgress& progress = SyncProgress::instance();
        progress.setWaiting(2);
        QCOMPARE(label->text(), QStringLiteral("Sync · 2 changes not sent"));
        QCOMPARE(button->accessibleName(), label->text());
        // The longer line shows whole: the entry grows with it in place.
        QTRY_COMPARE(textsCutOff(sidebar), QStringList());
        // The cause of a failed send is looked for in the tooltip once the failure has been
        // reported kRepeatedFailures times in a row.
        for (int i = 0; i < SyncProgress::kRepeatedFailures; ++i)
            progress.failed(QStringLiteral("server unreachable"));
        QCOMPARE(button->toolTip(), QStringLiteral("Not sent: server unreachable"));
        // SyncProgress is one object for the whole process, so this both checks the way back to
        // the plain label and leaves nothing waiting for the tests that follow.
        progress.reset();
        QCOMPARE(label->text(), QStringLiteral("Sync"));
        QCOMPARE(home->findChild<DesktopSidebar*>(), sidebar.data());
        QCOMPARE(home->findChild<QPushButton*>("syncAction"), button);
    }

    void silentPullsKeepTheirDistance()
    {
        HomeScreen* home = openHome(signIn({{"activeSection", "merchant"}}));
        QTRY_COMPARE(pulls(), std::size_t(1));
        // The stamp is waited for before the clock moves, so that the first pull is recorded at
        // kNow and the 20 s are counted from there.
        QTRY_VERIFY(m_state->lastSyncAt().has_value());
        // A resume 20 s later skips the silent pull but looks for eviction and notices.
        Clock::advance(20'000'000);
        // A resume needs something to come back from, so the state leaves Resumed first.
        AppLifecycle::instance().set(AppLifecycle::State::Inactive);
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        QTRY_COMPARE(m_standin.requestsTo("/api/sync/link").size(), std::size_t(1));
        QTRY_COMPARE(m_standin.requestsTo("/api/notifications").size(), std::size_t(2));  // the alert run's and the resume's
        // Checked after the resume's other requests have arrived; right after the state change a
        // pull could simply still be on its way.
        QCOMPARE(pulls(), std::size_t(1));
        // The manual sync is never skipped.
        QTest::keyClick(home, Qt::Key_R, Qt::MetaModifier);
        QTRY_COMPARE(pulls(), std::size_t(2));
        // Now 31 s after the first pull but only 11 s after the manual one, and the resume is
        // expected to pull. A silent pull was skipped at 20 s, so a manual sync is not expected to
        // start the wait anew.
        Clock::advance(11'000'000);
        AppLifecycle::instance().set(AppLifecycle::State::Paused);
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        QTRY_COMPARE(pulls(), std::size_t(3));
    }

    void theAlertsRunWhileTheWindowIsOpen()
    {
        openHome(signIn());
        QTRY_VERIFY(LedgioNotificationService::isMonitoring());
        // Closing the window stops the alerts before the destructor returns, so the next check
        // needs no retry.
        m_window.reset();
        QVERIFY(!LedgioNotificationService::isMonitoring());
    }

    void lockOffOpensTheHomeWindowAtOnce()
    {
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}}));
        // No retry: with the lock off the home window exists as soon as the gate is constructed.
        QVERIFY(qobject_cast<HomeScreen*>(gate->child()));
        QVERIFY(!gate->showsLockScreen());
        // neverWithin() keeps watching for a while; a single look would miss a prompt that comes a
        // moment later.
        QVERIFY(neverWithin([&] { return m_platform->localAuth->prompts > 0; }));
        QVERIFY(m_standin.requestsTo("/api/subscriptions/app-lock-reset").empty());
        // Pausing does nothing while the lock is off.
        AppLifecycle::instance().set(AppLifecycle::State::Paused);
        QVERIFY(gate->child());
    }

    // Follows one gate through a whole cycle: locked at the start, unlocked, paused, asked again
    // on return, refused, and asked a third time through the button. The prompt counter goes 1, 2,
    // 3, which shows that no step asks twice.
    void lockOnAsksAndComesBackLockedAfterAPause()
    {
        // Held before the gate is opened, because the gate asks by itself; otherwise the prompt
        // would be answered before the locked state could be looked at.
        m_platform->localAuth->hold = true;
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}, {"lockEnabled", true}}));
        QVERIFY(gate->showsLockScreen());
        // Before the first unlock the home window is not merely hidden, it has not been built.
        QVERIFY(!gate->child());
        QTRY_COMPARE(m_platform->localAuth->prompts, 1);
        QCOMPARE(m_standin.requestsTo("/api/subscriptions/app-lock-reset").size(), std::size_t(1));
        QCOMPARE(m_platform->localAuth->lastReason, QStringLiteral("Authenticate to access Ledgio"));
        auto* unlock = gate->findChild<QPushButton*>("lockUnlock");
        // The button is off while a prompt is open, so a click cannot start a second one.
        QVERIFY(!unlock->isEnabled());
        m_platform->localAuth->answer(LocalAuthOutcome::Authenticated);
        QTRY_VERIFY(gate->child());
        auto* home = qobject_cast<HomeScreen*>(gate->child());
        QVERIFY(home);
        // The window opened on the merchant tab. Choosing another one leaves a mark: if index 0 is
        // still selected at the end, it is the same home window and not a new one built from the
        // preferences.
        home->selectTab(0);

        // Minimised, then back: the lock page and exactly one prompt; the
        // home window waits behind it, hidden.
        AppLifecycle::instance().set(AppLifecycle::State::Paused);
        QVERIFY(gate->showsLockScreen());
        QPointer<HomeScreen> kept = home;
        QVERIFY(!home->isVisible());
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        QTRY_COMPARE(m_platform->localAuth->prompts, 2);
        AppLifecycle::instance().set(AppLifecycle::State::Inactive);
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);  // a prompt is open: no second one
        // The counter must stay at exactly 2 for a while after the second resume.
        QVERIFY(neverWithin([&] { return m_platform->localAuth->prompts != 2; }));
        QCOMPARE(m_platform->localAuth->open, 1);

        // A failed prompt stays locked with the button enabled; the button asks again.
        m_platform->localAuth->answer(LocalAuthOutcome::Failed);
        QTRY_VERIFY(unlock->isEnabled());
        QVERIFY(gate->showsLockScreen());
        QCOMPARE(unlock->text(), QStringLiteral("Unlock"));
        unlock->click();
        QTRY_COMPARE(m_platform->localAuth->prompts, 3);
        m_platform->localAuth->answer(LocalAuthOutcome::Authenticated);
        // The QPointer shows that the window outlived the lock, and its visibility that the gate
        // brought it back.
        QTRY_VERIFY(kept && kept->isVisible());
        QCOMPARE(gate->child(), kept.data());
        QCOMPARE(kept->selectedIndex(), 0);
    }

    void aLockResetBySupportTurnsTheLockOff()
    {
        QVERIFY(m_standin.script("GET", "/api/subscriptions/app-lock-reset", 200, Json{{"app_lock_reset", true}}));
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}, {"lockEnabled", true}}));
        QTRY_VERIFY(gate->child());
        // The server's answer is taken into account before the user is asked, so no prompt opens
        // at all. The lock is then off in the stored preferences too, and stays off at the next
        // start.
        QCOMPARE(m_platform->localAuth->prompts, 0);
        QVERIFY(!m_state->lockEnabled());
        QCOMPARE(m_platform->preferences->getBool("lockEnabled"), std::optional<bool>(false));
    }

    // A computer that cannot ask for a password must not shut its owner out of the shop's data.
    // Without support the gate opens with no prompt; when the one prompt reports that there is no
    // means or no password, the gate opens after it.
    void computersWithoutAnyMeansAreNotLockedOut_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("prompts");
        // The outcome Failed would keep the gate shut if a prompt were made, so this row also
        // proves that none is.
        QTest::newRow("not supported") << false << int(LocalAuthOutcome::Failed) << 0;
        QTest::newRow("not available") << true << int(LocalAuthOutcome::NotAvailable) << 1;
        QTest::newRow("no password set") << true << int(LocalAuthOutcome::PasscodeNotSet) << 1;
    }
    void computersWithoutAnyMeansAreNotLockedOut()
    {
        QFETCH(bool, supported);
        QFETCH(int, outcome);
        QFETCH(int, prompts);
        m_platform->localAuth->supported = supported;
        m_platform->localAuth->next = LocalAuthOutcome(outcome);
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}, {"lockEnabled", true}}));
        QTRY_VERIFY(gate->child());
        QCOMPARE(m_platform->localAuth->prompts, prompts);
    }

    // The counterpart of the rows above: a lockout after too many tries means that a means exists,
    // so the gate stays shut. The button comes back on for another try.
    void lockedOutStaysLocked()
    {
        m_platform->localAuth->next = LocalAuthOutcome::LockedOut;
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}, {"lockEnabled", true}}));
        QTRY_COMPARE(m_platform->localAuth->prompts, 1);
        QTRY_VERIFY(gate->findChild<QPushButton*>("lockUnlock")->isEnabled());
        QVERIFY(gate->showsLockScreen());
        QVERIFY(!gate->child());
    }

    void switchingTheLockOnLocksAtOnce()
    {
        m_platform->localAuth->hold = true;
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}}));
        QVERIFY(gate->child());
        await(m_state->setLockEnabled(true));
        // Checked without a retry: the lock screen is up by the time the setting has been stored.
        QVERIFY(gate->showsLockScreen());
        QTRY_COMPARE(m_platform->localAuth->prompts, 1);
        // Switching it off while the lock screen shows reveals the home window.
        await(m_state->setLockEnabled(false));
        QVERIFY(!gate->showsLockScreen());
        QVERIFY(gate->child());
        // The prompt from switching the lock on is still held open; answering it lets whoever
        // waits for it finish within this test.
        m_platform->localAuth->answer(LocalAuthOutcome::Cancelled);
    }

    // A pause with the frame's popup, the settings panel, a dialog of the
    // window and a message open: the lock screen alone shows and takes
    // input until the user is back, and nothing opened meanwhile shows
    // before then. Back in, all but the message are there again.
    void aPauseLeavesNothingButTheLockScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        // Arabic turns the layout round, so panels and buttons sit on the other side of the
        // window.
        QTest::newRow("Arabic, right to left") << "ar";
    }
    void aPauseLeavesNothingButTheLockScreen()
    {
        QFETCH(QString, language);
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}, {"lockEnabled", true}, {"language", language}}));
        QWidget* host = gate->window();
        // The prompt is not held yet, so the first question is answered at once and the home
        // window comes by itself.
        QTRY_VERIFY(qobject_cast<HomeScreen*>(gate->child()));
        QToolButton* settings = nullptr;
        QTRY_VERIFY((settings = host->findChild<QToolButton*>(QStringLiteral("topbarSettings"))));
        QTest::mouseClick(settings, Qt::LeftButton);
        QTRY_VERIFY(host->findChild<SettingsScreen*>());
        MerchantScreen::navigate(QStringLiteral("inventory"));
        QTRY_VERIFY(host->findChild<QWidget*>(QStringLiteral("InventoryScreen")));
        auto* question = new QDialog(host);
        // open() returns at once, unlike exec(), so the test goes on with the modal dialog
        // showing. The host owns the dialog.
        question->open();
        showAppSnack(gate->child(), SnackBar::coloured(QStringLiteral("Saved"), SnackBar::kSuccess));
        QVERIFY(!snackTextIn(host).isEmpty());

        // Held from here on, for every later prompt of this test, including the one the lock
        // switch brings at the end.
        m_platform->localAuth->hold = true;
        AppLifecycle::instance().set(AppLifecycle::State::Paused);
        // No retry here: everything must be hidden by the time the pause has been delivered, or
        // the content could still be seen for a moment.
        QCOMPARE(besideTheLock(gate), QString());
        // Work that finishes in the background can still open a panel or a message while the
        // window is locked; these two calls stand for it.
        detached(DesktopLayout::showSidePanel(host, new QLabel(QStringLiteral("Late panel"))));
        showAppSnack(host, SnackBar::coloured(QStringLiteral("Synced"), SnackBar::kSuccess));
        QTRY_COMPARE(besideTheLock(gate), QString());

        // A cancelled prompt leaves it all hidden.
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        QTRY_COMPARE(m_platform->localAuth->open, 1);
        m_platform->localAuth->answer(LocalAuthOutcome::Cancelled);
        auto* unlock = gate->findChild<QPushButton*>(QStringLiteral("lockUnlock"));
        QTRY_VERIFY(unlock->isEnabled());
        QCOMPARE(besideTheLock(gate), QString());

        // Back in: the window's dialog, the frame's popup, the settings panel
        // and the panel pushed meanwhile return; the message bars do not.
        unlock->click();
        QTRY_COMPARE(m_platform->localAuth->open, 1);
        m_platform->localAuth->answer(LocalAuthOutcome::Authenticated);
        QTRY_VERIFY(gate->child() && gate->child()->isVisible());
        QVERIFY(question->isVisible());
        // The dialog is closed once it has been seen, so that no modal window stands over the host
        // for the clicks below.
        question->reject();
        QVERIFY(host->findChild<SettingsScreen*>()->isVisible());
        QVERIFY(host->findChild<QWidget*>(QStringLiteral("InventoryScreen"))->isVisible());
        Navigator* navigator = Navigator::find(host);
        // The three are the settings panel, the inventory popup and the late panel on top. The
        // dialog is a window of its own and not one of the navigator's routes.
        QCOMPARE(navigator->depth(), 3);
        QTRY_VERIFY(navigator->top()->isVisible());
        QVERIFY(textsIn(navigator->top()).contains(QStringLiteral("Late panel")));
        QVERIFY(snackTextIn(host).isEmpty());
        for (RouteFrame* route : navigator->routes())
            navigator->remove(route);
        // The removed screens may be deleted a little later, so their end is waited for; only then
        // is a SettingsScreen found below a new one.
        QTRY_VERIFY(!host->findChild<SettingsScreen*>());
        QTRY_VERIFY(!host->findChild<QWidget*>(QStringLiteral("InventoryScreen")));

        // The settings panel switches the lock off only for its user.
        QTRY_VERIFY((settings = host->findChild<QToolButton*>(QStringLiteral("topbarSettings"))));
        QTest::mouseClick(settings, Qt::LeftButton);
        ChoiceButton* lockSwitch = nullptr;
        QTRY_VERIFY((lockSwitch = host->findChild<ChoiceButton*>(QStringLiteral("lockSwitch"))));
        // Once the panel has slid in, a click on the switch.
        RouteFrame* panel = Navigator::find(host)->top();
        // While the panel slides, the switch is still moving and a click would be aimed at a place
        // it has already left.
        QTRY_COMPARE(panel->content()->geometry(), panel->targetRect());
        QTest::mouseClick(lockSwitch, Qt::LeftButton);
        QTRY_COMPARE(m_platform->localAuth->open, 1);
        m_platform->localAuth->answer(LocalAuthOutcome::Cancelled);
        QTRY_COMPARE(m_platform->localAuth->open, 0);
        // A cancelled prompt leaves both the setting and the switch as they were: the state stays
        // locked on and the switch does not keep the user's click.
        QVERIFY(neverWithin([&] { return !m_state->lockEnabled(); }));
        QVERIFY(lockSwitch->isChecked());
    }

    // The owner signed in with the lock on and one product with a barcode
    // in the store, back in after the first question; the shop's frame
    // shows its lists. Null when the window did not come.
    LockGate* openShopBehindTheLock()
    {
        // Stored before the gate opens, since the shop's lists are filled from the store. The
        // barcode is what addScannedCode("333") finds later. This helper and the next two stand
        // among the test slots but are not run as tests: QtTest only runs private slots that
        // return void and take no arguments.
        await(LocalDb::instance().setString(
            "ledgio_inventory", R"([{"name":"Milk","quantity":20,"sold":0,"sellPrice":10.0,"barcode":"333"}])"));
        LockGate* gate = openGate(signIn({{"activeSection", "merchant"}, {"lockEnabled", true}}));
        return QTest::qWaitFor([gate] { return qobject_cast<HomeScreen*>(gate->child()) != nullptr; }) ? gate : nullptr;
    }
    // Pauses with the prompt held open; true once the lock screen alone shows.
    bool pauseUntilLocked(LockGate* gate)
    {
        // Without the hold, the prompt on return would be answered at once and the test could not
        // tell locked from unlocked. The result is read without waiting, so the lock has to be
        // complete when set() returns.
        m_platform->localAuth->hold = true;
        AppLifecycle::instance().set(AppLifecycle::State::Paused);
        return gate->showsLockScreen() && besideTheLock(gate).isEmpty();
    }
    // Resumes and proves the user; true once the home window shows again.
    bool resumeAndUnlock(LockGate* gate)
    {
        AppLifecycle::instance().set(AppLifecycle::State::Resumed);
        // Relies on pauseUntilLocked() having set the hold: an unheld prompt could open and close
        // between two looks.
        if (!QTest::qWaitFor([&] { return m_platform->localAuth->open == 1; }))
            return false;
        m_platform->localAuth->answer(LocalAuthOutcome::Authenticated);
        return QTest::qWaitFor([&] { return !gate->showsLockScreen() && gate->child()->isVisible(); });
    }

    // A sale being built and a product being typed wait behind the lock:
    // out of sight, out of the keyboard's and the mouse's reach, and back
    // as they were once the user is.
    void aPauseKeepsWhatIsBeingTyped()
    {
        LockGate* gate = openShopBehindTheLock();
        QVERIFY(gate);
        QWidget* host = gate->window();
        MerchantScreen::navigate(QStringLiteral("sales"));
        SalesScreen* sale = nullptr;
        QTRY_VERIFY((sale = host->findChild<SalesScreen*>()));
        sale->addScannedCode(QStringLiteral("333"));
        // The code matches the stored milk, so the cart has one line.
        QCOMPARE(sale->cart().lines().size(), 1u);
        MerchantScreen::navigate(QStringLiteral("inventory"));
        QPushButton* add = nullptr;
        // Searched inside the inventory popup, because the sales popup is open as well and the
        // name could occur there.
        QTRY_VERIFY((add = host->findChild<QWidget*>(QStringLiteral("InventoryScreen"))
                               ->findChild<QPushButton*>(QStringLiteral("addButton"))));
        QTRY_VERIFY(add->isVisible());
        add->click();
        QLineEdit* name = nullptr;
        QTRY_VERIFY((name = host->findChild<QLineEdit*>(QStringLiteral("nameField"))));
        QTRY_VERIFY(name->isVisible());
        QTest::keyClicks(name, QStringLiteral("Tea"));
        name->setFocus();
        QTRY_COMPARE(host->focusWidget(), name);
        Navigator* navigator = Navigator::find(host);
        const QList<RouteFrame*> routes = navigator->routes();
        // Two routes, sales below and inventory above; the product form opens without adding a
        // third. The list is kept to compare identity and order after the unlock.
        QCOMPARE(routes.size(), 2);

        QVERIFY(pauseUntilLocked(gate));
        QVERIFY(!sale->isVisible() && !name->isVisible());
        // Neither the keyboard nor a click reaches them.
        name->setFocus();
        QVERIFY(!name->hasFocus());
        QCOMPARE(besideTheLock(gate), QString());
        QTest::keyClicks(name, QStringLiteral("x"));
        QCOMPARE(name->text(), QStringLiteral("Tea"));
        // The first route is the older one, the sales popup. Its close button would throw the sale
        // away if the click got through.
        auto* saleClose = routes.first()->findChild<DesktopWindowCloseButton*>();
        QVERIFY(saleClose);
        QTest::mouseClick(saleClose, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(neverWithin([&] { return navigator->routes() != routes; }));
        QCOMPARE(besideTheLock(gate), QString());

        QVERIFY(resumeAndUnlock(gate));
        QCOMPARE(navigator->routes(), routes);
        QVERIFY(routes.first()->isVisible() && routes.last()->isVisible());
        QVERIFY(sale->isVisible() && name->isVisible());
        QCOMPARE(sale->cart().lines().size(), 1u);
        QCOMPARE(name->text(), QStringLiteral("Tea"));
        // The caret returns to the field that had it, so typing can go on where it stopped.
        QTRY_COMPARE(host->focusWidget(), name);
        QVERIFY(name->isEnabled());
        // The newest route is still on top: a click in the form's field reaches it.
        QCOMPARE(host->childAt(name->mapTo(host, name->rect().center())), name);
        // The window goes before the stores are emptied, so that no open screen is still working
        // on them; the wipe keeps the milk out of later tests.
        m_window.reset();
        wipeStores();
    }

    // A frame that goes while locked takes its hidden popup with it, and the
    // sale it held is not stored.
    void aFrameThatGoesWhileLockedTakesItsPopup()
    {
        LockGate* gate = openShopBehindTheLock();
        QVERIFY(gate);
        QWidget* host = gate->window();
        auto* home = qobject_cast<HomeScreen*>(gate->child());
        QPointer<QWidget> frame = home->frame();
        QVERIFY(qobject_cast<MerchantScreen*>(frame.data()));
        MerchantScreen::navigate(QStringLiteral("sales"));
        QPointer<SalesScreen> sale;
        QTRY_VERIFY((sale = host->findChild<SalesScreen*>()));
        sale->addScannedCode(QStringLiteral("333"));

        QVERIFY(pauseUntilLocked(gate));
        // Deletes the frame directly, behind the home window's back, while its popup is hidden by
        // the lock. The popup must not wait to come back over lists that no longer exist.
        delete frame.data();
        QTRY_VERIFY(!sale);
        QCOMPARE(Navigator::find(host)->depth(), 0);
        QCOMPARE(besideTheLock(gate), QString());

        QVERIFY(resumeAndUnlock(gate));
        QVERIFY(!host->findChild<SalesScreen*>());
        QCOMPARE(Navigator::find(host)->depth(), 0);
        // The home window notices that its frame is gone and reports null, and unlocking does not
        // build a new one.
        QCOMPARE(home->frame(), nullptr);
        const auto sales = await(LocalDb::instance().getString("ledgio_sales"));
        // The unfinished sale held the milk. The store may have no entry at all or hold other
        // sales, but the milk must not be in it.
        QVERIFY(!sales || !QString::fromStdString(*sales).contains(QStringLiteral("Milk")));
        m_window.reset();
        wipeStores();
    }

    // A frame's popups and panels go with the frame (here when another tab
    // is chosen), never left over lists that are gone.
    void aFramesPopupsGoWithTheFrame()
    {
        // No section is stored, so the window starts on the personal tab, and tab 1 is the
        // merchant's.
        HomeScreen* home = openHome(signIn());
        QWidget* host = home->window();
        home->selectTab(1);
        QCOMPARE(home->frame()->objectName(), QStringLiteral("MerchantScreen"));
        QToolButton* settings = nullptr;
        QTRY_VERIFY((settings = host->findChild<QToolButton*>(QStringLiteral("topbarSettings"))));
        QTest::mouseClick(settings, Qt::LeftButton);
        QTRY_VERIFY(host->findChild<SettingsScreen*>());
        MerchantScreen::navigate(QStringLiteral("inventory"));
        QTRY_VERIFY(host->findChild<QWidget*>(QStringLiteral("InventoryScreen")));
        QPointer<QWidget> frame = home->frame();

        home->selectTab(0);
        // Only the frame's end is waited for. Its popup and panel have to be gone by then, hence
        // the plain checks that follow.
        QTRY_VERIFY(!frame);
        QVERIFY(!host->findChild<QWidget*>(QStringLiteral("InventoryScreen")));
        QVERIFY(!host->findChild<SettingsScreen*>());
        QCOMPARE(Navigator::find(host)->depth(), 0);
    }

    // A new language or theme is taken in place: the same window, frame and
    // popup, the alerts still running and no new question for the lock.
    void aLanguageOrThemeChangeKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("language") << "language";
        QTest::newRow("dark mode") << "dark";
    }
    void aLanguageOrThemeChangeKeepsTheWindow()
    {
        QFETCH(QString, change);
        LedgioApp* root = openApp(signIn({{"activeSection", "merchant"}, {"lockEnabled", true}}));
        QPointer<LockGate> gate = qobject_cast<LockGate*>(root->currentPage());
        QVERIFY(gate);
        QTRY_VERIFY(qobject_cast<HomeScreen*>(gate->child()));
        QPointer<HomeScreen> home = qobject_cast<HomeScreen*>(gate->child());
        QPointer<QWidget> frame = home->frame();
        QVERIFY(qobject_cast<MerchantScreen*>(frame.data()));
        MerchantScreen::navigate(QStringLiteral("inventory"));
        QTRY_VERIFY(root->window()->findChild<QWidget*>(QStringLiteral("InventoryScreen")));
        QTRY_VERIFY(LedgioNotificationService::isMonitoring());
        // The one question from the start. It has to be the only one at the end too: a gate built
        // anew would ask again.
        QCOMPARE(m_platform->localAuth->prompts, 1);

        if (change == QLatin1String("language"))
            await(m_state->setLanguage(QStringLiteral("fr")));
        else
            await(m_state->setDarkMode(true));
        // Watches for a while, as a rebuild could follow the setting with some delay. The null
        // checks come first, since a deleted home window cannot be asked for its frame.
        QVERIFY(neverWithin([&] { return !gate || !home || home->frame() != frame.data(); }));
        QVERIFY(gate && home);
        QCOMPARE(root->currentPage(), gate.data());
        QCOMPARE(gate->child(), home.data());
        QVERIFY(!gate->showsLockScreen());
        QCOMPARE(home->frame(), frame.data());
        QVERIFY(root->window()->findChild<QWidget*>(QStringLiteral("InventoryScreen")));
        QVERIFY(LedgioNotificationService::isMonitoring());
        QCOMPARE(m_platform->localAuth->prompts, 1);
        if (change == QLatin1String("language")) {
            QCOMPARE(home->findChild<QLabel*>("syncLabel")->text(), QStringLiteral("Synchroniser"));
            // The pause brings up the lock page, which was last shown in English, to see that its
            // texts have followed the language. The held prompt keeps it on screen.
            m_platform->localAuth->hold = true;
            AppLifecycle::instance().set(AppLifecycle::State::Paused);
            QCOMPARE(gate->findChild<QLabel*>("lockTitle")->text(), QStringLiteral("Application verrouillée"));
            QCOMPARE(gate->findChild<QPushButton*>("lockUnlock")->text(), QStringLiteral("Déverrouiller"));
        }
        m_window.reset();
        // The theme and language belong to the whole application, so they go back to light and
        // English, after the window that would have been restyled is gone.
        LedgioTheme::apply(false, QStringLiteral("en"));
    }

    // A window that closes after the next one opened (as the lock or a
    // rebuild may do) leaves that one's alerts running.
    void theAlertsRunWhileAnyHomeWindowIsOpen()
    {
        AppState& state = signIn();
        // Two home windows without a parent over one state. The alerts must stop with the last of
        // them, not with the first that closes.
        auto first = std::make_unique<HomeScreen>(state);
        auto second = std::make_unique<HomeScreen>(state);
        QTRY_VERIFY(LedgioNotificationService::isMonitoring());
        first.reset();
        QVERIFY(neverWithin([] { return !LedgioNotificationService::isMonitoring(); }));
        second.reset();
        QVERIFY(!LedgioNotificationService::isMonitoring());
    }

    // The personal frame takes a new language in place: the dashboard open
    // over it stays open, in the new language.
    void aLanguageChangeKeepsThePersonalDashboardOpen()
    {
        HomeScreen* home = openHome(signIn({{"activeSection", "personal"}}));
        QPointer<QWidget> frame = home->frame();
        QCOMPARE(frame->objectName(), QStringLiteral("PersonalScreen"));
        // The dashboard opens inside the home screen, which is why it is searched from there and
        // not from the window.
        QTest::mouseClick(frame->findChild<QWidget*>("accountsCard"), Qt::LeftButton);
        QPointer<QWidget> dashboard;
        QTRY_VERIFY((dashboard = home->findChild<QWidget*>("PersonalDashboard")));

        await(m_state->setLanguage(QStringLiteral("fr")));
        QVERIFY(neverWithin([&] { return home->frame() != frame.data() || !dashboard; }));
        QCOMPARE(home->frame(), frame.data());
        QVERIFY(dashboard);
        // Its text shows that the open dashboard was translated and not merely left alone.
        QTRY_VERIFY(dashboard->findChild<QPushButton*>("backLink")->text().contains(QStringLiteral("Choisir un service")));
        await(m_state->setLanguage(QStringLiteral("en")));
    }

    // The program's own start names a popup's close button in the chosen
    // language, whatever locale the computer runs under.
    void aPopupsCloseButtonIsNamedInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "en" << "Close";
        QTest::newRow("French") << "fr" << "Fermer";
        QTest::newRow("Arabic") << "ar" << QString::fromUtf8("إغلاق");
    }
    void aPopupsCloseButtonIsNamedInTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        // A copy of the current default locale, put back at the end because the default holds for
        // the whole process.
        const QLocale computer = QLocale();
        // The C locale has no French or Arabic, so the expected names can come only from the
        // language chosen in the preferences.
        QLocale::setDefault(QLocale::c());
        LedgioApp* root = openApp(signIn({{"activeSection", "merchant"}, {"language", language}}));
        QWidget* host = root->window();
        QTRY_VERIFY(host->findChild<MerchantScreen*>());
        MerchantScreen::navigate(QStringLiteral("inventory"));
        QTRY_VERIFY(host->findChild<QWidget*>(QStringLiteral("InventoryScreen")));
        auto* close = host->findChild<DesktopWindowCloseButton*>(QStringLiteral("windowCloseButton"));
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), name);
        QCOMPARE(close->text(), name);
        // The window closes while its own language is still set; locale and theme are restored
        // after it.
        m_window.reset();
        QLocale::setDefault(computer);
        LedgioTheme::apply(false, QStringLiteral("en"));
    }

    // Last: it stops the stand-in.
    void theOfflineBanner()
    {
        // Shortened before the window opens, so that it probes with these values from the start:
        // every 100 ms, giving up after 300 ms.
        HomeScreen::intervals().probe = std::chrono::milliseconds(100);
        HomeScreen::intervals().probeTimeout = std::chrono::milliseconds(300);
        HomeScreen* home = openHome(signIn({{"activeSection", "merchant"}}));
        // The window counts as online until a probe says otherwise, so no banner flashes up at the
        // start.
        QVERIFY(home->isOnline());
        QVERIFY(!home->findChild<QWidget*>("offlineBanner"));
        // Two answered probes show that probing repeats and that success leaves the state as it
        // was.
        QTRY_VERIFY(m_standin.requestsTo("/api/version").size() >= 2);
        QVERIFY(home->isOnline());
        // A probe that hangs past its time-out counts as offline.
        QVERIFY(m_standin.script("GET", "/api/version", 200, Json{{"build", 1}}, 2000, -1));
        QTRY_VERIFY(!home->isOnline());
        QTRY_VERIFY(home->findChild<QWidget*>("offlineBanner"));
        QCOMPARE(home->findChild<ElidedLabel*>("offlineText")->text(), QStringLiteral("No internet connection"));
        // Clears the slow answer, so the next probe succeeds and the window comes back online
        // without help.
        QVERIFY(m_standin.reset());
        QTRY_VERIFY(home->isOnline());
        // The banner may be deleted or just hidden; either will do.
        QTRY_VERIFY(!home->findChild<QWidget*>("offlineBanner") || !home->findChild<QWidget*>("offlineBanner")->isVisible());
        // With no server listening the connection itself fails, the second way to go offline.
        // QtTest runs the slots in the order of their declaration, so a test added below this one
        // would find no server.
        m_standin.stop();
        QTRY_VERIFY(!home->isOnline());
        HomeScreen::intervals().probe = std::chrono::hours(1);
    }
};

QTEST_MAIN(HomeWindowTest)
#include "test_home_window.moc"
