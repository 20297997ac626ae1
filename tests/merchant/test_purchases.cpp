// Purchase orders: the order rules, receiving, the shared text and PDF, the
// purchases list and the order editor driven through their widgets.
#include "core/audit.h"
#include "core/app_state.h"
#include "core/detached.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "kit/confirm_delete_dialog.h"
#include "core/number_text.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/press_and_hold.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "merchant/merchant_lists.h"
#include "merchant/purchase_export_service.h"
#include "merchant/purchase_list_model.h"
#include "merchant/purchase_order.h"
#include "merchant/purchase_order_editor.h"
#include "merchant/screens/merchant_screen.h"
#include "merchant/screens/purchase_order_editor_screen.h"
#include "merchant/screens/purchase_row_delegate.h"
#include "merchant/screens/purchases_screen.h"
#include "support/fake_document_services.h"
#include "support/save_gate.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QAccessible>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The parse result is dereferenced without a check, so the text handed in must be valid JSON. It
// is meant for literals written out in the tests, not for text that may fail to parse.
Record json(const char* text)
{
    return *parseJson(text);
}

// Builds an inventory record that sells at twice its buy price, so product("Rice", 4) buys at 5
// and sells at 10. It leaves out sellPrice2, sellPrice3 and lowStockThreshold, which is why tests
// that compare the dump of a whole product use one made by createProduct() instead.
Record product(const char* name, std::int64_t quantity, double buy = 5.0)
{
    Record item = Json::object();
    item["name"] = name;
    item["buyPrice"] = buy;
    item["sellPrice"] = buy * 2;
    item["quantity"] = quantity;
    item["sold"] = 0;
    return item;
}

// The empty transactions list gives a received credit order a place to add its entry.
// receivingEdgeCases() writes its supplier by hand to cover one that has neither this list nor a
// debt.
Record supplier(const char* name, double debt, const char* phone = "")
{
    Record s = Json::object();
    s["name"] = name;
    s["phone"] = phone;
    s["debt"] = debt;
    s["transactions"] = Json::array();
    return s;
}

// A received order on credit of 5 Rice at 20 from Ali.
Record receivedRiceOrder()
{
    // Only the order itself is here: 5 × 20 makes the total of 100. The stock and debt that
    // receiving it once moved are not, so a test that edits this order must choose inventory and
    // supplier figures that stand for the state after the goods came in.
    return json(R"({"supplier":"Ali","onCredit":true,"note":"","date":"2025-01-05T10:00:00.000","status":"received",
                    "items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0}],"total":100.0,
                    "receivedDate":"2025-01-06T09:00:00.000"})");
}

// The instant at which init() holds the clock, also passed straight to save() and receive(). Since
// both are the same, a stored date can be compared with kNow.toIso() as exact text.
const DateTime kNow = DateTime::fromLocalParts(2025, 3, 7, 9, 5, 30, 250000);

// An empty reader, for saves with no line fields on a screen. save() then takes the figures the
// editor's lines already hold, such as those set by applyQty() or addFromSheet().
PurchaseOrderEditor::FieldReader noFields()
{
    return {};
}

}  // namespace

// Works on two levels. The rule tests run PurchaseOrderEditor, PurchaseOrder and
// PurchaseExportService on local record lists, with no widgets. The screen tests fill m_lists,
// open a screen inside m_window, drive its widgets by object name and read the result back from
// the store through stored(). Platform, services and state are made once for the whole run;
// window, lists, stores and save counters are new for each test and each data row.
class PurchasesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Lives for the whole run, so what it records would pile up from test to test; init() clears
    // its lists for that reason.
    std::unique_ptr<FakeDocumentServices> m_services;
    std::unique_ptr<AppState> m_state;
    // Parent of the lists and of the screens under test. Resetting it in cleanup() takes them all
    // down, so no test deletes its screens itself.
    std::unique_ptr<QWidget> m_window;
    // A plain pointer to an object that has m_window as its parent. It is valid from init() until
    // cleanup() resets the window, and must not be used or deleted outside that span.
    MerchantLists* m_lists = nullptr;
    // Saves started on m_lists. Screen tests compare it to prove that an action saved exactly
    // once, or not at all; stored() compares it with m_savesDone to learn that nothing is still
    // being written.
    int m_saves = 0;
    // Held by a shared pointer so that the saveFinished handler can own the counter too. init()
    // puts a new one here for each test, and the old one lives on as long as a handler still holds
    // it.
    std::shared_ptr<int> m_savesDone = std::make_shared<int>(0);

    // Counts the saves the screen asks the lists for, and those that ended.
    void countSaves()
    {
        // The handler captures this copy and not the member, so a save that ends late counts
        // towards the test that started it and never towards the next one.
        std::shared_ptr<int> done = m_savesDone;
        // Every save must name these three lists in this order, since an order, its stock and its
        // debt are written together. When the comparison fails, the macro returns from the lambda
        // before the count goes up.
        connect(m_lists, &MerchantLists::saveStarted, m_lists, [this](const QStringList& keys) {
            QCOMPARE(keys, (QStringList{"ledgio_purchases", "ledgio_inventory", "ledgio_suppliers"}));
            ++m_saves;
        });
        connect(m_lists, &MerchantLists::saveFinished, m_lists, [done] { ++*done; });
    }
    // The list as the store holds it once every save has ended.
    RecordList stored(const char* key)
    {
        // The wait sits in a lambda because QTRY_COMPARE leaves with a plain return, which does
        // not compile in a function that returns a list. On a timeout only the lambda ends: the
        // test is marked failed and the list is still read.
        [&] { QTRY_COMPARE(*m_savesDone, m_saves); }();
        // Read from the store and not from m_lists, so a change that was made in memory but never
        // written is noticed.
        return await(LedgioDataManager::loadList(key));
    }
    PurchasesScreen* openList()
    {
        // The tests fill m_lists before they call this, so the screen starts with the orders in
        // place. The window becomes the owner, and the events are run once so that the table has
        // its rows and layout before a test reads or clicks them.
        auto* screen = new PurchasesScreen(*m_state, *m_lists, m_window.get());
        screen->resize(m_window->size());
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }
    // Looks through the whole window at any depth and gives the first child with that name and
    // type, or null. Tests use the null as well: waiting for !find(...) is how they know that a
    // sheet has gone.
    template <typename T>
    T* find(const char* name) const
    {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    // Presses the button through its click(), which does nothing on a disabled one. A missing
    // button fails the test, but the macro returns from this helper only, so the calling test runs
    // on to its next line.
    void click(const char* name)
    {
        auto* button = find<QAbstractButton>(name);
        QVERIFY2(button, name);
        button->click();
        QCoreApplication::processEvents();
    }
    QString snackText() const { return snackTextIn(m_window.get()); }
    // The row's actions have no widgets to find by name, so the click is aimed by position. The
    // row's own key list tells which button is wanted and the delegate tells where it lies. In a
    // pending row with edit, add_to_inventory, share and delete, "share" is button 2 of 4; once
    // the row is received it is button 1 of 3.
    void clickRowAction(QTableView* view, int row, const QString& key)
    {
        // Runs pending layout work first, since visualRect() must give the place the row has now.
        // After a receive or a delete the rows may just have changed.
        QCoreApplication::processEvents();
        const QModelIndex index = view->model()->index(row, PurchaseListModel::ActionsColumn);
        const QStringList keys = index.data(PurchaseListModel::ActionKeysRole).toStringList();
        const int at = int(keys.indexOf(key));
        // An action the row does not offer gives -1. Stopping here names the missing key instead
        // of clicking at a place computed from a negative position.
        QVERIFY2(at >= 0, qPrintable(key));
        const QRect button = PurchaseRowDelegate::buttonRect(view->visualRect(index), at, int(keys.size()),
                                                            view->layoutDirection());
        // The click goes to the viewport because visualRect() answers in the viewport's
        // coordinates; sent to the view itself it would be off by the header and the frame.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // Runs once, before the first test. The platform and the fake services are put in place before
    // the state is started, and cleanupTestCase() resets the state before the platform.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
    }
    void init()
    {
        // Empties what earlier tests stored, so that stored() and the loads of a screen see only
        // what the current test wrote.
        wipeStores();
        Clock::setFixed(kNow);
        m_saves = 0;
        // Must come before countSaves(), whose handler keeps a copy of this pointer. The other way
        // round the handler would count on the old counter and stored() would wait until it timed
        // out.
        m_savesDone = std::make_shared<int>(0);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        // The window is really shown because later checks ask for visible widgets, mouse hits,
        // focus and painted pixels. Its size stays the same, so positions in the table do not vary
        // between tests.
        m_window->show();
        m_lists = new MerchantLists(m_window.get());
        countSaves();
        m_services->share->files.clear();
        m_services->share->texts.clear();
        m_services->launcher->opened.clear();
        m_services->launcher->openable.clear();
    }
    void cleanup()
    {
        // Takes the screens and m_lists with it. The events run next let work that was still
        // queued finish now, before init() builds the next window.
        m_window.reset();
        QCoreApplication::processEvents();
        // Ends the fixed time set by init(), so it does not reach beyond the test.
        Clock::setFixed(std::nullopt);
    }
    void cleanupTestCase()
    {
        m_state.reset();
        m_platform.reset();
    }

    // --- the order rules ---------------------------------------------------------
    void addingAProductTwiceKeepsOneLine();
    // Qt Test calls a slot ending in _data first and then runs the test of the same name once per
    // row. init() and cleanup() run around every row, so rows cannot affect each other.
    void openingAnOrder_data();
    void openingAnOrder();
    void newProductFromTheOrder();
    void newProductRefusals_data();
    void newProductRefusals();
    void saveAppliesTheFieldBounds_data();
    void saveAppliesTheFieldBounds();
    void saveRefusesFieldsThatDoNotRead_data();
    void saveRefusesFieldsThatDoNotRead();
    void editingAPendingOrderMovesNothing();
    void editingAReceivedOrderMovesStockByTheDifference();
    void editingAReceivedOrderMovesDebt_data();
    void editingAReceivedOrderMovesDebt();
    void legacyOrderGainsItems();

    // --- receiving ---------------------------------------------------------------
    void receivingACreditOrder();
    void receivingMatchesTrimmedNamesOnly();
    void receivingEdgeCases();
    void receivingNeedsEveryProduct();

    // --- sharing -----------------------------------------------------------------
    void purchaseTextLayout();
    void purchaseTextOfOlderOrders();
    void supplierPhoneLookup();

    // --- screens -----------------------------------------------------------------
    void listShowsTotalsAndReceives();
    void listRefusesAnOrderWithAMissingProduct();
    void receivedStockIsSaidOnlyOnceStored();
    void listDeletesWithoutTouchingStock();
    void listSharesTextWhatsAppAndPdf();
    void editorBuildsAndSavesAnOrder();
    void editorLineFieldsFollowEnter();
    void addSheetRefusesAtTheKey_data();
    void addSheetRefusesAtTheKey();
    void totalsAreTheSumOfTheShownRows_data();
    void totalsAreTheSumOfTheShownRows();
    void editorNewProductSheet();
    void editorAsksBeforeChangesAreLost();
    void frameLendsItsListsToThePurchasesList();
};

