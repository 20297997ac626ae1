// The cash register's source over the merchant lists: what a sale and a
// return write, what the searches, customers, recent invoices and totals
// read, and which source the state chooses.
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/platform/preferences.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/seller_sale_cart.h"
#include "seller/seller_source_choice.h"
#include "support/service_outcomes.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFloat16>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Runs the merchant sales source against a real local store and compares the text it leaves there.
// Most tests seed lists with put(), act through the shared m_source, and then read back either the
// stored JSON or the source's own answers. init() wipes the stores and freezes the clock at kNow
// before each test and each data row, so dates can be compared exactly and ids follow from that
// moment. Sales, returns and inventory refer to each other by sale id and product name, so many
// tests must make a sale and read its id before they can record a return. The last test leaves the
// lists and checks which source the preferences select.
const DateTime kNow = DateTime::fromLocalParts(2024, 5, 1, 10, 15, 30, 250000);

// Writes raw text past the source, so a test can plant lists the source would not write itself,
// such as broken entries or a product named by a number.
void put(const char* key, const std::string& text)
{
    await(LocalDb::instance().setString(key, text));
}

// The marker "<absent>" tells a key that was never written from one holding an empty list, which
// reads "[]".
std::string stored(const char* key)
{
    return await(LocalDb::instance().getString(key)).value_or("<absent>");
}

// Text that does not parse, the "<absent>" marker included, comes back as a null Json, so a
// missing list shows up as a failed comparison and not as a crash in this helper.
Json storedJson(const char* key)
{
    return parseJson(stored(key)).value_or(Json());
}

// Id and name are the same text because merchant products are known by name: the search returns
// the name as the id, and the stock is moved by matching it.
SellerSaleLine line(const char* name, double qty, double price)
{
    SellerSaleLine l;
    l.productId = l.name = QString::fromUtf8(name);
    l.qty = qty;
    l.unitPrice = price;
    return l;
}

// A sale of the seller "17", Sara.
SellerSale saleOf(QString name, QString phone, std::vector<SellerSaleLine> lines, SellerPayMethod method, QString note,
                  double paid, SellerPayStatus status, QString sellerId = QStringLiteral("17"))
{
    // Filled by position, so the order here must follow the members of SellerSale; a swap of two
    // text members would still compile.
    return SellerSale{std::move(name), std::move(phone), std::move(lines), method, std::move(note), paid,
                      status, std::move(sellerId), QStringLiteral("Sara")};
}

// Goods that come back to the seller "17", Sara.
SellerReturn returnOf(QString saleId, std::vector<SellerSaleLine> lines, QString note = QString())
{
    // Filled by position as well; the seller is fixed, so a return for another seller needs its
    // own SellerReturn.
    return SellerReturn{std::move(saleId), std::move(lines), std::move(note), QStringLiteral("17"),
                        QStringLiteral("Sara")};
}

// A sale without customer or note. The optional arguments run status, paid, method, while saleOf()
// takes method, note, paid, status, so they cannot be copied from one call to the other.
QCoro::Task<ServiceOutcome<>> sell(MerchantSellerDataSource& source, std::vector<SellerSaleLine> lines,
                                   SellerPayStatus status = SellerPayStatus::Paid, double paid = 0.0,
                                   SellerPayMethod method = SellerPayMethod::Cash,
                                   QString sellerId = QStringLiteral("17"))
{
    return source.recordSale(saleOf(QString(), QString(), std::move(lines), method, QString(), paid, status,
                                    std::move(sellerId)));
}

}  // namespace

// Qt Test runs the private slots by name: a slot ending in _data supplies the rows for the slot it
// is named after, and init() and cleanup() surround each row.
class MerchantSellerSourceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // One source serves the whole run, so whatever it keeps in memory outlives wipeStores(). Tests
    // therefore also show that it follows the store and not its own earlier reads.
    MerchantSellerDataSource m_source;

