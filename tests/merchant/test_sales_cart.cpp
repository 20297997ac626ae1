// The point-of-sale cart and the save of a sale, without widgets.
#include "merchant/inventory_item.h"
#include "merchant/sales_cart.h"
#include "merchant/invoice_save_service.h"
#include "core/ledgio_notification_service.h"
#include "core/local_db.h"
#include "merchant/merchant_lists.h"
#include "merchant/merchant_expense.h"
#include "merchant/merchant_figures.h"
#include "merchant/merchant_dashboard_figures.h"
#include "merchant/period_report.h"
#include "merchant/product_form_rules.h"
#include "support/save_gate.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "core/completer.h"
#include "core/number_text.h"

#include <QtTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Runs SalesCart and its helpers against product and sale lists held in memory and a real local
// store, and checks the outcome in up to three places: the cart's lines, the lists, and the JSON
// text that reached the store. The usual path is to fill a cart from the add sheet or a barcode,
// call saveInvoice, and then look at the new sale and the product's "sold" count. A cart opened on
// a stored sale takes that sale's units out of "sold" at once and puts them back when it is
// destroyed unsaved, so the scope of a cart matters in these tests. Products are addressed by
// their position in the inventory, which init sets up afresh.
const QStringList kSaleWords = {QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("customers"),
                                QStringLiteral("shop")};

// The numbers go in as doubles, so even a count of 10 starts out as a real JSON number.
// serialsAndStock relies on this when it checks that a committed "sold" has become an integer.
Record product(const char* name, double quantity, double sold, double price, const char* barcode = "")
{
    Record item = Record::object();
    item["name"] = name;
    item["barcode"] = barcode;
    item["quantity"] = quantity;
    item["sold"] = sold;
    item["sellPrice"] = price;
    return item;
}

// Reads what was really written rather than what the lists hold in memory. A key without any text
// gives nullopt, which lets a test tell "not written" from an empty list.
std::optional<Json> stored(const char* key)
{
    const auto text = await(LocalDb::instance().getString(key));
    if (!text)
        return std::nullopt;
    return parseJson(*text);
}

// Sets the invoice name and leaves the rest at its defaults. Saves with this form go through
// without a customer name, which a debt or a partial payment would be refused for.
PaymentForm paidForm(const char* name)
{
    PaymentForm form;
    form.invoiceName = QString::fromUtf8(name);
    return form;
}

// Result of a save that runs in the background. It is held by shared_ptr in both the test and
// keepOutcome, so it outlives whichever of them ends first.
struct Finished
{
    SalesCart::SaveOutcome outcome;
    // Tells a finished save from an outcome that still has its initial value.
    bool done = false;
};

// Lets a test act while a save is still under way, where await would block until its end. Both
// parameters are taken by value so that they live in the coroutine's own frame and stay valid
// after the calling line has returned. The outcome is stored before the flag, so whoever sees done
// can read it.
QCoro::Task<> keepOutcome(QCoro::Task<SalesCart::SaveOutcome> task, std::shared_ptr<Finished> finished)
{
    finished->outcome = co_await std::move(task);
    finished->done = true;
}

}  // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// _data table, so no row sees the stock or the stored text of the row before it. A slot ending in
// _data fills the table for the slot of the same name.
class SalesCartTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The carts work directly on these lists and change them, so the lists have to outlive each
    // cart built on them.
    std::unique_ptr<MerchantLists> m_lists;

private Q_SLOTS:
    // One platform serves the whole run; what has to be fresh for each test is reset in init.
    void initTestCase() { m_platform = std::make_unique<TestPlatform>(); }
    void init()
    {
        wipeStores();
        // The hook is shared by the whole process. serialsAndStock installs a lambda that refers
        // to one of its local variables, so it must be gone before another test commits stock.
        LedgioNotificationService::inventoryChangeHook() = {};
        m_lists = std::make_unique<MerchantLists>();
        // Units left, as quantity less sold: index 0 has 10, index 1 has 0 and index 2 has 17. The
        // tests count on these positions and numbers.
        m_lists->inventory = {product("Green apple", 10, 0, 2.5, "111"), product("Bread", 5, 5, 1.0, "222"),
                              product("Milk", 20, 3.0, 10, "333")};
    }
    // Runs after the test's local carts are destroyed. That order is needed because an edit left
    // unsaved still gives its units back to these lists in its destructor.
    void cleanup() { m_lists.reset(); }

    void searchFindsLiveProductsByName();
    void soldOutProductWarns();
    void tiers_data();
    void tiers();
    void addingToALineTakesTheNewPrice();
    void quantities_data();
    void quantities();
    void linePrices();
    void editGivesStockBackAndRollsBack();
    void brandingSaveDuringEditStoresCommittedStock();
    void serialsAndStock();
    void validation_data();
    void validation();
    void paymentStatusesStoreTheirAmounts();
    void editKeepsCashierFieldsAndStamps();
    void editFindsItsSaleAfterNewSales();
    void linesOfOneProductCommitTogether();
    void anUnreadableSoldCountIsNeverWrittenOver_data();
    void anUnreadableSoldCountIsNeverWrittenOver();
    void aSoldCountAtItsLimitIsNeverWrapped_data();
    void aSoldCountAtItsLimitIsNeverWrapped();
    void closedEditorWritesNothing();
    void aCounterThatDoesNotReadStopsTheSale();
    void failedWritesAreReported();
    void typedNumbers_data();
    void typedNumbers();
    void figuresBeyondTheLimitAreRefused();
    void oneSaveAtATimeUntilItsWritesEnd_data();
    void oneSaveAtATimeUntilItsWritesEnd();
    void theReportAndDashboardAreTheSumOfTheShownSales_data();
    void theReportAndDashboardAreTheSumOfTheShownSales();
};

// Results are positions in the inventory, not copies of products. The match ignores case and finds
// the text anywhere in the name, so "APP" finds "Green apple".
void SalesCartTest::searchFindsLiveProductsByName()
{
    // Sits at index 3 and matches "APP" as well, so a result of just {0} shows that the deleted
    // status keeps it out of the search.
    m_lists->inventory.push_back(product("Old apple", 5, 0, 1.0, "999"));
    m_lists->inventory.back()["status"] = "deleted";
    SalesCart cart(*m_lists);
    cart.setQuery(QStringLiteral("APP"));
    QCOMPARE(cart.results(), (std::vector<std::size_t>{0}));
    // A query of blanks counts as no query and lists nothing, rather than matching each name that
    // contains a space.
    cart.setQuery(QStringLiteral("   "));
    QVERIFY(cart.results().empty());
    cart.setQuery(QStringLiteral("brea"));
    QCOMPARE(cart.results(), (std::vector<std::size_t>{1}));  // listed without stock too
    // Barcodes are not searched; a deleted product is still scanned.
    cart.setQuery(QStringLiteral("999"));
    QVERIFY(cart.results().empty());
    const auto scan = cart.addScannedCode(QStringLiteral("999"));
    QCOMPARE(scan.kind, SalesCart::ScanOutcome::Added);
    QCOMPARE(textOf(cart.lines()[0], "name"), std::string("Old apple"));
    // A scan that adds a line also empties the search, here the "999" typed above.
    QVERIFY(cart.query().isEmpty());
    // A barcode must match as a whole: "99" is the start of "999" and is still not found.
    QCOMPARE(cart.addScannedCode(QStringLiteral("99")).kind, SalesCart::ScanOutcome::NotFound);
}

