// Every control of the shop screens that a keyboard reaches or a screen
// reader can press has a name: the dashboard, each module popup over a
// seeded store, and the cells of their lists, walked the way a screen reader
// walks the accessibility tree.
#include "core/app_state.h"
#include "core/local_db.h"
#include "kit/navigator.h"
#include "merchant/screens/merchant_screen.h"
#include "merchant/screens/sales_screen.h"
#include "support/accessible_walk.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QTest>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

// Builds a MerchantScreen over seeded stores in a fresh window, opens a popup where the row asks
// for one, and walks the accessibility tree down from the top widget. Controls without a name and
// texts that are cut off go into one list, which must end empty. The platform and the app state
// live for the whole run, while the window and the stored records are made and dropped around each
// test row.
class AccessibleNamesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;

    // Waits for the write to finish, so the records are in the store before a screen starts
    // loading its lists.
    static void store(const char* key, const char* text) { await(LocalDb::instance().setString(key, text)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    // Tears down in the reverse of the order of creation: the screens in the window refer to the
    // state, and the state was started on top of the platform.
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    // Qt Test calls this before each data row, so each module starts from the same records. Each
    // list gets at least one record, because an empty list would have no cells to walk.
    void init()
    {
        await(m_state->setOwnerSession());
        // Tea carries the barcode 123 that the sale test scans, and Rice is the name that its
        // search for "r" can find.
        store("ledgio_inventory",
              R"([{"id":"p1","name":"Tea","quantity":10,"sold":3,"buyPrice":1,"sellPrice":2,"barcode":"123"},)"
              R"({"id":"p2","name":"Rice","quantity":1,"buyPrice":2,"sellPrice":3,"lowStock":5}])");
        store("ledgio_sales",
              R"([{"id":"s1","invoiceName":"Ali","total":6.0,"paymentStatus":"paid","date":"2026-03-05T09:00:00.000",)"
              R"("items":[{"name":"Tea","quantity":3,"price":2}]}])");
        store("ledgio_customers", R"([{"id":"c1","name":"Sara","phone":"0550","debt":5.0}])");
        store("ledgio_suppliers", R"([{"id":"u1","name":"Omar","phone":"0660"}])");
        store("ledgio_purchases",
              R"([{"id":"o1","supplier":"Omar","total":20.0,"date":"2026-03-04T09:00:00.000",)"
              R"("items":[{"name":"Tea","quantity":10,"price":2}]}])");
        store("ledgio_expenses", R"([{"id":"e1","title":"Rent","amount":50.0,"date":"2026-03-01T09:00:00.000"}])");
        store("ledgio_cash_transactions",
              R"([{"id":"t1","type":"in","amount":150.5,"reason":"Start","date":"2026-03-01T08:00:00.000"}])");
    }
    // Qt Test also calls this after a failed row. The window goes before the stores are wiped, so
    // no screen is left open over records that vanish.
    void cleanup()
    {
        m_window.reset();
        wipeStores();
    }

    // The empty module stands for the dashboard itself, with no popup opened. The other names are
    // passed to navigate() as they are.
    void everyControlOfTheShopScreensHasAName_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("dashboard") << QString();
        for (const char* module : {"inventory", "invoices", "customers", "suppliers", "purchases", "expenses",
                                   "cashbox", "sales"})
            QTest::newRow(module) << QString::fromLatin1(module);
    }
    void everyControlOfTheShopScreensHasAName()
    {
        QFETCH(QString, module);
        m_window = screenWindow({1280, 800});
        // The window is the parent and so deletes the screen; the raw pointer is good until
        // m_window is reset.
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        // Loading ends in the event loop, so the test waits for it; the lists have to be filled
        // before their cells can be walked.
        QTRY_VERIFY(!screen->lists().loading());
        if (!module.isEmpty()) {
            MerchantScreen::navigate(module);
            QTRY_COMPARE(screen->openScreens(), 1);
            Navigator* navigator = Navigator::find(m_window.get());
            QVERIFY(navigator && navigator->top());
            QVERIFY(waitForOpenedRoutes(navigator->top()));  // the popup's lists laid out
        }
        // Only the top route is walked, not the dashboard beneath it. Both branches are cast
        // because the conditional operator needs one common type.
        QWidget* top = module.isEmpty() ? static_cast<QWidget*>(screen)
                                        : static_cast<QWidget*>(Navigator::find(m_window.get())->top());
        // The walk reaches controls once the popup has opened.
        int checked = 0;
        QStringList nameless;
        // QTRY_VERIFY evaluates this again on each attempt, so the count is set back to 0 and the
        // list replaced each time. Requiring checked > 0 keeps a tree that is still empty from
        // passing as one without nameless controls.
        QTRY_VERIFY((checked = 0, nameless = namelessControls(QAccessible::queryAccessibleInterface(top), checked),
                     checked > 0));
        // Added once, after the wait has succeeded, so that missing names and cut texts are
        // reported in the same failure message.
        nameless += textsCutOff(top);
        QVERIFY2(nameless.isEmpty(), qPrintable(QLatin1String("\n  ") + nameless.join(QLatin1String("\n  "))));
    }

    // The sale popup is walked as it is used: the search with its found
    // products, the cart's lines with their price, quantity, steppers and
    // delete, the tool bar's save, then the payment sheet over it.
    void everyControlOfTheSalePopupHasAName()
    {
        m_window = screenWindow({1280, 800});
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        QTRY_VERIFY(!screen->lists().loading());
        MerchantScreen::navigate(QStringLiteral("sales"));
        QTRY_COMPARE(screen->openScreens(), 1);
        auto* sale = m_window->findChild<SalesScreen*>();
        QVERIFY(sale);
        sale->addScannedCode(QStringLiteral("123"));
        sale->addScannedCode(QStringLiteral("123"));
        QTest::keyClicks(sale->searchInput(), QStringLiteral("r"));
        QTRY_VERIFY(sale->resultsView()->isVisible());
        QVERIFY(waitForOpenedRoutes(sale));  // laid out

        // A failed check in here returns from the lambda alone; the test is marked as failed but
        // its body goes on. The expected controls must also turn up among those reached, because a
        // control that the walk skips would never be reported as nameless.
        const auto walk = [](QWidget* top, const QList<QWidget*>& expected) {
            int checked = 0;
            QList<QObject*> reached;
            const QStringList nameless =
                    namelessControls(QAccessible::queryAccessibleInterface(top), checked, &reached) + textsCutOff(top);
            QVERIFY2(nameless.isEmpty(), qPrintable(QLatin1String("\n  ") + nameless.join(QLatin1String("\n  "))));
            for (QWidget* control : expected) {
                QVERIFY(control);
                QVERIFY2(reached.contains(control), qPrintable(control->metaObject()->className()
                                                                + QStringLiteral(" \"") + control->accessibleName()
                                                                + QLatin1Char('"')));
            }
        };
        // Found by its English accessible name, which works because the state was started in
        // English. Hidden fields of that name are passed over.
        auto* quantity = [sale]() -> QLineEdit* {
            for (auto* field : sale->findChildren<QLineEdit*>())
                if (field->accessibleName() == QLatin1String("Quantity") && field->isVisible())
                    return field;
            return nullptr;
        }();
        QToolButton* save = nullptr;
        for (auto* tool : m_window->findChildren<QToolButton*>(QStringLiteral("toolAction")))
            if (tool->toolTip() == QLatin1String("Save"))
                save = tool;
        QList<QWidget*> cartControls = {sale->searchInput(), sale->resultsView(), quantity, save};
        // The buttons are looked up under the parent of the quantity field, which limits them to
        // the ones beside it.
        for (auto* button : quantity->parentWidget()->findChildren<QToolButton*>())
            cartControls << button;  // − and +
        walk(Navigator::find(m_window.get())->top(), cartControls);

        // The payment sheet, with every field shown.
        save->click();
        QWidget* payment = nullptr;
        // The assignment is part of the condition, so the lookup is repeated until the dialog
        // exists and the pointer is then ready for use.
        QTRY_VERIFY((payment = m_window->findChild<QWidget*>(QStringLiteral("paymentDialog"))));
        // Partial payment is chosen before the walk because the customer and paid amount fields
        // are among the controls it must reach.
        m_window->findChild<QAbstractButton*>(QStringLiteral("status_partial"))->click();
        QVERIFY(waitForOpenedRoutes(payment));
        // The ancestor check proves that the top route is the payment sheet and not the sale popup
        // under it, so the walk starts in the right place.
        RouteFrame* sheet = Navigator::of(payment)->top();
        QVERIFY(sheet->isAncestorOf(payment));
        QList<QWidget*> paymentControls;
        // A name that matches no child puts a null pointer in the list, and walk() fails on it
        // before anything is read from it.
        for (const char* name : {"invoiceNameInput", "status_paid", "status_partial", "status_debt", "customerNameInput",
                                 "customerPhoneInput", "paidAmountInput", "paymentCancel", "saveButton"})
            paymentControls << payment->findChild<QWidget*>(QLatin1String(name));
        walk(sheet, paymentControls);
    }
};

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(AccessibleNamesTest)
#include "test_accessible_names.moc"
