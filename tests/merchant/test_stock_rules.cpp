// The shop profile record and the product rules: stock on hand, low stock,
// stock values, price checks, duplicates and what a save writes.
#include "merchant/inventory_item.h"
#include "merchant/shop_info.h"

#include <QTest>

using namespace ledgio;

// QFETCH and addColumn carry a Json through QVariant, which needs this declaration. It has to
// stand outside every namespace, with the full type name, and before the first test that uses such
// a column.
Q_DECLARE_METATYPE(ledgio::Json)

namespace {

Json j(const char* text)
{
    return Json::parse(text);
}

// Copies the array elements in their order, so a place in the JSON text is also the position that
// duplicateRule passes as the edited product.
RecordList listOf(const char* text)
{
    RecordList list;
    for (auto& item : Json::parse(text))
        list.push_back(item);
    return list;
}

// Sets four fields and leaves quantity, lowStockThreshold and sellPrice2 at their defaults. All
// the arguments are QStrings, so swapped prices would still compile: the order is name, buy, sell,
// barcode.
ProductForm form(QString name, QString buy, QString sell, QString barcode = {})
{
    ProductForm f;
    f.name = std::move(name);
    f.buyPrice = std::move(buy);
    f.sellPrice = std::move(sell);
    f.barcode = std::move(barcode);
    return f;
}

}  // namespace