// Covers both ways to run out: a product with nothing left, and a product whose remaining units
// are already in the cart.
void SalesCartTest::soldOutProductWarns()
{
    SalesCart cart(*m_lists);
    const auto check = cart.checkSheet(1);  // Bread: 5 received, 5 sold
    QVERIFY(!check.open);
    QCOMPARE(check.warning, std::optional<std::int64_t>(0));
    auto scan = cart.addScannedCode(QStringLiteral("222"));
    QCOMPARE(scan.kind, SalesCart::ScanOutcome::NotEnough);
    QCOMPARE(scan.available, 0);
    // The shortage is passed on as it is and not raised to 0: 5 received less 7 sold gives -2.
    m_lists->inventory[1]["sold"] = 7;
    QCOMPARE(cart.addScannedCode(QStringLiteral("222")).available, -2);

    // A line that holds all the stock: the sheet warns with the stock and
    // empties the search.
    m_lists->inventory[0]["quantity"] = 2;
    cart.setQuery(QStringLiteral("apple"));
    QVERIFY(cart.addFromSheet(0, QStringLiteral("2"), 2.5, std::nullopt).added);
    cart.setQuery(QStringLiteral("apple"));
    const auto full = cart.checkSheet(0);
    QVERIFY(!full.open);
    QCOMPARE(full.warning, std::optional<std::int64_t>(2));
    QVERIFY(cart.query().isEmpty());
    // addFromSheet checks the stock again by itself, so a call that skips checkSheet cannot push
    // the line to 3 of 2.
    const auto more = cart.addFromSheet(0, QStringLiteral("1"), 2.5, std::nullopt);
    QVERIFY(!more.added);
    QCOMPARE(more.warning, std::optional<std::int64_t>(2));
}

// "shown" says which of the three prices are offered and "values" what each one resolves to. A
// hidden tier still has a usable price.
void SalesCartTest::tiers_data()
{
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<QList<double>>("values");
    // Tier 2 repeats the first price, so offering it would give the same choice twice; tier 3
    // differs and is shown.
    QTest::newRow("10/10/8") << R"({"sellPrice":10.0,"sellPrice2":10.0,"sellPrice3":8.0})" << QList<bool>{true, false, true}
                             << QList<double>{10, 10, 8};
    QTest::newRow("absent tiers") << R"({"sellPrice":10.0})" << QList<bool>{true, false, false} << QList<double>{10, 10, 10};
    // A tier of 0 counts as not set and takes the first price, 10. Tier 3 is judged on its own and
    // stays at 7.
    QTest::newRow("tier 2 at zero") << R"({"sellPrice":10.0,"sellPrice2":0.0,"sellPrice3":7.0})"
                                    << QList<bool>{true, false, true} << QList<double>{10, 10, 7};
    QTest::newRow("negative tier") << R"({"sellPrice":10.0,"sellPrice2":-3.0})" << QList<bool>{true, false, false}
                                   << QList<double>{10, 10, 10};
    // Tier 3 is hidden because it equals tier 2, although it differs from the first price.
    QTest::newRow("three prices") << R"({"sellPrice":10.0,"sellPrice2":9.0,"sellPrice3":9.0})"
                                  << QList<bool>{true, true, false} << QList<double>{10, 9, 9};
    // The first tier is shown even without any price, at 0, so there is something to choose.
    QTest::newRow("no price") << R"({})" << QList<bool>{true, false, false} << QList<double>{0, 0, 0};
}

void SalesCartTest::tiers()
{
    QFETCH(QString, prices);
    QFETCH(QList<bool>, shown);
    QFETCH(QList<double>, values);
    const auto tiers = SalesCart::tiersOf(*parseJson(prices.toStdString()));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(tiers.shown[i], shown[i]);
        QCOMPARE(tiers.price[i], values[i]);
    }
}

// Adding a product that is already in the cart merges into its line, and the latest price then
// holds for all units of that line.
void SalesCartTest::addingToALineTakesTheNewPrice()
{
    m_lists->inventory[0]["sellPrice"] = 10.0;
    SalesCart cart(*m_lists);
    QVERIFY(cart.addFromSheet(0, QStringLiteral("3"), 10.0, std::nullopt).added);
    // The typed price wins over the chosen 10 and is read without its blanks. The line becomes 3 +
    // 2 = 5 units at 9.5, which is 47.5, and not 3 at 10 plus 2 at 9.5, which would be 49.
    QVERIFY(cart.addFromSheet(0, QStringLiteral("2"), 10.0, QStringLiteral(" 9.5 ")).added);
    QCOMPARE(cart.lines().size(), 1u);
    const Record& line = cart.lines()[0];
    QCOMPARE(line["qty"].get<int>(), 5);
    QCOMPARE(line["price"].get<double>(), 9.5);
    QCOMPARE(line["total"].get<double>(), 47.5);
    // The limit is the product's stock, 10 - 0, and is not lowered by the 5 units the line itself
    // holds.
    QCOMPARE(line["maxQty"].get<int>(), 10);
    QCOMPARE(shownMoney(cart.total(), QStringLiteral("USD"), QStringLiteral("en")), QStringLiteral("47.50 USD"));

    // An unreadable quantity and a negative or unreadable typed price are
    // refused with their reason; 0 or less does nothing; a price of 0 is taken.
    QCOMPARE(cart.addFromSheet(2, QStringLiteral("x"), 10.0, std::nullopt).problem, NumberProblem::NotANumber);
    QCOMPARE(cart.addFromSheet(2, QStringLiteral("1"), 10.0, QStringLiteral("-4")).problem, NumberProblem::Negative);
    QCOMPARE(cart.addFromSheet(2, QStringLiteral("1"), 10.0, QStringLiteral("abc")).problem, NumberProblem::NotANumber);
    QCOMPARE(cart.lines().size(), 1u);
    QVERIFY(!cart.addFromSheet(2, QStringLiteral("0"), 10.0, std::nullopt).added);
    QVERIFY(cart.addFromSheet(2, QStringLiteral("1"), 10.0, QStringLiteral("abc")).problem != NumberProblem::None);
    QVERIFY(cart.addFromSheet(2, QStringLiteral("2"), 10.0, QStringLiteral("0")).added);
    QCOMPARE(cart.lines()[1]["qty"].get<int>(), 2);
    QCOMPARE(cart.lines()[1]["price"].get<double>(), 0.0);
    QCOMPARE(cart.lines()[1]["total"].get<double>(), 0.0);

    // A scan adds one at the line's own price.
    QCOMPARE(cart.addScannedCode(QStringLiteral("111")).kind, SalesCart::ScanOutcome::Added);
    QCOMPARE(cart.lines()[0]["qty"].get<int>(), 6);
    QCOMPARE(cart.lines()[0]["price"].get<double>(), 9.5);
    QCOMPARE(cart.lines()[0]["total"].get<double>(), 57.0);

    // Nothing of this touched the stock.
    QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 0);
    cart.clear();
    QVERIFY(cart.isEmpty());
}

