// The cash register's source over the institution's invoices and products:
// what a sale and a return write, what the customers, recent invoices and
// totals read.
#include "core/local_db.h"
#include "seller/institution_seller_data_source.h"
#include "documents/inst_inventory_service.h"
#include "documents/inst_product.h"
#include "seller/seller_sale_cart.h"
#include "support/service_outcomes.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFloat16>
#include <QTest>

#include <tuple>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Every test runs at this local time. The serial 2026-0001 takes its year from it, and it is also
// the day whose totals the cent test asks for.
const DateTime kNow = DateTime::fromLocalParts(2026, 3, 10, 9, 30);

// The institution's store is apart from the main one behind LocalDb::instance(), so a test can
// check that a write landed here and left the other empty.
LocalDb& institution()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

// The text goes in as given, with no check that it is JSON, which lets tests plant broken lists
// and headers.
void put(const char* key, const std::string& text)
{
    await(institution().setString(key, text));
}

// A missing key reads as a marker no test stores, so a before-and-after comparison also notices a
// key that was created where none existed.
std::string stored(const char* key)
{
    return await(institution().getString(key)).value_or("<absent>");
}

// The marker for a missing key is not valid JSON, so an absent key and an unparsable text both end
// as a default Json.
Json storedJson(const char* key)
{
    return parseJson(stored(key)).value_or(Json());
}

// The price is the caller's and is not looked up in the stored product, so a test can sell at a
// price of its own. Fields not set here keep their defaults.
SellerSaleLine line(const char* id, const char* name, double qty, double price)
{
    SellerSaleLine l;
    l.productId = QString::fromUtf8(id);
    l.name = QString::fromUtf8(name);
    l.qty = qty;
    l.unitPrice = price;
    return l;
}

// The stock of a product as stored.
double stockOf(const char* id)
{
    // The first product with the id wins. A product that is missing and one without a quantity
    // both give -1, which cannot pass for real stock, as a sale stops at 0.
    for (const Json& product : storedJson("inst_products")) {
        if (textOf(product, "id") == id)
            return product.value("qty", -1.0);
    }
    return -1.0;
}

// One object, not a list: callers put the brackets around it. With a price of 40 and a stock of 5,
// a sale of two makes 80 and leaves 3.
const char kPen[] = R"({"id":"p1","name":"Pen","code":"PN-1","sellPrice":40.0,"qty":5.0})";

// An invoice of the seller "17" with the given lines and payments.
std::string invoiceOf(const char* id, const char* date, const std::string& lines, const std::string& payments = "[]",
                      const char* extra = "")
{
    // The parts are pasted in unescaped. lines and payments must be whole JSON arrays, and extra
    // must start with a comma, as it follows the payments directly inside the object.
    return std::string(R"({"id":")") + id + R"(","docType":"invoice","status":"sent","issueDate":")" + date
           + R"(","sellerId":"17","lines":)" + lines + R"(,"payments":)" + payments + extra + "}";
}

}  // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the one it is
// named after. All tests share one source and the stores, so none may rely on what an earlier one
// wrote.
class InstitutionSellerSourceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Built together with the test object, so before initTestCase sets up the platform. It is
    // never rebuilt between tests; only the stores are emptied.
    InstitutionSellerDataSource m_source;

    // paid matters for a partial sale only: a Paid sale keeps the default 0.0 here and is still
    // recorded with its full total.
    QCoro::Task<ServiceOutcome<>> sell(std::vector<SellerSaleLine> lines, SellerPayStatus status, double paid = 0.0,
                                       SellerPayMethod method = SellerPayMethod::Cash)
    {
        // The spaces around the name, phone and note are deliberate: the stored invoice must hold
        // them trimmed, as "Ali", "0550" and "thanks".
        return m_source.recordSale(SellerSale{QStringLiteral(" Ali "), QStringLiteral(" 0550 "), std::move(lines),
                                              method, QStringLiteral(" thanks "), paid, status, QStringLiteral("17"),
                                              QStringLiteral("Sara")});
    }

    // No total is passed. The source works it out from the lines, so two pens at 40 are stored as
    // a return of 80.
    QCoro::Task<ServiceOutcome<>> giveBack(const QString& invoiceId, std::vector<SellerSaleLine> lines)
    {
        return m_source.recordReturn(SellerReturn{invoiceId, std::move(lines), QStringLiteral(" torn "),
                                                  QStringLiteral("17"), QStringLiteral("Sara")});
    }

