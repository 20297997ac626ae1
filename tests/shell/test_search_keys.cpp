// Every search with its results under it answers the same keys, on the real
// screens of every module: Down takes the keyboard from the search into the
// results, Up on the first of them and Escape bring it back, and Return
// chooses the current result with the same outcome as a click there.
#include "core/local_db.h"
#include "documents/inst_inventory_service.h"
#include "documents/screens/inst_document_editor.h"
#include "documents/screens/inst_inventory_screen.h"
#include "documents/screens/inst_product_picker.h"
#include "documents/screens/inst_product_sheet.h"
#include "kit/navigator.h"
#include "kit/route_frame.h"
#include "merchant/customer_record.h"
#include "merchant/merchant_lists.h"
#include "merchant/screens/customers_screen.h"
#include "merchant/screens/inventory_screen.h"
#include "merchant/screens/purchase_order_editor_screen.h"
#include "merchant/screens/sales_screen.h"
#include "support/keyboard.h"
#include "support/screen_test_kit.h"
#include "support/succeeded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <functional>
#include <iterator>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Runs one table-driven test over seven screens. Each row of kScreens names a method that builds a
// screen in a fresh window, fills it with a few records and hands back a Screen: the search field,
// the text to type and two callbacks. The test drives that Screen mainly by key presses, asking
// the results callback where the focus should be and the chosen callback whether Return had its
// effect. The callbacks capture pointers to the fixture or the screen, so they are good only until
// cleanup drops the window.
Record shopProduct(const char* name, double quantity)
{
    Record item = Json::object();
    item["name"] = name;
    item["quantity"] = quantity;
    item["sold"] = 0.0;
    item["buyPrice"] = 4.0;
    item["sellPrice"] = 10.0;
    return item;
}

InstProduct instProduct(const char* id, const char* name, double qty)
{
    InstProduct product;
    product.id = id;
    product.name = name;
    product.buyPrice = 5;
    product.sellPrice = 8;
    product.qty = qty;
    return product;
}

// The route on top of the window's navigator: what a chosen result opened.
QWidget* openedRoute(QWidget* window)
{
    // A window without a navigator counts as one where nothing was opened.
    Navigator* navigator = Navigator::of(window);
    return navigator ? navigator->top() : nullptr;
}

// The focus may land on the results widget itself or on a row inside it, so the area and its
// descendants both count. Null on either side gives false: nothing has the focus, or the results
// are not built yet.
bool within(const QWidget* area, const QWidget* widget)
{
    return area && widget && (area == widget || area->isAncestorOf(widget));
}

}  // namespace

class SearchKeysTest : public QObject, protected KeyboardFixture
{
    Q_OBJECT

    MerchantLists* m_lists = nullptr;

    // One screen to drive: its search, what to type there, where its results
    // show, and whether the result was chosen as a click chooses it.
    struct Screen
    {
        // Stays null when an opener gave up; the test checks it before typing.
        QLineEdit* search = nullptr;
        QString typed;
        // Asked anew at each use, since the results may appear only after typing.
        std::function<QWidget*()> results;
        // Must be false before Return and true after it, so each opener picks a sign that typing
        // and walking through the results do not produce.
        std::function<bool()> chosen;
    };

    // Each opener calls this first: it replaces m_window, attaches the navigator that openedRoute
    // looks in and creates empty lists. placed() and the uses of m_lists depend on it having run.
    QWidget* window()
    {
        m_window = screenWindow({1280, 800});
        Navigator::attach(m_window.get());
        // Owned by the window, so m_lists is valid only until m_window is reset.
        m_lists = new MerchantLists(m_window.get());
        return m_window.get();
    }
    // `screen` in the window, which then shows with the keyboard.
    template <typename T>
    T* placed(T* screen)
    {
        // Adding to the layout makes the screen a child of the window, which then deletes it;
        // hence the bare new in the openers.
        m_window->layout()->addWidget(screen);
        // Qt gives the keyboard only to an active window, so this comes after the screen is in
        // place and before the test types.
        showActive();
        return screen;
    }