// --- the order rules -------------------------------------------------------------

void PurchasesTest::addingAProductTwiceKeepsOneLine()
{
    // A product has at most one line in an order. Adding it again raises that line's quantity and
    // gives the whole line the newest price; the earlier units do not keep theirs.
    RecordList inventory{product("Rice", 0, 6.0)};
    RecordList suppliers, orders;
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::nullopt);
    // The argument is the product's position in the inventory, not a line number. The sheet it
    // returns is handed back to addFromSheet() together with the two texts as typed.
    auto sheet = editor.addSheetFor(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->shownPrice, 6.0);
    QCOMPARE(editor.addFromSheet(*sheet, QStringLiteral("0"), QStringLiteral("6")).problem, NumberProblem::Zero);
    QVERIFY(editor.lines().empty());
    QVERIFY(editor.addFromSheet(*sheet, QStringLiteral("3"), QStringLiteral("6")));
    sheet = editor.addSheetFor(0);
    QCOMPARE(sheet->shownPrice, 6.0);
    // 3 at 6 followed by 2 at 7.5 gives one line of 5 × 7.5 = 37.5. Keeping both prices would have
    // made 18 + 15 = 33.
    QVERIFY(editor.addFromSheet(*sheet, QStringLiteral("2"), QStringLiteral("7.5")));
    QCOMPARE(editor.lines().size(), std::size_t(1));
    // The comparison is on the dumped text, so the order of the fields and the whole-number form
    // of qty count as well as the values.
    QCOMPARE(dumpJson(editor.lines()[0]), std::string(R"({"name":"Rice","qty":5,"price":7.5,"total":37.5})"));
    QCOMPARE(editor.total(), 37.5);

    // An unreadable quantity, a price that is no number or below 0 are
    // refused with their reason; a blank price is the product's buy price;
    // numbers are read as people type them.
    sheet = editor.addSheetFor(0);
    QCOMPARE(editor.addFromSheet(*sheet, QStringLiteral("x"), QStringLiteral("6")).problem, NumberProblem::NotANumber);
    QCOMPARE(editor.addFromSheet(*sheet, QStringLiteral("1"), QStringLiteral("-3")).problem, NumberProblem::Negative);
    QCOMPARE(editor.addFromSheet(*sheet, QStringLiteral("-3"), QStringLiteral("6")).problem, NumberProblem::Negative);
    QCOMPARE(editor.addFromSheet(*sheet, QStringLiteral("1"), QStringLiteral("abc")).problem, NumberProblem::NotANumber);
    // The comma is read as a decimal mark, so this is one and a half units. It is refused for not
    // being whole, and is not taken for 15 or cut to 1.
    QCOMPARE(editor.addFromSheet(*sheet, QStringLiteral("1,5"), QStringLiteral("6")).problem, NumberProblem::NotWhole);
    QCOMPARE(editor.addFromSheet(*sheet, QStringLiteral("3"), QStringLiteral("1000000000000")).problem, NumberProblem::TooLarge);
    QCOMPARE(dumpJson(editor.lines()[0]), std::string(R"({"name":"Rice","qty":5,"price":7.5,"total":37.5})"));
    // An Arabic-Indic 3 with a blank price: the quantity goes from 5 to 8, and the price of the
    // whole line falls back from 7.5 to the product's 6, which makes 48.
    QVERIFY(editor.addFromSheet(*sheet, QString::fromUtf8("٣"), QString()));
    QCOMPARE(dumpJson(editor.lines()[0]), std::string(R"({"name":"Rice","qty":8,"price":6.0,"total":48.0})"));
    sheet = editor.addSheetFor(0);
    // This digit is the Persian form of 1, a different character from the Arabic-Indic one, and
    // the price uses a decimal comma. 8 + 1 = 9 units at 6.25 make 56.25.
    QVERIFY(editor.addFromSheet(*sheet, QString::fromUtf8("۱"), QStringLiteral("6,25")));
    QCOMPARE(dumpJson(editor.lines()[0]), std::string(R"({"name":"Rice","qty":9,"price":6.25,"total":56.25})"));
}

void PurchasesTest::openingAnOrder_data()
{
    QTest::addColumn<QString>("orders");
    QTest::addColumn<QString>("suppliers");
    // -1 stands for no position at all, which opens a new order; 0 and up are positions in the
    // list of orders.
    QTest::addColumn<int>("editIndex");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("lines");

    const QString two = QStringLiteral(R"([{"name":"Ali","debt":0.0},{"name":"Omar","debt":0.0}])");
    QTest::newRow("new order, first supplier") << "[]" << two << -1 << "Ali" << "[]";
    QTest::newRow("no suppliers") << "[]" << "[]" << -1 << "" << "[]";
    // A supplier stored as an empty text is a choice and stays empty. Only a record without the
    // field falls back to the first supplier, as the next row shows.
    QTest::newRow("empty supplier kept")
        << R"([{"supplier":"","items":[{"product":"Tea","quantity":2,"price":3.0}]}])" << two << 0 << ""
        << R"([{"name":"Tea","qty":2,"price":3.0,"total":6.0}])";
    // Inside an items list a line without a quantity counts as 1, so the total is 3.
    QTest::newRow("no supplier field: first supplier")
        << R"([{"items":[{"product":"Tea","price":3.0}]}])" << two << 0 << "Ali"
        << R"([{"name":"Tea","qty":1,"price":3.0,"total":3.0}])";
    // An older order keeps its one product on the record itself. There a missing quantity is read
    // as 0, unlike in an items list, and the line total is worked out anew as 0 × 3, so the stored
    // 9 is not used.
    QTest::newRow("older order without quantity")
        << R"([{"supplier":"Omar","product":"Tea","price":3.0,"total":9.0}])" << two << 0 << "Omar"
        << R"([{"name":"Tea","qty":0,"price":3.0,"total":0.0}])";
    // The fraction is cut and not rounded: 2.7 becomes 2. The total follows the cut quantity, 2 ×
    // 4 = 8, and the stored 10.8 is dropped.
    QTest::newRow("real quantity cut")
        << R"([{"supplier":"Omar","items":[{"product":"Tea","quantity":2.7,"price":4.0,"total":10.8}]}])" << two << 0
        << "Omar" << R"([{"name":"Tea","qty":2,"price":4.0,"total":8.0}])";
    // The list holds one order, so position 1 is past its end. The editor then starts a new order
    // with the first supplier and no lines, and takes nothing from the order of Omar.
    QTest::newRow("position past the end: new order")
        << R"([{"supplier":"Omar","items":[{"product":"Tea","quantity":2,"price":4.0}]}])" << two << 1 << "Ali"
        << "[]";
}

void PurchasesTest::openingAnOrder()
{
    QFETCH(QString, orders);
    QFETCH(QString, suppliers);
    QFETCH(int, editIndex);
    QFETCH(QString, supplier);
    QFETCH(QString, lines);
    RecordList inventory;
    RecordList supplierList = parseJson(suppliers.toStdString())->get<RecordList>();
    RecordList orderList = parseJson(orders.toStdString())->get<RecordList>();
    PurchaseOrderEditor editor(inventory, supplierList, orderList,
                               editIndex < 0 ? std::nullopt : std::optional<std::size_t>(editIndex));
    QCOMPARE(editor.supplierName(), supplier);
    // Both sides go through the same dump, so a quantity that became 2.0 instead of 2 would show
    // as a difference.
    QCOMPARE(dumpJson(Json(editor.lines())), dumpJson(*parseJson(lines.toStdString())));
    // No row has an onCredit field, so this also checks that a missing one means cash.
    QVERIFY(!editor.onCredit());
}

void PurchasesTest::newProductFromTheOrder()
{
    // A deleted product stays in the inventory list with a stamp on it, so it still holds position
    // 0 and its name is still taken.
    RecordList inventory{product("Rice", 4)};
    Audit::stampDeleted(inventory[0], "Owner", Audit::kDeleted);
    RecordList suppliers, orders;
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::nullopt);

    // Every figure is passed as typed text. The name is trimmed when stored, the two blank extra
    // prices become 0.0, and a low-stock threshold of 0 leaves that field out of the record.
    PurchaseOrderEditor::NewProduct tea{QStringLiteral(" Tea "), QStringLiteral("2"), QStringLiteral("3"), QString(),
                                        QString(), QStringLiteral("0")};
    auto outcome = editor.createProduct(tea);
    QCOMPARE(outcome.kind, PurchaseOrderEditor::NewProductOutcome::Created);
    // New products go to the end of the list. The index returned is what addSheetFor() needs next
    // to offer the product for the order.
    QCOMPARE(outcome.productIndex, std::size_t(1));
    QCOMPARE(dumpJson(inventory[1]),
             std::string(R"({"name":"Tea","buyPrice":2.0,"sellPrice":3.0,"sellPrice2":0.0,"sellPrice3":0.0,"quantity":0,"sold":0})"));

    tea.name = QStringLiteral("Coffee");
    // A threshold above 0 is written, as the last field of the record.
    tea.lowStockThreshold = QStringLiteral("4");
    tea.sellPrice2 = QStringLiteral("2.5");
    editor.createProduct(tea);
    QCOMPARE(dumpJson(inventory[2]),
             std::string(R"({"name":"Coffee","buyPrice":2.0,"sellPrice":3.0,"sellPrice2":2.5,"sellPrice3":0.0,"quantity":0,"sold":0,"lowStockThreshold":4})"));

    // "rice " names the deleted Rice: nothing is created.
    tea.name = QStringLiteral("rice ");
    // This lookup trims and ignores case, so "rice " finds "Rice" even though it is deleted, and
    // its index is returned in place of a second record. Receiving is stricter: there the case of
    // a name counts.
    outcome = editor.createProduct(tea);
    QCOMPARE(outcome.kind, PurchaseOrderEditor::NewProductOutcome::Existing);
    QCOMPARE(outcome.productIndex, std::size_t(0));
    QCOMPARE(inventory.size(), std::size_t(3));

    // Blanks alone are no name. The answer is Nothing and not Refused, so there is no reason to
    // show.
    tea.name = QStringLiteral("   ");
    QCOMPARE(editor.createProduct(tea).kind, PurchaseOrderEditor::NewProductOutcome::Nothing);
    QCOMPARE(inventory.size(), std::size_t(3));
}

void PurchasesTest::newProductRefusals_data()
{
    QTest::addColumn<QString>("buy");
    QTest::addColumn<QString>("sell");
    // Each row expects either a message key or a number problem, never both: the key is for a
    // price that breaks a pricing rule, the problem for a text that cannot be read as a number.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("problem");
    const int none = int(NumberProblem::None);
    // A typed 0 and a blank both count as no buy price and share one message.
    QTest::newRow("buy 0") << "0" << "3" << "buy_price_required" << none;
    QTest::newRow("buy blank") << "" << "3" << "buy_price_required" << none;
    // Letters are no buy price at all: the reason says so.
    QTest::newRow("buy letters") << "abc" << "3" << "" << int(NumberProblem::NotANumber);
    QTest::newRow("sell equals buy") << "2" << "2" << "price_equal_error" << none;
    QTest::newRow("sell below buy") << "2" << "1.5" << "price_error" << none;
}

