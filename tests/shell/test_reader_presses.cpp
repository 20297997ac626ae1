// The switches, chips, tabs and sidebar items of every module pressed the
// way a screen reader presses them (the accessibility press or toggle
// action), in Arabic, French and English: each does what a mouse click does
// (the page shown, the fields shown, the filter applied, the setting
// stored), and a reader hears exactly one item of a group checked. Then a
// walk of every screen of every module: each choice a reader finds there
// pressed by the reader's press and by its toggle, with what the window
// then shows compared to what a click makes it show, and nothing behind a
// popup a press opens left for the reader to reach. Then the cash
// register's whole road by a reader: the box opened, a sale paid in part,
// the box closed.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/date_time.h"
#include "core/json_value.h"
#include "core/local_db.h"
#include "core/platform/preferences.h"
#include "core/server_sync_service.h"
#include "kit/app_lifecycle.h"
#include "kit/choice_button.h"
#include "kit/navigator.h"
#include "merchant/customer_list_model.h"
#include "merchant/customer_record.h"
#include "merchant/invoice_save_service.h"
#include "merchant/party_transaction.h"
#include "merchant/period_report.h"
#include "merchant/screens/customers_screen.h"
#include "merchant/screens/payment_dialog.h"
#include "merchant/screens/reports_screen.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_cashbox_screen.h"
#include "seller/screens/seller_home_screen.h"
#include "seller/screens/seller_sale_dialog.h"
#include "seller/screens/seller_sale_pay_tab.h"
#include "seller/screens/seller_tiers_screen.h"
#include "seller/staff_silent_sync.h"
#include "institution/screens/inst_screen.h"
#include "kit/desktop_nav.h"
#include "kit/inert_cover.h"
#include "kit/keyboard_habits.h"
#include "institution/screens/inst_expense_sheet.h"
#include "merchant/purchase_order_editor.h"
#include "merchant/screens/purchase_order_editor_screen.h"
#include "personal/debts_service.h"
#include "shell/seller_account_dialog.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/personal_dashboard.h"
#include "shell/home_screen.h"
#include "shell/institution_module_screens.h"
#include "shell/settings_screen.h"
#include "shell/user_management_screen.h"
#include "support/accessible_walk.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/succeeded.h"
#include "support/test_platform.h"
#include "support/waits.h"
#include "core/detached.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <tuple>

using namespace ledgio;
using namespace ledgio::test;

namespace {

const DateTime kNow = DateTime::fromLocalParts(2026, 3, 10, 9, 30);

QAccessibleInterface* readerOf(QObject* object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// Presses `button` by `road`: "click" with the mouse, "reader" by its
// accessibility action.
bool press(QAbstractButton* button, const QString& road)
{
    if (!button) {
        qWarning() << "no button to press";
        return false;
    }
    if (road == QLatin1String("click")) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    return pressByReader(button);
}

// Types `text` into `field` through its accessible text, as a reader's
// typing reaches it, in place of what it held.
bool typeByReader(QWidget* field, const QString& text)
{
    QAccessibleInterface* node = readerOf(field);
    if (!node || !node->editableTextInterface() || !node->textInterface()) {
        qWarning() << "no editable accessible text on" << field;
        return false;
    }
    node->editableTextInterface()->replaceText(0, node->textInterface()->characterCount(), text);
    return true;
}

// The object names of the buttons that a screen reader hears as checked.
QStringList checkedToReader(const QList<QAbstractButton*>& buttons)
{
    QStringList names;
    for (QAbstractButton* button : buttons) {
        QAccessibleInterface* node = readerOf(button);
        if (node && node->state().checked)
            names << button->objectName();
    }
    return names;
}

template <typename T = QAbstractButton>
QList<QAbstractButton*> buttonsNamed(QWidget* root, const QStringList& names)
{
    QList<QAbstractButton*> found;
    for (const QString& name : names)
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>(name))
            if (button->isVisible())
                found << button;
    return found;
}

QAbstractButton* shownButton(QWidget* root, const QString& name)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>(name))
        if (button->isVisible())
            return button;
    return nullptr;
}

Json stored(const char* key)
{
    return parseJson(await(LocalDb::instance().getString(key)).value_or("[]")).value_or(Json::array());
}


// What the walk of a screen found, and what the click showed after each
// press, for the reader's roads to compare with.
struct Walk
{
    QString road;                // "click", "press" or "toggle"
    QList<QStringList>* clicked = nullptr;
    int step = 0;
    int changed = 0;             // presses after which more than a highlight changed
    QStringList pressed;         // where each press went, in order
    QStringList faults;
    // What the screens hold beyond what they show: the choice a form
    // saves, the setting stored.
    std::function<QStringList()> held = [] { return QStringList(); };

    // What the window shows, with what its screens hold.
    QStringList state(QWidget* window, bool checks) const { return shownState(window, checks) + held(); }
};