    Screen shopSale()
    {
        window();
        // Two of the three names contain "tea", which leaves a first and a second result for Down
        // to walk between.
        m_lists->inventory = {shopProduct("Green tea", 10), shopProduct("Black tea", 4), shopProduct("Sugar", 3)};
        auto* screen = placed(new SalesScreen(*m_state, *m_lists));
        return {screen->searchInput(), QStringLiteral("tea"), [screen] { return screen->resultsView(); },
                [this] { return openedRoute(m_window.get()) != nullptr; }};
    }
    Screen purchaseOrder()
    {
        window();
        m_lists->inventory = {shopProduct("Green tea", 10), shopProduct("Black tea", 4)};
        auto* screen = placed(new PurchaseOrderEditorScreen(*m_state, m_lists->inventory, m_lists->suppliers,
                                                           m_lists->purchases, std::nullopt, [] {}));
        return {screen->searchInput(), QStringLiteral("tea"), [screen] { return screen->resultsView(); },
                [this] { return openedRoute(m_window.get()) != nullptr; }};
    }
    Screen customers()
    {
        window();
        // "ka" is typed in lower case, so Karim and Kamal are found only if the search ignores
        // case; Sara does not match.
        m_lists->customers = {CustomerRecord::make(QStringLiteral("Karim"), QStringLiteral("0611")),
                              CustomerRecord::make(QStringLiteral("Kamal"), QStringLiteral("0622")),
                              CustomerRecord::make(QStringLiteral("Sara"), QStringLiteral("0633"))};
        auto* screen = placed(new CustomersScreen(*m_state, m_lists->customers, [] {}, QStringLiteral("USD")));
        return {screen->searchField(), QStringLiteral("ka"), [screen] { return screen->view(); },
                [this] { return openedRoute(m_window.get()) != nullptr; }};
    }
    Screen shopInventory()
    {
        window();
        m_lists->inventory = {shopProduct("Green tea", 10), shopProduct("Black tea", 4), shopProduct("Sugar", 3)};
        auto* screen = placed(new InventoryScreen(m_lists->inventory, [] {}, *m_state));
        // The field and the table are found by object name. Renaming either in the screen makes
        // the lookup give null, and the test fails there.
        return {screen->findChild<QLineEdit*>(QStringLiteral("searchField")), QStringLiteral("tea"),
                [screen] { return screen->findChild<QTableView*>(QStringLiteral("productsView")); },
                [this] {
                    // The form may exist before it is shown, so being found is not enough;
                    // visibility decides.
                    auto* form = m_window->findChild<QWidget*>(QStringLiteral("productForm"));
                    return form && form->isVisible();
                }};
    }
    Screen institutionInventory()
    {
        window();
        // This screen takes no list of products, so they have to be in the service's store before
        // it is built.
        for (const InstProduct& product : {instProduct("1", "Green tea", 5), instProduct("2", "Black tea", 2),
                                           instProduct("3", "Paper", 9)})
            succeeded(await(InstInventoryService::instance().upsert(product)));
        auto* screen = placed(new InstInventoryScreen(*m_state));
        // Waiting only while loading is under way matters: had the signal already gone out, wait()
        // would sit through its whole time for nothing.
        if (screen->isLoading()) {
            QSignalSpy loaded(screen, &InstInventoryScreen::loaded);
            loaded.wait(LEDGIO_TEST_WAIT_MS);
        }
        return {screen->findChild<QLineEdit*>(QStringLiteral("productSearch")), QStringLiteral("tea"),
                [screen] { return screen->findChild<QTableView*>(QStringLiteral("productRows")); },
                [this] { return topSheet<InstProductSheet>(m_window.get()) != nullptr; }};
    }
    Screen productPicker()
    {
        window();
        auto* picker = placed(new InstProductPicker(
                QStringLiteral("en"), QStringLiteral("USD"),
                {instProduct("1", "Green tea", 5), instProduct("2", "Black tea", 2), instProduct("3", "Paper", 9)},
                [](InstProductPicker::Selection) {}));
        // A ticked product stays where the keyboard is, among rows built again.
        return {picker->findChild<QLineEdit*>(QStringLiteral("pickerSearch")), QStringLiteral("tea"),
                [picker] { return picker->findChild<QWidget*>(QStringLiteral("pickerList")); },
                [picker] {
                    // Both halves are needed: the picker has recorded product "1", and the focus
                    // is on a ticked box, which fails if rebuilding the rows loses the keyboard.
                    // It also fixes the order, as Green tea has to be the first result.
                    auto* tick = qobject_cast<QCheckBox*>(QApplication::focusWidget());
                    return picker->selected("1") == 1 && tick && tick->isChecked();
                }};
    }
    Screen institutionSale()
    {
        window();
        for (const InstProduct& product : {instProduct("1", "Green tea", 5), instProduct("2", "Black tea", 2),
                                           instProduct("3", "Paper", 9)})
            succeeded(await(InstInventoryService::instance().upsert(product)));
        auto* editor = placed(new InstDocumentEditor(*m_state, QStringLiteral("invoice"), std::nullopt, true, false));
        // Typing before the editor has its data could find nothing. On a timeout the empty Screen
        // makes the test fail at its first check.
        if (!QTest::qWaitFor([editor] { return editor->refsLoaded(); }))
            return {};
        auto* search = editor->findChild<QLineEdit*>(QStringLiteral("productSearch"));
        // The line is added, and the keyboard is back on the emptied search.
        return {search, QStringLiteral("tea"),
                [editor] { return editor->findChild<QWidget*>(QStringLiteral("matchesCard")); },
                [editor, search] {
                    return editor->document().lines.size() == 1 && search->hasFocus() && search->text().isEmpty();
                }};
    }