void PurchasesTest::newProductRefusals()
{
    QFETCH(QString, buy);
    QFETCH(QString, sell);
    QFETCH(QString, key);
    QFETCH(int, problem);
    RecordList inventory, suppliers, orders;
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::nullopt);
    // The sell price is the only thing that differs between the last two rows: 2 against a buy
    // price of 2 is equal, 1.5 is below it, and each has its own message. A refusal must leave the
    // inventory empty.
    const auto outcome = editor.createProduct({QStringLiteral("Tea"), buy, sell, {}, {}, QStringLiteral("0")});
    QCOMPARE(outcome.kind, PurchaseOrderEditor::NewProductOutcome::Refused);
    QCOMPARE(outcome.messageKey, key);
    QCOMPARE(int(outcome.problem), problem);
    QVERIFY(inventory.empty());
}

void PurchasesTest::saveAppliesTheFieldBounds_data()
{
    QTest::addColumn<QString>("qtyText");
    QTest::addColumn<QString>("priceText");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("price");
    QTest::newRow("as typed") << "3" << "7.25" << 3 << 7.25;
    // A price of 0 is accepted, as for free goods, while a quantity of 0 is refused in
    // saveRefusesFieldsThatDoNotRead().
    QTest::newRow("price 0 is free") << "2" << "0" << 2 << 0.0;
    // Covers the Arabic decimal mark as well as the digits; both are read like 7.25.
    QTest::newRow("Arabic-Indic digits and mark") << QString::fromUtf8("٣") << QString::fromUtf8("٧٫٢٥") << 3 << 7.25;
    QTest::newRow("decimal comma") << "3" << "7,25" << 3 << 7.25;
}

void PurchasesTest::saveAppliesTheFieldBounds()
{
    QFETCH(QString, qtyText);
    QFETCH(QString, priceText);
    QFETCH(int, quantity);
    QFETCH(double, price);
    // save() takes its figures from the texts the reader returns, so what stands in the fields
    // wins over what the lines held. As the order was already received, the change also has to
    // reach stock and debt.
    RecordList inventory{product("Rice", 10)};
    RecordList suppliers{supplier("Ali", 0.0)};
    RecordList orders{receivedRiceOrder()};
    // The price drops to 4 and the total to 5 × 4 = 20, which is then the old amount that the save
    // takes off the debt of the supplier.
    orders[0]["items"][0]["price"] = 4.0;
    orders[0]["total"] = 20.0;
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::size_t(0));
    // save() asks for the texts of a line by its name. With one line in the order the name can be
    // ignored here.
    const auto fields = [&](const std::string&) { return PurchaseOrderEditor::FieldTexts{qtyText, priceText}; };
    QCOMPARE(editor.save(fields, QString(), QStringLiteral("Owner"), kNow), PurchaseOrderEditor::SaveOutcome::Saved);
    const Json& line = orders[0]["items"][0];
    QCOMPARE(line["quantity"].get<int>(), quantity);
    QCOMPARE(line["price"].get<double>(), price);
    QCOMPARE(orders[0]["total"].get<double>(), quantity * price);
    // Stock and debt follow the bounded figures.
    QCOMPARE(inventory[0]["quantity"].get<int>(), 10 + quantity - 5);
    // With 3 at 7.25 the stock goes to 10 + 3 - 5 = 8 and the debt to 21.75 - 20 = 1.75. With 2 at
    // price 0 the debt ends at -20: it may fall below zero.
    QCOMPARE(suppliers[0]["debt"].get<double>(), quantity * price - 20.0);
}

void PurchasesTest::saveRefusesFieldsThatDoNotRead_data()
{
    QTest::addColumn<QString>("qtyText");
    QTest::addColumn<QString>("priceText");
    QTest::addColumn<int>("problem");
    QTest::newRow("letters") << "x" << "4" << int(NumberProblem::NotANumber);
    // A line of 0 buys nothing: it is refused, never stored as 1.
    QTest::newRow("quantity 0") << "0" << "4" << int(NumberProblem::Zero);
    // A return is its own action, never a negative line.
    QTest::newRow("negative quantity") << "-6" << "4" << int(NumberProblem::Negative);
    QTest::newRow("a fraction of a unit") << "2.5" << "4" << int(NumberProblem::NotWhole);
    QTest::newRow("negative price") << "2" << "-9" << int(NumberProblem::Negative);
    // A 1 with 400 zeros is more than a double can hold, so the text must be refused as too large
    // and must not turn into infinity.
    QTest::newRow("price beyond the limit") << "2" << QString(QStringLiteral("1") + QString(400, QLatin1Char('0'))) << int(NumberProblem::TooLarge);
    // Each figure passes alone; the line does not: 3 × 930,000,000,000 is 2.79 × 10^12. The limit
    // therefore has to be checked on the product too.
    QTest::newRow("line total beyond the limit") << "3" << "930000000000" << int(NumberProblem::TooLarge);
}

void PurchasesTest::saveRefusesFieldsThatDoNotRead()
{
    QFETCH(QString, qtyText);
    QFETCH(QString, priceText);
    QFETCH(int, problem);
    RecordList inventory{product("Rice", 10)};
    RecordList suppliers{supplier("Ali", 0.0)};
    RecordList orders{receivedRiceOrder()};
    // Taken as text before the editor opens the order, so the comparison after the refused save
    // covers every field of the record.
    const std::string before = dumpJson(Json(orders));
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::size_t(0));
    const auto fields = [&](const std::string&) { return PurchaseOrderEditor::FieldTexts{qtyText, priceText}; };
    QCOMPARE(editor.save(fields, QString(), QStringLiteral("Owner"), kNow), PurchaseOrderEditor::SaveOutcome::Refused);
    QCOMPARE(int(editor.refusal().problem), problem);
    // The refusal names the line as well as the problem, so that the message can point at the
    // right product in an order with several lines.
    QCOMPARE(editor.refusal().lineName, QStringLiteral("Rice"));
    // Nothing of the save is kept: order, stock and debt as they were.
    QCOMPARE(dumpJson(Json(orders)), before);
    QCOMPARE(inventory[0]["quantity"].get<int>(), 10);
    QCOMPARE(suppliers[0]["debt"].get<double>(), 0.0);
}

void PurchasesTest::editingAPendingOrderMovesNothing()
{
    // Goods that have not come in have moved nothing yet, so a change to a pending order stays
    // within the order: stock remains 10 and debt 50.
    RecordList inventory{product("Rice", 10)};
    RecordList suppliers{supplier("Ali", 50.0)};
    Record order = receivedRiceOrder();
    order["status"] = "pending";
    order.erase("receivedDate");
    RecordList orders{order};
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::size_t(0));
    // The first argument is the position of the line in the order, the second its new quantity.
    editor.applyQty(0, 2);
    QCOMPARE(editor.save(noFields(), QStringLiteral("  rush  "), QStringLiteral("Owner"), kNow),
             PurchaseOrderEditor::SaveOutcome::Saved);
    QCOMPARE(orders.size(), std::size_t(1));
    // The note is trimmed, the total becomes 2 × 20 = 40, and the date and status stay. Unlike a
    // received order, it gets no edited mark and no stamp of who changed it.
    QCOMPARE(dumpJson(orders[0]),
             std::string(R"({"supplier":"Ali","onCredit":true,"note":"rush","date":"2025-01-05T10:00:00.000","status":"pending",)"
                         R"("items":[{"product":"Rice","quantity":2,"price":20.0,"total":40.0}],"total":40.0})"));
    QCOMPARE(inventory[0]["quantity"].get<int>(), 10);
    QCOMPARE(suppliers[0]["debt"].get<double>(), 50.0);

    // Saving without lines changes nothing.
    PurchaseOrderEditor empty(inventory, suppliers, orders, std::nullopt);
    // An order needs at least one line. The outcome has its own value, apart from Refused, and no
    // empty order is added to the list.
    QCOMPARE(empty.save(noFields(), QString(), QString(), kNow), PurchaseOrderEditor::SaveOutcome::NoItems);
    QCOMPARE(orders.size(), std::size_t(1));
}

void PurchasesTest::editingAReceivedOrderMovesStockByTheDifference()
{
    // The product took the goods under a name with a trailing blank.
    RecordList inventory{product("Rice ", 20), product("Sugar", 7), product("Salt", 3)};
    // The order had put 5 Rice and 4 Salt into stock and 104 on the debt. The save must apply only
    // the differences between old and new lines; adding the new quantities in full would count the
    // goods twice.
    RecordList suppliers{supplier("Ali", 100.0)};
    RecordList orders{receivedRiceOrder()};
    orders[0]["items"].push_back(json(R"({"product":"Salt","quantity":4,"price":1.0,"total":4.0})"));
    orders[0]["total"] = 104.0;
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::size_t(0));
    editor.applyQty(0, 3);          // Rice 5 -> 3
    editor.applyPrice(0, 25.0);     // a price alone moves no stock
    editor.removeLine(1);           // Salt removed
    // Here 1 is Sugar's position in the inventory, while the 1 passed to removeLine() just above
    // is a position among the order's lines.
    auto sheet = editor.addSheetFor(1);  // Sugar added
    editor.addFromSheet(*sheet, QStringLiteral("2"), QStringLiteral("3"));
    QCOMPARE(editor.save(noFields(), QString(), QStringLiteral("Owner"), kNow), PurchaseOrderEditor::SaveOutcome::Saved);
    // Rice goes from 5 to 3, so 20 - 2 = 18, and the name still matches although the product ends
    // in a blank. Sugar is new: 7 + 2 = 9. Salt is gone from the order: 3 - 4 = -1, since stock
    // may go below zero when goods were sold in the meantime.
    QCOMPARE(inventory[0]["quantity"].get<int>(), 18);
    QCOMPARE(inventory[1]["quantity"].get<int>(), 9);
    QCOMPARE(inventory[2]["quantity"].get<int>(), -1);
    const Record& saved = orders[0];
    // An edit does not receive the order again: the status and both dates stay as they were, and
    // only the edit stamps are new.
    QCOMPARE(textOf(saved, "status"), std::string("received"));
    QCOMPARE(textOf(saved, "receivedDate"), std::string("2025-01-06T09:00:00.000"));
    QCOMPARE(textOf(saved, "date"), std::string("2025-01-05T10:00:00.000"));
    QVERIFY(saved["edited"] == Json(true));
    // Stamped now, after every stamp made before it in the same instant.
    const auto editedAt = DateTime::parse(textOf(saved, "lastEditedAt"));
    QVERIFY(editedAt && *editedAt >= kNow && *editedAt < kNow.addMicros(1'000'000));
    QCOMPARE(textOf(saved, "lastEditedBy"), std::string("Owner"));
    QCOMPARE(saved["total"].get<double>(), 81.0);
    // The old total comes off and the new one goes on: 3 × 25 + 2 × 3 = 81, so 100 - 104 + 81 =
    // 77.
    QCOMPARE(suppliers[0]["debt"].get<double>(), 100.0 - 104.0 + 81.0);
    // An edit corrects the debt figure alone. Only receiving adds an entry to the list of
    // transactions.
    QCOMPARE(suppliers[0]["transactions"].size(), std::size_t(0));
}