private Q_SLOTS:
    // The platform comes first because the store's file lies in the folders it provides; the
    // refused-write tests open ledgio.db from that same place.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    // Runs before each data row too, so no row sees the lists of the row before it.
    void init()
    {
        wipeStores();
        Clock::setFixed(kNow);
    }
    // Qt Test calls this after a failed check as well, so the frozen clock does not leak out of a
    // test that stopped early.
    void cleanup() { Clock::setFixed(std::nullopt); }

    // The whole stored record is checked here. The sale passes 0.0 as paid with the status Paid,
    // and the record must still hold a paidAmount of 20.0: a paid sale counts as paid in full.
    void aSaleIsStoredAtTheHeadAndRaisesSold()
    {
        put("ledgio_inventory", R"([{"name":"Pen","sellPrice":10.0,"quantity":9,"sold":3}])");
        put("ledgio_sales", R"([{"id":"old","items":[],"total":5.0}])");

        QVERIFY(made(m_source.recordSale(saleOf(QString(), QString(), {line("Pen", 2, 10)}, SellerPayMethod::Cash,
                                                QStringLiteral(" hi "), 0.0, SellerPayStatus::Paid))));

        const Json sales = storedJson("ledgio_sales");
        QCOMPARE(sales.size(), std::size_t(2));
        // The id is the time of the sale in microseconds (moved on when two come in one).
        const std::string id = textOf(sales[0], "id");
        QVERIFY(!id.empty() && id.find_first_not_of("0123456789") == std::string::npos);
        // Not an equality, since an id may be moved past the clock's time to stay distinct from an
        // earlier one.
        QVERIFY(std::stoll(id) >= kNow.microsSinceEpoch());
        Json expected = Json::object();
        expected["id"] = id;
        expected["items"] = Json::array({parseJson(R"({"name":"Pen","price":10.0,"qty":2,"total":20.0})").value()});
        expected["total"] = 20.0;
        expected["date"] = kNow.toIso();
        // With no customer name the invoice is named after the seller; the next test shows the
        // customer's name taking this place.
        expected["invoiceName"] = "بيع (Sara)";
        expected["paymentStatus"] = "paid";
        expected["paidAmount"] = 20.0;
        expected["customerName"] = "";
        expected["customerPhone"] = "";
        expected["seller"] = "Sara";
        expected["sellerId"] = "17";
        expected["payMethod"] = "cash";
        expected["note"] = "hi";
        // Compared as dumped text, so the form of the numbers counts too: the quantity must be
        // written as 2 and the amounts as 20.0.
        QCOMPARE(dumpJson(sales[0]), dumpJson(expected));
        QCOMPARE(sales[1]["id"], Json("old"));
        // Only sold moves, from 3 to 5. The quantity stays at 9, because what is available is
        // worked out as quantity minus sold.
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":"Pen","sellPrice":10.0,"quantity":9,"sold":5}])"));
    }

    // Money uses the full quantity while the stored count drops the fraction: 1.5 at 10 gives a
    // line total of 15.0 beside a qty of 1, and with the 4.0 line the sale comes to 19.0. The
    // product "Gone" is not in the inventory; it is sold all the same, and no inventory entry is
    // made for it.
    void aSaleWithACustomerAFractionAndAnUnknownProduct()
    {
        put("ledgio_inventory", R"([{"name":"Rice","sold":2.0}])");
        QVERIFY(made(m_source.recordSale(saleOf(QStringLiteral("  Ali "), QStringLiteral(" 055 "),
                                                {line("Rice", 1.5, 10), line("Gone", 1, 4)}, SellerPayMethod::Card,
                                                QString(), 12.0, SellerPayStatus::Partial))));
        const Json sale = storedJson("ledgio_sales")[0];
        QCOMPARE(dumpJson(sale["items"]),
                 std::string(R"([{"name":"Rice","price":10.0,"qty":1,"total":15.0},{"name":"Gone","price":4.0,"qty":1,"total":4.0}])"));
        QCOMPARE(sale["total"], Json(19.0));
        QCOMPARE(sale["invoiceName"], Json("Ali"));
        QCOMPARE(sale["customerPhone"], Json("055"));
        QCOMPARE(sale["paidAmount"], Json(12.0));
        QCOMPARE(sale["payMethod"], Json("card"));
        // A fraction of a unit is dropped from the stock as from the line.
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":"Rice","sold":3}])"));
    }

    // Each product covers one fallback: a missing price, a code that is null, a code that is
    // empty, and a deleted product that must stay hidden.
    void searchFindsByNameOrCode()
    {
        put("ledgio_inventory", R"([
            {"name":"Green apple","code":"G-1","sellPrice":2.5,"sellPrice2":2.0,"quantity":10,"sold":4},
            {"name":"Pear","code":null,"barcode":"ABC","sellPrice":3.0},
            {"name":"Plum","code":"","barcode":"XYZ","sellPrice":1.0,"sellPrice3":0.5},
            {"name":"Old apple","status":"deleted"}])");

        // The query is trimmed and matched without regard to case. "Old apple" matches as well but
        // is deleted, so one product is left.
        const auto apples = succeeded(await(m_source.searchProducts(QStringLiteral(" ApP "))));
        QCOMPARE(apples.size(), std::size_t(1));
        QCOMPARE(apples[0].name, QStringLiteral("Green apple"));
        QCOMPARE(apples[0].id, QStringLiteral("Green apple"));
        QCOMPARE(apples[0].code, QStringLiteral("G-1"));
        QCOMPARE(apples[0].price2, 2.0);
        // The product has no sellPrice3, so the third price falls back to sellPrice, 2.5, and not
        // to the second price, 2.0.
        QCOMPARE(apples[0].price3, 2.5);
        // Ten in stock less four sold.
        QCOMPARE(apples[0].available, 6.0);

        const auto byBarcode = succeeded(await(m_source.searchProducts(QStringLiteral("abc"))));
        QCOMPARE(byBarcode.size(), std::size_t(1));
        // Pear's code is null, so its barcode stands in, both for matching and as the code that is
        // returned.
        QCOMPARE(byBarcode[0].code, QStringLiteral("ABC"));
        QCOMPARE(byBarcode[0].price2, 3.0);

        // Plum's code is present but empty. That counts as a code, so the barcode does not replace
        // it and "xyz" finds nothing.
        QVERIFY(succeeded(await(m_source.searchProducts(QStringLiteral("xyz")))).empty());
        // An empty query lists all products that are not deleted, in stored order, which puts Plum
        // third.
        const auto all = succeeded(await(m_source.searchProducts(QString())));
        QCOMPARE(all.size(), std::size_t(3));
        QCOMPARE(all[2].code, QString());
        QCOMPARE(all[2].price3, 0.5);
    }

    // The search keeps to the stored inventory: a product written after a
    // search, and a sale that moves the stock, show at the next keystroke.
    void searchFollowsTheInventory()
    {
        put("ledgio_inventory", R"([{"name":"Tea","sellPrice":2.0,"quantity":10}])");
        QCOMPARE(succeeded(await(m_source.searchProducts(QStringLiteral("te")))).size(), std::size_t(1));
        // The same search again, with the store unchanged, must give the same answer; the write
        // that follows then has to be noticed.
        QCOMPARE(succeeded(await(m_source.searchProducts(QStringLiteral("te")))).size(), std::size_t(1));
        // This goes straight to the store, so the source gets no call that would tell it the
        // inventory has changed.
        put("ledgio_inventory", R"([{"name":"Tea","sellPrice":2.0,"quantity":10},)"
                                R"({"name":"Green tea","sellPrice":3.0,"quantity":5}])");
        QCOMPARE(succeeded(await(m_source.searchProducts(QStringLiteral("TE")))).size(), std::size_t(2));
        QVERIFY(made(m_source.recordSale(saleOf(QString(), QString(), {line("Green tea", 2, 3)}, SellerPayMethod::Cash,
                                                QString(), 6.0, SellerPayStatus::Paid))));
        const auto after = succeeded(await(m_source.searchProducts(QStringLiteral("green"))));
        QCOMPARE(after.size(), std::size_t(1));
        // Five in stock less the two just sold. The product had no sold field before the sale,
        // which counts as zero.
        QCOMPARE(after[0].available, 3.0);
    }

    // Two customers share the phone 222 and one has no balance, so the test fixes both the order
    // of matching and the value used when a balance is missing.
    void customersAndTheirOldCredit()
    {
        put("ledgio_customers", R"([{"name":"Omar","phone":"111","balance":5.0},
                                    {"name":" ali ","phone":"222","balance":40.0},{"name":"Sami","phone":"222"}])");
        const auto customers = succeeded(await(m_source.customers()));
        QCOMPARE(customers.size(), std::size_t(3));
        QCOMPARE(customers[2].balance, 0.0);
        // The name is compared trimmed and without case: "ALI" finds the stored " ali ".
        QCOMPARE(succeeded(await(m_source.oldCreditFor(QStringLiteral("ALI"), QString()))), 40.0);
        // When no name matches, the trimmed phone decides. Both " ali " and Sami have 222, and the
        // first in the list wins with 40.0; Sami would give 0.0.
        QCOMPARE(succeeded(await(m_source.oldCreditFor(QStringLiteral("Nobody"), QStringLiteral(" 222 ")))), 40.0);
        // A blank name and phone match nobody, and the answer is zero credit, not a failure.
        QCOMPARE(succeeded(await(m_source.oldCreditFor(QStringLiteral(" "), QString()))), 0.0);
    }

    // The part payment puts 40 on card and leaves 60 owed; the unpaid sale adds 7, so the debt is
    // 67. The sale of 9 by "other" stays out of both cash and count. The return of 30 appears
    // under returns alone and does not lower the card or debt figures.
    void totalsCountPaymentsDebtsAndReturns()
    {
        QVERIFY(made(sell(m_source, {line("Box", 1, 100)}, SellerPayStatus::Partial, 40.0, SellerPayMethod::Card)));
        // Read before the next sale, because new sales go to the head and index 0 would then be
        // another sale.
        const QString saleId = toQString(textOf(storedJson("ledgio_sales")[0], "id"));
        QVERIFY(made(sell(m_source, {line("Box", 1, 7)}, SellerPayStatus::Debt)));
        QVERIFY(made(sell(m_source, {line("Box", 1, 9)}, SellerPayStatus::Paid, 0.0, SellerPayMethod::Cash,
                   QStringLiteral("other"))));
        QVERIFY(made(m_source.recordReturn(returnOf(saleId, {line("Box", 1, 30)}))));

        // The sales bear exactly kNow as their date, so the start of the period must count as
        // inside it.
        const SellerDayTotals totals = succeeded(await(m_source.totalsForSeller(QStringLiteral("17"), kNow)));
        QCOMPARE(totals.card, 40.0);
        QCOMPARE(totals.cash, 0.0);
        QCOMPARE(totals.debt, 67.0);
        QCOMPARE(totals.returns, 30.0);
        QCOMPARE(totals.invoiceCount, 2);
    }

    // Lines of 0.295 (shown 0.30) and 2.01 make 2.31 in the cart, in the
    // stored sale and in the seller's cash box, never 2.30 or a binary tail.
    void aSaleIsTheSumOfItsLinesInCents()
    {
        // Without rounding, the two prices add up to 2.305. Each line must be rounded to cents
        // before the sum is taken: 0.295 becomes 0.30, and 0.30 plus 2.01 gives 2.31.
        put("ledgio_inventory", R"([{"name":"Gum","sellPrice":0.295,"quantity":9,"sold":0},
                                    {"name":"Tea","sellPrice":2.01,"quantity":9,"sold":0}])");
        SellerSaleCart cart;
        for (const char* name : {"Gum", "Tea"}) {
            const auto found = succeeded(await(m_source.searchProducts(QString::fromLatin1(name))));
            QCOMPARE(found.size(), std::size_t(1));
            QCOMPARE(cart.add(found[0], 0, QStringLiteral("1"), found[0].price1), SellerSaleCart::AddOutcome::Added);
        }
        QCOMPARE(formatAmount(cart.lines()[0].total(), 2), QStringLiteral("0.30"));
        QCOMPARE(cart.total(), 2.31);
        QVERIFY(made(sell(m_source, cart.lines())));
        const Json sale = storedJson("ledgio_sales")[0];
        // QCOMPARE treats nearly equal doubles as equal, so a binary tail would slip through the
        // checks on plain numbers. The dumped text shows it.
        QCOMPARE(dumpJson(sale["total"]), std::string("2.31"));
        QCOMPARE(dumpJson(sale["items"][0]["total"]), std::string("0.3"));
        const SellerDayTotals totals = succeeded(await(m_source.totalsForSeller(QStringLiteral("17"), kNow)));
        QCOMPARE(totals.cash, 2.31);
        QCOMPARE(totals.sales(), 2.31);
        // With no opening float, debt or return in play, the net of the box equals the cash taken.
        QCOMPARE(totals.boxNet(), 2.31);
    }

    // A product whose stored name is a number (as another device may have
    // written it) is sold by that name as text, and its sold count moves.
    void aProductNamedByANumberMovesItsSold()
    {
        // Sold goes from 1 to 3 with the sale and back to 2 with the return. The name must match
        // as text each time, yet stay a number in the rewritten list.
        put("ledgio_inventory", R"([{"name":123,"sellPrice":4.0,"quantity":9,"sold":1}])");
        const auto found = succeeded(await(m_source.searchProducts(QStringLiteral("123"))));
        QCOMPARE(found.size(), std::size_t(1));
        SellerSaleCart cart;
        QCOMPARE(cart.add(found[0], 0, QStringLiteral("2"), found[0].price1), SellerSaleCart::AddOutcome::Added);
        QVERIFY(made(sell(m_source, cart.lines())));
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":123,"sellPrice":4.0,"quantity":9,"sold":3}])"));
        const QString saleId = toQString(textOf(storedJson("ledgio_sales")[0], "id"));
        QVERIFY(made(m_source.recordReturn(returnOf(saleId, {line("123", 1, 4)}))));
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":123,"sellPrice":4.0,"quantity":9,"sold":2}])"));
    }

    void totalsStartAtTheMoment()
    {
        // Around a start of 10:00, the first sale falls exactly on it and counts, the second is
        // one microsecond early and does not, and the third has a date that cannot be parsed and
        // is left out without failing the totals. The records carry no payMethod; the counted one
        // goes to cash.
        put("ledgio_sales", R"([{"sellerId":"17","date":"2024-05-01T10:00:00.000","total":10.0,"paidAmount":10.0},
                                {"sellerId":"17","date":"2024-05-01T09:59:59.999999","total":5.0,"paidAmount":5.0},
                                {"sellerId":"17","date":"soon","total":3.0,"paidAmount":3.0}])");
        const auto totals =
                succeeded(await(m_source.totalsForSeller(QStringLiteral("17"), DateTime::fromLocalParts(2024, 5, 1, 10))));
        QCOMPARE(totals.invoiceCount, 1);
        QCOMPARE(totals.cash, 10.0);
    }

    void anUnreadableListStopsTheSaleBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("sales") << "ledgio_sales";
        QTest::newRow("inventory") << "ledgio_inventory";
    }
    // A sale needs both lists, so either one being unreadable must stop it before the other is
    // touched.
    void anUnreadableListStopsTheSaleBeforeAnythingIsWritten()
    {
        QFETCH(QString, key);
        put("ledgio_inventory", R"([{"name":"Pen","sold":3}])");
        put("ledgio_sales", "[]");
        // Valid JSON, but the second entry is a number and not an object. One such entry makes the
        // whole list unreadable; skipping it would lose it at the next rewrite.
        put(key.toUtf8().constData(), R"([{"a":1},5])");
        // Taken after the damage, so the checks below prove that the broken text itself is kept as
        // it was.
        const std::string inventory = stored("ledgio_inventory");
        const std::string sales = stored("ledgio_sales");

        QCOMPARE(failureOf(sell(m_source, {line("Pen", 2, 10)})), std::string("unreadable"));
        QCOMPARE(stored("ledgio_inventory"), inventory);
        QCOMPARE(stored("ledgio_sales"), sales);
    }

    // The stock and the sale go in one store transaction: when the store
    // refuses the sale, the stock it moved is not stored either.
    void aRefusedWriteStoresNeitherTheSaleNorItsStock()
    {
        put("ledgio_inventory", R"([{"name":"Pen","sold":3}])");
        put("ledgio_sales", "[]");
        const std::string inventory = stored("ledgio_inventory");
        {
            // The saboteur lives in its own block so that its refusal ends before the later sale,
            // which has to succeed.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"));
            // Only the sales key is refused. The inventory write would go through by itself, so
            // its unchanged text shows that the two are rolled back together.
            saboteur.refuseWrites("ledgio_sales");
            QCOMPARE(failureOf(sell(m_source, {line("Pen", 2, 10)})), std::string("store_failed"));
        }
        QCOMPARE(stored("ledgio_inventory"), inventory);
        QCOMPARE(stored("ledgio_sales"), std::string("[]"));
        // The store takes the next sale whole.
        QVERIFY(made(sell(m_source, {line("Pen", 2, 10)})));
        QCOMPARE(storedJson("ledgio_sales").size(), std::size_t(1));
        // Sold is 5, from 3 plus this sale's 2. A 7 would mean that the refused sale had left its
        // stock behind.
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":"Pen","sold":5}])"));
    }

    // The stock and the return go in one store transaction: when the store
    // refuses either, neither is stored, and the refusal says the store
    // failed, in the store's own words.
    void aRefusedWriteStoresNeitherTheReturnNorItsStock_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("returns") << "seller_returns";
        QTest::newRow("inventory") << "ledgio_inventory";
    }
    // Refuses each of the two writes in turn, so the result cannot depend on which one the return
    // makes first.
    void aRefusedWriteStoresNeitherTheReturnNorItsStock()
    {
        QFETCH(QString, key);
        put("ledgio_inventory", R"([{"name":"Pen","sold":3}])");
        // Lifts sold from 3 to 5; the return at the end brings it to 4.
        QVERIFY(made(sell(m_source, {line("Pen", 2, 10)})));
        const QString saleId = toQString(textOf(storedJson("ledgio_sales")[0], "id"));
        put("seller_returns", "[]");
        const std::string inventory = stored("ledgio_inventory");
        // Declared outside the block so that the outcome can be checked once the saboteur is gone.
        ServiceOutcome<> refused;
        {
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"));
            saboteur.refuseWrites(key.toUtf8().constData());
            refused = await(m_source.recordReturn(returnOf(saleId, {line("Pen", 1, 10)})));
        }
        QVERIFY(refused.failure == ServiceFailure::StoreFailed);
        QCOMPARE(refused.reason, QStringLiteral("store_failed"));
        // The short reason is what callers compare; the store's own message travels separately in
        // detail.
        QVERIFY2(refused.detail.contains(QStringLiteral("disk full")), qPrintable(refused.detail));
        QCOMPARE(stored("ledgio_inventory"), inventory);
        QCOMPARE(stored("seller_returns"), std::string("[]"));
        // The store takes the next return whole.
        QVERIFY(made(m_source.recordReturn(returnOf(saleId, {line("Pen", 1, 10)}))));
        QCOMPARE(storedJson("seller_returns").size(), std::size_t(1));
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":"Pen","sold":4}])"));
    }

    void anUnreadableListStopsTheReturnBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("returns") << "seller_returns";
        QTest::newRow("inventory") << "ledgio_inventory";
        // The empty key marks the row where the list is well formed but Pen's sold count is text.
        QTest::newRow("sold as text") << "";
    }
    void anUnreadableListStopsTheReturnBeforeAnythingIsWritten()
    {
        QFETCH(QString, key);
        put("ledgio_inventory", R"([{"name":"Pen","sold":3}])");
        // The sale has to be made while the lists can still be read, since the return needs its
        // id; the damage comes afterwards.
        QVERIFY(made(sell(m_source, {line("Pen", 2, 10)})));
        const QString saleId = toQString(textOf(storedJson("ledgio_sales")[0], "id"));
        put("seller_returns", "[]");
        // A sold count of "five" must stop the return. Read as zero, it would be overwritten with
        // a made-up number.
        if (key.isEmpty())
            put("ledgio_inventory", R"([{"name":"Pen","sold":"five"}])");
        else
            put(key.toUtf8().constData(), R"([{"a":1},5])");
        const std::string inventory = stored("ledgio_inventory");
        const std::string returns = stored("seller_returns");

        QCOMPARE(failureOf(m_source.recordReturn(returnOf(saleId, {line("Pen", 1, 10)}))), std::string("unreadable"));
        QCOMPARE(stored("ledgio_inventory"), inventory);
        QCOMPARE(stored("seller_returns"), returns);
    }

    // What can still come back is the quantity sold less the quantity already returned, kept for
    // each item: Pen goes from 2 to 0 while Cap stays at 1.
    void aSaleCannotComeBackTwice()
    {
        put("ledgio_inventory", R"([{"name":"Pen","sold":0}])");
        // Cap is not in the inventory, so its later return also shows that an item without stock
        // can come back.
        QVERIFY(made(sell(m_source, {line("Pen", 2, 10), line("Cap", 1, 3)})));
        auto invoices = succeeded(await(m_source.recentSellerInvoices(QStringLiteral("17"))));
        QCOMPARE(invoices.size(), std::size_t(1));
        QCOMPARE(invoices[0].items[0].maxQty, 2.0);
        const QString saleId = invoices[0].id;

        QVERIFY(made(m_source.recordReturn(returnOf(saleId, {line("Pen", 2, 10)}, QStringLiteral(" broken ")))));
        Json expected = Json::object();
        // The clock stands still, so the time-based id would equal the sale's; it is moved on by
        // one to stay distinct.
        expected["id"] = std::to_string(std::stoll(toStd(saleId)) + 1);
        expected["invoiceId"] = toStd(saleId);
        expected["date"] = kNow.toIso();
        expected["sellerId"] = "17";
        expected["seller"] = "Sara";
        expected["note"] = "broken";
        expected["total"] = 20.0;
        expected["items"] = Json::array({parseJson(R"({"name":"Pen","price":10.0,"qty":2,"total":20.0})").value()});
        QCOMPARE(dumpJson(storedJson("seller_returns")[0]), dumpJson(expected));
        // Two sold and two returned bring the count back to 0.
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":"Pen","sold":0}])"));

        invoices = succeeded(await(m_source.recentSellerInvoices(QStringLiteral("17"))));
        QCOMPARE(invoices[0].items[0].maxQty, 0.0);
        QCOMPARE(invoices[0].items[1].maxQty, 1.0);
        const std::string returns = stored("seller_returns");
        // Refused because nothing of Pen is left, although the invoice still has Cap to return.
        // The check below makes sure no record was added.
        QCOMPARE(failureOf(m_source.recordReturn(returnOf(saleId, {line("Pen", 1, 10)}))),
                 std::string("already_returned"));
        QCOMPARE(stored("seller_returns"), returns);
        // What is left of another item still comes back.
        QVERIFY(made(m_source.recordReturn(returnOf(saleId, {line("Cap", 1, 3)}))));
        QCOMPARE(storedJson("seller_returns").size(), std::size_t(2));
    }

    // The seeded count disagrees with the sale: sold is 1 but three come back. The count stops at
    // 0 where the subtraction would give -2.
    void aReturnLowersSoldNeverBelowZero()
    {
        put("ledgio_inventory", R"([{"name":"Pen","sold":1}])");
        put("ledgio_sales", R"([{"id":"s1","sellerId":"17","items":[{"name":"Pen","price":1.0,"qty":3,"total":3.0}]}])");
        QVERIFY(made(m_source.recordReturn(returnOf(QStringLiteral("s1"), {line("Pen", 3, 1)}))));
        QCOMPARE(stored("ledgio_inventory"), std::string(R"([{"name":"Pen","sold":0}])"));
        // A return must name a stored sale; an unknown id is refused with a reason of its own.
        QCOMPARE(failureOf(m_source.recordReturn(returnOf(QStringLiteral("nope"), {line("Pen", 1, 1)}))),
                 std::string("sale_not_found"));
    }

    // The 31 sales are priced 0 to 30, so the price tells which sale came back. Thirty are
    // returned, from 30 down to 1, and the oldest, at 0, falls off. No inventory is stored here,
    // which does not stop a sale.
    void recentInvoicesAreTheSellersThirtyNewest()
    {
        for (int i = 0; i < 31; ++i)
            QVERIFY(made(sell(m_source, {line("Pen", 1, i)})));
        // The newest sale of all belongs to another seller. It must be filtered out before the
        // limit is applied, or only 29 of this seller's invoices would remain.
        QVERIFY(made(sell(m_source, {line("Pen", 1, 99)}, SellerPayStatus::Paid, 0.0, SellerPayMethod::Cash,
                   QStringLiteral("other"))));
        const auto invoices = succeeded(await(m_source.recentSellerInvoices(QStringLiteral("17"))));
        QCOMPARE(invoices.size(), std::size_t(30));
        QCOMPARE(invoices.front().items[0].unitPrice, 30.0);
        QCOMPARE(invoices.back().items[0].unitPrice, 1.0);
        QCOMPARE(invoices.front().invoiceName, QStringLiteral("بيع (Sara)"));
    }

    void amountsOutOfBoundsAreRefused_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("paid");
        QTest::newRow("negative quantity") << -1.0 << 5.0 << 0.0;
        QTest::newRow("price not finite") << 1.0 << qInf() << 0.0;
        // Both factors are finite, but their product is 1e14, so the bound has to be checked on
        // the total as well.
        QTest::newRow("total too large") << 1e7 << 1e7 << 0.0;
        QTest::newRow("paid not a number") << 1.0 << 5.0 << qQNaN();
    }
    void amountsOutOfBoundsAreRefused()
    {
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, paid);
        // The status is Partial so that the paid amount passed in matters; a sale marked Paid
        // takes its total instead.
        QCOMPARE(failureOf(sell(m_source, {line("Pen", qty, price)}, SellerPayStatus::Partial, paid)),
                 std::string("invalid_line"));
        // The key must not exist at all: the check comes before the list is written, even as an
        // empty one.
        QCOMPARE(stored("ledgio_sales"), std::string("<absent>"));
    }

    // The first two rows set section against account type, and the section wins. With no section
    // the types decide: none at all, merchant or bundle give the merchant source, while
    // institution or personal do not.
    void theStateChoosesTheSource_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("merchant");
        QTest::newRow("merchant section") << "merchant" << QStringList{"institution"} << true;
        QTest::newRow("institution section") << "institution" << QStringList{"merchant"} << false;
        QTest::newRow("no section, no types") << "" << QStringList{} << true;
        QTest::newRow("merchant type") << "" << QStringList{"merchant"} << true;
        QTest::newRow("bundle type") << "" << QStringList{"bundle"} << true;
        QTest::newRow("institution type") << "" << QStringList{"institution"} << false;
        QTest::newRow("personal type") << "" << QStringList{"personal"} << false;
    }
    void theStateChoosesTheSource()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, types);
        QFETCH(bool, merchant);
        // Clears what the row before stored, since init() wipes the stores and is not seen to
        // reset the preferences.
        m_platform->resetPreferences();
        await(Preferences::get().setString("staffSection", section));
        await(Preferences::get().setStringList("accountTypes", types));
        AppState state;
        // The state takes the section and types from the preferences, so it has to be loaded after
        // they are written.
        await(state.loadPreferences());
        QCOMPARE(staffSectionIsMerchant(state), merchant);
        const auto source = resolveSellerDataSource(state);
        // The cast gives null for a source of another class, so this checks the type chosen, and
        // the next line the store it works on.
        QCOMPARE(dynamic_cast<MerchantSellerDataSource*>(source.get()) != nullptr, merchant);
        QCOMPARE(source->dbName(), merchant ? QStringLiteral("ledgio") : QStringLiteral("institution"));
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp file and not in a header.
QTEST_MAIN(MerchantSellerSourceTest)
#include "test_merchant_seller_source.moc"
