// Institution products: the shared texts and formats, the product records,
// the stock service and the rules of the products page.
#include "core/date_time.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "documents/inst_inventory_service.h"
#include "documents/inst_product_rules.h"
#include "documents/inst_texts.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QTest>

#include <limits>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Tests use this store directly to plant raw text and to read back exactly what the service wrote.
LocalDb& store() { return LocalDb::named(LocalDb::kInstitutionStore); }

// A missing key reads as "<absent>", so a failed comparison tells it apart from a stored empty
// text.
QString stored()
{
    const auto text = await(store().getString("inst_products"));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// Bypasses the service, so a test can plant lists with missing fields, deleted records or wrong
// types.
void put(const QString& text) { await(store().setString("inst_products", text.toStdString())); }

// The result is dereferenced unchecked, so pass only maps that fromMap accepts: fields may be
// missing, but those present need the right type.
InstProduct product(const char* json) { return *InstProduct::fromMap(Json::parse(json)); }

QStringList names(const std::vector<InstProduct>& products)
{
    QStringList out;
    for (const auto& p : products)
        out << QString::fromStdString(p.name);
    return out;
}

}  // namespace

// Qt Test runs the private slots in order of declaration and feeds each slot the rows of its
// "_data" twin. All tests share one service and one set of stores, so their independence rests on
// cleanup().
class InstProductsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Bound when the test object is constructed, which is before initTestCase() sets up the
    // platform and the databases.
    InstInventoryService& service = InstInventoryService::instance();

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // Runs after every test and every data row, even when a failed check has left the test early.
    // That is why the clock is released here and not at the end of the tests that fix it.
    void cleanup()
    {
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    void moneyTexts_data()
    {
        // Amounts show two decimals or none: .5 becomes ".50", while a fraction that rounds to
        // nothing is dropped.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped half") << 1234567.5 << "1,234,567.50 USD";
        QTest::newRow("negative") << -1500.0 << "-1,500 USD";
        QTest::newRow("zero") << 0.0 << "0 USD";
        // 0.125 is exact in binary, so this is a true tie: rounding half to even would give 0.12.
        QTest::newRow("half cent up") << 0.125 << "0.13 USD";
        // Rounding has to come before grouping and before dropping the decimals: 999.999 becomes
        // 1000.00, then "1,000".
        QTest::newRow("cents carry") << 999.999 << "1,000 USD";
        QTest::newRow("tiny fraction") << 2.00004 << "2 USD";
        QTest::newRow("thousand") << 1000.0 << "1,000 USD";
        QTest::newRow("overflowed sum") << std::numeric_limits<double>::infinity() << "— USD";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "— USD";
    }
    void moneyTexts()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(shownMoney(amount, QStringLiteral("USD")), text);
    }

    void dateTextsAndTexts()
    {
        QCOMPARE(instDate(QStringLiteral("2026-03-05T14:00:00.000")), QStringLiteral("05/03/2026"));
        QCOMPARE(instDate(QStringLiteral("2026-03-05")), QStringLiteral("05/03/2026"));
        QCOMPARE(instDate(QString()), QStringLiteral("—"));
        QCOMPARE(instDate(QStringLiteral("xyz")), QStringLiteral("—"));
        QCOMPARE(instDate(std::optional<std::string>()), QStringLiteral("—"));
        // A language without its own text, here "de", gets the Arabic one; an unknown key comes
        // back as itself.
        QCOMPARE(itr(QStringLiteral("de"), QStringLiteral("st_partial")), QStringLiteral("مدفوعة جزئياً"));
        QCOMPARE(itr(QStringLiteral("en"), QStringLiteral("nope")), QStringLiteral("nope"));
        QCOMPARE(itr(QStringLiteral("en"), QStringLiteral("st_partial")), QStringLiteral("Partially paid"));
        QCOMPARE(itr(QStringLiteral("fr"), QStringLiteral("grand_total")), QStringLiteral("Montant TTC"));
        QCOMPARE(itr(QStringLiteral("en"), QStringLiteral("low_stock_threshold_hint")),
                 QStringLiteral("Shows a \"low stock\" alert when quantity reaches this level or below (leave empty to disable)"));
    }

    void productsReadStrictlyAndWriteRealsInOrder()
    {
        const auto read = InstProduct::fromMap(Json::parse(R"({"id":"1","name":"Pen","status":"","qty":2})"));
        QVERIFY(read);
        QCOMPARE(read->status, std::string("active"));
        QCOMPARE(read->minQty, 0.0);
        // Comparing the whole text pins the key order and the number form: qty was read as the
        // integer 2 and must be written as 2.0.
        QCOMPARE(toQString(dumpJson(read->toMap())),
                 QStringLiteral(R"({"id":"1","name":"Pen","code":"","category":"","unit":"","buyPrice":0.0,)"
                                R"("sellPrice":0.0,"qty":2.0,"minQty":0.0,"notes":"","status":"active"})"));
        // Reading is strict about types, not presence: a numeric id or a quoted qty refuses the
        // whole record.
        QVERIFY(!InstProduct::fromMap(Json::parse(R"({"id":5})")));
        QVERIFY(!InstProduct::fromMap(Json::parse(R"({"id":"1","qty":"2"})")));
    }

    void activeSortsByNameAndLeavesDeletedOut()
    {
        QVERIFY(succeeded(await(service.active())).empty());
        put(QStringLiteral(R"([{"id":"1","name":"b"},{"id":"2","name":"A"},{"id":"3","name":"c"},)"
                           R"({"id":"4","name":"a0","status":"deleted"}])"));
        QCOMPARE(names(succeeded(await(service.active()))), QStringList({"A", "b", "c"}));
        // Saving brings a deleted product back: the record passed in still says "deleted", yet it
        // is listed afterwards.
        QVERIFY(await(service.upsert(product(R"({"id":"4","name":"a0","status":"deleted"})"))).ok());
        QCOMPARE(names(succeeded(await(service.active()))), QStringList({"A", "a0", "b", "c"}));
    }

    void upsertStampsNewAndChangedProducts()
    {
        // A fixed clock makes the stamps predictable, so they can be compared as text.
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 14));
        InstProduct pen = product(R"({"id":"9","name":"Pen"})");
        QVERIFY(await(service.upsert(pen)).ok());
        QVERIFY(stored().contains(QStringLiteral(R"("status":"active","createdAt":"2026-03-05T14:00:00.000"})")));
        // The id is already stored, so this counts as a change. An empty actor still counts as
        // given and is written as an empty modifiedBy, whereas the call without an actor put no
        // name beside createdAt.
        QVERIFY(await(service.upsert(pen, std::string())).ok());
        QVERIFY(stored().endsWith(QStringLiteral(R"("status":"active","modifiedBy":"","modifiedAt":"2026-03-05T14:00:00.000"}])")));
        // Deleting keeps the record and its modification stamps, changes the status and appends
        // who deleted it and when.
        QVERIFY(await(service.softDelete("9", "owner")).ok());
        QVERIFY(stored().endsWith(QStringLiteral(R"("status":"deleted","modifiedBy":"","modifiedAt":"2026-03-05T14:00:00.000",)"
                                                 R"("deletedBy":"owner","deletedAt":"2026-03-05T14:00:00.000"}])")));
    }

    void stockMovesNeverBelowZero()
    {
        put(QStringLiteral(R"([{"id":"1","qty":2.0},{"id":"2","qty":0.0},{"id":"3","qty":5.0,"status":"deleted"}])"));
        // Product 1 stops at zero (2 - 3), a negative amount gives stock back (0 + 2), a deleted
        // product still moves (5 - 1), and the unknown id "x" is passed over without failing the
        // call.
        QVERIFY(await(service.decrementStock({{"1", 3.0}, {"2", -2.0}, {"3", 1.0}, {"x", 1.0}})).ok());
        const RecordList after = Json::parse(stored().toStdString()).get<RecordList>();
        QCOMPARE(after[0]["qty"].get<double>(), 0.0);
        QCOMPARE(after[1]["qty"].get<double>(), 2.0);
        QCOMPARE(after[2]["qty"].get<double>(), 4.0);
        QVERIFY(after[0]["qty"].is_number_float());

        const auto before = await(store().getUpdatedAt("inst_products"));
        // Moves the clock five seconds on, so that a needless write would show up as a different
        // update time.
        Clock::setFixed(Clock::now().addMicros(5'000'000));
        QVERIFY(await(service.decrementStock({})).ok());
        QCOMPARE(await(store().getUpdatedAt("inst_products")), before);
    }

    void aListOfOtherKindsIsShownEmptyAndNeverWrittenOver()
    {
        // The numeric id makes the list unreadable as products. Reading then shows nothing, but
        // each write must refuse, or the stored records would be lost under a new list.
        const QString text = QStringLiteral(R"([{"id":5}])");
        put(text);
        QVERIFY(succeeded(await(service.active())).empty());
        const ServiceOutcome<> write = await(service.upsert(product(R"({"id":"1","name":"Pen"})")));
        QVERIFY(!write.ok() && write.failure == ServiceFailure::Unreadable);
        QVERIFY(!await(service.softDelete("5", "owner")).ok());
        QVERIFY(!await(service.decrementStock({{"5", 1.0}})).ok());
        QCOMPARE(stored(), text);
    }

    void stockStatesAndBadges_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("stock");
        QTest::addColumn<QString>("badge");
        QTest::newRow("out") << R"({"qty":0})" << int(InstProductRules::Stock::Out) << "0";
        // The threshold is inclusive, so 3 of 3 is already low; a threshold of 0 turns the alert
        // off.
        QTest::newRow("low") << R"({"qty":3,"minQty":3})" << int(InstProductRules::Stock::Low) << "3";
        QTest::newRow("above") << R"({"qty":4,"minQty":3})" << int(InstProductRules::Stock::In) << "4";
        QTest::newRow("no threshold") << R"({"qty":1,"minQty":0})" << int(InstProductRules::Stock::In) << "1";
        QTest::newRow("fraction") << R"({"qty":2.5})" << int(InstProductRules::Stock::In) << "2.5";
        QTest::newRow("unit") << R"({"qty":12,"unit":"kg"})" << int(InstProductRules::Stock::In) << "12 kg";
    }
    void stockStatesAndBadges()
    {
        QFETCH(QString, map);
        QFETCH(int, stock);
        QFETCH(QString, badge);
        const InstProduct p = *InstProduct::fromMap(Json::parse(map.toStdString()));
        QCOMPARE(int(InstProductRules::stockOf(p)), stock);
        QCOMPARE(InstProductRules::badgeText(p), badge);
    }

    void theSheetsChecksFirstMatchWins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("buy");
        QTest::addColumn<QString>("sell");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no name") << " " << "" << "" << "required_field";
        // "Pen" also duplicates the loaded product, so this row shows that the price checks come
        // before the name check.
        QTest::newRow("equal") << "Pen" << "10" << "10" << "price_equal_error";
        QTest::newRow("lower") << "Pen" << "10" << "8" << "price_error";
        QTest::newRow("blank sell") << "Pen" << "10" << "" << "price_error";
        QTest::newRow("blank buy") << "Pen" << "" << "12" << "buy_price_required";
        QTest::newRow("zero buy") << "Pen" << "0" << "12" << "buy_price_required";
        // Names match regardless of case and outer blanks: "Pen" equals the loaded " pen ".
        QTest::newRow("same name") << "Pen" << "10" << "12" << "duplicate_product";
        // Prices may use Arabic digits and a decimal comma, here 10 and 12.5. "Pencil" passes
        // because whole names are compared.
        QTest::newRow("other name") << "Pencil" << "١٠" << "12,5" << "";
    }
    void theSheetsChecksFirstMatchWins()
    {
        QFETCH(QString, name);
        QFETCH(QString, buy);
        QFETCH(QString, sell);
        QFETCH(QString, refusal);
        const std::vector<InstProduct> loaded = {product(R"({"id":"1","name":" pen "})")};
        InstProductRules::Input input;
        input.name = name;
        input.buy = buy;
        input.sell = sell;
        QCOMPARE(InstProductRules::refusalOf(input, loaded, std::nullopt), refusal);
        // With its own id given, the product being edited is not its own duplicate.
        if (refusal == QLatin1String("duplicate_product"))
            QCOMPARE(InstProductRules::refusalOf(input, loaded, std::string("1")), QString());
    }

    void figuresAndSearch()
    {
        const std::vector<InstProduct> products = {product(R"({"name":"Pen","code":"P1","buyPrice":10,"sellPrice":12,"qty":5})"),
                                                   product(R"({"name":"Ink","category":"Office","buyPrice":2,"sellPrice":3,"qty":10})")};
        const auto figures = InstProductRules::figuresOf(products);
        QCOMPARE(figures.count, 2);
        // Values are price times quantity: 12*5 + 3*10 = 90 selling, 10*5 + 2*10 = 70 buying,
        // leaving 20 profit.
        QCOMPARE(figures.sellValue, 90.0);
        QCOMPARE(figures.buyValue, 70.0);
        QCOMPARE(figures.profit, 20.0);
        QVERIFY(InstProductRules::matches(products[1], QStringLiteral("offi")));
        QVERIFY(InstProductRules::matches(products[0], QStringLiteral("p1")));
        // A blank after the word is part of the search, so "Pen " misses "Pen"; a query of blanks
        // alone matches.
        QVERIFY(!InstProductRules::matches(products[0], QStringLiteral("Pen ")));
        QVERIFY(InstProductRules::matches(products[0], QStringLiteral("  ")));
        QVERIFY(InstProductRules::seesBuyValues(UserRole::Supervisor));
        QVERIFY(!InstProductRules::seesBuyValues(UserRole::Employee));
    }
};

// Runs without a GUI application. The moc include below is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(InstProductsTest)
#include "test_inst_products.moc"