void PurchasesTest::editingAReceivedOrderMovesDebt_data()
{
    QTest::addColumn<bool>("oldCredit");
    QTest::addColumn<QString>("oldSupplier");
    QTest::addColumn<bool>("newCredit");
    QTest::addColumn<QString>("newSupplier");
    QTest::addColumn<double>("aliDebt");
    QTest::addColumn<double>("omarDebt");
    // Ali owes 100 for the order, Omar 30 of his own; the order becomes 3 × 20.
    QTest::newRow("credit, same supplier") << true << "Ali" << true << "Ali" << 60.0 << 30.0;
    // Cash now, so the old 100 is taken off and nothing is put on.
    QTest::newRow("switched to cash") << true << "Ali" << false << "Ali" << 0.0 << 30.0;
    // The old amount leaves the old supplier and the new one lands on the new supplier: Ali 100 -
    // 100 = 0, Omar 30 + 60 = 90.
    QTest::newRow("supplier switched") << true << "Ali" << true << "Omar" << 0.0 << 90.0;
    // The order was paid in cash, so it had added nothing to take back: 100 + 60 = 160.
    QTest::newRow("cash to credit") << false << "Ali" << true << "Ali" << 160.0 << 30.0;
    // The old supplier is no longer in the list, so there is nobody to take the 100 off. Ali's own
    // 100 stays, and Omar still gets the new 60.
    QTest::newRow("old supplier gone") << true << "Gone" << true << "Omar" << 100.0 << 90.0;
    // The old amount is taken back all the same; the new one has no supplier to land on and is
    // dropped.
    QTest::newRow("credit without supplier") << true << "Ali" << true << "" << 0.0 << 30.0;
}

void PurchasesTest::editingAReceivedOrderMovesDebt()
{
    QFETCH(bool, oldCredit);
    QFETCH(QString, oldSupplier);
    QFETCH(bool, newCredit);
    QFETCH(QString, newSupplier);
    QFETCH(double, aliDebt);
    QFETCH(double, omarDebt);
    RecordList inventory{product("Rice", 5)};
    RecordList suppliers{supplier("Ali", 100.0), supplier("Omar", 30.0)};
    RecordList orders{receivedRiceOrder()};
    orders[0]["onCredit"] = oldCredit;
    orders[0]["supplier"] = toStd(oldSupplier);
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::size_t(0));
    // The name comes from the order even when no supplier in the list has it, as in the row with
    // "Gone".
    QCOMPARE(editor.supplierName(), oldSupplier);
    editor.setOnCredit(newCredit);
    editor.setSupplierName(newSupplier);
    editor.applyQty(0, 3);
    editor.save(noFields(), QString(), QStringLiteral("Owner"), kNow);
    QCOMPARE(suppliers[0]["debt"].get<double>(), aliDebt);
    QCOMPARE(suppliers[1]["debt"].get<double>(), omarDebt);
    // Stock follows the quantity alone, 5 + 3 - 5 = 3, whoever the supplier is and however the
    // order is paid.
    QCOMPARE(inventory[0]["quantity"].get<int>(), 3);
    QCOMPARE(textOf(orders[0], "supplier"), toStd(newSupplier));
}

void PurchasesTest::legacyOrderGainsItems()
{
    RecordList inventory{product("Tea", 0)};
    RecordList suppliers;
    // The older form: product, quantity and price stand on the record itself, with no items,
    // supplier or status.
    RecordList orders{json(R"({"product":"Tea","quantity":4,"price":2.5,"total":10.0,"date":"2024-02-01T08:00:00.000"})")};
    PurchaseOrderEditor editor(inventory, suppliers, orders, std::size_t(0));
    QCOMPARE(editor.lines().size(), std::size_t(1));
    editor.save(noFields(), QString(), QString(), kNow);
    // Saving keeps the old fields in place and adds the newer ones after them, so the line is then
    // stored in both forms. A missing status becomes pending, and the supplier is empty because
    // the list has none to offer.
    QCOMPARE(dumpJson(orders[0]),
             std::string(R"({"product":"Tea","quantity":4,"price":2.5,"total":10.0,"date":"2024-02-01T08:00:00.000",)"
                         R"("supplier":"","onCredit":false,"note":"","status":"pending",)"
                         R"("items":[{"product":"Tea","quantity":4,"price":2.5,"total":10.0}]})"));

    // A new order goes to the head of the list, dated now.
    PurchaseOrderEditor fresh(inventory, suppliers, orders, std::nullopt);
    // The dereference relies on position 0 being in the inventory, which holds Tea.
    fresh.addFromSheet(*fresh.addSheetFor(0), QStringLiteral("1"), QStringLiteral("2"));
    fresh.save(noFields(), QString(), QString(), kNow);
    QCOMPARE(orders.size(), std::size_t(2));
    QCOMPARE(textOf(orders[0], "date"), kNow.toIso());
    QCOMPARE(textOf(orders[0], "status"), std::string("pending"));
    // The mark is only for changes to a received order, so a first save must not set it.
    QVERIFY(!orders[0].contains("edited"));
}

// --- receiving ---------------------------------------------------------------------

void PurchasesTest::receivingACreditOrder()
{
    RecordList inventory{product("Rice", 10), product("Sugar", 1)};
    RecordList suppliers{supplier("Ali", 30.0)};
    Record order = json(R"({"supplier":"Ali","onCredit":true,"note":"","date":"2025-03-01T08:00:00.000","status":"pending",
                            "items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0},
                                     {"product":"Sugar","quantity":2,"price":10.0,"total":20.0}],"total":120.0})");
    // Receiving does everything in one step: it adds each line to its product, 10 + 5 and 1 + 2,
    // adds the order's total to the supplier's debt, 30 + 120, and marks the order. The text
    // passed in becomes the start of the note in the supplier's entry.
    QVERIFY(PurchaseOrder::receive(order, inventory, suppliers, QStringLiteral("Purchases"), kNow));
    QCOMPARE(inventory[0]["quantity"].get<int>(), 15);
    QCOMPARE(inventory[1]["quantity"].get<int>(), 3);
    QCOMPARE(suppliers[0]["debt"].get<double>(), 150.0);
    QCOMPARE(suppliers[0]["transactions"].size(), std::size_t(1));
    const Json& entry = suppliers[0]["transactions"][0];
    // One entry covers the whole order and not one per line. Its note lists each product with its
    // quantity, parted by an Arabic comma whatever the language.
    QCOMPARE(dumpJson(entry), std::string(R"({"amount":120.0,"note":"Purchases: Rice ×5، Sugar ×2","date":")")
                                  + kNow.toIso() + "\"}");
    QCOMPARE(textOf(order, "status"), std::string("received"));
    // The order and the entry carry the same instant, so the two can be matched up.
    QCOMPARE(textOf(order, "receivedDate"), textOf(entry, "date"));

    // A second receive does nothing.
    const RecordList before = inventory;
    // The received status guards the order: the call answers false and adds neither stock nor debt
    // a second time.
    QVERIFY(!PurchaseOrder::receive(order, inventory, suppliers, QStringLiteral("Purchases"), kNow.addMicros(5)));
    QVERIFY(inventory == before);
    QCOMPARE(suppliers[0]["debt"].get<double>(), 150.0);
    QCOMPARE(suppliers[0]["transactions"].size(), std::size_t(1));
}

void PurchasesTest::receivingMatchesTrimmedNamesOnly()
{
    RecordList inventory{product("rice", 0), product("Rice ", 0), product("Rice", 0)};
    // Being deleted does not take a product out of the matching. Leaving it in first place is what
    // makes the check below tell the two apart.
    Audit::stampDeleted(inventory[1], "Owner", Audit::kDeleted);
    RecordList suppliers;
    // The blank before "Rice" is trimmed away on the order's side just as the one after it is on
    // the product's side. The quantity of 4.9 is cut to 4, not rounded to 5.
    Record order = json(R"({"items":[{"product":" Rice","quantity":4.9}],"total":0.0})");
    QVERIFY(PurchaseOrder::receive(order, inventory, suppliers, QStringLiteral("Purchases"), kNow));
    // Case counts; the deleted product comes first and takes the goods.
    QCOMPARE(inventory[0]["quantity"].get<int>(), 0);
    QCOMPARE(inventory[1]["quantity"].get<int>(), 4);
    QCOMPARE(inventory[2]["quantity"].get<int>(), 0);
}

void PurchasesTest::receivingEdgeCases()
{
    // A supplier without entries gets a list; a cash order touches no supplier;
    // an older single-line order receives its product.
    RecordList inventory{product("Tea", 1)};
    RecordList suppliers{json(R"({"name":"Ali","phone":""})")};
    // Neither a status nor a date is needed to receive an order: a missing status does not count
    // as received.
    Record credit = json(R"({"supplier":"Ali","onCredit":true,"items":[{"product":"Tea","quantity":1}],"total":9.0})");
    PurchaseOrder::receive(credit, inventory, suppliers, QStringLiteral("Purchases"), kNow);
    QCOMPARE(suppliers[0]["transactions"].size(), std::size_t(1));
    // The supplier had no debt field either; it is read as 0, so the first 9 makes the debt.
    QCOMPARE(suppliers[0]["debt"].get<double>(), 9.0);

    Record cash = json(R"({"supplier":"Ali","onCredit":false,"items":[{"product":"Tea","quantity":1}],"total":5.0})");
    PurchaseOrder::receive(cash, inventory, suppliers, QStringLiteral("Purchases"), kNow);
    QCOMPARE(suppliers[0]["debt"].get<double>(), 9.0);

    // "Nobody" is not in the list. That does not stop the order: the goods come in and the debt is
    // put on no one, whereas a missing product would stop it.
    Record legacy = json(R"({"supplier":"Nobody","onCredit":true,"product":"Tea","quantity":3,"price":1.0,"total":3.0})");
    PurchaseOrder::receive(legacy, inventory, suppliers, QStringLiteral("Purchases"), kNow);
    // The three orders add up on one product: 1 + 1 + 1 + 3 = 6.
    QCOMPARE(inventory[0]["quantity"].get<int>(), 6);
    QCOMPARE(textOf(legacy, "status"), std::string("received"));
    QCOMPARE(textOf(legacy, "receivedDate"), kNow.toIso());
    QCOMPARE(suppliers[0]["debt"].get<double>(), 9.0);
}