// Each row opens an edit of a stored sale of 3 units, so the limit is quantity - (sold - 3). For
// "above the limit" that is 10 - 0 = 10, and a request for 11 is cut to 10 with a warning of 10.
void SalesCartTest::quantities_data()
{
    QTest::addColumn<double>("quantity");  // of the product
    QTest::addColumn<double>("sold");      // before the edit gives 3 back
    QTest::addColumn<qint64>("requested");
    QTest::addColumn<qint64>("qty");
    QTest::addColumn<qint64>("warning");  // -1: none
    // A request below 1 is raised to 1 without a warning, since the stock is not the reason for
    // the change.
    QTest::newRow("zero") << 20.0 << 3.0 << qint64(0) << qint64(1) << qint64(-1);
    QTest::newRow("negative") << 20.0 << 3.0 << qint64(-4) << qint64(1) << qint64(-1);
    QTest::newRow("within") << 20.0 << 3.0 << qint64(20) << qint64(20) << qint64(-1);
    QTest::newRow("above the limit") << 10.0 << 3.0 << qint64(11) << qint64(10) << qint64(10);
    // Here the limit is 3 - (6 - 3) = 0. The cut to the stock wins over the minimum of 1, so the
    // line ends at 0 units and the warning is 0.
    QTest::newRow("sold out meanwhile") << 3.0 << 6.0 << qint64(2) << qint64(0) << qint64(0);
}

void SalesCartTest::quantities()
{
    QFETCH(double, quantity);
    QFETCH(double, sold);
    QFETCH(qint64, requested);
    QFETCH(qint64, qty);
    QFETCH(qint64, warning);
    m_lists->inventory = {product("A", quantity, sold, 2.0)};
    Json sale = Json::object();
    sale["id"] = "s1";
    // The name "A" ties this line to the product, and its 3 units are what the cart gives back
    // when it opens.
    sale["items"] = Json::array({Json{{"name", "A"}, {"price", 2.0}, {"qty", 3}, {"total", 6.0}}});
    m_lists->sales = {sale};
    SalesCart cart(*m_lists, 0);
    const auto change = cart.applyQty(0, requested);
    QVERIFY(change);
    // A warning of 0 is a real one, so "none" has to be mapped to a value outside the range, -1.
    QCOMPARE(change.cut.value_or(-1), warning);
    QCOMPARE(cart.lines()[0]["qty"].get<qint64>(), qty);
    QCOMPARE(cart.lines()[0]["total"].get<double>(), 2.0 * double(qty));
    // A line without a stored limit takes 999.
    QCOMPARE(SalesCart::limitOf(Json{{"name", "A"}}), SalesCart::kNoLimit);
}

// Retyping a line's price recomputes its total from the quantity. A refused text leaves the price
// as it was, while 0 is a valid price.
void SalesCartTest::linePrices()
{
    SalesCart cart(*m_lists);
    QVERIFY(cart.addFromSheet(0, QStringLiteral("2"), 2.5, std::nullopt).added);
    QVERIFY(!cart.setLinePrice(0, QStringLiteral("abc")));
    QVERIFY(!cart.setLinePrice(0, QStringLiteral("-1")));
    QCOMPARE(cart.lines()[0]["price"].get<double>(), 2.5);
    QVERIFY(cart.setLinePrice(0, QStringLiteral("0")));
    QCOMPARE(cart.lines()[0]["total"].get<double>(), 0.0);
    // 2 units at 3.25 make 6.5; the quantity survived the refused and the zero prices before it.
    QVERIFY(cart.setLinePrice(0, QStringLiteral("3.25")));
    QCOMPARE(cart.lines()[0]["total"].get<double>(), 6.5);
    cart.removeLine(0);
    QVERIFY(cart.isEmpty());
    QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 0);
}

// Follows the stock through an edit that is opened and then abandoned: 5 sold, 3 while the edit is
// open, 5 again after it closes.
void SalesCartTest::editGivesStockBackAndRollsBack()
{
    m_lists->inventory[2]["sold"] = 5.0;  // Milk: 20 received, stored as a real
    Json sale = Json::object();
    sale["id"] = "s1";
    sale["items"] = Json::array({Json{{"name", "Milk"}, {"price", 10.0}, {"qty", 2}, {"total", 20.0}}});
    m_lists->sales = {sale};
    SaveCount saves(*m_lists);
    // A reference, so the checks below read the count as it grows.
    int& runs = saves.runs;
    {
        SalesCart cart(*m_lists, 0);
        QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 3);
        // With its own 2 units given back, the sale may take up to 20 - 3 = 17. Without that step
        // the limit would be 15, and the units already in the sale would count against it.
        QCOMPARE(cart.lines()[0]["maxQty"].get<int>(), 17);
        // The cart remembers what it gave back, by product name. This amount has to be restored on
        // close, whatever has happened to the lines since.
        QCOMPARE(cart.returnedQuantities().at("Milk"), 2);
        cart.removeLine(0);  // removing never changes stock
        QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 3);
    }
    // Left without saving: back in memory and written.
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 5);
    QCOMPARE(runs, 1);
    // The cart's destructor cannot wait for a write, so the stored text is polled until it
    // appears.
    QTRY_VERIFY(stored("ledgio_inventory").has_value());
    QCOMPARE(wholeNumberOf((*stored("ledgio_inventory"))[2], "sold"), 5);
    // Nothing may stay marked as held back once the edit is gone, or later saves would go on
    // adjusting the stock they write.
    QVERIFY(m_lists->heldBack().empty());

    // A new invoice left unsaved writes nothing.
    {
        SalesCart cart(*m_lists);
        cart.addFromSheet(0, QStringLiteral("1"), 2.5, std::nullopt);
    }
    QCOMPARE(runs, 1);
}