private Q_SLOTS:
    // The platform comes first because it supplies the folders the store files live in; opening
    // the database depends on them.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void init()
    {
        // Empty stores make the expected numbers hold: a serial left over from another test would
        // turn 2026-0001 into a later one.
        wipeStores();
        Clock::setFixed(kNow);
    }
    // Lifts the fixed time even after a failed test, since QTest calls cleanup in either case.
    void cleanup() { Clock::setFixed(std::nullopt); }

    // A product kept by weight sells a fraction of its unit, the stock and
    // the invoice take it as typed; a product counted in pieces is sold in
    // whole units (the sheet refuses its fractions).
    void aProductSoldByWeightTakesAFraction()
    {
        put("org_info", "{}");
        // These products go in through the inventory service rather than as raw text. The ids are
        // set by hand because stockOf looks them up later.
        InstProduct rice;
        rice.id = "r1";
        rice.name = "Rice";
        rice.unit = "kg";
        rice.sellPrice = 3.0;
        rice.qty = 10.0;
        InstProduct pen;
        pen.id = "p1";
        pen.name = "Pen";
        pen.unit = "piece";
        pen.sellPrice = 2.0;
        pen.qty = 10.0;
        for (const InstProduct& product : {rice, pen})
            QVERIFY(made(InstInventoryService::instance().upsert(product)));

        SellerSaleCart cart;
        // The query is lower case and the product is "Rice", so the search must ignore case.
        const auto byWeight = succeeded(await(m_source.searchProducts(QStringLiteral("rice"))));
        QCOMPARE(byWeight.size(), std::size_t(1));
        // The unit decides this flag: "kg" allows fractions, while "piece" below does not.
        QVERIFY(byWeight[0].fractional);
        // The cart takes the quantity as the text typed in the sheet and parses it itself: 2.5 at
        // 3.00 makes the 7.50 checked next.
        QCOMPARE(cart.add(byWeight[0], 0, QStringLiteral("2.5"), byWeight[0].price1), SellerSaleCart::AddOutcome::Added);
        QCOMPARE(cart.total(), 7.5);

        const auto inPieces = succeeded(await(m_source.searchProducts(QStringLiteral("pen"))));
        QCOMPARE(inPieces.size(), std::size_t(1));
        QVERIFY(!inPieces[0].fractional);

        // Only the rice was put in the cart. Its stock goes from 10 to 7.5, and the pen, searched
        // but not added, must stay at 10.
        QVERIFY(made(sell(cart.lines(), SellerPayStatus::Paid)));
        QCOMPARE(stockOf("r1"), 7.5);
        QCOMPARE(stockOf("p1"), 10.0);
        const Json invoice = storedJson("inst_documents")[0];
        QCOMPARE(invoice["lines"][0]["qty"].get<double>(), 2.5);
    }

    // Lines of 0.295 (shown 0.30) and 2.01 make 2.31 in the cart, in the
    // payment of the stored invoice and in the seller's cash box.
    void aSaleIsTheSumOfItsLinesInCents()
    {
        put("org_info", "{}");
        // 0.295 has half a cent to round, so this pair of prices tells rounding per line from
        // rounding of the sum.
        for (const auto& [id, name, price] : {std::tuple{"g1", "Gum", 0.295}, std::tuple{"t1", "Tea", 2.01}}) {
            InstProduct product;
            product.id = id;
            product.name = name;
            product.unit = "piece";
            product.sellPrice = price;
            product.qty = 9.0;
            QVERIFY(made(InstInventoryService::instance().upsert(product)));
        }
        SellerSaleCart cart;
        for (const char* name : {"Gum", "Tea"}) {
            const auto found = succeeded(await(m_source.searchProducts(QString::fromLatin1(name))));
            QCOMPARE(found.size(), std::size_t(1));
            QCOMPARE(cart.add(found[0], 0, QStringLiteral("1"), found[0].price1), SellerSaleCart::AddOutcome::Added);
        }
        // Each line is rounded before adding: 0.30 + 2.01 = 2.31. Adding first gives 2.305, whose
        // rounding would hang on how the binary fraction falls.
        QCOMPARE(cart.total(), 2.31);
        QVERIFY(made(sell(cart.lines(), SellerPayStatus::Paid)));
        const Json invoice = storedJson("inst_documents")[0];
        // Comparing the written text rather than the number catches an amount stored with a
        // floating-point tail, such as 2.3099999.
        QCOMPARE(dumpJson(invoice["payments"][0]["amount"]), std::string("2.31"));
        // The sale was dated by the fixed clock, so asking for the totals of kNow covers its day.
        const SellerDayTotals totals = succeeded(await(m_source.totalsForSeller(QStringLiteral("17"), kNow)));
        QCOMPARE(totals.cash, 2.31);
        QCOMPARE(totals.boxNet(), 2.31);
    }

    // Follows one sale through everything it writes: the invoice with its payment, the header's
    // counter and the product's stock.
    void aPaidSaleIsASentNumberedInvoiceAndTakesStock()
    {
        put("org_info", "{}");
        put("inst_products", std::string("[") + kPen + "]");

        QVERIFY(made(sell({line("p1", "Pen", 2, 40)}, SellerPayStatus::Paid)));

        const Json documents = storedJson("inst_documents");
        QCOMPARE(documents.size(), std::size_t(1));
        const Json& invoice = documents[0];
        // The header has no nextSerial, so counting starts at 1, padded to four digits after the
        // year.
        QCOMPARE(textOf(invoice, "serial"), std::string("2026-0001"));
        QCOMPARE(textOf(invoice, "docType"), std::string("invoice"));
        QCOMPARE(textOf(invoice, "status"), std::string("sent"));
        QCOMPARE(textOf(invoice, "clientName"), std::string("Ali"));
        QCOMPARE(textOf(invoice, "clientPhone"), std::string("0550"));
        QCOMPARE(textOf(invoice, "notes"), std::string("thanks"));
        // The line is compared as text, so the order of its fields and the form of its numbers
        // count too. The unit is empty because the stored pen has none.
        QCOMPARE(dumpJson(invoice["lines"]),
                 std::string(R"([{"kind":"product","description":"Pen","productId":"p1","qty":2.0,"unit":"","unitPrice":40.0}])"));
        QCOMPARE(invoice["taxRate"], Json(0.0));
        QCOMPARE(textOf(invoice, "paymentMode"), std::string("full"));
        QCOMPARE(invoice["payments"].size(), std::size_t(1));
        const Json& payment = invoice["payments"][0];
        // The sale was called with paid at 0.0; the 80 comes from the lines, 2 × 40.
        QCOMPARE(payment["amount"], Json(80.0));
        QCOMPARE(textOf(payment, "label"), std::string("بيع"));
        QCOMPARE(textOf(payment, "paidDate"), kNow.toIso());
        // Both ids are made in one sale while the clock stands still, so they must differ even at
        // the same instant.
        QVERIFY(textOf(payment, "id") != textOf(invoice, "id"));
        QCOMPARE(textOf(invoice, "sellerId"), std::string("17"));
        QCOMPARE(textOf(invoice, "seller"), std::string("Sara"));
        QCOMPARE(textOf(invoice, "payMethod"), std::string("cash"));
        // The counter already points at the next number, and it is kept as text, not as a number.
        QCOMPARE(textOf(storedJson("org_info"), "nextSerial"), std::string("2"));
        QCOMPARE(stockOf("p1"), 3.0);
        // The main store is untouched.
        QCOMPARE(await(LocalDb::instance().getString("ledgio_sales")), std::optional<std::string>());
    }

    // The sale is worth 80 in every row. The debt row passes 30 on purpose, to show that an amount
    // given with a debt is ignored.
    void thePaymentFollowsTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("recorded");  // 0: no payment
        QTest::newRow("debt") << int(SellerPayStatus::Debt) << 30.0 << "deferred" << 0.0;
        QTest::newRow("partial, nothing paid") << int(SellerPayStatus::Partial) << 0.0 << "partial" << 0.0;
        QTest::newRow("partial") << int(SellerPayStatus::Partial) << 25.0 << "partial" << 25.0;
    }
    void thePaymentFollowsTheStatus()
    {
        QFETCH(int, status);
        QFETCH(double, paid);
        QFETCH(QString, mode);
        QFETCH(double, recorded);
        // Neither a product list nor a header is stored here. The sale still goes through, so a
        // missing key is not treated as an unreadable one.
        QVERIFY(made(sell({line("p1", "Pen", 2, 40)}, SellerPayStatus(status), paid)));
        const Json invoice = storedJson("inst_documents")[0];
        QCOMPARE(toQString(textOf(invoice, "paymentMode")), mode);
        // With nothing paid the list of payments stays empty; an entry of 0 would fail here.
        QCOMPARE(invoice["payments"].size(), std::size_t(recorded > 0 ? 1 : 0));
        if (recorded > 0)
            QCOMPARE(invoice["payments"][0]["amount"], Json(recorded));
    }

    void linesOfOneProductAddUpInTheStock()
    {
        put("inst_products", std::string("[") + kPen + "]");
        // Both lines must come off the same running stock: 5 - 1 - 2 = 2. Taking each from the
        // stock first read would leave 4 or 3.
        QVERIFY(made(sell({line("p1", "Pen", 1, 40), line("p1", "Pen", 2, 40)}, SellerPayStatus::Paid)));
        QCOMPARE(stockOf("p1"), 2.0);
        // Selling more than the stock leaves none, not less.
        QVERIFY(made(sell({line("p1", "Pen", 9, 40)}, SellerPayStatus::Paid)));
        QCOMPARE(stockOf("p1"), 0.0);
    }

    void anUnreadableListStopsTheSaleBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("documents") << "inst_documents";
        QTest::newRow("products") << "inst_products";
        QTest::newRow("header") << "org_info";
    }
    void anUnreadableListStopsTheSaleBeforeAnythingIsWritten()
    {
        QFETCH(QString, key);
        put("org_info", R"({"nextSerial":"7"})");
        put("inst_products", std::string("[") + kPen + "]");
        put("inst_documents", "[]");
        // Replaces one of the three good values just stored. The header is cut-off JSON; the lists
        // parse, but hold a 5 where an object belongs, and that alone makes them unreadable.
        put(key.toUtf8().constData(), key == "org_info" ? "[1" : R"([{"a":1},5])");
        // Taken after the damage, so the damaged text itself must survive: a refused sale may not
        // replace it with a fresh list.
        const std::string documents = stored("inst_documents");
        const std::string products = stored("inst_products");
        const std::string header = stored("org_info");

        QCOMPARE(failureOf(sell({line("p1", "Pen", 2, 40)}, SellerPayStatus::Paid)), std::string("unreadable"));
        QCOMPARE(stored("inst_documents"), documents);
        QCOMPARE(stored("inst_products"), products);
        // The counter is still 7, so a refused sale uses up no serial.
        QCOMPARE(stored("org_info"), header);
    }

    // The invoice, the header's counter and the stock go in one store
    // transaction: when the store refuses one of them, none moves, and the
    // next sale takes the serial the refused one would have had.
    void aRefusedWriteKeepsTheCounterAndTheStock_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("documents") << "inst_documents";
        QTest::newRow("products") << "inst_products";
        QTest::newRow("header") << "org_info";
    }
    // Each row blocks a different one of the three writes, so the result cannot depend on which of
    // them the source does first.
    void aRefusedWriteKeepsTheCounterAndTheStock()
    {
        QFETCH(QString, key);
        put("org_info", "{}");
        put("inst_products", std::string("[") + kPen + "]");
        put("inst_documents", "[]");
        const std::string documents = stored("inst_documents");
        const std::string products = stored("inst_products");
        const std::string header = stored("org_info");
        {
            // The saboteur works on the store's file, found by its path, and lives only in this
            // block. The sale after it needs the store to accept writes again.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("institution.db"));
            saboteur.refuseWrites(key.toUtf8().constData());
            QCOMPARE(failureOf(sell({line("p1", "Pen", 2, 40)}, SellerPayStatus::Paid)), std::string("store_failed"));
        }
        QCOMPARE(stored("inst_documents"), documents);
        QCOMPARE(stored("inst_products"), products);
        QCOMPARE(stored("org_info"), header);

        // The same sale again: one invoice, serial 1 and a stock of 3 show that the refused
        // attempt left nothing behind.
        QVERIFY(made(sell({line("p1", "Pen", 2, 40)}, SellerPayStatus::Paid)));
        const Json invoices = storedJson("inst_documents");
        QCOMPARE(invoices.size(), std::size_t(1));
        QCOMPARE(textOf(invoices[0], "serial"), std::string("2026-0001"));
        QCOMPARE(stockOf("p1"), 3.0);
    }

    void customersGatherTheInvoicesOfOnePhone()
    {
        // Invoices a and b share a phone once the spaces are trimmed. c has only a name and still
        // counts as a customer; d has neither name nor phone and is left out.
        put("inst_documents",
            "[" + invoiceOf("a", "2026-01-01T10:00:00", R"([{"qty":1,"unitPrice":30}])", "[]",
                            R"(,"clientName":"Ali","clientPhone":"0550")")
                    + "," + invoiceOf("b", "2026-02-01T10:00:00", R"([{"qty":1,"unitPrice":20}])", "[]",
                                      R"(,"clientName":"Aly","clientPhone":" 0550 ")")
                    + "," + invoiceOf("c", "2026-02-05T10:00:00", R"([{"qty":1,"unitPrice":9}])", "[]",
                                      R"(,"clientName":"Nour")")
                    + "," + invoiceOf("d", "2026-02-06T10:00:00", R"([{"qty":1,"unitPrice":9}])") + "]");
        const auto customers = succeeded(await(m_source.customers()));
        QCOMPARE(customers.size(), std::size_t(2));
        // Nour's invoice is later than both of Ali's and she comes first. The shared phone keeps
        // the name "Ali" from the invoice stored first, though the later one says "Aly".
        QCOMPARE(customers[0].name, QStringLiteral("Nour"));
        QCOMPARE(customers[1].name, QStringLiteral("Ali"));
        QCOMPARE(customers[1].phone, QStringLiteral("0550"));
        // Neither invoice has a payment, so the balance is 30 + 20 = 50. The phone alone, with an
        // empty name, finds the same sum below.
        QCOMPARE(customers[1].balance, 50.0);
        QCOMPARE(succeeded(await(m_source.oldCreditFor(QString(), QStringLiteral("0550")))), 50.0);
    }

    void aReturnPutsStockBackAndIsKeptInTheInstitutionStore()
    {
        put("inst_products", std::string("[") + kPen + "]");
        QVERIFY(made(sell({line("p1", "Pen", 2, 40)}, SellerPayStatus::Paid)));
        QCOMPARE(stockOf("p1"), 3.0);
        // The sale makes the id itself, so it has to be read back before the return can name its
        // invoice.
        const QString invoiceId = toQString(textOf(storedJson("inst_documents")[0], "id"));

        QVERIFY(made(giveBack(invoiceId, {line("p1", "Pen", 2, 40)})));
        QCOMPARE(stockOf("p1"), 5.0);
        const Json returns = storedJson("seller_returns");
        QCOMPARE(returns.size(), std::size_t(1));
        QCOMPARE(textOf(returns[0], "invoiceId"), toStd(invoiceId));
        QCOMPARE(textOf(returns[0], "note"), std::string("torn"));
        QCOMPARE(returns[0]["total"], Json(80.0));
        // The stored item carries the product's id under "name", not the word "Pen", so readers of
        // this list must match on the id.
        QCOMPARE(dumpJson(returns[0]["items"]), std::string(R"([{"name":"p1","price":40.0,"qty":2.0,"total":80.0}])"));
        QCOMPARE(await(LocalDb::instance().getString("seller_returns")), std::optional<std::string>());
        // The invoice itself is not changed.
        QCOMPARE(storedJson("inst_documents")[0]["lines"][0]["qty"], Json(2.0));
    }

    void aWholeInvoiceOfTwoLinesOfOneProductComesBack()
    {
        put("inst_products", R"([{"id":"p1","name":"Pen","qty":0.0}])");
        put("inst_documents", "[" + invoiceOf("inv", "2026-03-01T10:00:00",
                                              R"([{"kind":"product","productId":"p1","qty":1,"unitPrice":4},)"
                                              R"({"kind":"product","productId":"p1","qty":2,"unitPrice":4}])")
                                      + "]");
        auto invoices = succeeded(await(m_source.recentSellerInvoices(QStringLiteral("17"))));
        QCOMPARE(invoices.size(), std::size_t(1));
        QCOMPARE(invoices[0].items.size(), std::size_t(2));
        // The items handed out by the source go back to it unchanged, as when a whole invoice is
        // returned: 0 + 1 + 2 = 3 in stock.
        QVERIFY(made(giveBack(QStringLiteral("inv"), invoices[0].items)));
        QCOMPARE(stockOf("p1"), 3.0);
        invoices = succeeded(await(m_source.recentSellerInvoices(QStringLiteral("17"))));
        // Returns are counted per product, not per line, so giving back all three leaves nothing
        // to return on either line.
        QCOMPARE(invoices[0].items[0].maxQty, 0.0);
        QCOMPARE(invoices[0].items[1].maxQty, 0.0);
    }

    void aReturnBeyondWhatIsLeftIsRefusedAndWritesNothing()
    {
        put("inst_products", R"([{"id":"p1","name":"Pen","qty":0.0},{"id":"p2","name":"Cap","qty":0.0}])");
        put("inst_documents", "[" + invoiceOf("inv", "2026-03-01T10:00:00",
                                              R"([{"kind":"product","productId":"p1","qty":2,"unitPrice":4},)"
                                              R"({"kind":"product","productId":"p2","qty":1,"unitPrice":3}])")
                                      + "]");
        // One of the two pens comes back, which leaves one. The refusals below are measured
        // against that remainder, not against the quantity sold.
        QVERIFY(made(giveBack(QStringLiteral("inv"), {line("p1", "Pen", 1, 4)})));
        auto invoices = succeeded(await(m_source.recentSellerInvoices(QStringLiteral("17"))));
        QCOMPARE(invoices[0].items[0].maxQty, 1.0);
        const std::string products = stored("inst_products");
        const std::string returns = stored("seller_returns");

        // Two are asked for and one is left, so the whole return is refused rather than cut down
        // to one.
        QCOMPARE(failureOf(giveBack(QStringLiteral("inv"), {line("p1", "Pen", 2, 4)})), std::string("already_returned"));
        // A product that was never on the invoice has nothing left to return and gets the same
        // reason; an unknown invoice has a reason of its own.
        QCOMPARE(failureOf(giveBack(QStringLiteral("inv"), {line("p3", "Ink", 1, 4)})), std::string("already_returned"));
        QCOMPARE(failureOf(giveBack(QStringLiteral("gone"), {line("p1", "Pen", 1, 4)})), std::string("sale_not_found"));
        QCOMPARE(stored("inst_products"), products);
        QCOMPARE(stored("seller_returns"), returns);
        // What is left still comes back.
        QVERIFY(made(giveBack(QStringLiteral("inv"), {line("p1", "Pen", 1, 4), line("p2", "Cap", 1, 3)})));
        // The pen is back to 1 + 1 = 2 and the cap to 1. The short records planted above come back
        // with all their fields, because a stock change rewrites each product in full.
        QCOMPARE(stored("inst_products"), std::string(R"([{"id":"p1","name":"Pen","code":"","category":"","unit":"","buyPrice":0.0,"sellPrice":0.0,"qty":2.0,"minQty":0.0,"notes":"","status":"active"},{"id":"p2","name":"Cap","code":"","category":"","unit":"","buyPrice":0.0,"sellPrice":0.0,"qty":1.0,"minQty":0.0,"notes":"","status":"active"}])"));
    }

    // The stock and the return go in one store transaction: when the store
    // refuses either, neither is stored, and the refusal says the store
    // failed, in the store's own words.
    void aRefusedWriteStoresNeitherTheReturnNorItsStock_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("returns") << "seller_returns";
        QTest::newRow("products") << "inst_products";
    }
    void aRefusedWriteStoresNeitherTheReturnNorItsStock()
    {
        QFETCH(QString, key);
        put("inst_products", std::string("[") + kPen + "]");
        QVERIFY(made(sell({line("p1", "Pen", 2, 40)}, SellerPayStatus::Paid)));
        const QString invoiceId = toQString(textOf(storedJson("inst_documents")[0], "id"));
        // Stores an empty list first, so that the check after the refusal compares with a known
        // text instead of a missing key.
        put("seller_returns", "[]");
        const std::string products = stored("inst_products");
        // Declared outside the block so the outcome can be examined once the saboteur is gone. The
        // whole outcome is kept because the kind of failure, the reason and the detail are each
        // checked.
        ServiceOutcome<> refused;
        {
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("institution.db"));
            saboteur.refuseWrites(key.toUtf8().constData());
            refused = await(giveBack(invoiceId, {line("p1", "Pen", 1, 40)}));
        }
        QVERIFY(refused.failure == ServiceFailure::StoreFailed);
        QCOMPARE(refused.reason, QStringLiteral("store_failed"));
        QVERIFY2(refused.detail.contains(QStringLiteral("disk full")), qPrintable(refused.detail));
        QCOMPARE(stored("inst_products"), products);
        QCOMPARE(stored("seller_returns"), std::string("[]"));
        // The store takes the next return whole.
        QVERIFY(made(giveBack(invoiceId, {line("p1", "Pen", 1, 40)})));
        QCOMPARE(storedJson("seller_returns").size(), std::size_t(1));
        // Two of five were sold and one came back: 3 + 1 = 4. A 5 would mean the refused return
        // had moved stock as well.
        QCOMPARE(stockOf("p1"), 4.0);
    }

    // Without the earlier returns the source cannot tell how much is left to give back, so it must
    // stop instead of taking the list as empty.
    void unreadableReturnsStopTheReturnBeforeTheStockMoves()
    {
        put("inst_products", std::string("[") + kPen + "]");
        put("inst_documents", "[" + invoiceOf("inv", "2026-03-01T10:00:00",
                                              R"([{"kind":"product","productId":"p1","qty":2,"unitPrice":4}])")
                                      + "]");
        // This is valid JSON but an object, not a list. It must still be there unchanged at the
        // end.
        put("seller_returns", R"({"not":"a list"})");
        const std::string products = stored("inst_products");
        QCOMPARE(failureOf(giveBack(QStringLiteral("inv"), {line("p1", "Pen", 1, 4)})), std::string("unreadable"));
        QCOMPARE(stored("inst_products"), products);
        QCOMPARE(stored("seller_returns"), std::string(R"({"not":"a list"})"));
    }

    void aReturnWithoutProductsMovesNoStock()
    {
        put("inst_products", std::string("[") + kPen + "]");
        put("inst_documents", "[" + invoiceOf("inv", "2026-03-01T10:00:00", R"([{"description":"Fix","qty":1,"unitPrice":50}])") + "]");
        const std::string products = stored("inst_products");
        // The line has an empty product id, like the service on the invoice, yet the return is
        // accepted and kept.
        QVERIFY(made(giveBack(QStringLiteral("inv"), {line("", "Fix", 1, 50)})));
        // The pen is stored without fields such as "category", so even a rewrite with the same
        // quantity would change this text. The list is not written at all.
        QCOMPARE(stored("inst_products"), products);
        QCOMPARE(storedJson("seller_returns").size(), std::size_t(1));
    }

    void recentInvoicesAndTotalsAreTheSellers()
    {
        // The first entry was paid and the second is only planned, with a due date and no
        // paidDate, so 30 of the 35 counts as money received.
        const std::string paid = R"([{"id":"x","label":"L","amount":30,"paidDate":"2026-03-10"},)"
                                 R"({"id":"y","label":"planned","amount":5,"dueDate":"2026-04-01"}])";
        // Four invoices: two of the seller on the day, one a second before midnight the day
        // before, and one of seller 18. The first has no payMethod and counts as cash.
        put("inst_documents",
            "[" + invoiceOf("cash", "2026-03-10T09:00:00", R"([{"qty":1,"unitPrice":50}])", paid,
                            R"(,"serial":"","clientName":"Ali")")
                    + "," + invoiceOf("card", "2026-03-10T08:00:00", R"([{"qty":2,"unitPrice":10}])",
                                      R"([{"id":"z","amount":20,"paidDate":"2026-03-10"}])",
                                      R"(,"serial":"2026-0009","payMethod":"card")")
                    + "," + invoiceOf("early", "2026-03-09T23:59:59", R"([{"qty":1,"unitPrice":70}])")
                    + R"(,{"id":"other","docType":"invoice","issueDate":"2026-03-10T09:10:00","sellerId":"18","lines":[{"qty":1,"unitPrice":5}]})"
                    + "]");
        // The second return is from the day before, so its 99 must stay out of the day's 12.5.
        put("seller_returns", R"([{"id":"r","sellerId":"17","date":"2026-03-10T09:20:00","total":12.5},)"
                              R"({"id":"r0","sellerId":"17","date":"2026-03-09T09:20:00","total":99.0}])");

        const auto invoices = succeeded(await(m_source.recentSellerInvoices(QStringLiteral("17"))));
        // The list of recent invoices is not limited to the day, so the one from the evening
        // before is in it; seller 18's is not.
        QCOMPARE(invoices.size(), std::size_t(3));
        // The first invoice has an empty serial and shows the client's name; the second has no
        // client and shows its serial.
        QCOMPARE(invoices[0].invoiceName, QStringLiteral("Ali"));
        QCOMPARE(invoices[1].invoiceName, QStringLiteral("2026-0009"));
        QCOMPARE(invoices[0].date, QStringLiteral("2026-03-10T09:00:00"));

        // Midnight stands for the whole day here: invoices from 08:00 and 09:00 are both counted.
        const auto totals = succeeded(await(m_source.totalsForSeller(QStringLiteral("17"), DateTime::fromLocalParts(2026, 3, 10))));
        QCOMPARE(totals.invoiceCount, 2);
        QCOMPARE(totals.cash, 30.0);
        QCOMPARE(totals.card, 20.0);
        // Only the first invoice is still owed on: 50 - 30 = 20. The card one is fully paid, and
        // the 70 from the day before does not count.
        QCOMPARE(totals.debt, 20.0);
        QCOMPARE(totals.returns, 12.5);
    }

    void searchAndBrandReadTheInstitution()
    {
        put("org_info", R"({"name":"Shop A","logo":"/l.png"})");
        // The pen has no status and counts as on sale, while the ink is marked deleted and must
        // never be found.
        put("inst_products", std::string("[") + kPen
                                     + R"(,{"id":"p2","name":"Ink","code":"X","sellPrice":3.0,"qty":1.0,"status":"deleted"}])");
        const auto brand = succeeded(await(m_source.brand()));
        QCOMPARE(brand.name, QStringLiteral("Shop A"));
        QCOMPARE(brand.logo, QStringLiteral("/l.png"));
        // An empty query lists all products except deleted ones, hence one and not two.
        QCOMPARE(succeeded(await(m_source.searchProducts(QString()))).size(), std::size_t(1));
        // The query is trimmed and matched without regard to case against part of the code: " pn-"
        // finds PN-1, though the name "Pen" does not contain it.
        const auto found = succeeded(await(m_source.searchProducts(QStringLiteral(" pn-"))));
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found[0].id, QStringLiteral("p1"));
        // The product has a single selling price, so the third price level falls back on the same
        // 40.
        QCOMPARE(found[0].price3, 40.0);
        QCOMPARE(found[0].available, 5.0);
        QCOMPARE(m_source.dbName(), QStringLiteral("institution"));
    }
};

// Supplies main() and runs the slots in the order they are declared. The moc file is included
// after it because a class with Q_OBJECT in a .cpp needs its generated code in the same unit.
QTEST_MAIN(InstitutionSellerSourceTest)
#include "test_institution_seller_source.moc"