void PurchasesTest::receivingNeedsEveryProduct()
{
    // "Sugar" was renamed since the order was written; an empty line names nothing.
    RecordList inventory{product("Rice", 10), product("Brown sugar", 1)};
    RecordList suppliers{supplier("Ali", 30.0)};
    Record order = json(R"({"supplier":"Ali","onCredit":true,"status":"pending",
                            "items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0},
                                     {"product":"Sugar","quantity":2,"price":10.0,"total":20.0},
                                     {"product":" Sugar ","quantity":1},{"quantity":1}],"total":120.0})");
    // The names come in the order of the lines and as written there, blanks included, so that a
    // message can show what the order says. A line without a product gives an empty name.
    QCOMPARE(PurchaseOrder::missingProducts(order, inventory),
             (QStringList{QStringLiteral("Sugar"), QStringLiteral(" Sugar "), QString()}));
    const RecordList inventoryBefore = inventory;
    const RecordList suppliersBefore = suppliers;
    const Record orderBefore = order;
    // All or nothing: Rice is in the inventory and could be received, but its stock must stay too.
    // A half received order could not be received again without counting Rice twice.
    QVERIFY(!PurchaseOrder::receive(order, inventory, suppliers, QStringLiteral("Purchases"), kNow));
    QVERIFY(inventory == inventoryBefore);
    QVERIFY(suppliers == suppliersBefore);
    QVERIFY(order == orderBefore);

    // Once the products are there, the order is received whole.
    inventory.push_back(product("Sugar", 0));
    // A product with an empty name matches the line that has none, which clears the last missing
    // name.
    inventory.push_back(product("", 0));
    QVERIFY(PurchaseOrder::missingProducts(order, inventory).isEmpty());
    QVERIFY(PurchaseOrder::receive(order, inventory, suppliers, QStringLiteral("Purchases"), kNow));
    QCOMPARE(inventory[0]["quantity"].get<int>(), 15);
    // Both spellings, "Sugar" and " Sugar ", end at the same product: 0 + 2 + 1 = 3.
    QCOMPARE(inventory[2]["quantity"].get<int>(), 3);
    QCOMPARE(textOf(order, "status"), std::string("received"));
}

// --- sharing ----------------------------------------------------------------------

void PurchasesTest::purchaseTextLayout()
{
    // The second line has no total of its own, so the text has to work out 2 × 7.5 = 15. The note
    // has blanks at both ends and the date has seconds, and neither must show.
    const Record order = json(R"({"supplier":"Ali","onCredit":true,"note":"  deliver friday ","date":"2024-03-07T09:05:44.120",
        "status":"pending","items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0},
                                    {"product":"Sugar","quantity":2,"price":7.5}],"total":115.0})");
    const QString rule(13, QChar(0x2500));
    // Whole amounts are written without decimals, others with two, hence 20 USD beside 7.50 USD.
    // Date and note come last because either can be left out.
    const QStringList expected = {
        QStringLiteral("📦 Purchase Order"),
        rule,
        QStringLiteral("Supplier: Ali"),
        rule,
        QStringLiteral("• Rice  ×5  ×20 USD  = 100 USD"),
        QStringLiteral("• Sugar  ×2  ×7.50 USD  = 15 USD"),
        rule,
        QStringLiteral("Total: 115 USD"),
        QStringLiteral("Payment: Credit"),
        QStringLiteral("07/03/2024 09:05"),
        QStringLiteral("deliver friday"),
    };
    // The text ends with a line break after the last line, which join() does not add.
    QCOMPARE(PurchaseExportService::buildText(order, QStringLiteral("USD"), QStringLiteral("en")),
             expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void PurchasesTest::purchaseTextOfOlderOrders()
{
    // What is missing is read as nothing: no quantity gives 0, and the total is 0 as well. A date
    // that cannot be read leaves its line out, so the text ends at the payment, which is cash when
    // the record does not say.
    const Record legacy = json(R"({"product":"Tea","price":2.0,"date":"not a date"})");
    const QString text = PurchaseExportService::buildText(legacy, QStringLiteral("EUR"), QStringLiteral("en"));
    QVERIFY(text.contains(QStringLiteral("• Tea  ×0  ×2 EUR  = 0 EUR\n")));
    QVERIFY(text.contains(QStringLiteral("Supplier: \n")));
    QVERIFY(text.endsWith(QStringLiteral("Total: 0 EUR\nPayment: Cash\n")));
    // The name is built from the product on the record itself, which only the older orders have.
    // An order with items falls back to "purchase_purchase"; listSharesTextWhatsAppAndPdf() sees
    // that name in its file.
    QCOMPARE(PurchaseExportService::pdfName(legacy), QStringLiteral("purchase_Tea"));
    QCOMPARE(PurchaseExportService::pdfName(json(R"({"items":[]})")), QStringLiteral("purchase_purchase"));
    QCOMPARE(PurchaseOrder::dateText(QStringLiteral("2024-03-07T09:05:44")), QStringLiteral("07/03/2024 09:05"));
    // Only the stored ISO form is read. A date already in the shown form gives an empty text and
    // not a guess at day and month.
    QCOMPARE(PurchaseOrder::dateText(QStringLiteral("07/03/2024")), QString());
}

void PurchasesTest::supplierPhoneLookup()
{
    const RecordList suppliers{json(R"({"name":"Ali"})"), json(R"({"name":"ali","phone":"111"})"),
                               json(R"({"name":"Ali","phone":"+961 222"})"), json(R"({"name":"Ali","phone":"333"})")};
    // The first supplier of that exact name with a phone wins. The Ali without one is passed over,
    // "ali" is another name, and the search ends at +961 222 before it reaches 333.
    QCOMPARE(PurchaseOrder::supplierPhone(suppliers, json(R"({"supplier":"Ali"})")), QStringLiteral("+961 222"));
    QCOMPARE(PurchaseOrder::supplierPhone(suppliers, json(R"({"supplier":"ALI"})")), QString());
    QCOMPARE(PurchaseOrder::supplierPhone(suppliers, json(R"({})")), QString());
}

// --- screens ----------------------------------------------------------------------

void PurchasesTest::listShowsTotalsAndReceives()
{
    m_lists->inventory = {product("Rice", 10), product("Sugar", 0)};
    m_lists->suppliers = {supplier("Ali", 0.0)};
    m_lists->purchases = {
        json(R"({"supplier":"Ali","onCredit":true,"note":"","date":"2025-03-01T08:00:00.000","status":"pending",
                 "items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0},
                          {"product":"Sugar","quantity":2,"price":10.0,"total":20.0}],"total":120.0})"),
        json(R"({"supplier":"Omar","onCredit":false,"status":"received","edited":true,"items":[],"total":30.0})")};
    auto* screen = openList();
    // The first two cards are sums of money by status, the third is the number of orders.
    QCOMPARE(screen->cardTexts(), (QStringList{QStringLiteral("Pending Purchases|120 USD"),
                                               QStringLiteral("Received Purchases|30 USD"),
                                               QStringLiteral("Purchases|2")}));
    auto* model = screen->view()->model();
    // The first column is headed by what it shows, not by the editor's prompt.
    QCOMPARE(model->headerData(PurchaseListModel::SupplierColumn, Qt::Horizontal).toString(), QStringLiteral("Supplier"));
    // Counts the lines of the order, here 2, and not the 5 + 2 = 7 units.
    QCOMPARE(model->index(0, PurchaseListModel::SupplierColumn).data(RowRoles::SubText).toString(),
             QStringLiteral("2 Total Items"));
    QCOMPARE(model->index(0, PurchaseListModel::DateColumn).data().toString(), QStringLiteral("01/03/2025 08:00"));
    QCOMPARE(model->index(0, PurchaseListModel::PaymentColumn).data(RowRoles::Tag).toString(), QStringLiteral("Credit"));
    QCOMPARE(model->index(1, PurchaseListModel::StatusColumn).data(RowRoles::SubText).toString(),
             QString::fromUtf8("• Edited"));
    // A received row no longer offers add_to_inventory, so the goods cannot be taken in twice from
    // the list.
    QCOMPARE(model->index(1, PurchaseListModel::ActionsColumn).data(PurchaseListModel::ActionKeysRole).toStringList(),
             (QStringList{"edit", "share", "delete"}));

    // Each row is framed in the colour of its status: orange while pending.
    const auto frameColour = [screen](int row) {
        // The frame is painted by the delegate and can only be checked in the picture. The pixel
        // lies one below the top edge of the total cell, in the middle of its width, so it hits
        // the line of the frame and not the text.
        QTableView* view = screen->view();
        const QRect cell = view->visualRect(view->model()->index(row, PurchaseListModel::TotalColumn));
        return view->viewport()->grab().toImage().pixelColor(cell.center().x(), cell.top() + 1);
    };
    QCOMPARE(frameColour(0), LedgioTheme::colour(ColourRole::WarningText));
    QCOMPARE(frameColour(1), LedgioTheme::colour(ColourRole::SuccessText));

    clickRowAction(screen->view(), 0, QStringLiteral("add_to_inventory"));
    // The message follows the end of the save, which runs on its own, so it is waited for and not
    // read at once.
    QTRY_COMPARE(snackText(), QStringLiteral("Stock updated successfully"));
    QCOMPARE(frameColour(0), LedgioTheme::colour(ColourRole::SuccessText));
    QCOMPARE(m_saves, 1);
    // The received card rises by the order just taken in: 30 + 120 = 150.
    QCOMPARE(screen->cardTexts().at(1), QStringLiteral("Received Purchases|150 USD"));
    QCOMPARE(model->index(0, PurchaseListModel::ActionsColumn).data(PurchaseListModel::ActionKeysRole).toStringList(),
             (QStringList{"edit", "share", "delete"}));

    // What the store holds now.
    const RecordList inventory = stored("ledgio_inventory");
    QCOMPARE(inventory[0]["quantity"].get<int>(), 15);
    QCOMPARE(inventory[1]["quantity"].get<int>(), 2);
    const RecordList suppliers = stored("ledgio_suppliers");
    QCOMPARE(suppliers[0]["debt"].get<double>(), 120.0);
    QCOMPARE(textOf(suppliers[0]["transactions"][0], "date"), kNow.toIso());
    const RecordList purchases = stored("ledgio_purchases");
    QCOMPARE(textOf(purchases[0], "status"), std::string("received"));
    QCOMPARE(textOf(purchases[0], "receivedDate"), kNow.toIso());

    // Receiving again does nothing.
    screen->addToInventory(0);
    // The row is received by now. A second call straight to the screen, past the missing button,
    // must end before it reaches a save.
    QCOMPARE(m_saves, 1);
}

void PurchasesTest::receivedStockIsSaidOnlyOnceStored()
{
    m_lists->inventory = {product("Rice", 10)};
    m_lists->suppliers = {supplier("Ali", 0.0)};
    m_lists->purchases = {
        json(R"({"supplier":"Ali","onCredit":true,"note":"","date":"2025-03-01T08:00:00.000","status":"pending",
                 "items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0}],"total":100.0})")};
    // Holds the save back from the moment it begins, so it has to be in place before the click.
    // That opens the gap in which the lists have changed but the store has not.
    SaveGate gate(*m_lists);
    auto* screen = openList();
    clickRowAction(screen->view(), 0, QStringLiteral("add_to_inventory"));
    // The save has reached the gate and waits there. Without this wait the check for an empty
    // message could pass merely because nothing had started.
    QTRY_COMPARE(gate.runs, 1);
    // The store has not taken the stock yet: nothing says it has.
    QVERIFY(m_lists->saving());
    QCOMPARE(snackText(), QString());

    gate.release();
    QTRY_COMPARE(snackText(), QStringLiteral("Stock updated successfully"));
    QCOMPARE(await(LedgioDataManager::loadList("ledgio_inventory"))[0]["quantity"].get<int>(), 15);
}