// While an edit is open, "sold" in memory is lower than the truth by the units given back. Any
// other save in that time must write the true count.
void SalesCartTest::brandingSaveDuringEditStoresCommittedStock()
{
    m_lists->inventory[2]["sold"] = 5;
    Json sale = Json::object();
    sale["id"] = "s1";
    sale["items"] = Json::array({Json{{"name", "Milk"}, {"price", 10.0}, {"qty", 2}, {"total", 20.0}}});
    m_lists->sales = {sale};
    // Held by pointer so that the test can destroy the cart at a chosen point.
    auto cart = std::make_unique<SalesCart>(*m_lists, 0);
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 3);
    // The branding sheet saves through the same words.
    m_lists->shop["name"] = "Shop";
    QVERIFY(await(m_lists->saveKeys(kSaleWords)).ok());
    // Memory says 3 and the store gets 3 + 2 = 5. Writing the 3 would leave the stored stock wrong
    // if the program ended before the edit did.
    QCOMPARE(wholeNumberOf((*stored("ledgio_inventory"))[2], "sold"), 5);
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 3);  // still shown given back

    // Saving the edit with 4 units: stock moves by the difference.
    QVERIFY(!cart->applyQty(0, 4).cut);
    const auto outcome = await(cart->saveInvoice(paidForm("Walk-in"), QStringLiteral("owner@example.com")));
    QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Saved);
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 7);
    QCOMPARE(wholeNumberOf((*stored("ledgio_inventory"))[2], "sold"), 7);
    // Had the saved cart kept its note of the 2 returned units, closing it would add them once
    // more and give 9.
    cart.reset();  // a saved edit gives nothing back on close
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 7);
}

// Walks two new sales and one edit through the serial counter, the stock and the shape of the
// stored record.
void SalesCartTest::serialsAndStock()
{
    QList<std::string> hooked;
    // Collects the names of the products whose stock a save changes. It refers to the local list,
    // so it may be called only while this test runs.
    LedgioNotificationService::inventoryChangeHook() = [&](const Record& item) { hooked << textOf(item, "name"); };
    SalesCart cart(*m_lists);
    cart.addFromSheet(0, QStringLiteral("2"), 2.5, std::nullopt);
    auto first = await(cart.saveInvoice(paidForm("  Ali  "), QString()));
    QCOMPARE(first.kind, SalesCart::SaveOutcome::Saved);
    QCOMPARE(first.record["invoiceSerial"].get<int>(), 1);
    QCOMPARE(first.record["invoiceName"].get<std::string>(), std::string("Ali"));
    // The counter is stored as the text of a real number, "1.0", while the record carries the
    // integer 1. The counter text has to keep this form.
    QCOMPARE(*await(LocalDb::instance().getString("ledgio_invoice_seq")), std::string("1.0"));
    QVERIFY(cart.isEmpty());  // ready for the next sale
    QCOMPARE(hooked, QList<std::string>{"Green apple"});

    cart.addFromSheet(2, QStringLiteral("3"), 10, std::nullopt);
    auto second = await(cart.saveInvoice(paidForm("Sara"), QString()));
    QCOMPARE(second.record["invoiceSerial"].get<int>(), 2);
    QCOMPARE(*await(LocalDb::instance().getString("ledgio_invoice_seq")), std::string("2.0"));
    QCOMPARE(m_lists->sales.size(), 2u);
    QCOMPARE(textOf(m_lists->sales[0], "invoiceName"), std::string("Sara"));  // newest first
    QVERIFY(!textOf(m_lists->sales[0], "id").empty());
    // Milk began at 3.0 and sold 3 more. The commit writes the sum back as an integer, which the
    // next check pins down by its JSON type.
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 6);
    QCOMPARE(m_lists->inventory[2]["sold"].type(), Json::value_t::number_integer);

    const auto sales = *stored("ledgio_sales");
    QCOMPARE(sales.size(), 2u);
    // Index 1 is the first sale, since new sales go to the front. The keys are compared as a list,
    // so their order in the stored text counts and not just their presence.
    const QStringList keys = [&] {
        QStringList list;
        for (const auto& item : sales[1].items())
            list << QString::fromStdString(item.key());
        return list;
    }();
    QCOMPARE(keys, (QStringList{"items", "total", "date", "shop", "invoiceName", "invoiceSerial", "paymentStatus",
                                "paidAmount", "customerName", "customerPhone", "id"}));

    // Editing keeps the serial and draws none.
    SalesCart edit(*m_lists, 1);
    auto edited = await(edit.saveInvoice(paidForm("Ali"), QStringLiteral("me")));
    QCOMPARE(edited.record["invoiceSerial"].get<int>(), 1);
    QCOMPARE(*await(LocalDb::instance().getString("ledgio_invoice_seq")), std::string("2.0"));
}

// Each row is checked against a total of 100. An empty error means the form is accepted.
void SalesCartTest::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("error");
    // This form lacks the customer as well, yet the name is reported: validate stops at the first
    // problem, in the order name, customer, amount.
    QTest::newRow("blank name first") << " " << "debt" << "" << "0" << "invoice_name_required";
    QTest::newRow("debt needs a customer") << "X" << "debt" << " " << "0" << "customer_name_required";
    QTest::newRow("partial needs a customer") << "X" << "partial" << "" << "50" << "customer_name_required";
    // A partial payment has to lie strictly between 0 and the total. At 100 of 100 the sale would
    // simply be paid, and 99.99 in a later row is accepted.
    QTest::newRow("partial equal to total") << "X" << "partial" << "C" << "100" << "paid_amount_invalid";
    QTest::newRow("partial of zero") << "X" << "partial" << "C" << "0" << "paid_amount_invalid";
    QTest::newRow("partial negative") << "X" << "partial" << "C" << "-5" << "paid_amount_invalid";
    QTest::newRow("partial text") << "X" << "partial" << "C" << "abc" << "paid_amount_invalid";
    QTest::newRow("partial infinite") << "X" << "partial" << "C" << "inf" << "paid_amount_invalid";
    QTest::newRow("partial just below") << "X" << "partial" << "C" << "99.99" << "";
    // For a paid sale the typed amount is not read at all, so "abc" does no harm.
    QTest::newRow("paid needs no customer") << "X" << "paid" << "" << "abc" << "";
}

void SalesCartTest::validation()
{
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(QString, customer);
    QFETCH(QString, paid);
    QFETCH(QString, error);
    // The values go in by position: name, customer, phone, paid amount, status.
    PaymentForm form{name, customer, QString(), paid, status};
    // Yields either the amount to store or the key of the message to show, so the type held tells
    // success from refusal.
    const auto result = InvoiceSaveService::validate(form, 100.0);
    if (error.isEmpty())
        QVERIFY(std::holds_alternative<double>(result));
    else
        QCOMPARE(std::get<QString>(result), error);
}

// Saves the same form under three statuses. The stored amount follows the status, and the typed
// amount counts for a partial payment alone.
void SalesCartTest::paymentStatusesStoreTheirAmounts()
{
    SalesCart cart(*m_lists);
    cart.addFromSheet(2, QStringLiteral("1"), 10, std::nullopt);
    PaymentForm form{QStringLiteral("X"), QStringLiteral("  Omar "), QStringLiteral(" 0550 "), QStringLiteral("3"),
                     QStringLiteral("paid")};
    auto paid = await(cart.saveInvoice(form, QString()));
    // The form says 3 but the status is "paid", so the whole total of 10 is stored.
    QCOMPARE(paid.record["paidAmount"].get<double>(), 10.0);
    QCOMPARE(paid.record["customerName"].get<std::string>(), std::string("Omar"));
    cart.addFromSheet(2, QStringLiteral("1"), 10, std::nullopt);
    form.status = QStringLiteral("debt");
    auto debt = await(cart.saveInvoice(form, QString()));
    QCOMPARE(debt.record["paidAmount"].get<double>(), 0.0);
    QCOMPARE(debt.record["customerPhone"].get<std::string>(), std::string("0550"));
    cart.addFromSheet(2, QStringLiteral("1"), 10, std::nullopt);
    form.status = QStringLiteral("partial");
    // Equal to the total, so the form is refused before anything is taken from the cart.
    form.paidAmount = QStringLiteral("10");
    auto refused = await(cart.saveInvoice(form, QString()));
    QCOMPARE(refused.kind, SalesCart::SaveOutcome::Invalid);
    QCOMPARE(refused.errorKey, QStringLiteral("paid_amount_invalid"));
    QCOMPARE(cart.lines().size(), 1u);  // the cart stays
}