// The tests share no state: each builds its own records and calls the rules on them. A slot ending
// in _data fills the rows for the slot of the same name, and QFETCH looks the columns up by name
// and type.
class StockRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shopInfoLaysTheStoredRecordOverTheDefaults_data()
    {
        QTest::addColumn<Json>("stored");
        // The expectation is text and not Json, so the comparison also covers the order in which
        // the keys are written.
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing stored") << Json::object()
                                        << R"({"name":"","phone":"","address":"","logo":"","whatsapp":""})";
        QTest::newRow("only a name") << j(R"({"name":"A"})")
                                     << R"({"name":"A","phone":"","address":"","logo":"","whatsapp":""})";
        // Values come from the stored record, the order from the defaults: whatsapp moves back to
        // fifth place, the unknown key x follows the five, and the blanks around A stay.
        QTest::newRow("stored order does not move the five")
            << j(R"({"whatsapp":"9","x":"1","name":" A "})")
            << R"({"name":" A ","phone":"","address":"","logo":"","whatsapp":"9","x":"1"})";
        QTest::newRow("a list is no record") << j(R"([1,2])")
                                             << R"({"name":"","phone":"","address":"","logo":"","whatsapp":""})";
    }
    void shopInfoLaysTheStoredRecordOverTheDefaults()
    {
        QFETCH(Json, stored);
        QFETCH(QString, expected);
        QCOMPARE(toQString(dumpJson(ShopInfo::layOver(stored))), expected);
    }

    void stockOnHandAndLowStock_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<qint64>("onHand");
        QTest::addColumn<bool>("low");
        // The literals need LL because a row value must have exactly the type of its column, here
        // qint64. 10 - 3.0 gives 7.
        QTest::newRow("sold stored as a real") << j(R"({"quantity":10,"sold":3.0})") << 7LL << false;
        // Both numbers are cut before the subtraction: 10.9 becomes 10 and -0.9 becomes 0, so 10
        // is left. Cutting the difference 11.8 afterwards would give 11.
        QTest::newRow("reals cut toward zero") << j(R"({"quantity":10.9,"sold":-0.9})") << 10LL << false;
        // The threshold itself counts as low: 10 - 5 = 5 is low at 5, while the next row with 6 on
        // hand is not.
        QTest::newRow("at the threshold") << j(R"({"quantity":10,"sold":5,"lowStockThreshold":5})") << 5LL << true;
        QTest::newRow("above the threshold") << j(R"({"quantity":10,"sold":4,"lowStockThreshold":5})") << 6LL
                                             << false;
        QTest::newRow("negative on hand with a threshold")
            << j(R"({"quantity":10,"sold":12,"lowStockThreshold":3})") << -2LL << true;
        QTest::newRow("no threshold is never low") << j(R"({"quantity":0,"sold":4})") << -4LL << false;
        // A threshold counts from 1 up. Here 0 on hand is not above 0, and in the next row -5 is
        // below -1, yet neither is low.
        QTest::newRow("threshold 0") << j(R"({"quantity":0,"lowStockThreshold":0})") << 0LL << false;
        QTest::newRow("negative threshold") << j(R"({"quantity":-5,"lowStockThreshold":-1})") << -5LL << false;
        QTest::newRow("deleted products still count as low")
            << j(R"({"quantity":1,"lowStockThreshold":2,"status":"deleted"})") << 1LL << true;
        // A number stored as text is not converted, so "9" counts as 0 just like null.
        QTest::newRow("texts read as 0") << j(R"({"quantity":"9","sold":null})") << 0LL << false;
    }
    void stockOnHandAndLowStock()
    {
        QFETCH(Json, item);
        QFETCH(qint64, onHand);
        QFETCH(bool, low);
        QCOMPARE(InventoryItem::stockOnHand(item), onHand);
        QCOMPARE(InventoryItem::isLowStock(item), low);
    }

    void stockValuesCountLiveProductsOnly()
    {
        // On hand are 6 of a and -2 of b. The deleted c is skipped, and d has no prices and adds
        // 0. Oversold stock lowers the total: 12 - 3 = 9 at buy price and 18 - 4 = 14 at sell
        // price. Counting c would add 500 and 1000.
        const auto items = listOf(R"([
            {"name":"a","buyPrice":2.0,"sellPrice":3.0,"quantity":10,"sold":4},
            {"name":"b","buyPrice":1.5,"sellPrice":2.0,"quantity":10,"sold":12},
            {"name":"c","buyPrice":100.0,"sellPrice":200.0,"quantity":5,"status":"deleted"},
            {"name":"d","quantity":5}
        ])");
        QCOMPARE(InventoryItem::valueAtBuyPrice(items), 2.0 * 6 - 1.5 * 2);
        QCOMPARE(InventoryItem::valueAtSellPrice(items), 3.0 * 6 - 2.0 * 2);
        // b stands at -2, but no product here has a threshold, so none is low.
        QCOMPARE(InventoryItem::lowStockCount(items), 0);
    }

    void priceChecks_data()
    {
        QTest::addColumn<QString>("buy");
        QTest::addColumn<QString>("sell");
        QTest::addColumn<QString>("error");
        QTest::newRow("sell above buy") << "5" << "7.5" << "";
        // The prices are compared as numbers, so "5.0" equals "5". Equality has its own key, apart
        // from a sell price below the buy price.
        QTest::newRow("equal") << "5" << "5.0" << "price_equal_error";
        QTest::newRow("empty sell") << "5" << "" << "price_error";
        QTest::newRow("sell below") << "5" << "4" << "price_error";
        QTest::newRow("empty buy comes first") << "" << "9" << "buy_price_required";
        QTest::newRow("zero buy") << "0" << "9" << "buy_price_required";
        QTest::newRow("negative buy") << "-1" << "9" << "buy_price_required";
        QTest::newRow("infinite buy is no number") << "inf" << "9" << "buy_price_required";
        // 1e400 is beyond the range of a double. Taken as infinity it would pass as more than 5,
        // so it has to be refused as a number first.
        QTest::newRow("infinite sell is no number") << "5" << "1e400" << "price_error";
        // Every ordering comparison with NaN is false, so a plain "sell below buy" test would not
        // catch it.
        QTest::newRow("nan sell") << "5" << "nan" << "price_error";
        QTest::newRow("blanks around") << " 5 " << " 6 " << "";
        QTest::newRow("decimal comma") << "5" << "6,5" << "";
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٥") << QString::fromUtf8("٦٫٥") << "";
    }
    void priceChecks()
    {
        QFETCH(QString, buy);
        QFETCH(QString, sell);
        QFETCH(QString, error);
        // The rule returns no value when the prices are fine; value_or turns that into the empty
        // text the rows use.
        QCOMPARE(InventoryItem::priceError(form("x", buy, sell)).value_or(QString()), error);
    }

    void duplicateRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<int>("edited");  // -1: a new product
        QTest::addColumn<bool>("duplicate");
        // 0 apple (deleted, code 123), 1 Pear (ABC), 2 pear (no code), 3 Fig (no barcode key)
        QTest::newRow("name against a deleted product") << "Apple " << "" << -1 << true;
        QTest::newRow("editing the product itself") << "apple" << "123" << 0 << false;
        // The search stops at the first name that matches, ignoring case. That is position 1, the
        // product being edited, so the second pear at position 2 does not count against it.
        QTest::newRow("first match only: editing the first pear") << "PEAR" << "" << 1 << false;
        QTest::newRow("editing the second pear finds the first") << "pear" << "" << 2 << true;
        QTest::newRow("code trimmed") << "Kiwi" << " 123 " << -1 << true;
        // Names ignore case but barcodes do not: "abc" is another code than the stored "ABC".
        QTest::newRow("codes differ by case") << "Kiwi" << "abc" << -1 << false;
        QTest::newRow("same code exactly") << "Kiwi" << "ABC" << -1 << true;
        // The code is trimmed to nothing, and then neither the empty code at position 2 nor the
        // missing one at position 3 matches it.
        QTest::newRow("empty codes never collide") << "Kiwi" << "  " << -1 << false;
        QTest::newRow("a new name and code") << "Kiwi" << "999" << -1 << false;
        QTest::newRow("code of another while editing") << "Fig" << "ABC" << 3 << true;
    }
    void duplicateRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, barcode);
        QFETCH(int, edited);
        QFETCH(bool, duplicate);
        const auto items = listOf(R"([
            {"name":"apple","barcode":"123","status":"deleted"},
            {"name":"Pear","barcode":"ABC"},
            {"name":"pear","barcode":""},
            {"name":"Fig"}
        ])");
        // -1 has to become nullopt before the cast, since as a std::size_t it would be a huge
        // position.
        const std::optional<std::size_t> position =
            edited < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(edited));
        QCOMPARE(InventoryItem::isDuplicate(items, form(name, "1", "2", barcode), position), duplicate);
    }

    void validationOrder()
    {
        const auto items = listOf(R"([{"name":"Apple"}])");
        // There are three outcomes: no value for an empty name, an empty text when the product
        // passes, otherwise the error key. A name of blanks is not empty and passes.
        QVERIFY(!InventoryItem::validate(items, form("", "1", "2"), std::nullopt).has_value());
        QCOMPARE(*InventoryItem::validate(items, form("   ", "1", "2"), std::nullopt), QString());
        // This form has equal prices and a taken name, and the price error is the one reported.
        // With the prices put right, the next check gets the duplicate.
        QCOMPARE(*InventoryItem::validate(items, form("apple", "2", "2"), std::nullopt),
                 QStringLiteral("price_equal_error"));
        QCOMPARE(*InventoryItem::validate(items, form("apple", "1", "2"), std::nullopt),
                 QStringLiteral("duplicate_item"));
    }

    void saveBuildsAFreshRecord_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("tier2");
        QTest::addColumn<Json>("edited");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new product")
            << "5" << "3" << "" << Json()
            << R"({"name":" Tea ","barcode":"12","buyPrice":2.0,"sellPrice":3.5,"quantity":5,"sold":0,)"
               R"("lowStockThreshold":3})";
        // A threshold of 0 leaves its key out, while a second price of 0 is written as 0.0.
        // Quantity takes whole numbers, so "5.5" gives 0 and not 5.
        QTest::newRow("5.5 and letters read 0, threshold 0 is left out, tier 2 of 0 kept")
            << "5.5" << "0" << "0" << Json()
            << R"({"name":" Tea ","barcode":"12","buyPrice":2.0,"sellPrice":3.5,"sellPrice2":0.0,"quantity":0,)"
               R"("sold":0})";
        // Of the stored product only sold carries over, still as the real 3.0. The id, the status,
        // deletedBy and x are gone because the record is built anew.
        QTest::newRow("an edit keeps sold as stored and drops the audit keys")
            << "10" << "" << "-1"
            << j(R"({"name":"T","quantity":10,"sold":3.0,"id":"1_1","status":"deleted","deletedBy":"x","x":1})")
            << R"({"name":" Tea ","barcode":"12","buyPrice":2.0,"sellPrice":3.5,"sellPrice2":-1.0,"quantity":10,)"
               R"("sold":3.0})";
    }
    void saveBuildsAFreshRecord()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, threshold);
        QFETCH(QString, tier2);
        QFETCH(Json, edited);
        QFETCH(QString, expected);
        ProductForm f = form(" Tea ", "2", "3.5", " 12 ");
        f.quantity = quantity;
        f.lowStockThreshold = threshold;
        f.sellPrice2 = tier2;
        // A default Json is null, which the rows use for a new product; build gets a null pointer
        // for it.
        const Record item = InventoryItem::build(f, edited.is_null() ? nullptr : &edited);
        QCOMPARE(toQString(dumpJson(item)), expected);
    }

    void deletionStampsAndKeepsTheRecord()
    {
        Record item = j(R"({"name":"T","quantity":1})");
        InventoryItem::markDeleted(item, "owner@example.com");
        QVERIFY(!InventoryItem::isLive(item));
        // The record had no id before, so the deletion gives it one.
        QVERIFY(!textOf(item, "id").empty());
        QCOMPARE(toQString(textOf(item, "status")), QStringLiteral("deleted"));
        QCOMPARE(toQString(textOf(item, "deletedBy")), QStringLiteral("owner@example.com"));
        // An edit of the deleted product makes it live again, without an id.
        const Record edited = InventoryItem::build(form("T", "1", "2"), &item);
        QVERIFY(InventoryItem::isLive(edited));
        QVERIFY(!edited.contains("id"));
    }
};

// The rules need no windows, so this main starts only a core application. The moc include below is
// needed because the Q_OBJECT class sits in a .cpp file.
QTEST_GUILESS_MAIN(StockRulesTest)
#include "test_stock_rules.moc"