void PurchasesTest::listRefusesAnOrderWithAMissingProduct()
{
    m_lists->inventory = {product("Rice", 10), product("Brown sugar", 1)};
    m_lists->suppliers = {supplier("Ali", 0.0)};
    m_lists->purchases = {
        json(R"({"supplier":"Ali","onCredit":true,"status":"pending",
                 "items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0},
                          {"product":"Sugar","quantity":2,"price":10.0,"total":20.0},
                          {"product":"\u202Eelppa","quantity":1,"price":1.0,"total":1.0}],"total":121.0})")};
    // Copies to compare with afterwards: a refused receive must change none of the three lists,
    // the order's status included.
    const RecordList inventory = m_lists->inventory;
    const RecordList suppliers = m_lists->suppliers;
    const RecordList purchases = m_lists->purchases;
    auto* screen = openList();
    clickRowAction(screen->view(), 0, QStringLiteral("add_to_inventory"));
    // Orange, with each missing product by name (isolated, its own controls dropped).
    const QString fsi(QChar(0x2068));
    // Each name stands between an opening and a closing isolate, so its direction cannot reorder
    // the rest of the message. The third product starts with a right-to-left override, which would
    // turn "elppa" round on screen and is left out of the message.
    const QString pdi(QChar(0x2069));
    QCOMPARE(snackText(), QStringLiteral("Nothing was received: these products are not in the inventory: ") + fsi
                              + QStringLiteral("Sugar") + pdi + QStringLiteral(", ") + fsi + QStringLiteral("elppa") + pdi);
    QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Warning).name(QColor::HexArgb)));
    QVERIFY(m_lists->inventory == inventory);
    QVERIFY(m_lists->suppliers == suppliers);
    QVERIFY(m_lists->purchases == purchases);
    QCOMPARE(m_saves, 0);
    QCOMPARE(screen->cardTexts().at(0), QStringLiteral("Pending Purchases|121 USD"));
    // The order stays as it was, so the user can add the missing product and press the same button
    // again.
    QCOMPARE(screen->view()->model()->index(0, PurchaseListModel::ActionsColumn).data(PurchaseListModel::ActionKeysRole)
                 .toStringList(),
             (QStringList{"edit", "add_to_inventory", "share", "delete"}));
}

void PurchasesTest::listDeletesWithoutTouchingStock()
{
    m_lists->inventory = {product("Rice", 15)};
    m_lists->suppliers = {supplier("Ali", 100.0)};
    m_lists->purchases = {receivedRiceOrder()};
    auto* screen = openList();
    clickRowAction(screen->view(), 0, QStringLiteral("delete"));
    auto* dialog = m_window->findChild<ConfirmDeleteDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete Purchase"));
    QCOMPARE(dialog->informativeText(), QStringLiteral("Delete this purchase order?"));
    dialog->cancelButton()->click();
    QCOMPARE(m_lists->purchases.size(), std::size_t(1));
    // The cancelled dialog must be gone before the next click, or the search below could find the
    // old one instead of the new.
    QTRY_VERIFY(!m_window->findChild<ConfirmDeleteDialog*>());
    clickRowAction(screen->view(), 0, QStringLiteral("delete"));
    QTRY_VERIFY(m_window->findChild<ConfirmDeleteDialog*>());
    m_window->findChild<ConfirmDeleteDialog*>()->deleteButton()->click();
    QVERIFY(m_lists->purchases.empty());
    QCOMPARE(screen->emptyText(), QStringLiteral("No purchases"));
    QVERIFY(stored("ledgio_purchases").empty());
    // The order had been received, yet deleting it gives nothing back: the 15 units and the debt
    // of 100 stay. Removing an order from the list is not a return of goods.
    QCOMPARE(stored("ledgio_inventory")[0]["quantity"].get<int>(), 15);
    QCOMPARE(stored("ledgio_suppliers")[0]["debt"].get<double>(), 100.0);
}

void PurchasesTest::listSharesTextWhatsAppAndPdf()
{
    m_lists->suppliers = {supplier("Ali", 0.0), supplier("Ali", 0.0, "+961 70-123")};
    m_lists->purchases = {json(R"({"supplier":"Ali","onCredit":false,"note":"","date":"2025-03-01T08:00:00.000",
        "status":"pending","items":[{"product":"Rice","quantity":5,"price":20.0,"total":100.0}],"total":100.0})")};
    auto* screen = openList();
    const QString text = PurchaseExportService::buildText(m_lists->purchases[0], QStringLiteral("USD"), QStringLiteral("en"));

    // The share sheet offers the supplier's phone under WhatsApp.
    clickRowAction(screen->view(), 0, QStringLiteral("share"));
    QTRY_VERIFY(find<QPushButton>("shareWhatsApp"));
    // The number sits on a second line of the button. It belongs to the second Ali, as the first
    // has an empty phone.
    QVERIFY(find<QPushButton>("shareWhatsApp")->text().endsWith(QStringLiteral("\n+961 70-123")));
    click("shareText");
    QTRY_COMPARE(m_services->share->texts, QStringList{text});
    // The sheet has to be gone before the next one opens, since the buttons are found by name and
    // the old ones would match too.
    QTRY_VERIFY(!find<QWidget>("sharePurchaseSheet"));

    // No WhatsApp link opens: the user is told.
    clickRowAction(screen->view(), 0, QStringLiteral("share"));
    QTRY_VERIFY(find<QPushButton>("shareWhatsApp"));
    // init() left the fake launcher with nothing it can open, so every link fails and the user
    // must be told.
    click("shareWhatsApp");
    QTRY_COMPARE(snackText(), QStringLiteral("App not installed"));
    QTRY_VERIFY(!find<QWidget>("sharePurchaseSheet"));
    // With only https allowed, the web link is the one that can succeed. The call is awaited
    // directly, so the opened link is there on the next line.
    m_services->launcher->openable = {QStringLiteral("https")};
    await(screen->shareViaWhatsApp(0));
    QCOMPARE(m_services->launcher->opened.size(), qsizetype(1));
    // Blanks and dashes are taken out of the number and the plus is kept, so +961 70-123 becomes
    // +96170123.
    QVERIFY(m_services->launcher->opened[0].toString().startsWith(QStringLiteral("https://wa.me/+96170123?text=")));

    // The PDF lands in the documents folder under the order's name.
    clickRowAction(screen->view(), 0, QStringLiteral("share"));
    QTRY_VERIFY(find<QPushButton>("sharePdf"));
    click("sharePdf");
    QTRY_COMPARE(m_services->share->files.size(), qsizetype(1));
    const auto [path, subject] = m_services->share->files[0];
    QCOMPARE(subject, QStringLiteral("Purchase Order"));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_platform->folders->documents()).absolutePath());
    // The service puts "invoice_" before the order's name and digits after it. The order has items
    // and no product of its own, hence the doubled "purchase".
    QVERIFY2(QRegularExpression(QStringLiteral("^invoice_purchase_purchase_\\d+\\.pdf$")).match(QFileInfo(path).fileName()).hasMatch(),
             qPrintable(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first five bytes tell that a real PDF was written and not an empty or partial file.
    QVERIFY(file.read(5) == "%PDF-");
}

void PurchasesTest::editorBuildsAndSavesAnOrder()
{
    m_lists->inventory = {product("Green tea", 0, 6.0), product("Rice", 10, 20.0)};
    m_lists->suppliers = {supplier("Ali", 0.0), supplier("Omar", 0.0)};
    auto* screen = openList();
    screen->addButton()->click();
    QCoreApplication::processEvents();
    auto* editor = m_window->findChild<PurchaseOrderEditorScreen*>();
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Create Purchase Order"));
    // The way back shows in the brand colour on the editor's light bar.
    auto* back = editor->findChild<QToolButton*>(QStringLiteral("backButton"));
    QVERIFY(back && back->isVisible());
    QVERIFY(pixelsNear(back, LedgioTheme::colour(ColourRole::Primary)) > 20);
    // Names in the list are wrapped in isolates, as in the messages, so the text shown differs
    // from the stored name.
    QCOMPARE(editor->supplierChoice()->currentText(), QChar(0x2068) + QStringLiteral("Ali") + QChar(0x2069));
    QVERIFY(find<QAbstractButton>("cashChip")->isChecked());
    // Cash or credit is one single choice, as a screen reader hears it.
    for (const char* chip : {"cashChip", "creditChip"})
        QCOMPARE(QAccessible::queryAccessibleInterface(find<QAbstractButton>(chip))->role(), QAccessible::RadioButton);
    QVERIFY(!m_window->findChild<QToolButton*>(QStringLiteral("toolAction")));

    // Search, add 3 at the buy price, then 2 at 7.5.
    QTest::keyClicks(editor->searchInput(), QStringLiteral("TEA"));
    // Typed in capitals, the text still finds "Green tea": the search ignores case and matches
    // inside the name.
    QCOMPARE(editor->resultsView()->model()->rowCount(), 1);
    QVERIFY(editor->resultsView()->model()->index(0, 0).data().toString().contains(QStringLiteral("Buy Price: \u20666 USD\u2069")));
    // In the first round the earlier search is still in the field; after an add the field is
    // cleared, so the second round has to type it again. The two rounds must end in one line, 5 at
    // 7.50, since they add the same product.
    for (const auto& [qty, price] : {std::pair{"3", "6.00"}, std::pair{"2", "7.5"}}) {
        if (editor->searchInput()->text().isEmpty())
            QTest::keyClicks(editor->searchInput(), QStringLiteral("tea"));
        // Sends the signal that the list gives when a row is chosen, without depending on where
        // the row lies on screen.
        Q_EMIT editor->resultsView()->activated(editor->resultsView()->model()->index(0, 0));
        QTRY_VERIFY(find<QWidget>("addLineSheet"));
        find<QLineEdit>("priceInput")->setText(QLatin1String(price));
        find<QLineEdit>("quantityInput")->setText(QLatin1String(qty));
        click("addButton");
        QTRY_VERIFY(!find<QWidget>("addLineSheet"));
    }
    QCOMPARE(editor->editor().lines().size(), std::size_t(1));
    QCOMPARE(editor->qtyField(QStringLiteral("Green tea"))->text(), QStringLiteral("5"));
    QCOMPARE(editor->priceField(QStringLiteral("Green tea"))->text(), QStringLiteral("7.50"));
    QCOMPARE(editor->totalLabel()->text(), QStringLiteral("Total: 37.50 USD"));

    // Holding the line's name down asks to remove the line; a short click does not.
    auto* name = find<QWidget>("lineName");
    QVERIFY(name);
    QTest::mouseClick(name, Qt::LeftButton);
    // Waits for the full hold time and a little more, so that a timer started by the short click
    // would have had time to fire.
    QVERIFY(neverWithin([&] { return find<QWidget>("removeLineDialog") != nullptr; }, PressAndHold::kHoldMs + kQuietMs));
    QTest::mousePress(name, Qt::LeftButton);
    // The question comes while the button is still down, so the release is sent only afterwards.
    QTRY_VERIFY(find<QWidget>("removeLineDialog"));
    QTest::mouseRelease(name, Qt::LeftButton);
    // Takes the first button of the dialog, which must be the one that keeps the line. value(0)
    // gives null when there is none, and the check below it catches that.
    auto* keep = find<QWidget>("removeLineDialog")->findChildren<QPushButton*>().value(0);
    QVERIFY(keep && keep->objectName() != QLatin1String("deleteButton"));
    keep->click();
    QTRY_VERIFY(!find<QWidget>("removeLineDialog"));
    QCOMPARE(editor->editor().lines().size(), std::size_t(1));

    // On credit from Omar, with a note.
    editor->supplierChoice()->setCurrentIndex(2);
    // Setting the index from code does not emit activated(), which a user's choice would, so it is
    // sent by hand. Omar is at 2 although he is the second supplier: the list has one entry before
    // the suppliers.
    Q_EMIT editor->supplierChoice()->activated(2);
    click("creditChip");
    editor->noteInput()->setText(QStringLiteral(" weekly "));
    click("saveOrderButton");
    QTRY_COMPARE(snackText(), QStringLiteral("Purchase saved"));
    QTRY_VERIFY(!m_window->findChild<PurchaseOrderEditorScreen*>());
    const RecordList purchases = stored("ledgio_purchases");
    QCOMPARE(purchases.size(), std::size_t(1));
    // The stored order must match field for field. Its supplier, credit and trimmed note come from
    // the widgets, and its date is the fixed clock's.
    const std::string expected = R"({"supplier":"Omar","onCredit":true,"note":"weekly","date":")" + kNow.toIso()
                                 + R"(","status":"pending","items":[{"product":"Green tea","quantity":5,"price":7.5,"total":37.5}],"total":37.5})";
    QCOMPARE(dumpJson(purchases[0]), expected);
    QCOMPARE(screen->cardTexts().at(0), QStringLiteral("Pending Purchases|37.50 USD"));
    // A pending order moves no stock or debt.
    QCOMPARE(stored("ledgio_inventory")[0]["quantity"].get<int>(), 0);
}