// An edit may replace what the form covers and has to leave fields it does not know, such as the
// seller and the payment method, as they were.
void SalesCartTest::editKeepsCashierFieldsAndStamps()
{
    Json sale = *parseJson(R"({"id":"c1","items":[{"name":"Milk","price":10.0,"qty":1,"total":10.0}],"total":10.0,
        "date":"2025-01-02T03:04:05.000","invoiceName":"بيع - Ali","paymentStatus":"paid","paidAmount":10.0,
        "customerName":"","customerPhone":"","seller":"Ali","sellerId":"17","payMethod":"card","note":"n",
        "status":"trashed","deletedBy":"x","deletedAt":"2025-01-03T00:00:00.000"})");
    m_lists->sales = {sale};
    SalesCart cart(*m_lists, 0);
    // The form is filled from the stored sale, so this is the case of opening an edit and saving
    // it without changes.
    const auto outcome = await(cart.saveInvoice(InvoiceSaveService::initialForm(cart.saleUnderEdit()),
                                                 QStringLiteral("owner@example.com")));
    QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Saved);
    const Record& saved = m_lists->sales[0];
    QCOMPARE(textOf(saved, "seller"), std::string("Ali"));
    QCOMPARE(textOf(saved, "sellerId"), std::string("17"));
    QCOMPARE(textOf(saved, "payMethod"), std::string("card"));
    // Saving takes a trashed sale back into use: its status becomes "modified" and the two
    // deletion fields go. The original date stays, and the time of the edit goes into
    // lastEditedAt.
    QCOMPARE(textOf(saved, "status"), std::string("modified"));
    QCOMPARE(textOf(saved, "modifiedBy"), std::string("owner@example.com"));
    QCOMPARE(textOf(saved, "date"), std::string("2025-01-02T03:04:05.000"));
    QCOMPARE(textOf(saved, "id"), std::string("c1"));
    QVERIFY(!textOf(saved, "lastEditedAt").empty());
    QVERIFY(!saved.contains("deletedBy") && !saved.contains("deletedAt"));
    QVERIFY(!saved.contains("invoiceSerial"));  // a cashier sale has none and draws none
    QCOMPARE(m_lists->sales.size(), 1u);
}

// The edit is opened at index 0, then another cart puts a new sale in front of it. Saving by the
// remembered position would overwrite the new sale.
void SalesCartTest::editFindsItsSaleAfterNewSales()
{
    Json sale = *parseJson(R"({"id":"e1","items":[{"name":"Milk","price":10.0,"qty":1,"total":10.0}],"total":10.0,
        "invoiceName":"Edited","invoiceSerial":4})");
    m_lists->sales = {sale};
    SalesCart edit(*m_lists, 0);
    SalesCart other(*m_lists);
    other.addFromSheet(0, QStringLiteral("1"), 2.5, std::nullopt);
    QCOMPARE(await(other.saveInvoice(paidForm("New"), QString())).kind, SalesCart::SaveOutcome::Saved);
    QCOMPARE(await(edit.saveInvoice(paidForm("Edited again"), QStringLiteral("me"))).kind, SalesCart::SaveOutcome::Saved);
    QCOMPARE(textOf(m_lists->sales[0], "invoiceName"), std::string("New"));
    QCOMPARE(textOf(m_lists->sales[1], "invoiceName"), std::string("Edited again"));
}

// Calls commitStock directly with two lines of one product and one line whose product does not
// exist.
void SalesCartTest::linesOfOneProductCommitTogether()
{
    RecordList lines = {Json{{"name", "Milk"}, {"qty", 2}}, Json{{"name", "Milk"}, {"qty", 3}},
                        Json{{"name", "Gone"}, {"qty", 9}}};
    int calls = 0;
    InvoiceSaveService::commitStock(m_lists->inventory, lines, [&](const Record&) { ++calls; });
    // The second line has to build on the result of the first. If both started from 3, the last
    // one would win and leave 6.
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 8);  // 3 + 5
    // One call for each line that has a product; the line for "Gone" is skipped without an error.
    QCOMPARE(calls, 2);
}

// The first value is the largest a signed 64-bit integer holds, so one more unit would overflow.
// The second fits only an unsigned one, and would read as -1 if its bits were taken as signed.
void SalesCartTest::aSoldCountAtItsLimitIsNeverWrapped_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("2^63 - 1") << QStringLiteral("9223372036854775807");
    QTest::newRow("2^64 - 1") << QStringLiteral("18446744073709551615");
}

void SalesCartTest::aSoldCountAtItsLimitIsNeverWrapped()
{
    QFETCH(QString, stored);
    const Json limit = *parseJson(stored.toStdString());
    SalesCart cart(*m_lists);
    // The apples come first and their count is fine. If stock were moved line by line without
    // checking them all beforehand, they would already be sold when the milk is refused.
    cart.addFromSheet(0, QStringLiteral("1"), 2.5, std::nullopt);
    QVERIFY(cart.addFromSheet(2, QStringLiteral("1"), 10, std::nullopt).added);
    // The count reached its limit meanwhile (another computer's sales came in).
    m_lists->inventory[2]["sold"] = limit;
    const auto outcome = await(cart.saveInvoice(paidForm("Ali"), QString()));
    // Refused with its message; nothing moved, nothing saved.
    QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Invalid);
    QCOMPARE(outcome.errorKey, QStringLiteral("sales.stock_unreadable"));
    QVERIFY(m_lists->sales.empty());
    QCOMPARE(m_lists->inventory[2]["sold"], limit);
    QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 0);
}

void SalesCartTest::anUnreadableSoldCountIsNeverWrittenOver_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("new sale") << false;
    QTest::newRow("edit of a stored sale") << true;
}

