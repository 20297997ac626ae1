// Every screen of every module walked by a screen reader's actions, in
// Arabic, French and English: each choice the reader finds there (a
// switch, chip, tab, radio-like button, check box or sidebar item) pressed
// by the reader's press and by its toggle, with what the window then shows
// and what its screens hold compared to what a click makes them show and
// hold; and nothing behind a popup a press opens left for the reader to
// reach. The sidebars open every module of the shop and the institution.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/date_time.h"
#include "core/detached.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "institution/screens/inst_expense_sheet.h"
#include "kit/app_lifecycle.h"
#include "kit/desktop_nav.h"
#include "kit/inert_cover.h"
#include "kit/keyboard_habits.h"
#include "kit/navigator.h"
#include "merchant/invoice_save_service.h"
#include "merchant/purchase_order_editor.h"
#include "merchant/screens/payment_dialog.h"
#include "merchant/screens/purchase_order_editor_screen.h"
#include "personal/debts_service.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/personal_dashboard.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_home_screen.h"
#include "seller/screens/seller_sale_dialog.h"
#include "seller/screens/seller_sale_pay_tab.h"
#include "seller/staff_silent_sync.h"
#include "shell/home_screen.h"
#include "shell/seller_account_dialog.h"
#include "shell/settings_screen.h"
#include "shell/user_management_screen.h"
#include "support/accessible_walk.h"
#include "support/reader_roads.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/succeeded.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <tuple>

using namespace ledgio;
using namespace ledgio::test;

class ReaderWalkTest : public QObject, protected ReaderRoads
{
    Q_OBJECT

    std::unique_ptr<AppState> m_homeState;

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
        QVERIFY(startRoads());
        // As the program does at start: a modal dialog leaves nothing
        // behind it to press.
        KeyboardHabits::install();
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_homeState.reset();
        stopRoads();
    }
    void init() { QVERIFY(beginRoad()); }
    void cleanup()
    {
        endRoad();
        Clock::setFixed(std::nullopt);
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
            {"institution: invoice line", "home institution", {"nav:inst_invoices", "newDocumentButton", "addServiceButton"}},
            {"shell: home window's books", "home books", {}},
            {"personal: debts", "debts", {}},
            {"personal: add debt", "add debt", {}},
            {"personal: entry sheet", "personal dashboard", {"action:addExpense"}},
            {"till: home", "seller", {}},
            {"till: sale dialog", "till", {}},
            {"shell: settings", "settings", {}},
            {"shell: staff account", "staff", {"addSeller"}},
        };
        // LEDGIO_TEST_LANGUAGE walks one language alone ("ar", "fr" or "en").
        QStringList languages{QStringLiteral("ar"), QStringLiteral("fr"), QStringLiteral("en")};
        if (const QString asked = qEnvironmentVariable("LEDGIO_TEST_LANGUAGE"); !asked.isEmpty())
            languages = {asked};
        for (const QString& language : languages)
            for (const auto& [name, base, path] : screens)
                QTest::addRow("%s %s", qPrintable(language), name) << language << base << path;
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
            ReaderWalk walk;
            walk.held = [this] { return heldChoices(); };
            (void)settledState(m_window.get(), walk);
            walk.road = QString::fromLatin1(road);
            walk.clicked = &clicked;
            walkChoices(m_window.get(), root, walk, base);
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
};

QTEST_MAIN(ReaderWalkTest)
#include "test_reader_walk.moc"