void PurchasesTest::editorLineFieldsFollowEnter()
{
    m_lists->inventory = {product("Rice", 5)};
    m_lists->suppliers = {supplier("Ali", 100.0)};
    m_lists->purchases = {receivedRiceOrder()};
    auto* list = openList();
    clickRowAction(list->view(), 0, QStringLiteral("edit"));
    auto* editor = m_window->findChild<PurchaseOrderEditorScreen*>();
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Edit Order"));
    QVERIFY(find<QAbstractButton>("creditChip")->isChecked());
    // The fields are found by product name and kept across several edits, so taking or refusing a
    // value must not replace the widgets.
    QLineEdit* qty = editor->qtyField(QStringLiteral("Rice"));
    QLineEdit* price = editor->priceField(QStringLiteral("Rice"));
    QVERIFY(qty && price);

    // Enter: 0 is refused with its reason, as letters are, and the line's
    // quantity comes back.
    qty->setText(QStringLiteral("0"));
    // Enter is what passes the field's text on to the line. A refused text is replaced by the
    // line's own value, here still 5.
    QTest::keyClick(qty, Qt::Key_Return);
    QCOMPARE(qty->text(), QStringLiteral("5"));
    QTRY_COMPARE(snackText(), numberProblemText(NumberProblem::Zero, QStringLiteral("en")));
    qty->setText(QStringLiteral("1"));
    QTest::keyClick(qty, Qt::Key_Return);
    QCOMPARE(qty->text(), QStringLiteral("1"));
    qty->setText(QStringLiteral("abc"));
    QTest::keyClick(qty, Qt::Key_Return);
    // Back to 1, the last value accepted, and not to the 5 the order was opened with.
    QCOMPARE(qty->text(), QStringLiteral("1"));
    // A negative price is refused with its reason; the line's price comes back.
    price->setText(QStringLiteral("-4"));
    QTest::keyClick(price, Qt::Key_Return);
    QCOMPARE(price->text(), QStringLiteral("20.00"));
    QTRY_COMPARE(snackText(), QStringLiteral("The number cannot be negative."));
    QCOMPARE(PurchaseOrderEditor::priceOf(editor->editor().lines()[0]), 20.0);

    // Typed without Enter and saved straight away: 3 units at the old price.
    qty->setText(QStringLiteral("3"));
    click("saveOrderButton");
    QTRY_COMPARE(snackText(), QStringLiteral("Purchase saved"));
    // The 3 was never confirmed with Enter, so saving must read the texts of the fields and not
    // only the lines.
    const Record order = stored("ledgio_purchases")[0];
    QCOMPARE(dumpJson(order["items"]), std::string(R"([{"product":"Rice","quantity":3,"price":20.0,"total":60.0}])"));
    QVERIFY(order["edited"] == Json(true));
    // Reckoned from the stored 5 and not from the 1 accepted in between: 5 + 3 - 5 = 3. Steps
    // within the editor move no stock. The debt goes the same way, 100 - 100 + 60 = 60.
    QCOMPARE(stored("ledgio_inventory")[0]["quantity"].get<int>(), 3);
    QCOMPARE(stored("ledgio_suppliers")[0]["debt"].get<double>(), 60.0);
}

void PurchasesTest::editorNewProductSheet()
{
    m_lists->inventory = {product("Rice", 4)};
    Audit::stampDeleted(m_lists->inventory[0], "Owner", Audit::kDeleted);
    auto* list = openList();
    list->openOrderEditor();
    QCoreApplication::processEvents();
    auto* editor = m_window->findChild<PurchaseOrderEditorScreen*>();
    QVERIFY(editor);

    // A deleted product is not found by the search; its name opens it all the same.
    QTest::keyClicks(editor->searchInput(), QStringLiteral("rice "));
    // The search leaves deleted products out and says so with the notice, while the creation of a
    // product still finds them by name.
    QVERIFY(find<QWidget>("notInInventoryNotice")->isVisible());
    click("addItemButton");
    QTRY_VERIFY(find<QWidget>("newProductSheet"));
    QCOMPARE(find<QLineEdit>("itemNameField")->text(), QStringLiteral("rice "));
    // No price was typed, yet nothing is refused: the name is looked up before the prices are
    // judged, and the existing product goes straight to the add-line sheet.
    click("saveButton");
    QTRY_VERIFY(find<QWidget>("addLineSheet"));
    QCOMPARE(m_lists->inventory.size(), std::size_t(1));
    Navigator::closeRoute(find<QWidget>("addLineSheet"));
    QTRY_VERIFY(!find<QWidget>("addLineSheet"));

    // Tea: a refusal keeps the sheet, then it is stored and offered.
    editor->searchInput()->setText(QStringLiteral("Tea"));
    click("addItemButton");
    QTRY_VERIFY(find<QWidget>("newProductSheet"));
    find<QLineEdit>("buyPriceField")->setText(QStringLiteral("2"));
    find<QLineEdit>("sellPriceField")->setText(QStringLiteral("2"));
    {
        // A number refused as typed names its field, which takes the focus back.
        find<QLineEdit>("sellPrice3Field")->setText(QStringLiteral("-1"));
        // Two things are wrong now, a negative third price and a sell price equal to the buy
        // price. The unreadable number is reported first, and the pricing rule only after it is
        // mended.
        click("saveButton");
        QTRY_VERIFY(m_window->findChild<QLabel*>(QStringLiteral("refusalText")));
        // The label goes away with its dialog, so a guarded pointer is held. The wait below
        // accepts either a deleted label or a hidden one.
        QPointer<QLabel> negative = m_window->findChild<QLabel*>(QStringLiteral("refusalText"));
        QCOMPARE(negative->text(), QStringLiteral("Sell Price 3: The number cannot be negative."));
        m_window->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        QTRY_VERIFY(!negative || !negative->isVisible());
        QLineEdit* sell3 = find<QLineEdit>("sellPrice3Field");
        QTRY_COMPARE(sell3->window()->focusWidget(), sell3);
        sell3->clear();
    }
    click("saveButton");
    QTRY_VERIFY(m_window->findChild<QLabel*>(QStringLiteral("refusalText")));
    QPointer<QLabel> refusal = m_window->findChild<QLabel*>(QStringLiteral("refusalText"));
    QCOMPARE(refusal->text(), QStringLiteral("Sell price cannot equal buy price"));
    QVERIFY(find<QWidget>("newProductSheet"));
    m_window->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    QTRY_VERIFY(!refusal || !refusal->isVisible());
    find<QLineEdit>("sellPriceField")->setText(QStringLiteral("3"));
    click("saveButton");
    QTRY_VERIFY(find<QWidget>("addLineSheet"));
    // Creating the product is saved at once, apart from the order, which is still open. Finding
    // Rice earlier changed nothing and so saved nothing.
    QCOMPARE(m_saves, 1);
    QCOMPARE(dumpJson(stored("ledgio_inventory")[1]),
             std::string(R"({"name":"Tea","buyPrice":2.0,"sellPrice":3.0,"sellPrice2":0.0,"sellPrice3":0.0,"quantity":0,"sold":0})"));
    QCOMPARE(find<QLineEdit>("priceInput")->text(), QStringLiteral("2.00"));
    // Nothing was typed into this sheet: it opens with the buy price and a quantity that can be
    // added as they stand.
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addLineSheet"));
    QCOMPARE(editor->editor().lines().size(), std::size_t(1));
    QVERIFY(editor->searchInput()->text().isEmpty());
}

void PurchasesTest::frameLendsItsListsToThePurchasesList()
{
    auto* frame = new MerchantScreen(*m_state, m_window.get());
    // The lists are filled only after the frame has finished loading its own, so that the load
    // cannot come in later and replace them.
    QTRY_VERIFY(!frame->lists().loading());
    frame->lists().inventory = {product("Rice", 1)};
    frame->lists().suppliers = {supplier("Ali", 0.0)};
    frame->lists().purchases = {json(R"({"supplier":"Ali","onCredit":true,"status":"pending",
                                         "items":[{"product":"Rice","quantity":4,"price":2.5,"total":10.0}],"total":10.0})")};
    // The list screen must work on the lists of the frame and not on m_lists. For that reason this
    // test watches the frame's own signal and reads the store directly, since stored() waits only
    // for saves of m_lists.
    auto* screen = qobject_cast<PurchasesScreen*>(frame->screenFor(QStringLiteral("purchases"), QStringLiteral("en"),
                                                                   QStringLiteral("USD")));
    QVERIFY(screen);
    // Moves the screen into the test window, which then owns it.
    screen->setParent(m_window.get());
    QSignalSpy saved(frame, &MerchantScreen::saveFinished);
    screen->addToInventory(0);
    QTRY_COMPARE(saved.size(), 1);
    // The outcome lists what was written, in the same order countSaves() expects. Stock becomes 1
    // + 4 = 5 and the debt 10.
    QCOMPARE(saved[0][0].value<MerchantSaveOutcome>().written,
             (QStringList{"ledgio_purchases", "ledgio_inventory", "ledgio_suppliers"}));
    QCOMPARE(await(LedgioDataManager::loadList("ledgio_inventory"))[0]["quantity"].get<int>(), 5);
    QCOMPARE(await(LedgioDataManager::loadList("ledgio_suppliers"))[0]["debt"].get<double>(), 10.0);
}