// A "sold" that is text cannot be added to, and treating it as 0 would destroy what is stored.
// Both the save of a new sale and the opening and closing of an edit have to leave it alone.
void SalesCartTest::anUnreadableSoldCountIsNeverWrittenOver()
{
    QFETCH(bool, edit);
    m_lists->inventory[2]["sold"] = "five";
    if (!edit) {
        SalesCart cart(*m_lists);
        cart.addFromSheet(0, QStringLiteral("1"), 2.5, std::nullopt);
        cart.addFromSheet(2, QStringLiteral("1"), 10, std::nullopt);
        const auto outcome = await(cart.saveInvoice(paidForm("Ali"), QString()));
        QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Invalid);
        QCOMPARE(outcome.errorKey, QStringLiteral("sales.stock_unreadable"));
        QVERIFY(!cart.saving());
        QVERIFY(m_lists->sales.empty());
        QCOMPARE(m_lists->inventory[2]["sold"], Json("five"));
        QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 0);  // nothing moved, not even the readable one
        return;
    }
    // The editor of a stored sale of milk and apples: it holds back the
    // apples, never the milk whose count does not read, and refuses to save.
    const Json sale = *parseJson(R"({"id":"e1","items":[{"name":"Milk","price":10.0,"qty":2,"total":20.0},
        {"name":"Green apple","price":2.5,"qty":1,"total":2.5}],"total":22.5,"invoiceName":"Old","invoiceSerial":4})");
    m_lists->sales = {sale};
    {
        SalesCart cart(*m_lists, 0);
        QCOMPARE(m_lists->inventory[2]["sold"], Json("five"));
        // 0 sold less the 1 unit of this sale. A count below zero is allowed while the edit is
        // open, because closing adds the same unit back.
        QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), -1);  // the apple is held back
        const auto outcome = await(cart.saveInvoice(paidForm("Ali"), QStringLiteral("me")));
        QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Invalid);
        QCOMPARE(outcome.errorKey, QStringLiteral("sales.stock_unreadable"));
        QVERIFY(!cart.saving());
        QCOMPARE(m_lists->sales.size(), 1u);
        // The refused edit leaves the whole sale as it was, not just its lines.
        QCOMPARE(m_lists->sales[0], sale);
        QCOMPARE(m_lists->inventory[2]["sold"], Json("five"));
    }
    // Closed without saving: what it held goes back, the milk stays as stored.
    QCOMPARE(m_lists->inventory[2]["sold"], Json("five"));
    QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 0);
}

// Destroys the cart in the middle of its save. The coroutine has to notice this and end with
// Closed instead of touching the cart or the lists.
void SalesCartTest::closedEditorWritesNothing()
{
    auto cart = std::make_unique<SalesCart>(*m_lists);
    cart->addFromSheet(0, QStringLiteral("1"), 2.5, std::nullopt);
    auto finished = std::make_shared<Finished>();
    keepOutcome(cart->saveInvoice(paidForm("X"), QString()), finished);
    QVERIFY(cart->saving());
    cart.reset();  // the editor goes away while the serial is drawn
    // The save still has to complete, because whoever waits for its outcome would otherwise wait
    // for good.
    QTRY_VERIFY(finished->done);
    QCOMPARE(finished->outcome.kind, SalesCart::SaveOutcome::Closed);
    QVERIFY(m_lists->sales.empty());
    QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 0);
    QCOMPARE(*await(LocalDb::instance().getString("ledgio_invoice_seq")), std::string("1.0"));  // stays used
}

// With a counter that cannot be read there is no next serial. Starting again from 1 could repeat
// one already in use, so the sale is refused before anything changes.
void SalesCartTest::aCounterThatDoesNotReadStopsTheSale()
{
    await(LocalDb::instance().setString("ledgio_invoice_seq", "lost"));
    SalesCart cart(*m_lists);
    cart.addFromSheet(0, QStringLiteral("2"), 2.5, std::nullopt);
    const auto refused = await(cart.saveInvoice(paidForm("Ali"), QString()));
    // Nothing taken: no sale, no stock, the cart as it was, ready to save again.
    QCOMPARE(refused.kind, SalesCart::SaveOutcome::SerialFailed);
    // The message names the key, so that the damaged entry can be found.
    QVERIFY(refused.errorText.contains(QStringLiteral("ledgio_invoice_seq")));
    QVERIFY(!cart.saving());
    QVERIFY(m_lists->sales.empty());
    QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 0);
    QCOMPARE(cart.lines().size(), 1u);
    QVERIFY(!stored("ledgio_sales"));

    await(LocalDb::instance().setString("ledgio_invoice_seq", "6.0"));
    const auto saved = await(cart.saveInvoice(paidForm("Ali"), QString()));
    QCOMPARE(saved.kind, SalesCart::SaveOutcome::Saved);
    // The counter was set to 6.0, so the sale draws 7. The refused attempt used up no serial.
    QCOMPARE(saved.record["invoiceSerial"].get<int>(), 7);
    QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 2);
    QCOMPARE(stored("ledgio_sales")->size(), 1u);
}

// A failed write does not undo the sale: it counts as saved in the lists, and writesFailed reports
// separately that the store does not have it.
void SalesCartTest::failedWritesAreReported()
{
    SalesCart cart(*m_lists);
    cart.addFromSheet(0, QStringLiteral("1"), 2.5, std::nullopt);
    await(LocalDb::instance().setString("ledgio_customers", "[]"));  // the store file is there
    StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"));
    // Names the sales key, so it is the write of the sales list that fails.
    saboteur.refuseWrites("ledgio_sales");
    const auto outcome = await(cart.saveInvoice(paidForm("X"), QString()));
    QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Saved);
    QVERIFY(outcome.writesFailed);
    QCOMPARE(m_lists->sales.size(), 1u);  // kept in memory for the next save
}

// Quantities have to be whole, prices may have decimals, and both accept Arabic digits as well as
// a comma or the Arabic decimal sign.
void SalesCartTest::typedNumbers_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");  // "-": none typed, the chosen 10 stays
    QTest::addColumn<int>("units");      // 0: refused
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<int>("problem");
    // Enum values travel through the table as int and are cast the same way for the comparison.
    const int none = int(NumberProblem::None);
    QTest::newRow("Arabic-Indic three") << QString::fromUtf8("٣") << "-" << 3 << 10.0 << none;
    QTest::newRow("Eastern Arabic-Indic three") << QString::fromUtf8("۳") << "-" << 3 << 10.0 << none;
    QTest::newRow("Arabic decimal price") << "2" << QString::fromUtf8("٢٫٥") << 2 << 2.5 << none;
    QTest::newRow("comma decimal price") << "2" << "2,5" << 2 << 2.5 << none;
    QTest::newRow("Arabic fraction of a unit") << QString::fromUtf8("٣٫٥") << "-" << 0 << 0.0 << int(NumberProblem::NotWhole);
    // Not rounded to 3 or 4 and not read as 35: a fraction of a unit is refused with its own
    // reason.
    QTest::newRow("comma fraction of a unit") << "3,5" << "-" << 0 << 0.0 << int(NumberProblem::NotWhole);
    QTest::newRow("words") << "three" << "-" << 0 << 0.0 << int(NumberProblem::NotANumber);
    QTest::newRow("blank") << " " << "-" << 0 << 0.0 << int(NumberProblem::Blank);
    QTest::newRow("negative") << "-3" << "-" << 0 << 0.0 << int(NumberProblem::Negative);
}