    struct Named
    {
        const char* name;
        // A pointer to a member function, called on the running test object with ->*.
        Screen (SearchKeysTest::*open)();
    };
    // The data table carries only the index of a row here; the name labels the row in the test
    // output.
    static constexpr Named kScreens[] = {
            {"shop sale's products", &SearchKeysTest::shopSale},
            {"purchase order's products", &SearchKeysTest::purchaseOrder},
            {"customers", &SearchKeysTest::customers},
            {"shop inventory", &SearchKeysTest::shopInventory},
            {"institution inventory", &SearchKeysTest::institutionInventory},
            {"institution product picker", &SearchKeysTest::productPicker},
            {"institution sale's products", &SearchKeysTest::institutionSale},
    };


private Q_SLOTS:
    void initTestCase() { startKeys({.documentServices = true, .owner = true}); }
    void cleanup()
    {
        // The window goes first, so no screen is left to react while the stores are emptied. The
        // next row then starts without the products saved by this one.
        m_window.reset();
        wipeStores();
    }
    void cleanupTestCase() { stopKeys(); }

    void downWalksAndReturnChoosesAsAClickDoes_data()
    {
        QTest::addColumn<int>("screen");
        for (int i = 0; i < int(std::size(kScreens)); ++i)
            QTest::newRow(kScreens[i].name) << i;
    }
    void downWalksAndReturnChoosesAsAClickDoes()
    {
        QFETCH(int, screen);
        const Screen s = (this->*kScreens[screen].open)();
        // An opener that gave up returns {}, whose empty std::function members would throw when
        // called; this turns that into a readable failure.
        QVERIFY2(s.search && s.results && s.chosen, "the screen did not open with its search");
        s.search->setFocus(Qt::OtherFocusReason);
        // press() is given only a key and no widget, so here and below each step waits for the
        // focus to arrive before the next key is sent.
        QTRY_VERIFY(s.search->hasFocus());
        QTest::keyClicks(s.search, s.typed);
        QTRY_VERIFY(s.results() && s.results()->isVisible());

        // Down goes in, Up from the first result comes back, as does Escape.
        QVERIFY(press(Qt::Key_Down));
        QTRY_VERIFY2(within(s.results(), focused()), qPrintable(QDebug::toString(focused())));
        // Remembered for screens whose results are row widgets. The comparison further down also
        // requires that walking away and back does not replace that row.
        QWidget* first = focused();
        QVERIFY(press(Qt::Key_Up));
        QTRY_COMPARE(focused(), s.search);
        QVERIFY(press(Qt::Key_Down));
        QTRY_VERIFY(within(s.results(), focused()));
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(focused(), s.search);
        // Escape may also close a page, so it has to stop at the results and leave the navigator
        // empty.
        QVERIFY2(!openedRoute(m_window.get()), "Escape in the results left the screen");

        // Down walks on and Up comes back to the first; Return chooses it.
        QVERIFY(press(Qt::Key_Down));
        QTRY_VERIFY(within(s.results(), focused()));
        // A round trip from row 0 to row 1 and back. If this Down did not move, the Up after it
        // would leave row 0 for the search, and the focus check below would fail.
        QVERIFY(press(Qt::Key_Down));
        QVERIFY(press(Qt::Key_Up));
        QTRY_VERIFY(within(s.results(), focused()));
        // An item view keeps the focus itself while its current row changes, so the row number is
        // compared. Row widgets take the focus one by one, so there the focused widget is.
        if (auto* view = qobject_cast<QAbstractItemView*>(s.results()))
            QCOMPARE(view->currentIndex().row(), 0);
        else
            QCOMPARE(focused(), first);
        // Without this, a result already chosen by Down or Up would pass as chosen by Return.
        QVERIFY(!s.chosen());
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(s.chosen());
    }
};

QTEST_MAIN(SearchKeysTest)
#include "test_search_keys.moc"