void PurchasesTest::editorAsksBeforeChangesAreLost()
{
    m_lists->inventory = {product("Rice", 5)};
    m_lists->suppliers = {supplier("Ali", 100.0), supplier("Omar", 0.0)};
    m_lists->purchases = {receivedRiceOrder()};
    auto* list = openList();
    auto question = [this] { return m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")); };
    auto back = [](PurchaseOrderEditorScreen* editor) {
        editor->findChild<QToolButton*>(QStringLiteral("backButton"))->click();
        QCoreApplication::processEvents();
    };

    // Opened and closed untouched: nothing to ask.
    clickRowAction(list->view(), 0, QStringLiteral("edit"));
    // A guarded pointer turns null when the screen is deleted, so the test can wait for the editor
    // to close and not only to hide.
    QPointer<PurchaseOrderEditorScreen> editor = m_window->findChild<PurchaseOrderEditorScreen*>();
    QVERIFY(editor);
    back(editor);
    QTRY_VERIFY(!editor);
    QVERIFY(!question());

    // A changed quantity (Enter pressed) or another supplier asks first.
    for (const bool supplierOnly : {false, true}) {
        clickRowAction(list->view(), 0, QStringLiteral("edit"));
        editor = m_window->findChild<PurchaseOrderEditorScreen*>();
        QVERIFY(editor);
        if (supplierOnly) {
            // Looked up by the entry's data, which is the plain name; the text on show has
            // isolates around it.
            editor->supplierChoice()->setCurrentIndex(editor->supplierChoice()->findData(QStringLiteral("Omar")));
        } else {
            QLineEdit* qty = editor->qtyField(QStringLiteral("Rice"));
            // The Arabic-Indic 7 shows that a number typed this way is taken as a change like any
            // other.
            qty->setText(QString::fromUtf8("٧"));
            QTest::keyClick(qty, Qt::Key_Return);
            QCOMPARE(PurchaseOrderEditor::qtyOf(editor->editor().lines()[0]), 7);
        }
        back(editor);
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!question());
        // Cancel closes the question alone. The editor and its change stay, so going back once
        // more has to ask again; only the confirm button lets it close.
        QVERIFY(editor);
        back(editor);
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_VERIFY(!editor);
    }
    // What was thrown away was never saved.
    QCOMPARE(m_saves, 0);
    // The editor works on its own copy of the lines and the supplier, so the order in the list
    // keeps its 5 from Ali even after a quantity of 7 was accepted.
    QCOMPARE(m_lists->purchases[0]["items"][0]["quantity"].get<int>(), 5);
    QCOMPARE(textOf(m_lists->purchases[0], "supplier"), std::string("Ali"));
}

// The add-line sheet keeps Add off while its price or quantity is refused,
// or while the line it would make passes the limit, with the reason under
// the field from the key that made it so; mended, it adds.
void PurchasesTest::addSheetRefusesAtTheKey_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("problem");
    for (const char* field : {"priceInput", "quantityInput"}) {
        const QString name = QString::fromLatin1(field);
        QTest::newRow(qPrintable(name + QStringLiteral(" -3"))) << name << "-3" << int(NumberProblem::Negative);
        // The form with an exponent is not read as a number at all, so the reason is not that it
        // is too large.
        QTest::newRow(qPrintable(name + QStringLiteral(" 1e13"))) << name << "1e13" << int(NumberProblem::NotANumber);
        QTest::newRow(qPrintable(name + QStringLiteral(" abc"))) << name << "abc" << int(NumberProblem::NotANumber);
        // A blank price is refused here in the sheet, although addFromSheet() itself would take it
        // as the buy price.
        QTest::newRow(qPrintable(name + QStringLiteral(" blank"))) << name << "" << int(NumberProblem::Blank);
    }
    QTest::newRow("quantity 0") << "quantityInput" << "0" << int(NumberProblem::Zero);
    QTest::newRow("quantity a fraction") << "quantityInput" << "2.5" << int(NumberProblem::NotWhole);
    // 2 at 999,999,999,999.99 would make a line of 2 × 10^12.
    QTest::newRow("line past the limit") << "quantityInput" << "2" << int(NumberProblem::TooLarge);
}

void PurchasesTest::addSheetRefusesAtTheKey()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, problem);
    m_lists->inventory = {product("Green tea", 0, 6.0)};
    m_lists->suppliers = {supplier("Ali", 0.0)};
    auto* screen = openList();
    screen->addButton()->click();
    QCoreApplication::processEvents();
    auto* editor = m_window->findChild<PurchaseOrderEditorScreen*>();
    QVERIFY(editor);
    QTest::keyClicks(editor->searchInput(), QStringLiteral("tea"));
    Q_EMIT editor->resultsView()->activated(editor->resultsView()->model()->index(0, 0));
    QTRY_VERIFY(find<QWidget>("addLineSheet"));
    auto* price = find<QLineEdit>("priceInput");
    auto* quantity = find<QLineEdit>("quantityInput");
    auto* add = find<QPushButton>("addButton");
    // The sheet opens with values that can be added, so a later disabled button is the work of the
    // typed text.
    QVERIFY(add->isEnabled());
    // Sets up the only row that needs both fields: the price alone still passes, and typing the 2
    // makes the line pass the limit.
    if (NumberProblem(problem) == NumberProblem::TooLarge)
        price->setText(QStringLiteral("999999999999.99"));
    QLineEdit* typedIn = field == QLatin1String("priceInput") ? price : quantity;
    // The selected text is replaced by what is typed. Without this the keys would be added to the
    // value already there.
    typedIn->selectAll();
    // Typing an empty text would press no key at all, so for the blank rows the selection is
    // removed with Backspace.
    if (typed.isEmpty())
        QTest::keyClick(typedIn, Qt::Key_Backspace);
    else
        QTest::keyClicks(typedIn, typed);
    QCOMPARE(FieldProblem::shown(typedIn), numberProblemText(NumberProblem(problem), QStringLiteral("en")));
    QVERIFY(!add->isEnabled());
    // Enter in the quantity field is a second way to add, and must be held back just like the
    // button.
    QTest::keyClick(quantity, Qt::Key_Return);
    QVERIFY(find<QWidget>("addLineSheet"));
    QVERIFY(editor->editor().lines().empty());

    // Mended, it adds.
    price->setText(QStringLiteral("6"));
    quantity->setText(QStringLiteral("3"));
    // The line was refused for the price and the quantity together in one row, so both are mended
    // before the reason must disappear. 3 × 6 then makes 18.
    QVERIFY(FieldProblem::shown(typedIn).isEmpty());
    QVERIFY(add->isEnabled());
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addLineSheet"));
    QCOMPARE(editor->editor().lines().size(), std::size_t(1));
    QCOMPARE(editor->totalLabel()->text(), QStringLiteral("Total: 18 USD"));
}

// The pending and received cards, and the supplier's debt once the orders
// on credit are received, are the sum in whole cents of the totals the rows
// show, however the amounts add as binary fractions.
void PurchasesTest::totalsAreTheSumOfTheShownRows_data()
{
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<double>("debt");
    // Added as doubles these two give 2.3099999999999996. Counted in cents they are 30 + 201 =
    // 231.
    QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << QStringList{"0.30 USD", "2.01 USD"}
                                   << "2.31 USD" << 2.31;
    // Ten additions of 0.1 as doubles end just below 1, so this row shows errors that build up
    // over many orders.
    QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << QStringList(10, QStringLiteral("0.10 USD"))
                                   << "1 USD" << 1.0;
    // Each row is rounded before it is added: 1.01 + 1.01 + 0.13 = 2.15. Adding the typed prices
    // first would give 2.135, which cannot round to the sum of the rows the user sees.
    QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"}
                                              << QStringList{"1.01 USD", "1.01 USD", "0.13 USD"} << "2.15 USD" << 2.15;
    // The sum reaches 999,999,999,999.99 to the cent, so single cents must survive beside a very
    // large amount.
    QTest::newRow("near the limit") << QStringList{"999999999998.99", "0.99", "0.01"}
                                    << QStringList{"999,999,999,998.99 USD", "0.99 USD", "0.01 USD"}
                                    << "999,999,999,999.99 USD" << 999999999999.99;
}

void PurchasesTest::totalsAreTheSumOfTheShownRows()
{
    QFETCH(QStringList, prices);
    QFETCH(QStringList, rows);
    QFETCH(QString, sum);
    QFETCH(double, debt);
    m_lists->inventory = {product("Green tea", 0, 6.0)};
    m_lists->suppliers = {supplier("Ali", 0.0)};
    auto* screen = openList();
    // One order for each price, built through the real editor, so the rounding under test is the
    // one applied on the way from the typed text to the stored order.
    for (const QString& price : prices) {
        screen->addButton()->click();
        QCoreApplication::processEvents();
        QPointer<PurchaseOrderEditorScreen> editor = m_window->findChild<PurchaseOrderEditorScreen*>();
        QVERIFY(editor);
        QTest::keyClicks(editor->searchInput(), QStringLiteral("tea"));
        Q_EMIT editor->resultsView()->activated(editor->resultsView()->model()->index(0, 0));
        QTRY_VERIFY(find<QWidget>("addLineSheet"));
        find<QLineEdit>("priceInput")->setText(price);
        find<QLineEdit>("quantityInput")->setText(QStringLiteral("1"));
        click("addButton");
        QTRY_VERIFY(!find<QWidget>("addLineSheet"));
        click("creditChip");
        click("saveOrderButton");
        // The editor must be gone before the next round, or its widgets would be found again by
        // their names.
        QTRY_VERIFY(!editor);
    }
    auto* model = screen->view()->model();
    QCOMPARE(model->rowCount(), int(rows.size()));
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << withoutBidiControls(model->index(row, PurchaseListModel::TotalColumn).data().toString());
    // The newest order is at the head of the list, so the rows stand in the opposite order to the
    // prices. Sorting both sides leaves the order out of the comparison.
    shown.sort();
    rows.sort();
    QCOMPARE(shown, rows);
    QCOMPARE(screen->cardTexts().at(0), QStringLiteral("Pending Purchases|") + sum);

    for (int row = 0; row < model->rowCount(); ++row) {
        const int before = m_saves;
        clickRowAction(screen->view(), row, QStringLiteral("add_to_inventory"));
        // Waits until this receive has started its save before the next row is clicked. That all
        // of them have ended is checked once, after the loop.
        QTRY_COMPARE(m_saves, before + 1);
    }
    QTRY_COMPARE(*m_savesDone, m_saves);
    QCOMPARE(screen->cardTexts().at(0), QStringLiteral("Pending Purchases|0 USD"));
    QCOMPARE(screen->cardTexts().at(1), QStringLiteral("Received Purchases|") + sum);
    // Owed to the supplier as the rows show it: never 2.3099999999999996.
    QCOMPARE(stored("ledgio_suppliers")[0]["debt"].get<double>(), debt);
    // Each order brought one unit, so the stock equals the number of orders.
    QCOMPARE(stored("ledgio_inventory")[0]["quantity"].get<int>(), int(prices.size()));
}

// Gives the tests a QApplication, which the widgets need. The class with Q_OBJECT is declared in a
// .cpp, so its generated moc code has to be included below it.
QTEST_MAIN(PurchasesTest)
#include "test_purchases.moc"