void SalesCartTest::typedNumbers()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(int, units);
    QFETCH(double, unitPrice);
    QFETCH(int, problem);
    // The add sheet: never 1 unit for input that does not read.
    SalesCart cart(*m_lists);
    // "-" stands for no typed price at all, which is different from an empty text.
    const auto typedPrice = price == QLatin1String("-") ? std::nullopt : std::optional<QString>(price);
    const auto added = cart.addFromSheet(2, qty, 10.0, typedPrice);
    QCOMPARE(int(added.problem), problem);
    QCOMPARE(added.added, units > 0);
    QCOMPARE(cart.lines().size(), std::size_t(units > 0 ? 1 : 0));
    if (units > 0) {
        QCOMPARE(cart.lines()[0]["qty"].get<int>(), units);
        QCOMPARE(cart.lines()[0]["price"].get<double>(), unitPrice);
    }
    // The line's quantity field reads the same way.
    SalesCart other(*m_lists);
    QVERIFY(other.addFromSheet(2, QStringLiteral("1"), 10.0, std::nullopt).added);
    const auto change = other.applyQtyText(0, qty);
    QCOMPARE(int(change.problem), problem);
    // Refused text leaves the line at the 1 unit it had; a readable one replaces the quantity and
    // does not add to it.
    QCOMPARE(other.lines()[0]["qty"].get<int>(), units > 0 ? units : 1);
}

// A figure too large to store faithfully is refused wherever it could come in: typed price, chosen
// price, quantity change, line price, scan and stored sale.
void SalesCartTest::figuresBeyondTheLimitAreRefused()
{
    SalesCart cart(*m_lists);
    // 1e308 at 3 units would be infinite: stored as null, read back as 0.
    QCOMPARE(cart.addFromSheet(2, QStringLiteral("3"), 10.0, QStringLiteral("1") + QString(308, QLatin1Char('0'))).problem, NumberProblem::TooLarge);
    QCOMPARE(cart.addFromSheet(2, QStringLiteral("3"), 1e308, std::nullopt).problem, NumberProblem::TooLarge);
    // This price is above the largest signed 64-bit integer, about 9.22e18, even before it is
    // multiplied by the quantity.
    QCOMPARE(cart.addFromSheet(2, QStringLiteral("3"), 10.0, QStringLiteral("9300000000000000000")).problem, NumberProblem::TooLarge);
    QVERIFY(cart.isEmpty());

    // Each line within the limit, the sale's total beyond it.
    QVERIFY(cart.addFromSheet(2, QStringLiteral("1"), 6e11, std::nullopt).added);
    // Each line is fine at 6e11, but together they make 1.2e12. The sum has to be checked when a
    // line is added, not just the line.
    QCOMPARE(cart.addFromSheet(0, QStringLiteral("1"), 6e11, std::nullopt).problem, NumberProblem::TooLarge);
    QCOMPARE(cart.applyQty(0, 2).problem, NumberProblem::TooLarge);
    // A price of 1e12 is refused even for a single unit, while
    // theReportAndDashboardAreTheSumOfTheShownSales shows that 999999999999.99 is still taken.
    QCOMPARE(cart.setLinePrice(0, QStringLiteral("1000000000000")).problem, NumberProblem::TooLarge);
    QCOMPARE(cart.lines().size(), 1u);
    // The three refusals before this left no trace: one line, one unit, the same total.
    QCOMPARE(cart.lines()[0]["qty"].get<int>(), 1);
    QCOMPARE(cart.total(), 6e11);
    m_lists->inventory[0]["sellPrice"] = 1e308;
    QCOMPARE(cart.addScannedCode(QStringLiteral("111")).kind, SalesCart::ScanOutcome::TooLarge);

    // A stored sale whose figures pass the limit is not saved again as it is.
    m_lists->sales = {*parseJson(R"({"id":"s9","items":[{"name":"Milk","price":1e308,"qty":1,"total":1e308},
        {"name":"Bread","price":1e308,"qty":1,"total":1e308}],"total":1e308,"invoiceName":"X"})")};
    SalesCart edit(*m_lists, 0);
    const auto outcome = await(edit.saveInvoice(paidForm("X"), QString()));
    QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Invalid);
    QCOMPARE(outcome.problem, NumberProblem::TooLarge);
    QCOMPARE(m_lists->sales[0]["total"].get<double>(), 1e308);
    // The sales list was set in memory by the test, so a stored copy could only have come from the
    // refused save.
    QVERIFY(!stored("ledgio_sales").has_value());
}

void SalesCartTest::oneSaveAtATimeUntilItsWritesEnd_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("laterSave");  // what a save after the writes gives
    // After a new sale the cart has been emptied for the next one, so another save finds no lines.
    // After an edit the cart is done with its sale and gives Closed.
    QTest::newRow("new sale") << false << int(SalesCart::SaveOutcome::Empty);
    QTest::newRow("edit") << true << int(SalesCart::SaveOutcome::Closed);
}

// Holds the writes open to look at the time between the commit to the lists and the end of the
// save, when a second press could store the sale twice.
void SalesCartTest::oneSaveAtATimeUntilItsWritesEnd()
{
    QFETCH(bool, editing);
    QFETCH(int, laterSave);
    m_lists->inventory[2]["sold"] = 5;  // Milk: 20 received, 2 of them in the stored sale
    m_lists->sales = {*parseJson(R"({"id":"s1","items":[{"name":"Milk","price":10.0,"qty":2,"total":20.0}],
        "total":20.0,"invoiceName":"Ali","invoiceSerial":3})")};
    // Keeps the list save from ending until release is called, and counts how many were started.
    auto gate = std::make_shared<SaveGate>(*m_lists);
    SalesCart cart(*m_lists, editing ? std::optional<std::size_t>(0) : std::nullopt);
    if (!editing)
        QVERIFY(cart.addFromSheet(2, QStringLiteral("2"), 10.0, std::nullopt).added);

    int committed = 0;
    auto first = std::make_shared<Finished>();
    // The callback runs once the sale is in the lists and does not wait for the writes, as the
    // count of 1 below shows while the save is still open.
    keepOutcome(cart.saveInvoice(paidForm("Ali"), QStringLiteral("me"), [&](const SalesCart::SaveOutcome&) { ++committed; }),
                first);
    // Polled, because saveInvoice has asynchronous work of its own to finish before it reaches the
    // list save.
    QTRY_COMPARE(gate->runs, 1);  // in the lists, being written
    QCOMPARE(committed, 1);
    QVERIFY(cart.saving());
    QVERIFY(!first->done);

    // A second press while the writes run stores nothing and moves no stock.
    QCOMPARE(await(cart.saveInvoice(paidForm("Ali"), QStringLiteral("me"))).kind, SalesCart::SaveOutcome::Busy);
    gate->release();
    QTRY_VERIFY(first->done);
    QCOMPARE(first->outcome.kind, SalesCart::SaveOutcome::Saved);
    QVERIFY(!cart.saving());
    QCOMPARE(int(await(cart.saveInvoice(paidForm("Ali"), QStringLiteral("me"))).kind), laterSave);
    // Neither the Busy nor the later press reached the list save.
    QCOMPARE(gate->runs, 1);

    const std::size_t sales = editing ? 1 : 2;
    // The edit gives back 2 and takes 2 again, 5 - 2 + 2 = 5. The new sale adds its 2 units, 5 + 2
    // = 7. A save counted twice would show up here.
    const int sold = editing ? 5 : 7;
    QCOMPARE(m_lists->sales.size(), sales);
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), sold);
    QCOMPARE(stored("ledgio_sales")->size(), sales);
    QCOMPARE(wholeNumberOf((*stored("ledgio_inventory"))[2], "sold"), sold);
    if (!editing)
        QCOMPARE(*await(LocalDb::instance().getString("ledgio_invoice_seq")), std::string("1.0"));
}

