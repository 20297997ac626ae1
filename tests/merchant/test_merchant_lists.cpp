// The merchant lists of the main store: loading, the shop profile laid over
// its defaults, saving by save words, unreadable and unchanged entries, and
// the figures the merchant frame shows.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/date_time.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/long_text.h"
#include "core/number_text.h"
#include "core/pulled_writes.h"
#include "core/record_merge.h"
#include "core/store_keys.h"
#include "merchant/merchant_dashboard_cache.h"
#include "merchant/merchant_dashboard_figures.h"
#include "merchant/merchant_figures.h"
#include "merchant/merchant_lists.h"
#include "merchant/inventory_item.h"
#include "core/record_snapshot.h"
#include "support/store_saboteur.h"
#include "support/zone_guard.h"
#include "support/test_platform.h"

#include <bit>
#include <cstdint>
#include <QDir>
#include <QFloat16>
#include <QSignalSpy>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

// Checks MerchantLists against the real local database: a test puts raw text in the store, loads
// the lists, edits them in memory, saves by word and reads the stored text back. Later tests
// compare figures reached by different ways, such as kept from save to save, counted anew, glanced
// from raw text, read from a note or followed from a pull, and require them to agree. The store,
// the clock and the time zone are shared by the whole process, so a test that changes the clock or
// the zone has to put it back, while cleanup wipes the stores.
class MerchantListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

    // Writes the text below MerchantLists and unchecked, which lets a test plant broken JSON or
    // odd spacing.
    static void store(const char* key, const char* text) { await(LocalDb::instance().setString(key, text)); }
    // A pulled entry, `ageSeconds` older than now, merged as a pull does.
    static void merge(const char* db, const char* key, const char* data, int ageSeconds = 0)
    {
        // The cast comes before the multiplication because a 32-bit int of microseconds overflows
        // after some 2147 seconds. An age of 60 gives a time 60,000,000 microseconds back.
        const DateTime time = Clock::now().toUtc().addMicros(-std::int64_t(ageSeconds) * 1'000'000);
        await(SyncLedger::mergeFromServer({PulledEntry{db, key, data, time}}, {}));
    }
    static QString stored(const char* key)
    {
        const auto text = await(LocalDb::instance().getString(key));
        // A missing key gets a text of its own, so that it can't be mistaken for an entry stored
        // empty.
        return text ? toQString(*text) : QStringLiteral("<absent>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // The database is opened only after the test platform exists, since the platform supplies
        // the folder its file lies in.
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // Qt Test calls this after every test function and after every data row, so each row starts
    // from empty stores.
    void cleanup() { wipeStores(); }

    void anEmptyStoreLoadsEmptyListsAndTheShopDefaults()
    {
        MerchantLists lists;
        // A new object counts as loading before load() is even called, so a screen never takes its
        // empty lists for an empty shop.
        QVERIFY(lists.loading());
        QSignalSpy loaded(&lists, &MerchantLists::loaded);
        await(lists.load());
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!lists.loading());
        QVERIFY(lists.inventory.empty() && lists.sales.empty() && lists.cash.empty());
        // The text is compared whole because the order of the five members is part of the rule,
        // not just their values.
        QCOMPARE(toQString(dumpJson(lists.shop)),
                 QStringLiteral(R"({"name":"","phone":"","address":"","logo":"","whatsapp":""})"));
        QVERIFY(lists.notLoadedKeys().isEmpty());
        QCOMPARE(lists.cashBalance(), 0.0);
        QCOMPARE(MerchantLists::liveProductCount(lists.inventory), 0);
        QCOMPARE(MerchantLists::trashCount(lists.sales, lists.inventory), 0);
    }

    void theShopIsStoredWithItsExtraKeysBehindTheFive()
    {
        // Only "name" is one of the five. The save has to fill in the other four as empty texts
        // and put "x" after them, though "x" came second in the stored text.
        store("ledgio_shopinfo", R"({"name":"A","x":"1"})");
        MerchantLists lists;
        await(lists.load());
        const auto outcome = await(lists.saveKeys({QStringLiteral("shop")}));
        QVERIFY(outcome.ok());
        QCOMPARE(stored("ledgio_shopinfo"),
                 QStringLiteral(R"({"name":"A","phone":"","address":"","logo":"","whatsapp":"","x":"1"})"));
    }

    void numbersKeepTheirKindThroughASave()
    {
        // "sold" is written as a real and "quantity" as an integer. Stock on hand is 10 - 3.0 = 7,
        // and the save must still write 3.0 and not 3, or the record would change without anyone
        // editing it.
        store("ledgio_inventory", R"([{"name":"T","quantity":10,"sold":3.0,"buyPrice":2.0}])");
        MerchantLists lists;
        await(lists.load());
        QCOMPARE(InventoryItem::stockOnHand(lists.inventory.front()), 7);
        // A second record makes the list differ from the stored one; an unchanged list would not
        // be written, and nothing would be shown about the first record.
        lists.inventory.push_back(Json::parse(R"({"name":"U","quantity":1,"sold":0})"));
        const auto outcome = await(lists.saveKeys({QStringLiteral("inventory")}));
        QCOMPARE(outcome.written, QStringList{QStringLiteral("ledgio_inventory")});
        QCOMPARE(stored("ledgio_inventory"),
                 QStringLiteral(R"([{"name":"T","quantity":10,"sold":3.0,"buyPrice":2.0},)"
                                R"({"name":"U","quantity":1,"sold":0}])"));
    }

    void wordsAreWrittenInTheirOrderAndUnchangedListsAreNotWrittenAgain()
    {
        store("ledgio_customers", R"([{"name":"C"}])");
        // The time of the last write is kept to prove below that the customers entry was left
        // alone, which its text by itself could not show.
        const auto before = await(LocalDb::instance().getUpdatedAt("ledgio_customers"));
        MerchantLists lists;
        await(lists.load());
        lists.sales.insert(lists.sales.begin(), Json::parse(R"({"total":5.0})"));
        // Five seconds on, any write gets a different time, so a needless write of the customers
        // can't hide behind an equal stamp.
        Clock::setFixed(Clock::now().addMicros(5'000'000));
        // "nonsense" names no list and turns up in no part of the outcome. The inventory and the
        // shop were not edited, but the store has no entry for them yet, so they count as changed
        // and are written.
        const auto outcome = await(lists.saveKeys({"sales", "inventory", "nonsense", "customers", "shop"}));
        Clock::setFixed(std::nullopt);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.written, (QStringList{"ledgio_sales", "ledgio_inventory", "ledgio_shopinfo"}));
        QCOMPARE(outcome.unchanged, QStringList{"ledgio_customers"});
        QCOMPARE(await(LocalDb::instance().getUpdatedAt("ledgio_customers")), before);
        // Saved once, the same text is not written again.
        const auto again = await(lists.saveKeys({"sales", "shop"}));
        QVERIFY(again.written.isEmpty());
        // The first save has to renew what the lists compare with; if they still compared with the
        // loaded state, the sale would be written a second time.
        QCOMPARE(again.unchanged, (QStringList{"ledgio_sales", "ledgio_shopinfo"}));
    }

    void snapshotsTellValuesApartAsTheirTextDoes_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal records") << R"({"a":1,"b":[{"c":"x"}]})" << R"({"a":1,"b":[{"c":"x"}]})" << true;
        // Equal as numbers, but written as 150 and 150.0. Taking them for the same would lose the
        // change of kind on a save.
        QTest::newRow("integer and real") << R"({"paid":150})" << R"({"paid":150.0})" << false;
        QTest::newRow("members in another order") << R"({"a":1,"b":2})" << R"({"b":2,"a":1})" << false;
        // The two zeros compare equal in C++, yet their texts are 0.0 and -0.0, so a plain == on
        // doubles is not enough here.
        QTest::newRow("zero and minus zero") << R"([0.0])" << R"([-0.0])" << false;
        QTest::newRow("a deeper change") << R"({"items":[{"qty":2}]})" << R"({"items":[{"qty":3}]})" << false;
        // A member holding null is not the same as no member, because the null is written out.
        QTest::newRow("one member more") << R"({"a":1})" << R"({"a":1,"b":null})" << false;
    }
    void snapshotsTellValuesApartAsTheirTextDoes()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(RecordSnapshot::same(Json::parse(toStd(a)), Json::parse(toStd(b))), same);
    }

    // The frame's figures are kept from what each save changed; after any
    // mix of changes they are the figures worked out from the lists anew.
    void theFiguresFollowEverySave()
    {
        // Noon keeps the fixed time well inside 1 May, the day the figures are asked for.
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 12, 0, 0, 0));
        const QDate today(2024, 5, 1);
        // Of the four sales only s1 and s2 count for today: s3 is from the evening before, and s4
        // has today's date but lies in the trash.
        await(LocalDb::instance().saveList(
            "ledgio_sales", Json::parse(R"([{"id":"s1","total":0.1,"date":"2024-05-01T09:00:00.000"},
                                           {"id":"s2","total":0.2,"date":"2024-05-01T08:00:00.000"},
                                           {"id":"s3","total":7.0,"date":"2024-04-30T23:00:00.000"},
                                           {"id":"s4","total":5.0,"date":"2024-05-01","status":"trashed"}])")));
        await(LocalDb::instance().saveList(
            "ledgio_inventory", Json::parse(R"([{"id":"p1","name":"Tea","quantity":10,"sold":8,"lowStockThreshold":5},
                                               {"id":"p2","name":"Milk","quantity":10,"status":"deleted"}])")));
        await(LocalDb::instance().saveList("ledgio_cash_transactions",
                                           Json::parse(R"([{"type":"in","amount":0.1},{"type":"out","amount":0.3}])")));
        MerchantLists lists;
        await(lists.load());
        // Counts the lists anew and holds the kept figures against that. The sums are compared
        // with == because QCOMPARE lets doubles differ slightly, which would hide a drift. A
        // failed check returns from the lambda only, but the test is still marked as failed.
        const auto check = [&lists, &today](const char* step) {
            MerchantFigures fresh;
            fresh.recount(lists.inventory, lists.sales, lists.cash, today);
            const MerchantFigures& kept = lists.figures(today);
            QVERIFY2(kept.todaySales() == fresh.todaySales(), step);
            QVERIFY2(kept.cashBalance() == fresh.cashBalance(), step);
            QCOMPARE(kept.activeSales(), fresh.activeSales());
            QCOMPARE(kept.liveProducts(), fresh.liveProducts());
            QCOMPARE(kept.lowStock(), fresh.lowStock());
            QCOMPARE(kept.trash(), fresh.trash());
        };
        QCOMPARE(lists.figures(today).todaySales(), 0.1 + 0.2);
        QCOMPARE(lists.figures(today).activeSales(), 3);
        // Tea has 10 - 8 = 2 left, under its threshold of 5. Milk is deleted and does not count as
        // low, though it makes the trash 2 together with s4.
        QCOMPARE(lists.figures(today).lowStock(), 1);
        QCOMPARE(lists.figures(today).trash(), 2);
        QCOMPARE(lists.figures(today).cashBalance(), 0.1 - 0.3);
        check("loaded");

        const auto save = [&lists](QStringList words) { QVERIFY(await(lists.saveKeys(std::move(words))).ok()); };
        lists.sales.insert(lists.sales.begin(), Json{{"id", "s5"}, {"total", 0.7}, {"date", "2024-05-01T11:00:00.000"}});
        const Record twice = lists.sales[0];
        // Two equal records must count twice. Changes matched by id or by value alone, without
        // their number, would lose one of them.
        lists.sales.insert(lists.sales.begin(), twice);  // the same sale twice
        // After the two inserts the order is s5, s5, s1, s2, s3, s4, so index 3 is s2. Today's
        // sales go from 0.30 to 0.7 + 0.7 + 0.1 = 1.50.
        lists.sales[3]["status"] = "trashed";                      // s2
        // Leaves 10 - 2 = 8 of the Tea, above its threshold, so it has to drop out of the low
        // stock.
        lists.inventory[0]["sold"] = 2;
        // An amount far below one cent must neither move the balance nor make the kept sum differ
        // from the fresh one.
        lists.cash.push_back(Json{{"type", "in"}, {"amount", 1e-17}});
        save({QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("cash")});
        check("changed in place");

        // Removes just one of the two equal sales, so the other has to stay in the figures.
        lists.sales.erase(lists.sales.begin());
        // The order is now s5, s1, s2, s3, s4. With s4 back, its date without a time counts for 1
        // May, and today's sales are 0.7 + 0.1 + 5.0 = 5.80.
        lists.sales[4]["status"] = "active";                 // s4 back, today's
        // This product has neither an id nor a "sold" member. With nothing sold its stock is 1,
        // under the threshold of 2, so it counts as low.
        lists.inventory.push_back(Json{{"name", "Salt"}, {"quantity", 1}, {"lowStockThreshold", 2}});
        lists.cash.erase(lists.cash.begin());
        save({QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("cash")});
        check("removed and restored");

        // No record of the old list is left and the new one has no id, so the figures must take
        // out all that was counted before and add the one sale.
        lists.sales = {Json{{"total", 3.0}, {"date", "2024-05-01T10:00:00Z"}}};
        lists.cash.clear();
        save({QStringLiteral("sales"), QStringLiteral("cash")});
        check("replaced whole");

        // Another day: today's sales are worked out for it.
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 2, 0, 30, 0, 0));
        // The sum kept for 1 May may not be handed out for 2 May; the day asked for decides, not
        // the day last counted.
        QCOMPARE(lists.figures(QDate(2024, 5, 2)).todaySales(), 0.0);
        Clock::setFixed(std::nullopt);
    }

    // Today's sales and the cash balance, kept from save to save and in the
    // dashboard's note, are the sum in whole cents of the totals and amounts
    // the rows show, however they add as binary fractions.
    void theFiguresAreTheSumOfTheShownRows_data()
    {
        QTest::addColumn<QList<double>>("figures");
        QTest::addColumn<double>("sum");
        // As doubles these add to 2.3099999999999996, which is not the double nearest to 2.31.
        QTest::newRow("0.30 and 2.01") << QList<double>{0.30, 2.01} << 2.31;
        // Added as doubles, ten times 0.1 gives 0.9999999999999999. In cents it is ten times 10,
        // which is exactly 100.
        QTest::newRow("ten times 0.1") << QList<double>(10, 0.1) << 1.0;
        // The rows show 1.01, 1.01 and 0.13, and the sum has to be theirs: 2.15. Adding first and
        // rounding after would start from 2.135. The double for 1.005 lies just below the half
        // cent, so the rounding must go by its written digits.
        QTest::newRow("half cents shown rounded") << QList<double>{1.005, 1.005, 0.125} << 2.15;
        // Twelve digits before the point still leave room for exact cents, and the three rows make
        // 999999999999.99.
        QTest::newRow("near the limit") << QList<double>{999999999998.99, 0.99, 0.01} << 999999999999.99;
    }
    void theFiguresAreTheSumOfTheShownRows()
    {
        QFETCH(QList<double>, figures);
        QFETCH(double, sum);
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 12, 0, 0, 0));
        const QDate today(2024, 5, 1);
        MerchantLists lists;
        await(lists.load());
        // Asked for while the lists are empty, so the figures exist before the first save and have
        // to follow each one from zero.
        QCOMPARE(lists.figures(today).todaySales(), 0.0);
        for (const double figure : figures) {
            lists.sales.insert(lists.sales.begin(), Json{{"total", figure}, {"date", "2024-05-01T11:00:00.000"}});
            lists.cash.push_back(Json{{"type", "in"}, {"amount", figure}});
            // One save for each figure, so that ten figures mean ten steps in which an error could
            // pile up.
            QVERIFY(await(lists.saveKeys({QStringLiteral("sales"), QStringLiteral("cash")})).ok());
        }
        // Kept from each save's changes, and worked out anew.
        QCOMPARE(formatAmount(lists.figures(today).todaySales(), 2), formatAmount(sum, 2));
        // The formatted text above would hide an error below half a cent; this asks for the very
        // same double as the literal.
        QVERIFY(lists.figures(today).todaySales() == sum);
        QVERIFY(lists.figures(today).cashBalance() == sum);
        QVERIFY(MerchantDashboardFigures::todaySales(lists.sales, Clock::now()) == sum);
        // The dashboard's note keeps them as they were shown.
        const MerchantDashboardFacts facts = MerchantDashboardFacts::of(lists, today);
        // The note goes to JSON and back, so a number written with too few digits would show in
        // the two checks that follow.
        const std::optional<MerchantDashboardFacts> noted =
            MerchantDashboardCache::fromJson(MerchantDashboardCache::toJson(facts));
        QVERIFY(noted);
        QVERIFY(noted->todaySales == sum);
        QVERIFY(noted->cashBalance == sum);
        // Taking every row out again leaves nothing behind.
        lists.sales.clear();
        lists.cash.clear();
        QVERIFY(await(lists.saveKeys({QStringLiteral("sales"), QStringLiteral("cash")})).ok());
        // Sums kept as doubles may leave a tiny remainder after adding and taking away the same
        // amounts. Whole cents come back to exactly zero.
        QVERIFY(lists.figures(today).todaySales() == 0.0);
        QVERIFY(lists.figures(today).cashBalance() == 0.0);
        Clock::setFixed(std::nullopt);
    }

    void aSnapshotSharesWhatDidNotChangeAndWritesTheListAsItIs()
    {
        // Long enough for the comparison to be shared out between threads.
        RecordList live;
        for (int i = 0; i < 12000; ++i)
            live.push_back(Json{{"id", std::to_string(i)}, {"paidAmount", 150}, {"items", Json::array({Json{{"q", i}}})}});
        const RecordSnapshot first = RecordSnapshot::copyOf(live);
        live.insert(live.begin(), Json{{"id", "new"}});
        live[5000]["paidAmount"] = 150.0;  // the same number, now a real
        // With the new record in front, index 5000 was 4999 and index 9000 was 8999 in the first
        // snapshot. One added and one removed bring the size back to 12000.
        live.erase(live.begin() + 9000);
        const RecordSnapshot second = RecordSnapshot::take(live, first);
        QCOMPARE(second.size(), live.size());
        // Two records can't be shared, the new one and the one whose 150 became 150.0. The other
        // 11998 only moved by a place or two, so sharing has to find records at shifted places as
        // well.
        QCOMPARE(second.sharedWith(first), live.size() - 2);
        // The snapshot's text must equal that of the live list byte for byte, since parts kept
        // from an older snapshot are joined with new ones.
        QCOMPARE(second.dump(), dumpJson(Json(live)));
        QCOMPARE(RecordSnapshot().dump(), std::string("[]"));

        // Through a save: the edited record is written as it now is.
        await(LocalDb::instance().saveList("ledgio_sales", Json(RecordList(live.begin() + 1, live.end()))));
        MerchantLists lists;
        await(lists.load());
        // The added, edited and dropped records fall into one save, so the places of old and new
        // records no longer match when the text is put together.
        lists.sales.insert(lists.sales.begin(), Json{{"id", "newer"}});
        lists.sales[7]["paidAmount"] = 150.5;
        lists.sales.pop_back();
        QVERIFY(await(lists.saveKeys({QStringLiteral("sales")})).ok());
        QCOMPARE(toStd(stored("ledgio_sales")), dumpJson(Json(lists.sales)));
        // The value is the same as before, but now a real. The second save has to notice that and
        // can't reuse the text kept for this record.
        lists.sales[3]["paidAmount"] = 150.0;
        QVERIFY(await(lists.saveKeys({QStringLiteral("sales")})).ok());
        QCOMPARE(toStd(stored("ledgio_sales")), dumpJson(Json(lists.sales)));
    }

    void anUnreadableListIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // One member that is not a record makes the whole entry unreadable. Loading just the good
        // ones would drop the 5 at the next save.
        QTest::newRow("a list with a number") << "sales" << "ledgio_sales" << R"([{"a":1},5])";
        QTest::newRow("not JSON") << "inventory" << "ledgio_inventory" << "[{\"name\":";
        QTest::newRow("an object for a list") << "cash" << "ledgio_cash_transactions" << R"({"type":"in"})";
        QTest::newRow("a list for the shop") << "shop" << "ledgio_shopinfo" << R"([1,2])";
    }
    void anUnreadableListIsNeverOverwritten()
    {
        QFETCH(QString, word);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const std::string k = toStd(key);
        store(k.c_str(), toStd(text).c_str());
        // A readable list with spaces no save would write, so the comparison at the end shows
        // whether anything rewrote it.
        store("ledgio_expenses", " [ ] ");
        MerchantLists lists;
        await(lists.load());
        QCOMPARE(lists.notLoadedKeys(), QSet<QString>{key});
        // The shop is a single record and not a list, so listOf gives null for its word and the
        // edit goes to the shop itself.
        if (RecordList* list = lists.listOf(word))
            list->push_back(Json::parse(R"({"new":true})"));
        else
            lists.shop["name"] = "B";
        lists.expenses.push_back(Json::parse(R"({"amount":1.0})"));
        // The good word comes first on purpose: a run that wrote key by key would have stored the
        // expenses before it met the refusal.
        const auto outcome = await(lists.saveKeys({QStringLiteral("expenses"), word}));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.refused, QStringList{key});
        // The refused key stops the whole run, the keys before it too.
        QVERIFY(outcome.written.isEmpty() && outcome.unchanged.isEmpty());
        QCOMPARE(outcome.notWritten, (QStringList{"ledgio_expenses", key}));
        QCOMPARE(stored(k.c_str()), text);
        QCOMPARE(stored("ledgio_expenses"), QStringLiteral(" [ ] "));
    }

    void aKeyThatBecameUnreadableSinceTheLoadStopsTheWholeRun()
    {
        store("ledgio_sales", R"([{"total":1.0}])");
        store("ledgio_inventory", R"([{"name":"T","quantity":5,"sold":1}])");
        MerchantLists lists;
        await(lists.load());
        // The load went well, so the lists hold no warning about this key. The save must read the
        // stored text again before it writes, or it would destroy what the other program put
        // there.
        store("ledgio_sales", R"([{"total":1.0},7])");  // written by another program meanwhile
        lists.sales.insert(lists.sales.begin(), Json::parse(R"({"total":2.0})"));
        lists.inventory[0]["sold"] = 2;
        const auto outcome = await(lists.saveKeys({"sales", "inventory", "customers", "shop"}));
        QCOMPARE(outcome.refused, QStringList{"ledgio_sales"});
        // The words after the refused one are reported as not written too, in the order they were
        // asked for.
        QCOMPARE(outcome.notWritten, (QStringList{"ledgio_sales", "ledgio_inventory", "ledgio_customers", "ledgio_shopinfo"}));
        QVERIFY(outcome.written.isEmpty());
        // The stock move stays out with the sale.
        QCOMPARE(stored("ledgio_inventory"), QStringLiteral(R"([{"name":"T","quantity":5,"sold":1}])"));
        QCOMPARE(stored("ledgio_shopinfo"), QStringLiteral("<absent>"));
        // The refusal is remembered: the key now counts as not loaded, though it was readable at
        // the load.
        QCOMPARE(lists.notLoadedKeys(), QSet<QString>{"ledgio_sales"});
    }

    void aRunThatFailsPartWayWritesNoneOfItsLists_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("failing");
        // The shop is last, so the three lists before it are already under way when the write
        // fails and have to be taken back.
        QTest::newRow("a sale") << QStringList{"sales", "inventory", "customers", "shop"} << "ledgio_shopinfo";
        // Here the failure comes in the middle, with keys both before and after it.
        QTest::newRow("a sale, its stock move failing") << QStringList{"sales", "inventory", "customers", "shop"}
                                                        << "ledgio_inventory";
        QTest::newRow("a purchase") << QStringList{"purchases", "inventory", "suppliers"} << "ledgio_suppliers";
        QTest::newRow("the trash") << QStringList{"sales", "inventory"} << "ledgio_inventory";
    }
    void aRunThatFailsPartWayWritesNoneOfItsLists()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, failing);
        MerchantLists lists;
        await(lists.load());
        QStringList keys;
        for (const QString& word : words) {
            // The keys are gathered in the order of the words, since the outcome lists are
            // compared with their order as well.
            keys << QString::fromStdString(MerchantLists::storeKeyOf(word));
            if (RecordList* list = lists.listOf(word))
                list->push_back(Json::parse(R"({"id":"new"})"));
            else
                lists.shop["name"] = "Dukan";
        }
        {
            // The block bounds the life of the saboteur: its refusal has to be over before the
            // second save further down.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"));
            saboteur.refuseWrites(failing.toLatin1().constData());
            const auto outcome = await(lists.saveKeys(words));
            QVERIFY(!outcome.ok());
            QCOMPARE(outcome.failedKey, failing);
            QVERIFY(outcome.written.isEmpty());
            QCOMPARE(outcome.notWritten, keys);
            // Each key started out absent and must be absent again; a key holding even an empty
            // list would mean that part of the run stayed.
            for (const QString& key : keys)
                QCOMPARE(stored(toStd(key).c_str()), QStringLiteral("<absent>"));
        }
        // The next run writes them all.
        const auto outcome = await(lists.saveKeys(words));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.written, keys);
    }

    void aPullThatWritesAMerchantKeyIsAnnounced()
    {
        MerchantLists lists;
        QSignalSpy changed(&lists, &MerchantLists::changedElsewhere);
        // Of the four merges only this one may be announced. The next key is none of the merchant
        // lists, and the one after has the right key but belongs to another store.
        merge("ledgio", "ledgio_sales", R"([{"total":1.0}])");
        merge("ledgio", "ledgio_app_users", "[]");
        merge("personal", "ledgio_sales", "[]");
        // A local write gives the shop a fresh time, which the merge below, dated 60 seconds
        // earlier, has to lose against. The local write itself is not announced either.
        store("ledgio_shopinfo", "{}");
        merge("ledgio", "ledgio_shopinfo", R"({"name":"old"})", 60);  // older than the local row: kept out
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("ledgio_sales"));
    }

    void aLoadReadsAgainWhenTheStoreChangesWhileItReads_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("a pull") << false;
        QTest::newRow("a restore") << true;
    }
    void aLoadReadsAgainWhenTheStoreChangesWhileItReads()
    {
        QFETCH(bool, restore);
        store("ledgio_inventory", R"([{"name":"A"}])");
        MerchantLists lists;
        await(lists.load());
        QSignalSpy loaded(&lists, &MerchantLists::loaded);
        // The load is started but not awaited, so the write below falls between its first read and
        // its end.
        auto reading = lists.load();  // the inventory is read first
        QVERIFY(lists.loading());
        // The same record with one more behind it, so the size tells at the end which of the two
        // texts was taken.
        const char* newer = R"([{"name":"A"},{"name":"B"}])";
        if (restore)
            await(LocalDb::instance().importAll(Json{{"ledgio_inventory", newer}}));
        else
            merge("ledgio", "ledgio_inventory", newer);
        QVERIFY(lists.loading());
        await(std::move(reading));
        // However often the load reads, it reports once, and only when the lists are those of the
        // store as it now is.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(lists.inventory.size(), std::size_t(2));
    }

    // Counted at once over a long list, the figures are exactly those the
    // sales give added one by one.
    void theFiguresOfALongListAreThoseOfItsSalesOneByOne()
    {
        const QDate today(2024, 5, 1);
        RecordList sales;
        for (int i = 0; i < 20000; ++i) {
            // The totals carry thousandths, so the rounding to cents comes into play for most
            // rows. A third of the sales fall on the day asked for.
            Record sale = Json{{"id", "s" + std::to_string(i)},
                               {"total", 0.1 * (i % 13) + 1e-3 * i},
                               {"date", i % 3 == 0 ? "2024-05-01T09:00:00.000" : "2024-04-30T09:00:00.000"}};
            if (i % 7 == 0)
                sale["status"] = "trashed";
            sales.push_back(std::move(sale));
        }
        MerchantFigures whole;
        whole.recount({}, sales, {}, today);
        MerchantFigures oneByOne;
        // Counting nothing first sets the day, which the single sales need to be told apart as
        // today's or not.
        oneByOne.recount({}, {}, {}, today);
        for (const Record& sale : sales)
            oneByOne.count(QStringLiteral("sales"), sale, 1);
        // Every seventh sale from 0 on is in the trash, and 19999 / 7 leaves 2857, so with number
        // 0 there are 2858.
        QCOMPARE(whole.activeSales(), 20000 - 2858);
        QCOMPARE(whole.activeSales(), oneByOne.activeSales());
        QCOMPARE(whole.trash(), oneByOne.trash());
        QVERIFY(whole.todaySales() > 0);
        // The bits are compared because QCOMPARE on doubles lets small differences pass.
        QCOMPARE(std::bit_cast<std::uint64_t>(whole.todaySales()), std::bit_cast<std::uint64_t>(oneByOne.todaySales()));
    }

    // A glance at the sales' text, reading three members of each sale,
    // gives the very figures and recent sales that the decoded list gives,
    // whatever else the sales hold and however the text is written.
    void aGlanceAtTheSalesTextGivesTheFiguresOfTheDecodedList()
    {
        // At 14 hours ahead of UTC, the second date lies on 17 December in local time and so
        // belongs to a later day, not to today.
        const ZoneGuard inZone("Pacific/Kiritimati");
        const QDate today(2026, 12, 15);
        const char* const dates[] = {"2026-12-15T09:00:00.000", "2026-12-17T01:00:00+14:00", "2026-12-14T23:00:00.000",
                                     "2026-12-15", "not a date"};
        std::string text = "[\n";
        for (int i = 0; i < 6000; ++i) {
            std::string sale = "{\"id\":\"s" + std::to_string(i) + "\",";
            // Members named as those read, deeper down or inside texts, count for nothing.
            sale += "\"items\":[{\"total\":1000,\"status\":\"trashed\",\"date\":\"2026-12-15\"}],\"note\":\"}{\\\"total\\\":9, \\\\\",";
            // Half of the trashed sales write the letter a of "status" as an escape and put a
            // space before the colon. Comparing raw bytes with the name would miss them.
            if (i % 7 == 0)
                sale += i % 14 == 0 ? "\"status\":\"trashed\"," : "\"st\\u0061tus\" : \"trashed\" ,";
            // Every 77th sale, number 0 included, now has two "status" members, first trashed and
            // then modified. The glance has to settle on the same one as the full decoding.
            if (i % 11 == 0)
                sale += "\"status\":\"modified\",";
            sale += "\"date\":\"" + std::string(dates[i % 5]) + "\",";
            // Every 13th total is a text and not a number, and every 17th of the rest is left out,
            // so the glance must treat both as the decoded list does.
            if (i % 13 == 0)
                sale += "\"total\":\"12.25\",";
            else if (i % 17 != 0)
                sale += "\"total\":" + std::to_string(0.1 * (i % 29) + 1e-3 * i) + ",";
            // A name that only begins like "total" must not be taken for it.
            sale += "\"total2\":5 }";
            // A line break follows each comma, so the glance can't count on records standing close
            // together.
            text += sale + (i + 1 < 6000 ? ",\n" : "\n]");
        }
        const std::optional<MerchantSalesGlance> glance = MerchantFigures::glanceSales(text, today, 4);
        QVERIFY(glance);
        const std::optional<Json> whole = parseJson(text);
        QVERIFY(whole);
        const RecordList sales(whole->begin(), whole->end());
        MerchantFigures decoded;
        decoded.recount({}, sales, {}, today);
        QCOMPARE(glance->figures.day(), today);
        QCOMPARE(glance->figures.activeSales(), decoded.activeSales());
        QCOMPARE(glance->figures.trash(), decoded.trash());
        QVERIFY(decoded.todaySales() > 0);
        QCOMPARE(std::bit_cast<std::uint64_t>(glance->figures.todaySales()),
                 std::bit_cast<std::uint64_t>(decoded.todaySales()));
        // Makes sure the next comparison is not one of two empty lists; the sales of 17 December
        // fill it.
        QVERIFY(!decoded.salesAfter().empty());
        QVERIFY(glance->figures.salesAfter() == decoded.salesAfter());
        // The recent sales are picked by their places in the decoded list, then compared as whole
        // records, so the glance has to return all their members and not just the three it reads.
        RecordList recent;
        for (const std::size_t at : MerchantDashboardFigures::recentInvoices(sales))
            recent.push_back(sales[at]);
        QCOMPARE(recent.size(), std::size_t(4));
        QVERIFY(glance->recentSales == recent);

        // A list with a member that is no record, or a text that is no list, gives no glance at
        // all rather than figures of a part.
        QVERIFY(!MerchantFigures::glanceSales("[{\"total\":1},[2]]", today, 4));
        QVERIFY(!MerchantFigures::glanceSales("{\"total\":1}", today, 4));
    }

    // With nothing remembered to show, the first load tells the glance at a
    // long sales list before the list is read, and the dashboard's facts
    // from it are those of the list once read.
    void theFirstLoadTellsTheGlanceBeforeTheSalesAreRead()
    {
        std::string text = "[";
        for (int i = 0; i < 5000; ++i) {
            // The long note brings 5000 sales to over a million bytes, as a glance is meant for
            // long text only; the check below holds the size against the limit.
            Record sale = Json{{"id", "s" + std::to_string(i)}, {"total", 2.5 + i % 5}, {"note", std::string(200, 'n')},
                               {"date", Clock::now().toIso()}};
            if (i % 9 == 0)
                sale["status"] = "trashed";
            text += (i ? "," : "") + sale.dump();
        }
        text += "]";
        QVERIFY(text.size() >= kLongTextBytes);
        store("ledgio_sales", text.c_str());
        store("ledgio_inventory", "[{\"name\":\"A\",\"stock\":1}]");
        MerchantLists lists;
        // Has to be asked for before load(), which otherwise tells no glance, as the second lists
        // object shows at the end.
        lists.glanceAtSales();
        std::optional<MerchantDashboardFacts> glanced;
        bool salesReadFirst = false;
        // The glance has to be read inside the signal, because it is gone again once the load is
        // done. The handler also notes whether the sales were already filled at that moment.
        connect(&lists, &MerchantLists::salesGlanced, &lists, [&] {
            salesReadFirst = !lists.sales.empty();
            glanced = MerchantDashboardFacts::of(lists, *lists.salesGlance());
        });
        await(lists.load());
        QVERIFY(glanced);
        QVERIFY(!salesReadFirst);
        QVERIFY(!lists.salesGlance());
        // The day comes from the glance and not from the clock, so both sets of facts are for the
        // same day even if midnight passes in between.
        const MerchantDashboardFacts read = MerchantDashboardFacts::of(lists, glanced->day);
        // Every ninth sale from 0 on is trashed: 4999 / 9 leaves 555, and with number 0 that makes
        // 556.
        QCOMPARE(glanced->activeSales, 5000 - 556);
        QCOMPARE(glanced->activeSales, read.activeSales);
        QCOMPARE(glanced->todaySales, read.todaySales);
        QCOMPARE(glanced->trash, read.trash);
        QVERIFY(glanced->recentSales == read.recentSales);

        // A load with nothing asked of it glances at nothing.
        MerchantLists plain;
        QSignalSpy told(&plain, &MerchantLists::salesGlanced);
        await(plain.load());
        QCOMPARE(told.size(), 0);
    }

    // The note of the dashboard tells the sales of the days after its own,
    // so that it serves the next days too, as the lists would count them.
    void aNoteServesTheLaterDaysWithTheirOwnSales()
    {
        const ZoneGuard inZone("Asia/Riyadh");
        // Late in the evening of the 15th, with the zone three hours ahead of UTC, so that a time
        // written in UTC can already belong to the next local day.
        Clock::setFixed(DateTime::parse("2026-12-15T22:00:00.000"));
        // A failed check returns from the test at once; the guard sets the real clock back even
        // then.
        const auto realClock = qScopeGuard([] { Clock::setFixed(std::nullopt); });
        // Sale c is written as 22:30 UTC on the 15th, which is 01:30 on the 16th here. The 16th
        // thus has 4.5 + 2.25 = 6.75, while d on the same day is trashed and adds nothing. Sale f
        // has no readable date and belongs to no day.
        store("ledgio_sales", R"([{"id":"a","total":10.25,"date":"2026-12-15T09:00:00.000"},)"
                              R"({"id":"b","total":4.5,"date":"2026-12-16T08:00:00.000"},)"
                              R"({"id":"c","total":2.25,"date":"2026-12-15T22:30:00.000Z"},)"
                              R"({"id":"d","total":99.0,"date":"2026-12-16T09:00:00.000","status":"trashed"},)"
                              R"({"id":"e","total":7.0,"date":"2026-12-18"},)"
                              R"({"id":"f","total":1.0,"date":"not a date"}])");
        MerchantLists lists;
        await(lists.load());
        const QDate day(2026, 12, 15);
        MerchantDashboardFacts facts = MerchantDashboardFacts::of(lists, day);
        QCOMPARE(facts.todaySales, 10.25);
        const std::vector<std::string> keys = {"ledgio_sales"};
        await(MerchantDashboardCache::write(LocalDb::instance(), keys, facts));

        // The days without a sale matter as much as the others: the 17th lies between two noted
        // days and the 24th behind the last, and both must give 0 and not the sum of a neighbour.
        for (const auto& [later, sold] : std::vector<std::pair<QDate, double>>{
                 {day, 10.25}, {day.addDays(1), 4.5 + 2.25}, {day.addDays(2), 0.0}, {day.addDays(3), 7.0}, {day.addDays(9), 0.0}}) {
            const std::optional<MerchantDashboardFacts> read = await(MerchantDashboardCache::read(LocalDb::instance(), keys, later));
            QVERIFY(read);
            QCOMPARE(read->day, later);
            QCOMPARE(read->todaySales, sold);
            // As the lists themselves count that day.
            QCOMPARE(read->todaySales, MerchantDashboardFacts::of(lists, later).todaySales);
            // The number of active sales does not depend on the day, so it is the same whichever
            // day is asked for.
            QCOMPARE(read->activeSales, facts.activeSales);
        }
        // Not for a day before its own, nor once the time zone changed.
        QVERIFY(!await(MerchantDashboardCache::read(LocalDb::instance(), keys, day.addDays(-1))));
        {
            const ZoneGuard elsewhere("America/New_York");
            // The later sums were split by the days of the old zone, and sale c would fall on the
            // 15th in New York. The note's own day is still served, as the next check shows.
            QVERIFY(!await(MerchantDashboardCache::read(LocalDb::instance(), keys, day.addDays(1))));
            QVERIFY(await(MerchantDashboardCache::read(LocalDb::instance(), keys, day)));
        }
        // A note of an earlier version, without the later days, serves its own day alone.
        Json older = MerchantDashboardCache::toJson(facts);
        // Without this member the note can't tell what was sold later, so it must refuse the next
        // day instead of answering 0.
        older.erase("salesAfter");
        const std::optional<MerchantDashboardFacts> read = MerchantDashboardCache::fromJson(older);
        QVERIFY(read && read->on(day) && !read->on(day.addDays(1)));

        // A sale saved for a later day counts on that day, as the list is kept.
        lists.sales.insert(lists.sales.begin(), Json{{"id", "g"}, {"total", 3.5}, {"date", "2026-12-18T10:00:00.000"}});
        QVERIFY(await(lists.saveKeys({QStringLiteral("sales")})).ok());
        const MerchantDashboardFacts more = MerchantDashboardFacts::of(lists, day);
        // The 18th already had 7.0 from sale e, and 3.5 makes 10.5. It is the last entry because
        // the later days are kept in rising order.
        QVERIFY(more.salesAfter && more.salesAfter->back() == std::make_pair(day.addDays(3), 10.5));
        QCOMPARE(more.on(day.addDays(3))->todaySales, 10.5);
    }

    // Remembered figures, then a pull that adds, changes, trashes and
    // removes sales (and changes the cash and the customers): the figures
    // followed from what the pull changed are those a count of the lists as
    // pulled gives, to the cent; a pull of what no figure follows is not
    // followed.
    void rememberedFiguresFollowAPull()
    {
        const ZoneGuard inZone("Asia/Riyadh");
        Clock::setFixed(DateTime::parse("2026-12-15T12:00:00.000"));
        const auto realClock = qScopeGuard([] { Clock::setFixed(std::nullopt); });
        const QDate day(2026, 12, 15);
        MerchantLists lists;
        await(lists.load());
        const auto sale = [](const char* id, double total, const char* date) {
            return Json{{"id", id}, {"total", total}, {"date", date}, {"customerName", std::string("C ") + id}};
        };
        // The totals run in steps of 10.07 from 0.10 for a to 50.45 for f, which makes 151.65 for
        // the day. Sale g is for a later day and h is from the day before, so neither is in that
        // sum.
        for (const char* id : {"a", "b", "c", "d", "e", "f"})
            lists.sales.push_back(sale(id, 0.1 + double(id[0] - 'a') * 10.07, "2026-12-15T09:00:00.000"));
        lists.sales.push_back(sale("g", 4.5, "2026-12-17T08:00:00.000"));
        lists.sales.push_back(sale("h", 12.3, "2026-12-14T08:00:00.000"));
        lists.cash.push_back(Json{{"id", "k1"}, {"type", "in"}, {"amount", 100.1}});
        lists.customers.push_back(Json{{"id", "u1"}, {"name", "U"}});
        QVERIFY(await(lists.saveKeys({QStringLiteral("sales"), QStringLiteral("cash"), QStringLiteral("customers")})).ok());
        // Taken before the pull; these are the remembered figures that have to be brought up to
        // date without the lists.
        const MerchantDashboardFacts facts = MerchantDashboardFacts::of(lists, day);

        // Another computer's lists: a sale added on top and one for a later
        // day, a total changed, a sale put in the trash, one removed.
        const PulledWrites::Following following(LocalDb::kMainStore);
        // The mark is set before the merge, so that since() can give back the writes that came
        // after it.
        const std::uint64_t mark = PulledWrites::mark();
        Json pulled = Json::array();
        pulled.push_back(sale("n1", 3.33, "2026-12-15T11:00:00.000"));
        // The list object still holds the sales from before the pull, which makes it the base for
        // the other computer's version.
        for (const Record& held : lists.sales) {
            Json record = held;
            const std::string id = textOf(record, "id");
            if (id == "c")
                continue;
            // With a raised to 99.99, b trashed, c gone and n1 and n3 new, the day comes to 3.33 +
            // 99.99 + 30.31 + 40.38 + 50.45 + 0.07 = 224.53.
            if (id == "a")
                record["total"] = 99.99;
            if (id == "b")
                record["status"] = "trashed";
            if (id == "a" || id == "b")
                record["updatedAt"] = "2026-12-15T11:30:00.000";
            pulled.push_back(std::move(record));
        }
        pulled.push_back(sale("n2", 8.8, "2026-12-17T10:00:00.000"));
        pulled.push_back(sale("n3", 0.07, "2026-12-15T10:00:00.000"));
        // Sale c is missing from the pulled list and is also named here as removed, stamped with
        // the present time, so the merge has a record of the removal itself.
        const RecordMerge::Removals removed{{"c", RecordMerge::Removal{true, Clock::now().microsSinceEpoch()}}};
        const DateTime at = Clock::now().toUtc();
        await(SyncLedger::mergeFromServer(
            {PulledEntry{LocalDb::kMainStore, StoreKeys::removalsKeyOf("ledgio_sales"), RecordMerge::writeRemovals(removed), at},
             PulledEntry{LocalDb::kMainStore, "ledgio_sales", dumpJson(pulled), at},
             PulledEntry{LocalDb::kMainStore, "ledgio_cash_transactions",
                         R"([{"id":"k2","type":"out","amount":30.05},{"id":"k1","type":"in","amount":100.1}])", at},
             PulledEntry{LocalDb::kMainStore, "ledgio_customers", R"([{"id":"u2","name":"V"},{"id":"u1","name":"U"}])", at}},
            {}));

        const std::optional<std::vector<PulledWrite>> writes = PulledWrites::since(mark, LocalDb::kMainStore);
        QVERIFY(writes);
        // Works from the remembered facts and the writes alone, with no list loaded. The result is
        // empty when the writes touch something the facts can't follow.
        const std::optional<MerchantDashboardFacts> followed = facts.afterPulls(*writes);
        QVERIFY(followed);
        // A fresh object reads the merged store, so the comparison does not depend on anything the
        // first lists remember.
        MerchantLists counted;
        await(counted.load());
        // Eight sales were held; c is gone and three came in. The trashed b is still a record and
        // counts here.
        QCOMPARE(counted.sales.size(), std::size_t(10));
        const MerchantDashboardFacts recount = MerchantDashboardFacts::of(counted, day);
        // The pull changed every figure followed.
        QVERIFY(recount.todaySales != facts.todaySales && recount.activeSales != facts.activeSales
                && recount.trash != facts.trash && recount.cashBalance != facts.cashBalance
                && recount.customers != facts.customers);
        QCOMPARE(followed->todaySales, recount.todaySales);
        QCOMPARE(followed->activeSales, recount.activeSales);
        QCOMPARE(followed->trash, recount.trash);
        QCOMPARE(followed->cashBalance, recount.cashBalance);
        QCOMPARE(followed->customers, recount.customers);
        QCOMPARE(followed->liveProducts, recount.liveProducts);
        QVERIFY(followed->salesAfter == recount.salesAfter);
        QCOMPARE(toQString(dumpJson(Json(followed->recentSales))), toQString(dumpJson(Json(recount.recentSales))));
        // And the figures of a later day, from the days after.
        QCOMPARE(followed->on(day.addDays(2))->todaySales, MerchantDashboardFacts::of(counted, day.addDays(2)).todaySales);

        // The shop profile pulled: the remembered figures are not followed.
        const std::uint64_t later = PulledWrites::mark();
        await(SyncLedger::mergeFromServer({PulledEntry{LocalDb::kMainStore, "ledgio_shopinfo", R"({"name":"Other"})",
                                                    Clock::now().toUtc()}},
                                       {}));
        const std::optional<std::vector<PulledWrite>> shop = PulledWrites::since(later, LocalDb::kMainStore);
        // The write must have been recorded, or the refusal that follows could come from an empty
        // list of writes.
        QVERIFY(shop && !shop->empty());
        QVERIFY(!recount.afterPulls(*shop));
    }

    void figuresOfTheFrame()
    {
        const auto parse = [](const char* text) {
            RecordList list;
            for (auto& item : Json::parse(text))
                list.push_back(item);
            return list;
        };
        // Sales leave the active ones by "trashed" only: "modified" and even "deleted" still
        // count, which makes 3.
        const RecordList sales = parse(R"([{"total":1.0},{"status":"trashed"},{"status":"modified"},{"status":"deleted"}])");
        // For products the word is "deleted", and a "trashed" one is still live. Each list adds
        // one to the trash, by its own word.
        const RecordList inventory = parse(R"([{"name":"a"},{"name":"b","status":"deleted"},{"name":"c","status":"trashed"}])");
        // Only "in" adds; any other type, "x" included, is taken away, and a missing amount counts
        // as 0. That gives 100 - 30 - 5.5 + 0 = 64.5.
        const RecordList cash = parse(R"([{"type":"in","amount":100.0},{"type":"out","amount":30},{"type":"x","amount":5.5},{"type":"in"}])");
        QCOMPARE(MerchantLists::activeSalesCount(sales), 3);
        QCOMPARE(MerchantLists::activeSales(sales).size(), std::size_t(3));
        // The filtered list keeps the order of the sales, so the second active one is the third of
        // the whole list.
        QCOMPARE(MerchantLists::activeSales(sales)[1], sales[2]);
        QCOMPARE(MerchantLists::liveProductCount(inventory), 2);
        QCOMPARE(MerchantLists::trashCount(sales, inventory), 2);
        QCOMPARE(MerchantLists::cashBalanceOf(cash), 64.5);
    }

    void theActorNameOfAuditStamps()
    {
        AppState state;
        await(state.loadPreferences());
        await(state.setOwnerSession());
        // With no email the owner is given by a word in the language passed in, not by an empty
        // name.
        await(state.setEmail(QString()));
        QCOMPARE(MerchantLists::auditActorName(state, QStringLiteral("en")), QStringLiteral("Owner"));
        await(state.setEmail(QStringLiteral("owner@example.com")));
        QCOMPARE(MerchantLists::auditActorName(state, QStringLiteral("en")), QStringLiteral("owner@example.com"));
        await(state.setSellerSession(QStringLiteral("Sami"), QStringLiteral("LDG-0000-0001")));
        QCOMPARE(MerchantLists::auditActorName(state, QStringLiteral("en")), QStringLiteral("Sami"));
        // A supervisor session is given a name too, but the stamp is the email set earlier. Only
        // the seller is stamped by name.
        await(state.setSupervisorSession(QStringLiteral("Sara"), QStringLiteral("LDG-0000-0001")));
        QCOMPARE(MerchantLists::auditActorName(state, QStringLiteral("en")), QStringLiteral("owner@example.com"));
    }

    // A sale counts in a day's sales when its date falls on that local day,
    // however the date is written: the dates told apart by their written day
    // agree with the dates read in full, in the zones furthest apart.
    void aSaleIsOfTheDayItsDateFallsOn_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("14 hours ahead") << QByteArrayLiteral("Pacific/Kiritimati");
        // The sign in these zone names is turned round, so GMT+12 means 12 hours behind UTC.
        QTest::newRow("12 hours behind") << QByteArrayLiteral("Etc/GMT+12");
    }
    void aSaleIsOfTheDayItsDateFallsOn()
    {
        QFETCH(QByteArray, zone);
        const ZoneGuard inZone(zone.constData());
        const QDate today(2026, 12, 15);
        // The written day can be two off the local one: 17 December 01:00 at +14:00 is 11:00 UTC
        // on the 16th, which is 23:00 on the 15th in the zone 12 hours behind. In the zone 14
        // hours ahead, 13 December 23:00 at -12:00 is already 01:00 on the 15th. The dates one day
        // further out must fail in both zones.
        const char* const texts[] = {
            "2026-12-15T00:00:00.000",   "2026-12-14T23:59:59.999",   "2026-12-16T00:00:00.000",
            "2026-12-14T11:00:00.000Z",  "2026-12-15T12:00:00.000Z",  "2026-12-16T10:00:00.000Z",
            "2026-12-17T01:00:00+14:00", "2026-12-13T23:00:00-12:00", "2026-12-18T01:00:00+14:00",
            "2026-12-12T23:00:00-12:00", "2026-12-15",                "2026-11-15T10:00:00.000Z",
        };
        int ofToday = 0;
        for (const char* text : texts) {
            Record sale = Json::object();
            sale["date"] = std::string(text);
            sale["total"] = 1.0;
            const std::optional<DateTime> when = DateTime::parse(text);
            // The expected answer takes the slow way, reading the date in full and turning it to
            // local time, so it does not share the shortcut by written day.
            const bool expected =
                when && QDateTime::fromMSecsSinceEpoch(when->toLocal().millisSinceEpoch()).date() == today;
            ofToday += expected ? 1 : 0;
            QVERIFY2(MerchantFigures::isSaleOf(sale, today) == expected, text);
        }
        // Guards against a run where nothing matches and every comparison is false against false.
        // Four of the dates fall on the day in the zone ahead, five in the zone behind.
        QVERIFY(ofToday >= 4);
    }
};

// Starts a core application without a GUI, which is enough because no test here opens a window.
QTEST_GUILESS_MAIN(MerchantListsTest)
#include "test_merchant_lists.moc"