// What `window` shows once it stops changing: routes opened, and the same
// picture a few turns of the event loop in a row.
QStringList settledState(QWidget* window, const Walk& walk)
{
    (void)waitForOpenedRoutes(window);
    QStringList last = walk.state(window, true);
    int same = 0;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList now = walk.state(window, true);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 5;
        },
        10000);
    return last;
}

// The lines of `a` missing from `b` and the reverse, for a fault's report.
QString difference(const QStringList& a, const QStringList& b)
{
    QStringList onlyA, onlyB;
    for (const QString& line : a)
        if (!b.contains(line))
            onlyA << line;
    for (const QString& line : b)
        if (!a.contains(line))
            onlyB << line;
    return QStringLiteral("\n      by click only: ") + onlyA.mid(0, 8).join(QStringLiteral(" | "))
           + QStringLiteral("\n      by reader only: ") + onlyB.mid(0, 8).join(QStringLiteral(" | "));
}

ReaderChoice choiceKeyed(QWidget* root, const QString& key)
{
    for (const ReaderChoice& choice : readerChoices(root))
        if (choice.key == key)
            return choice;
    return {};
}

// Closes `popup` as its close button would and waits until it is gone.
bool closePopup(QWidget* window, QWidget* popup)
{
    QPointer<QWidget> held(popup);
    if (auto* route = qobject_cast<RouteFrame*>(popup))
        Navigator::closeRoute(route->content());
    else if (auto* dialog = qobject_cast<QDialog*>(popup))
        dialog->reject();
    else
        popup->close();
    return QTest::qWaitFor([&] { return !held || !openPopups(window).contains(held.data()); }, 10000);
}

// Presses every choice under `root` by the walk's road, one after the
// other: after each, the window shows what a click showed, no exclusive
// group holds two checked, and a popup the press opened leaves nothing
// behind it for a reader to reach; the choices of such a popup are walked
// in turn (one level deep) before it is closed.
void walkChoices(QWidget* window, QWidget* root, Walk& walk, int depth, const QString& where)
{
    QStringList keys;
    for (const ReaderChoice& choice : readerChoices(root))
        keys << choice.key;
    // The account switcher changes the whole window: pressed last.
    const auto switcher = [](const QString& key) { return key.contains(QLatin1String("#switcher_")); };
    std::stable_partition(keys.begin(), keys.end(), [&](const QString& key) { return !switcher(key); });
    QSet<QString> seen(keys.cbegin(), keys.cend());
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        const QString here = where + QStringLiteral(" > ") + key;
        const ReaderChoice choice = choiceKeyed(root, key);
        if (!choice.widget) {
            walk.faults << here + QStringLiteral(": gone before its press");
            continue;
        }
        const QStringList before = walk.state(window, false);
        const QList<QWidget*> popupsBefore = openPopups(window);
        const bool acted = walk.road == QLatin1String("click")
                               ? clickChoice(choice)
                               : readerAct(choice, walk.road == QLatin1String("toggle")
                                                       ? QAccessibleActionInterface::toggleAction()
                                                       : QAccessibleActionInterface::pressAction());
        walk.pressed << here;
        if (!acted) {
            walk.faults << here + QStringLiteral(": a reader cannot ") + walk.road + QStringLiteral(" it");
            continue;
        }
        QStringList now;
        if (walk.clicked && walk.road == QLatin1String("click")) {
            now = settledState(window, walk);
            walk.clicked->append(now);
        } else if (walk.clicked && walk.step < walk.clicked->size()) {
            const QStringList& expected = walk.clicked->at(walk.step);
            (void)waitForOpenedRoutes(window);
            if (!QTest::qWaitFor([&] { return (now = walk.state(window, true)) == expected; }, 10000))
                walk.faults << here + QStringLiteral(": the reader's ") + walk.road
                                   + QStringLiteral(" does not do what a click does") + difference(expected, now);
        } else {
            walk.faults << here + QStringLiteral(": no click to compare with");
        }
        ++walk.step;
        if (walk.state(window, false) != before)
            ++walk.changed;
        for (const QString& twice : groupsCheckedTwice(window))
            walk.faults << here + QStringLiteral(": ") + twice;
        QList<QWidget*> opened;
        for (QWidget* popup : openPopups(window))
            if (!popupsBefore.contains(popup))
                opened << popup;
        if (!opened.isEmpty()) {
            QWidget* live = opened.last();
            const QStringList behind = reachableOutside(window, live);
            if (!behind.isEmpty())
                walk.faults << here + QStringLiteral(": behind its popup a reader reaches ")
                                   + behind.mid(0, 6).join(QStringLiteral(", "));
            if (depth < 1)
                walkChoices(window, live, walk, depth + 1, here);
            for (auto it = opened.crbegin(); it != opened.crend(); ++it)
                if (!closePopup(window, *it))
                    walk.faults << here + QStringLiteral(": its popup stays open");
        }
        // Choices the press brought into view (a tab's, a status's fields)
        // are pressed next; those of another book the switcher opened are
        // that book's own walk.
        if (switcher(key))
            continue;
        int next = i + 1;
        for (const ReaderChoice& shown : readerChoices(root))
            if (!seen.contains(shown.key)) {
                seen.insert(shown.key);
                keys.insert(next++, shown.key);
            }
    }
}

}  // namespace

class ReaderPressesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    Standin m_standin;

    // A window of the language's direction holding `screen`, with a navigator.
    template <typename Screen>
    Screen* show(Screen* screen)
    {
        m_window = screenWindow({1280, 800});
        m_window->setLayoutDirection(m_state->isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
        m_window->layout()->addWidget(screen);
        Navigator::attach(m_window.get());
        showExposed(m_window.get());
        return screen;
    }

    QString language() const { return m_state->language(); }

    // --- the controls, each pressed by `road` --------------------------------

    void sellerRail(const QString& road)
    {
        auto* home = show(new SellerHomeScreen(*m_state));
        const QStringList rail{QStringLiteral("nav_sell"), QStringLiteral("nav_caisse"), QStringLiteral("nav_tiers")};
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_sell"});
        QVERIFY(press(shownButton(home, QStringLiteral("nav_caisse")), road));
        QTRY_COMPARE(home->selected(), SellerHomeScreen::Cashbox);
        QTRY_VERIFY(qobject_cast<SellerCashboxScreen*>(home->page()) && home->page()->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_caisse"});
        QVERIFY(press(shownButton(home, QStringLiteral("nav_tiers")), road));
        QTRY_VERIFY(qobject_cast<SellerTiersScreen*>(home->page()) && home->page()->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_tiers"});
        // A second press on the page shown keeps it, and it stays checked.
        QVERIFY(press(shownButton(home, QStringLiteral("nav_tiers")), road));
        QCoreApplication::processEvents();
        QCOMPARE(home->selected(), SellerHomeScreen::Tiers);
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_tiers"});
    }

    void shopPaymentStatus(const QString& road)
    {
        auto* holder = show(new QWidget);
        auto form = std::make_shared<PaymentForm>();
        auto dialog = std::make_shared<PaymentDialogState>();
        int saves = 0;
        detached(PaymentDialog::show(holder, form, dialog, false, 100.0, QStringLiteral("USD"), language(),
                                     [&saves] { ++saves; }));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("paymentDialog")));
        const QStringList chips{QStringLiteral("status_paid"), QStringLiteral("status_partial"),
                                QStringLiteral("status_debt")};
        auto* paid = m_window->findChild<QLineEdit*>(QStringLiteral("paidAmountInput"));
        auto* customer = m_window->findChild<QLineEdit*>(QStringLiteral("customerNameInput"));
        QTRY_VERIFY(shownButton(m_window.get(), QStringLiteral("status_partial")));
        QVERIFY(!paid->isVisible());

        QVERIFY(press(shownButton(m_window.get(), QStringLiteral("status_partial")), road));
        QTRY_VERIFY(paid->isVisible());
        QVERIFY(customer->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(m_window.get(), chips)), QStringList{"status_partial"});
        // Back to paid: the form acts as paid, with the whole total.
        QVERIFY(press(shownButton(m_window.get(), QStringLiteral("status_paid")), road));
        QTRY_VERIFY(!paid->isVisible());
        QVERIFY(!customer->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(m_window.get(), chips)), QStringList{"status_paid"});
        QVERIFY(press(dialog->save, road));
        QTRY_COMPARE(saves, 1);
        QCOMPARE(form->status, QStringLiteral("paid"));
        QCOMPARE(form->paidAmount.toDouble(), 100.0);
    }

    void tillPaymentChips(const QString& road)
    {
        auto* tab = show(new SellerSalePayTab(std::make_shared<MerchantSellerDataSource>(), language(),
                                              QStringLiteral("USD")));
        tab->setTotal(80.0);
        const QStringList statuses{QStringLiteral("statusPaid"), QStringLiteral("statusPartial"),
                                   QStringLiteral("statusDebt")};
        const QStringList methods{QStringLiteral("methodCash"), QStringLiteral("methodCard")};
        auto* paid = tab->findChild<QLineEdit*>(QStringLiteral("paidField"));
        QVERIFY(!paid->isVisible());
        QVERIFY(press(shownButton(tab, QStringLiteral("statusPartial")), road));
        QTRY_VERIFY(paid->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(tab, statuses)), QStringList{"statusPartial"});
        QVERIFY(press(shownButton(tab, QStringLiteral("statusDebt")), road));
        QTRY_VERIFY(!paid->isVisible());
        QCOMPARE(tab->paidText().toDouble(), 0.0);
        QCOMPARE(checkedToReader(buttonsNamed(tab, statuses)), QStringList{"statusDebt"});
        QVERIFY(press(shownButton(tab, QStringLiteral("methodCard")), road));
        QTRY_COMPARE(checkedToReader(buttonsNamed(tab, methods)), QStringList{"methodCard"});
        QVERIFY(press(shownButton(tab, QStringLiteral("methodCash")), road));
        QTRY_COMPARE(checkedToReader(buttonsNamed(tab, methods)), QStringList{"methodCash"});
    }

    void appLockSwitch(const QString& road)
    {
        m_platform->localAuth->supported = true;
        m_platform->localAuth->hold = true;
        auto* settings = show(new SettingsScreen(*m_state));
        auto* lock = settings->findChild<ChoiceButton*>(QStringLiteral("lockSwitch"));
        QVERIFY(lock && !lock->isChecked());

        // The question is asked first; cancelled, the switch stays off and
        // nothing is stored.
        QVERIFY(press(lock, road));
        QTRY_COMPARE(m_platform->localAuth->open, 1);
        QVERIFY(!lock->isChecked());
        QVERIFY(!readerOf(lock)->state().checked);
        m_platform->localAuth->answer(LocalAuthOutcome::Cancelled);
        QTRY_COMPARE(m_platform->localAuth->open, 0);
        QVERIFY(neverWithin([&] { return lock->isChecked() || m_state->lockEnabled(); }));
        QCOMPARE(m_platform->preferences->getBool("lockEnabled").value_or(false), false);

        // Proved, the setting is stored and only then does the switch show it.
        QVERIFY(press(lock, road));
        QTRY_COMPARE(m_platform->localAuth->open, 1);
        QVERIFY(!lock->isChecked());
        m_platform->localAuth->answer(LocalAuthOutcome::Authenticated);
        QTRY_VERIFY(m_state->lockEnabled());
        QCOMPARE(m_platform->preferences->getBool("lockEnabled"), std::optional<bool>(true));
        QTRY_VERIFY(lock->isChecked());
        QVERIFY(readerOf(lock)->state().checked);
        QCOMPARE(m_platform->localAuth->prompts, 2);
    }

    void customerFilterChips(const QString& road)
    {
        Record owesMe = CustomerRecord::make(QStringLiteral("Ali"), QString());
        PartyTransaction::record(owesMe, "balance", 50.0, QString(), kNow);
        Record iOwe = CustomerRecord::make(QStringLiteral("Omar"), QString());
        PartyTransaction::record(iOwe, "balance", -30.0, QString(), kNow);
        RecordList customers{owesMe, iOwe};
        auto* screen = show(new CustomersScreen(*m_state, customers, [] {}, QStringLiteral("USD")));
        QTRY_COMPARE(screen->shownRows()->rowCount(), 2);
        QList<QAbstractButton*> chips;
        for (auto filter : {CustomerRecord::Filter::All, CustomerRecord::Filter::OwesMe, CustomerRecord::Filter::IOwe,
                            CustomerRecord::Filter::Overdue})
            chips << screen->chip(filter);
        QVERIFY(press(screen->chip(CustomerRecord::Filter::IOwe), road));
        QTRY_COMPARE(screen->shownRows()->rowCount(), 1);
        QCOMPARE(screen->shownRows()->index(0, 0).data().toString().contains(QStringLiteral("Omar")), true);
        QCOMPARE(checkedToReader(chips), QStringList{screen->chip(CustomerRecord::Filter::IOwe)->objectName()});
        QVERIFY(press(screen->chip(CustomerRecord::Filter::All), road));
        QTRY_COMPARE(screen->shownRows()->rowCount(), 2);
        QCOMPARE(checkedToReader(chips), QStringList{screen->chip(CustomerRecord::Filter::All)->objectName()});
    }

    void reportPeriodChips(const QString& road)
    {
        Record today = Json::object();
        today["total"] = 10.0;
        today["date"] = kNow.toIso();
        Record earlier = Json::object();
        earlier["total"] = 90.0;
        earlier["date"] = kNow.addMicros(-40LL * 24 * 3600 * 1000000).toIso();
        const RecordList sales{today, earlier};
        const RecordList none;
        auto* screen = show(new ReportsScreen(*m_state, sales, none, none, language(), QStringLiteral("USD")));
        const QString whole = screen->valueText(QStringLiteral("total_sales"));
        QList<QAbstractButton*> chips;
        for (const QString& key : PeriodReport::periodKeys())
            chips << screen->periodChip(key);
        QVERIFY(press(screen->periodChip(QStringLiteral("daily")), road));
        QTRY_COMPARE(screen->period(), QStringLiteral("daily"));
        QVERIFY(screen->valueText(QStringLiteral("total_sales")) != whole);
        QVERIFY(screen->valueText(QStringLiteral("total_sales")).contains(QStringLiteral("10")));
        QCOMPARE(checkedToReader(chips), QStringList{screen->periodChip(QStringLiteral("daily"))->objectName()});
        QVERIFY(press(screen->periodChip(QStringLiteral("all")), road));
        QTRY_COMPARE(screen->valueText(QStringLiteral("total_sales")), whole);
        QCOMPARE(checkedToReader(chips), QStringList{screen->periodChip(QStringLiteral("all"))->objectName()});
    }


    // --- the walk of every screen -------------------------------------------

    std::unique_ptr<AppState> m_homeState;
    RecordList m_inventory, m_suppliers, m_orders;

    // An owner signed in with all three books, the window opening on
    // `section`, in the walk's language.
    AppState& ownerWithBooks(const QString& section)
    {
        auto& prefs = *m_platform->preferences;
        await(prefs.setBool("isLoggedIn", true));
        await(prefs.setString("userHandle", QStringLiteral("LDG-00AB-12CD")));
        await(prefs.setString("deviceId", QStringLiteral("dev-1")));
        await(prefs.setString("language", language()));
        await(prefs.setString("userRole", QStringLiteral("owner")));
        await(prefs.setStringList("accountTypes", {QStringLiteral("personal"), QStringLiteral("merchant"),
                                                   QStringLiteral("institution")}));
        // Without a section, the window shows every book, with the switcher.
        if (section == QLatin1String("books"))
            await(prefs.remove("activeSection"));
        else
            await(prefs.setString("activeSection", section));
        await(prefs.setString("institutionType", QStringLiteral("both")));
        m_homeState = std::make_unique<AppState>();
        await(m_homeState->loadPreferences());
        return *m_homeState;
    }

    // A product for the till to sell, and two debts, one each way.
    void seedBooks()
    {
        DebtsService& book = DebtsService::instance();
        constexpr std::int64_t kDay = 86'400'000'000;
        for (const auto& [name, type, amount] : {std::tuple{"Nadia", "owe", 300.0}, std::tuple{"Karim", "lend", 120.0}})
            QVERIFY(succeeded(await(book.addDebtFor({.name = QString::fromLatin1(name),
                                                      .type = type,
                                                      .amount = amount,
                                                      .borrowOrLendDate = kNow,
                                                      .dueDate = kNow.addMicros(30 * kDay),
                                                      .reminderOffset = "1d"}))).id.size() > 0);
        await(LocalDb::instance().setString(
                "ledgio_inventory",
                R"([{"id":"p1","name":"Tea","quantity":10,"sold":0,"buyPrice":1,"sellPrice":20,"barcode":"123"}])"));
    }

    // Clicks the shown control named `name` under `window` (or, for
    // "action:x", the one whose action property is x) and returns the popup
    // it opens; null when none opened.
    QWidget* openBy(QWidget* window, const QString& name)
    {
        QAbstractButton* opener = nullptr;
        const bool byAction = name.startsWith(QLatin1String("action:"));
        (void)QTest::qWaitFor([&] {
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                const bool named = byAction ? button->property("action").toString() == name.mid(7)
                                            : button->objectName() == name;
                if (named && button->isVisible() && button->isEnabled() && !InertCover::isCovered(button))
                    opener = button;
            }
            return opener != nullptr;
        });
        if (!opener) {
            qWarning() << "nothing named" << name << "to open";
            return nullptr;
        }
        (void)waitForOpenedRoutes(window);
        const QList<QWidget*> before = openPopups(window);
        QTest::mouseClick(opener, Qt::LeftButton);
        QWidget* opened = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* popup : openPopups(window))
                if (!before.contains(popup))
                    opened = popup;
            return opened != nullptr;
        });
        (void)waitForOpenedRoutes(window);
        return opened;
    }

    // The window of `base` opened, then `path` followed by clicks on named
    // controls; the root of the walk: the window, or the popup the path
    // ended on. Null when it could not be reached.
    QWidget* openScreen(const QString& base, const QStringList& path)
    {
        QWidget* root = nullptr;
        if (base.startsWith(QLatin1String("home "))) {
            AppState& state = ownerWithBooks(base.mid(5));
            auto* home = show(new HomeScreen(state));
            if (!QTest::qWaitFor([&] { return home->frame() != nullptr; }))
                return nullptr;
            // The frame's lists read: its home shown in place of the busy bar.
            (void)QTest::qWaitFor([&] {
                for (auto* bar : home->findChildren<QWidget*>())
                    if (bar->objectName().endsWith(QLatin1String("Loading")) && bar->isVisible())
                        return false;
                return true;
            });
            root = m_window.get();
        } else if (base == QLatin1String("debts")) {
            show(new DebtsListScreen(*m_state));
            root = m_window.get();
        } else if (base == QLatin1String("add debt")) {
            show(new AddDebtScreen(*m_state, std::nullopt));
            root = m_window.get();
        } else if (base == QLatin1String("personal dashboard")) {
            show(new PersonalDashboard(*m_state));
            root = m_window.get();
        } else if (base == QLatin1String("seller")) {
            await(m_state->setStaffSection(QStringLiteral("merchant")));
            await(m_state->setSellerSession(QStringLiteral("Sara"), QStringLiteral("17")));
            show(new SellerHomeScreen(*m_state));
            root = m_window.get();
        } else if (base == QLatin1String("till")) {
            await(m_state->setStaffSection(QStringLiteral("merchant")));
            show(new QWidget);
            detached(SellerSaleDialog::show(m_window.get(), QStringLiteral("USD"),
                                            std::make_shared<MerchantSellerDataSource>(), language(), [] {},
                                            QStringLiteral("17"), QStringLiteral("Sara")));
            SellerSaleDialog* dialog = nullptr;
            if (!QTest::qWaitFor([&] { return (dialog = m_window->findChild<SellerSaleDialog*>()) != nullptr; }))
                return nullptr;
            // A line in the cart, so that every tab has its choices.
            QTest::keyClicks(dialog->searchField(), QStringLiteral("Tea"));
            if (!QTest::qWaitFor([&] { return dialog->resultsView()->model()->rowCount() == 1; }))
                return nullptr;
            dialog->resultsView()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog->resultsView(), Qt::Key_Down);
            QTest::keyClick(dialog->resultsView(), Qt::Key_Return);
            auto* add = m_window->findChild<QAbstractButton*>(QStringLiteral("saleAddButton"));
            if (!QTest::qWaitFor([&] { return (add = m_window->findChild<QAbstractButton*>(QStringLiteral("saleAddButton"))) != nullptr; }))
                return nullptr;
            QTest::mouseClick(add, Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return !m_window->findChild<QWidget*>(QStringLiteral("saleAddSheet")); }))
                return nullptr;
            (void)waitForOpenedRoutes(m_window.get());
            root = openPopups(m_window.get()).value(0);
        } else if (base == QLatin1String("payment")) {
            auto* holder = show(new QWidget);
            detached(PaymentDialog::show(holder, std::make_shared<PaymentForm>(), std::make_shared<PaymentDialogState>(),
                                         false, 100.0, QStringLiteral("USD"), language(), [] {}));
            if (!QTest::qWaitFor([&] { return m_window->findChild<QWidget*>(QStringLiteral("paymentDialog")); }))
                return nullptr;
            (void)waitForOpenedRoutes(m_window.get());
            root = openPopups(m_window.get()).value(0);
        } else if (base == QLatin1String("settings")) {
            show(new SettingsScreen(*m_state));
            root = m_window.get();
        } else if (base == QLatin1String("staff")) {
            show(new UserManagementScreen(*m_state));
            root = m_window.get();
        }
        for (const QString& step : path) {
            if (!root)
                break;
            if (step.startsWith(QLatin1String("nav:"))) {
                // A module of the sidebar, opened with the mouse.
                root = openBy(m_window.get(), QStringLiteral("navItem_") + step.mid(4));
            } else {
                root = openBy(m_window.get(), step);
            }
        }
        return root;
    }

    // What the screens of the window hold as chosen, where that is kept
    // apart from the buttons that show it.
    QStringList heldChoices() const
    {
        QStringList held;
        if (!m_window)
            return held;
        for (auto* screen : m_window->findChildren<AddDebtScreen*>())
            held << QStringLiteral("debt %1 reminder %2").arg(screen->type(), screen->reminderOffset());
        for (auto* screen : m_window->findChildren<PurchaseOrderEditorScreen*>())
            held << QStringLiteral("order on credit %1").arg(screen->editor().onCredit());
        for (auto* tab : m_window->findChildren<SellerSalePayTab*>())
            held << QStringLiteral("till status %1 method %2 paid %3")
                        .arg(int(tab->status()))
                        .arg(int(tab->method()))
                        .arg(tab->paidText());
        for (auto* dialog : m_window->findChildren<SellerAccountDialog*>())
            held << QStringLiteral("staff role ") + dialog->role();
        for (auto* sheet : m_window->findChildren<InstExpenseSheet*>())
            held << QStringLiteral("expense category ") + sheet->category();
        for (const AppState* state : {m_state.get(), m_homeState.get()})
            if (state)
                held << QStringLiteral("dark %1 lock %2").arg(state->darkMode()).arg(state->lockEnabled());
        return held;
    }

    // Everything a road left behind goes, so that the next road starts
    // where this one did.
    void endRoad()
    {
        m_window.reset();
        m_homeState.reset();
        desktopMerchantModule().setValue(QStringLiteral("home"));
        desktopInstitutionModule().setValue(QStringLiteral("home"));
        QVERIFY(syncSettles());
        await(m_state->setOwnerSession());
        await(m_state->setLockEnabled(false));
        await(m_state->setDarkMode(false));
        wipeStores();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.openStore = false}));
        m_state = startEnglishState();
        AppLifecycle::instance().setFollowsSystem(false);
        StaffSilentSync::interval() = std::chrono::hours(1);
        // As the program does at start: a modal dialog leaves nothing
        // behind it to press.
        KeyboardHabits::install();
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    void init()
    {
        Clock::setFixed(kNow);
        QVERIFY(m_standin.reset());
        ServerSyncService::setIdentity(QStringLiteral("LDG-00AB-12CD"), QStringLiteral("dev-1"));
        m_platform->localAuth->hold = false;
        m_platform->localAuth->prompts = 0;
    }
    void cleanup()
    {
        m_window.reset();
        QVERIFY(syncSettles());
        await(m_state->setOwnerSession());
        await(m_state->setLockEnabled(false));
        wipeStores();
        Clock::setFixed(std::nullopt);
    }

    void aReadersPressDoesWhatAClickDoes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("road");
        for (const char* language : {"ar", "fr", "en"})
            for (const char* control : {"seller rail", "shop payment status", "till payment chips", "app lock switch",
                                        "customer filter chips", "report period chips"})
                for (const char* road : {"click", "reader"})
                    QTest::addRow("%s %s by %s", language, control, road) << language << control << road;
    }
    void aReadersPressDoesWhatAClickDoes()
    {
        QFETCH(QString, language);
        QFETCH(QString, control);
        QFETCH(QString, road);
        await(m_state->setLanguage(language));
        if (control == QLatin1String("seller rail")) {
            await(m_state->setStaffSection(QStringLiteral("merchant")));
            await(m_state->setSellerSession(QStringLiteral("Sara"), QStringLiteral("17")));
            sellerRail(road);
        } else if (control == QLatin1String("shop payment status")) {
            shopPaymentStatus(road);
        } else if (control == QLatin1String("till payment chips")) {
            await(m_state->setStaffSection(QStringLiteral("merchant")));
            tillPaymentChips(road);
        } else if (control == QLatin1String("app lock switch")) {
            appLockSwitch(road);
        } else if (control == QLatin1String("customer filter chips")) {
            customerFilterChips(road);
        } else if (control == QLatin1String("report period chips")) {
            reportPeriodChips(road);
        } else {
            QFAIL(qPrintable(QStringLiteral("no case for ") + control));
        }
    }


    // Every screen of every module, walked by a screen reader's actions:
    // each choice it finds pressed by its press and by its toggle action,
    // compared with what a click shows, and each popup a press opens
    // checked for what a reader reaches behind it.
    void everyScreenWalkedByAReader_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("path");
        const QList<std::tuple<const char*, const char*, QStringList>> screens{
            // The home window's sidebar, with every module it opens.
            {"shop: dashboard and every module", "home merchant", {}},
            {"shop: purchase order", "home merchant", {"nav:purchases", "addPurchaseButton"}},
            {"shop: sale payment", "payment", {}},
            {"institution: dashboard and every module", "home institution", {}},
            {"institution: expense sheet", "home institution", {"nav:expenses", "addExpenseButton"}},
            {"institution: contract sheet", "home institution", {"nav:contracts", "addContractButton"}},
            {"shell: home window's books", "home books", {}},
            {"personal: debts", "debts", {}},
            {"personal: add debt", "add debt", {}},
            {"personal: entry sheet", "personal dashboard", {"action:addExpense"}},
            {"till: home", "seller", {}},
            {"till: sale dialog", "till", {}},
            {"shell: settings", "settings", {}},
            {"shell: staff account", "staff", {"addSeller"}},
        };
        for (const char* language : {"ar", "fr", "en"})
            for (const auto& [name, base, path] : screens)
                QTest::addRow("%s %s", language, name) << language << base << path;
    }
    void everyScreenWalkedByAReader()
    {
        QFETCH(QString, language);
        QFETCH(QString, base);
        QFETCH(QStringList, path);
        QList<QStringList> clicked;
        QStringList faults;
        QStringList clickOrder;
        for (const char* road : {"click", "press", "toggle"}) {
            await(m_state->setLanguage(language));
            seedBooks();
            QWidget* root = openScreen(base, path);
            QVERIFY2(root, qPrintable(QStringLiteral("not reached: ") + base + QLatin1Char(' ') + path.join(QLatin1Char(' '))));
            // A screen that reads its book first shows its choices once read.
            (void)QTest::qWaitFor([&] { return !readerChoices(root).isEmpty(); });
            Walk walk;
            walk.held = [this] { return heldChoices(); };
            (void)settledState(m_window.get(), walk);
            walk.road = QString::fromLatin1(road);
            walk.clicked = &clicked;
            walkChoices(m_window.get(), root, walk, 0, base);
            if (walk.road == QLatin1String("click")) {
                QVERIFY2(!walk.pressed.isEmpty(), "no choice found to press");
                clickOrder = walk.pressed;
                qInfo().noquote() << walk.pressed.size() << "choices," << walk.changed
                                  << "changed more than their highlight:\n  " << walk.pressed.join(QStringLiteral("\n   "));
            } else if (walk.pressed != clickOrder) {
                faults << QStringLiteral("the %1 road pressed other choices than the clicks: %2")
                              .arg(walk.road, walk.pressed.join(QStringLiteral(", ")));
            }
            faults += walk.faults;
            endRoad();
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }

    // The seller's whole road by a screen reader: every button, chip, tab
    // and rail item pressed by its accessibility action, every field typed
    // into through its accessible text, and in the results list the keys a
    // reader passes on: the cash box opened with a float, a sale paid in
    // part, the box closed.
    void theCashRegisterByAReaderAlone_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"ar", "fr", "en"})
            QTest::newRow(language) << language;
    }
    void theCashRegisterByAReaderAlone()
    {
        QFETCH(QString, language);
        await(m_state->setLanguage(language));
        await(m_state->setStaffSection(QStringLiteral("merchant")));
        await(m_state->setSellerSession(QStringLiteral("Sara"), QStringLiteral("17")));
        await(LocalDb::instance().setString(
                "ledgio_inventory",
                R"([{"id":"p1","name":"Tea","quantity":10,"sold":0,"buyPrice":1,"sellPrice":20,"barcode":"123"}])"));
        auto* home = show(new SellerHomeScreen(*m_state));
        QWidget* window = m_window.get();

        // The cash box page, and the box opened with a float of 50.
        QVERIFY(pressByReader(shownButton(home, QStringLiteral("nav_caisse"))));
        QTRY_VERIFY(shownButton(window, QStringLiteral("openButton")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("openButton"))));
        QTRY_VERIFY(window->findChild<QLineEdit*>(QStringLiteral("openingFloat")));
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("openingFloat")), QStringLiteral("50")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("openNowButton"))));
        QTRY_COMPARE(stored("seller_cash_sessions").size(), std::size_t(1));
        QTRY_VERIFY(shownButton(window, QStringLiteral("closeButton")));

        // A sale of two teas, 40 in all, of which 15 paid.
        QVERIFY(pressByReader(shownButton(home, QStringLiteral("nav_sell"))));
        QTRY_VERIFY(shownButton(window, QStringLiteral("newSaleButton")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("newSaleButton"))));
        QTRY_VERIFY(window->findChild<SellerSaleDialog*>());
        auto* dialog = window->findChild<SellerSaleDialog*>();
        QVERIFY(typeByReader(dialog->searchField(), QStringLiteral("Tea")));
        QTRY_COMPARE(dialog->resultsView()->model()->rowCount(), 1);
        QListView* results = dialog->resultsView();
        QTRY_VERIFY(results->isVisible());
        // A list's rows offer a reader no press of their own: the reader
        // passes its arrows and Return to the list it is on.
        results->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(results->hasFocus());
        QTest::keyClick(results, Qt::Key_Down);
        QTest::keyClick(results, Qt::Key_Return);
        QTRY_VERIFY(window->findChild<QLineEdit*>(QStringLiteral("saleQtyInput")));
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("saleQtyInput")), QStringLiteral("2")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("saleAddButton"))));
        QTRY_VERIFY(!window->findChild<QWidget*>(QStringLiteral("saleAddSheet")));

        // The payment tab, chosen by its tab's press.
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("saleTabs"));
        QAccessibleInterface* tabBar = readerOf(tabs->tabBar());
        QVERIFY(tabBar && tabBar->childCount() > 1);
        QAccessibleInterface* payTab = tabBar->child(1);
        QVERIFY(payTab && payTab->actionInterface());
        payTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(tabs->currentIndex(), 1);
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("statusPartial"))));
        QTRY_VERIFY(window->findChild<QLineEdit*>(QStringLiteral("paidField"))->isVisible());
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("paidField")), QStringLiteral("15")));
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("customerName")), QStringLiteral("Omar")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("saveButton"))));
        QTRY_COMPARE(stored("ledgio_sales").size(), std::size_t(1));
        const Json sale = stored("ledgio_sales")[0];
        QCOMPARE(sale["total"].get<double>(), 40.0);
        QCOMPARE(sale["paymentStatus"].get<std::string>(), std::string("partial"));
        QCOMPARE(sale["paidAmount"].get<double>(), 15.0);
        QTRY_VERIFY(!window->findChild<SellerSaleDialog*>());

        // Back to the cash box, closed.
        QVERIFY(pressByReader(shownButton(home, QStringLiteral("nav_caisse"))));
        QTRY_VERIFY(shownButton(window, QStringLiteral("closeButton")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("closeButton"))));
        QTRY_VERIFY(stored("seller_cash_sessions")[0].contains("closedAt"));
        QTRY_VERIFY(shownButton(window, QStringLiteral("openButton")));
    }
};

QTEST_MAIN(ReaderPressesTest)
#include "test_reader_presses.moc"