// The period report's sales, debts, profit, expenses and net, and the
// dashboard's sales of the day, are the sum in whole cents of the figures
// the sales and expenses show: each sale's total, and each line's total less
// the cost of its units at the buy price as it shows.
void SalesCartTest::theReportAndDashboardAreTheSumOfTheShownSales_data()
{
    QTest::addColumn<QStringList>("products");  // "buy sell", one sale of one unit each
    QTest::addColumn<QStringList>("expenses");
    QTest::addColumn<QString>("status");         // of every sale
    QTest::addColumn<QStringList>("figures");    // sales, debts, profit, expenses, net
    // Profit is (0.30 - 0.10) + (2.01 - 1.00) = 1.21, and net is 1.21 - 2.31 = -1.10.
    QTest::newRow("0.30 and 2.01") << QStringList{"0.1 0.30", "1 2.01"} << QStringList{"0.30", "2.01"} << "paid"
                                   << QStringList{"2.31", "0.00", "1.21", "2.31", "-1.10"};
    // Ten times 0.1 added as doubles comes out slightly below 1, so this row shows whether the sum
    // is kept in cents. As all sales are unpaid, debts equal sales.
    QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.05 0.1")) << QStringList(10, QStringLiteral("0.1"))
                                   << "debt" << QStringList{"1.00", "1.00", "0.50", "1.00", "-0.50"};
    // Each figure is rounded before it is added: sales are 1.02 + 0.14 = 1.16, where the raw
    // prices make 1.15. Profit is (1.02 - 0.01) + (0.14 - 0.13) = 1.02 and expenses are 1.01 +
    // 0.13 = 1.14.
    QTest::newRow("half cents shown rounded") << QStringList{"0.01 1.015", "0.125 0.135"}
                                              << QStringList{"1.005", "0.125"} << "paid"
                                              << QStringList{"1.16", "0.00", "1.02", "1.14", "-0.12"};
    // The cents must survive next to a very large amount: 999999999998.99 + 0.99 + 0.01 =
    // 999999999999.99. Profit is 0.99 + 0.49 + 0.00 = 1.48, the last line being 0.01 less a cost
    // of 0.005 that shows as 0.01.
    QTest::newRow("near the limit") << QStringList{"999999999998 999999999998.99", "0.5 0.99", "0.005 0.01"}
                                    << QStringList{"0.99", "0.01"} << "debt"
                                    << QStringList{"999999999999.99", "999999999999.99", "1.48", "1.00", "0.48"};
}

void SalesCartTest::theReportAndDashboardAreTheSumOfTheShownSales()
{
    QFETCH(QStringList, products);
    QFETCH(QStringList, expenses);
    QFETCH(QString, status);
    QFETCH(QStringList, figures);
    const DateTime now = DateTime::fromLocalParts(2024, 5, 1, 12, 0);
    // Set before the first sale is saved, so that the sales are dated on the day the dashboard is
    // asked for further down.
    Clock::setFixed(now);
    m_lists->inventory.clear();
    for (qsizetype i = 0; i < products.size(); ++i) {
        const QStringList prices = products[i].split(QLatin1Char(' '));
        ProductForm form;
        form.name = QStringLiteral("P%1").arg(i);
        form.buyPrice = prices[0];
        form.sellPrice = prices[1];
        form.quantity = QStringLiteral("1");
        // Products go through the same form rules as typed ones, so the prices in the inventory
        // are what a user's input would become.
        QCOMPARE(ProductFormRules::save(m_lists->inventory, form, std::nullopt, QStringLiteral("en")).kind,
                 ProductFormRules::Outcome::Kind::Saved);
    }
    SalesCart cart(*m_lists);
    for (std::size_t i = 0; i < m_lists->inventory.size(); ++i) {
        QVERIFY(cart.addFromSheet(i, QStringLiteral("1"), numberOf(m_lists->inventory[i], "sellPrice"), std::nullopt).added);
        PaymentForm form = paidForm("X");
        // Needed for the rows with status "debt", which are refused without a customer.
        form.customerName = QStringLiteral("Omar");
        form.status = status;
        QCOMPARE(await(cart.saveInvoice(form, QString())).kind, SalesCart::SaveOutcome::Saved);
    }
    for (const QString& amount : expenses)
        m_lists->expenses.push_back(MerchantExpense::make(QStringLiteral("Line"), MerchantExpense::readAmount(amount),
                                                          MerchantExpense::defaultCategory(), now));
    QCOMPARE(m_lists->sales.size(), std::size_t(products.size()));
    // What each sale shows, added in cents.
    CentSum shown;
    for (const Record& sale : m_lists->sales)
        shown.add(numberOf(sale, "total"));
    QCOMPARE(formatAmount(shown.value(), 2), figures[0]);

    const PeriodReport::Figures report =
        PeriodReport::compute(m_lists->sales, m_lists->expenses, m_lists->inventory, QStringLiteral("all"), now);
    const QStringList got = {formatAmount(report.totalSales, 2), formatAmount(report.debts, 2),
                             formatAmount(report.profit, 2), formatAmount(report.expenses, 2),
                             formatAmount(report.netProfit, 2)};
    QCOMPARE(got, figures);
    // Kept as they show: each a whole number of cents.
    for (const double figure : {report.totalSales, report.debts, report.totalPaid, report.profit, report.expenses,
                                report.netProfit})
        QCOMPARE(figure, centsExact(figure));
    QCOMPARE(formatAmount(MerchantDashboardFigures::todaySales(m_lists->sales, now), 2), figures[0]);
    // The same figure is reached by a second route, through the lists themselves, and has to agree
    // with the direct computation.
    QCOMPARE(formatAmount(m_lists->figures(QDate(2024, 5, 1)).todaySales(), 2), figures[0]);
    // Hands the clock back to real time, since the fixed one would also hold for whatever runs
    // next.
    Clock::setFixed(std::nullopt);
}


// Gives the tests a core application without a GUI, which is enough for the event loop that the
// awaited saves and the polling checks need.
QTEST_GUILESS_MAIN(SalesCartTest)
#include "test_sales_cart.moc"
