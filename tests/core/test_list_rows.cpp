// Long lists kept one row per record: the text read back is the one the
// writers wrote, a save writes only the records that changed, and a store of
// an earlier version is moved to rows without losing anything, however the
// move is cut short.
#include "core/audit.h"
#include "core/json_list_text.h"
#include "core/list_rows.h"
#include "core/platform/platform_registry.h"
#include "core/record_fields.h"
#include "core/local_db.h"
#include "core/store_move_progress.h"
#include "merchant/inventory_item.h"
#include "merchant/invoice_save_service.h"
#include "merchant/ledgio_data_manager.h"
#include "merchant/merchant_lists.h"
#include "merchant/sales_cart.h"
#include "support/test_platform.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// A connection of its own to the store's file, so a test can see what is on disk without going
// through LocalDb's readers. The handle is opened in the constructor and closed in the destructor,
// so each use below sits in a short scope.
struct RawDb
{
    explicit RawDb(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~RawDb() { sqlite3_close(db); }
    // Runs statements that return nothing of interest. On failure QVERIFY2 records SQLite's
    // message as a test failure, and returns from this helper only, not from the test that called
    // it.
    void exec(const char* sql)
    {
        char* error = nullptr;
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        // The message belongs to SQLite and stays null on success, so it is copied, or replaced by
        // an empty text, before it is freed.
        const QString reason = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        QVERIFY2(result == SQLITE_OK, qPrintable(reason));
    }
    // Gives the first column of the first row as text. No row, a NULL column or a statement that
    // would not prepare all give an empty string, so a caller compares with a value such as "0" or
    // "1" that none of these can produce.
    QString one(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        QString value;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        // The column's text lives only until the statement is finalized, hence the copy into
        // `value` before this. Finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        return value;
    }
    sqlite3* db = nullptr;
};

constexpr char kSales[] = "ledgio_sales";

// Takes the root as a parameter, so that the path is always built from the folder the running
// platform uses.
QString storePath(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("support/ledgio.db"));
}

// Parses the text afresh, so the records share nothing with those of an earlier list or snapshot,
// even when they are equal to them. The text must be a valid JSON array.
RecordList parsedList(const QString& text)
{
    RecordList list;
    for (const Json& record : Json::parse(text.toStdString()))
        list.push_back(record);
    return list;
}

// Saves one key as a run of one value. The answer holds one flag per value: {true} when the list
// was written, {false} when the store already held it.
std::vector<bool> save(const std::string& key, const RecordSnapshot& snapshot)
{
    std::vector<ValueToSave> values;
    values.push_back({key, snapshot});
    return await(LocalDb::instance().saveRunIfChanged(std::move(values)));
}

// The counters run on from one save to the next, so a test reads them before the save and takes
// the difference. With 3000 inserted before and 3001 after, this gives 1 inserted.
ListRows::Written writtenSince(const ListRows::Written& before)
{
    const ListRows::Written now = ListRows::written();
    return {now.inserted - before.inserted, now.updated - before.updated, now.deleted - before.deleted};
}

// As text, the three counts are compared at once, and a failing comparison prints them in words.
QString counts(const ListRows::Written& written)
{
    return QStringLiteral("%1 inserted, %2 updated, %3 deleted").arg(written.inserted).arg(written.updated).arg(written.deleted);
}

// A record that depends on `i` alone: numbered(5) has the id "r5", n 5 and total 155.0. Different
// numbers give different records, and the same number gives an equal one. The Arabic name makes
// the text longer in bytes than in characters.
Record numbered(int i)
{
    Record record = Json::object();
    record["id"] = "r" + std::to_string(i);
    record["n"] = i;
    record["total"] = 150.0 + i;
    record["name"] = "علبة شاي أخضر " + std::to_string(i);
    return record;
}

// The products of a small shop, as the product form makes them, and the
// lines of a few carts filled from them as the cashier fills them.
std::vector<RecordList> shopCarts(MerchantLists& lists)
{
    // Forty products with consecutive barcodes, and prices that cycle with different periods:
    // product 8 is bought at 13.5 (8 % 7 is 1) and sold at 26.75 (8 % 11 is 8). They are added to
    // whatever the inventory already holds.
    for (int i = 0; i < 40; ++i) {
        ProductForm form;
        form.name = QStringLiteral("Product %1 علبة شاي").arg(i);
        // The loop that fills the carts builds the same numbers again to scan the products, so
        // both must keep the same base.
        form.barcode = QString::number(6110000000000LL + i);
        form.buyPrice = QString::number(12.5 + i % 7);
        form.sellPrice = QString::number(18.75 + i % 11);
        form.quantity = QStringLiteral("1000000");
        lists.inventory.push_back(InventoryItem::build(form, nullptr));
    }
    std::vector<RecordList> carts;
    SalesCart cart(lists);
    // Each cart gets three different products, since the steps 0, 3 and 6 never meet within 40:
    // cart 0 takes products 0, 3 and 6, cart 5 takes 35, 38 and 1.
    for (int c = 0; c < 13; ++c) {
        for (int l = 0; l < 3; ++l)
            cart.addScannedCode(QString::number(6110000000000LL + (c * 7 + l * 3) % 40));
        // The lines are put aside before the cart is cleared, as the one cart is filled again for
        // the next round.
        carts.push_back(cart.lines());
        cart.clear();
    }
    return carts;
}

// Sale `serial` of a cart, as the sales screen's save makes it.
Record saleOf(const RecordList& lines, std::int64_t serial, const Record& shop)
{
    // The total is summed from the lines and the paid amount set equal to it, so the sale agrees
    // with its "paid" status.
    SaleFields fields;
    fields.items = lines;
    for (const Record& line : lines)
        fields.total += numberOf(line, "total");
    // The serial picks one of 300 customer names, so a long list repeats them: serials 1 and 301
    // have the same customer.
    fields.invoiceName = QStringLiteral("زبون %1").arg(serial % 300);
    fields.paymentStatus = QStringLiteral("paid");
    fields.paidAmount = fields.total;
    fields.serial = serial;
    // Only a pointer is kept here, so the caller's record must live until buildSale returns.
    fields.shop = &shop;
    // The id and the time are taken anew at each call, so two sales made from the same cart are
    // still two records.
    return InvoiceSaveService::buildSale(fields, nullptr, Audit::newId(), Clock::now());
}

// The child: opens the stores under `root`, which moves them to rows, and
// says on its standard output which list it is moving.
int moveStoreOf(const QString& root)
{
    // The order matters: the platform first, then folders that point at the parent's root, and
    // only then the first use of LocalDb. Otherwise the child would open a store of its own and
    // leave the parent's as it was.
    TestPlatform platform;
    PlatformRegistry::instance().registerPlugin(PluginKind::Folders, std::make_shared<TempFolders>(root));
    // A direct connection runs the lambda in the thread that emits, at that moment. A queued one
    // would need an event loop, and none runs here.
    QObject::connect(
        &StoreMoveProgress::instance(), &StoreMoveProgress::moving, &StoreMoveProgress::instance(),
        [](const QString& store, const QString& list, int done, int total) {
            std::printf("moving %s/%s %d of %d\n", qPrintable(store), qPrintable(list), done, total);
            // Standard output is a pipe here and would be buffered. Without the flush the parent
            // could wait for a line that was printed long ago.
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    // Waits until the store has done its work. The line printed after it tells the parent that the
    // move ran to its end, which the parent takes as having killed too late.
    await(LocalDb::instance().caughtUp());
    std::printf("moved\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

// All tests share one platform and so one root folder, and init() empties the stores before each
// of them. Whether lists are kept by record is a switch for the whole process, which some tests
// turn off, so it is turned on again before each test and at the end.
class ListRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

    // Says how a key is kept on disk. A list kept by record gives its number of rows and "text of
    // 0"; one kept as a text gives "0 rows" and the text's length. A key with no entry in kv_blobs
    // gives nothing after "text of".
    QString rowsOf(const char* key)
    {
        RawDb db(storePath(m_platform->root()));
        return db.one(std::string("SELECT COUNT(*) FROM kv_rows WHERE key = '") + key + "'") + " rows, text of "
               + db.one(std::string("SELECT LENGTH(data) FROM kv_blobs WHERE key = '") + key + "'");
    }

private Q_SLOTS:
    void initTestCase() { m_platform = std::make_unique<TestPlatform>(); }
    void init()
    {
        // Set here and not at the end of the tests that turn it off, because a failed check
        // returns from a test before its last lines.
        ListRows::setEnabled(true);
        wipeStores();
    }
    void cleanupTestCase() { ListRows::setEnabled(true); }

    // A list kept by record reads back, through every reader, as the text
    // its writer writes for it whole.
    void aListKeptByRecordReadsAsItsWriterWritesIt_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("kept");
        QTest::newRow("one record") << "[{\"id\":\"a\"}]" << "1 rows, text of 0";
        // The second record holds "]},{[" inside a text, so a split that looked only at brackets
        // and commas would cut it in the wrong place.
        QTest::newRow("unicode and escapes")
            << QStringLiteral("[{\"name\":\"علبة \\\"شاي\\\" ✓ 𝄞\",\"note\":\"tab\\tnew\\nline \\u0001 back\\\\slash\"},{\"x\":\"]},{[\"}]")
            << "2 rows, text of 0";
        QTest::newRow("numbers") << "[{\"real\":150.0,\"count\":3,\"small\":-0.5,\"big\":1e300,\"long\":123456789012345,\"t\":true,\"n\":null}]"
                                 << "1 rows, text of 0";
        // Three records, one of them an empty map, which still takes a row of its own.
        QTest::newRow("nested") << "[{\"items\":[{\"a\":[1,{\"b\":null}],\"m\":{}}],\"e\":[]},{},{\"z\":{\"y\":{\"x\":[[]]}}}]"
                                << "3 rows, text of 0";
        // With no records there are no rows, so the two characters of "[]" are what is left to
        // show that the list was stored.
        QTest::newRow("empty list stays a text") << "[]" << "0 rows, text of 2";
    }
    void aListKeptByRecordReadsAsItsWriterWritesIt()
    {
        QFETCH(QString, list);
        QFETCH(QString, kept);
        const RecordList records = parsedList(list);
        const RecordSnapshot snapshot = RecordSnapshot::copyOf(records);
        // The expected text is the snapshot's own dump and not the `list` column, whose order of
        // keys and escapes need not be those of the writer.
        const std::string whole = snapshot.dump();
        QCOMPARE(whole, dumpJson(Json(records)));
        // The stores were just emptied, so even the empty list counts as a change and is written.
        QCOMPARE(save(kSales, snapshot), std::vector<bool>{true});
        QCOMPARE(rowsOf(kSales), kept);
        QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(whole));
        const Json exported = await(LocalDb::instance().exportAll());
        QCOMPARE(exported[kSales].get<std::string>(), whole);
        const auto waiting = await(LocalDb::instance().ledger().waitingChanges());
        const auto sales = std::find_if(waiting.begin(), waiting.end(), [](const WaitingChange& c) { return c.key == kSales; });
        if (records.empty()) {
            QVERIFY(sales == waiting.end());  // nothing the other side must learn
        } else {
            QVERIFY(sales != waiting.end());
            // A change waiting to be sent carries the list's whole text, though the store keeps it
            // in rows.
            QCOMPARE(sales->data, whole);
        }
        // Saved again as it is, nothing is written.
        const ListRows::Written before = ListRows::written();
        QCOMPARE(save(kSales, snapshot), std::vector<bool>{false});
        QCOMPARE(counts(writtenSince(before)), counts({}));

        // Read by record, the records' texts are never joined, yet they join
        // into that text, and the holder reads from them the records it reads
        // from the text kept whole.
        const std::optional<StoredTexts> texts = await(LocalDb::instance().getTexts(kSales));
        QVERIFY(texts);
        // Either the rows or the text is filled, depending on how the list is kept. The next check
        // ties this to the list: rows exactly when it has records.
        QCOMPARE(texts->rows ? texts->rows->joined() : texts->text, whole);
        QCOMPARE(bool(texts->rows), !records.empty());
        MerchantLists byRecord;
        await(byRecord.load());
        QVERIFY(byRecord.unreadableKeys().isEmpty());
        const std::string readByRecord = dumpJson(Json(byRecord.sales));
        // Read so, the list is known as stored: saving it writes nothing
        // but the ids the holder gave records read without one.
        const bool withIds = std::all_of(records.begin(), records.end(), [](const Record& r) { return r.contains("id"); });
        const ListRows::Written beforeSave = ListRows::written();
        const MerchantSaveOutcome unchanged = await(byRecord.saveKeys({QStringLiteral("sales")}));
        QVERIFY(unchanged.ok());
        if (withIds)
            QCOMPARE(counts(writtenSince(beforeSave)), counts({}));
        // The same text is stored again with rows turned off, which must take the rows away. The
        // second holder then reads the list from its text, to be compared with what the first read
        // by record.
        ListRows::setEnabled(false);
        await(LocalDb::instance().setString(kSales, whole));
        QCOMPARE(rowsOf(kSales).startsWith(QStringLiteral("0 rows")), true);
        MerchantLists asText;
        await(asText.load());
        QCOMPARE(readByRecord, dumpJson(Json(asText.sales)));
    }

    // A record's text read alone, as a list kept by record reads it, reads
    // as it reads within its list's whole text: the same record, or, when
    // the whole text would not read, nothing.
    void aRecordReadAloneReadsAsWithinItsList_data()
    {
        QTest::addColumn<QByteArray>("record");
        // Sixty-two openings around "{}" make 63 nested maps, or 64 levels once the list's
        // brackets are counted. The next value has one map more, so 65 levels with the list.
        const QByteArray deep63 = QByteArray("{\"a\":").repeated(62) + "{}" + QByteArray("}").repeated(62);
        const QByteArray deep64 = QByteArray("{\"a\":").repeated(63) + "{}" + QByteArray("}").repeated(63);
        QTest::newRow("a map") << QByteArray("{\"a\":[1,{\"b\":\"]}\"}]}");
        QTest::newRow("an empty map") << QByteArray("{}");
        QTest::newRow("a number") << QByteArray("12");
        // Within brackets this is a readable list, but of two records, so read alone it must give
        // nothing.
        QTest::newRow("two maps") << QByteArray("{},{}");
        QTest::newRow("a map closed twice") << QByteArray("{}}");
        // Within brackets this becomes "[{}],[{}]", two lists side by side, which is no JSON text.
        QTest::newRow("a list closing the list") << QByteArray("{}],[{}");
        QTest::newRow("something after the map") << QByteArray("{} x");
        QTest::newRow("an unclosed map") << QByteArray("{\"a\":1");
        QTest::newRow("an unclosed text") << QByteArray("{\"a\":\"b}");
        QTest::newRow("blanks around") << QByteArray(" {\"a\":1}\n");
        // The lengths are given here and in the next row because a NUL would otherwise end the
        // literal: 3 bytes here, 9 there.
        QTest::newRow("a NUL after the map") << QByteArray("{}\0", 3);
        QTest::newRow("a NUL in a text") << QByteArray("{\"a\":\"\0\"}", 9);
        QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBF{}");
        QTest::newRow("nested as deep as a list allows") << deep63;
        QTest::newRow("nested one level deeper") << deep64;
        // The brackets alone make an empty list, with no record in it, so reading nothing must
        // give nothing.
        QTest::newRow("nothing") << QByteArray();
    }
    void aRecordReadAloneReadsAsWithinItsList()
    {
        QFETCH(QByteArray, record);
        const std::string text = "[" + record.toStdString() + "]";
        const std::optional<Json> list = parseJson(text);
        const Json alone = readListElement(std::string_view(record.constData(), std::size_t(record.size())));
        // The list's parser is the measure: the record alone must be readable exactly when the
        // bracketed text is a list of one element. The table therefore states no expected result
        // of its own.
        QCOMPARE(!alone.is_discarded(), bool(list && list->is_array() && list->size() == 1));
        if (list && list->is_array() && list->size() == 1)
            QCOMPARE(dumpJson(alone), dumpJson((*list)[0]));
    }

    // A long list stored this way reads as a list of as many records.
    void aLongListIsKeptByRecord()
    {
        RecordList records;
        for (int i = 0; i < 20000; ++i)
            records.push_back(numbered(i));
        const RecordSnapshot snapshot = RecordSnapshot::copyOf(records);
        save(kSales, snapshot);
        QCOMPARE(rowsOf(kSales), QStringLiteral("20000 rows, text of 0"));
        // The same rows are read back in three ways, as a joined text, as a list and through the
        // holder, and each must give the snapshot's text.
        QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(snapshot.dump()));
        QCOMPARE(await(LocalDb::instance().loadList(kSales)).size(), std::size_t(20000));
        // Read on several threads, record by record, in the order kept.
        MerchantLists lists;
        await(lists.load());
        // The dumps can be equal because each record made by numbered() has an id, so the holder
        // has none to add.
        QCOMPARE(dumpJson(Json(lists.sales)), snapshot.dump());
        QCOMPARE(dumpJson(Json(await(LocalDb::instance().loadList(kSales)))), snapshot.dump());
    }

    // Only a text that is exactly its records joined can be made again from
    // them; any other is kept as the text it is, and reads back as written.
    void otherTextsStayTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byRecord");
        // The "},{" inside the second record's text looks like a border between records and must
        // not be taken for one.
        QTest::newRow("records joined") << "[{\"a\":1},{\"b\":\"},{\"}]" << true;
        QTest::newRow("a blank after the bracket") << "[ {\"a\":1}]" << false;
        QTest::newRow("a blank after a comma") << "[{\"a\":1}, {\"b\":2}]" << false;
        QTest::newRow("a line end after the list") << "[{\"a\":1}]\n" << false;
        QTest::newRow("numbers") << "[1,2]" << false;
        QTest::newRow("a list in a list") << "[{\"a\":1},[2]]" << false;
        QTest::newRow("a map") << "{\"a\":1}" << false;
        QTest::newRow("unreadable") << "[{\"a\":1},{oops]" << false;
    }
    void otherTextsStayTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, byRecord);
        await(LocalDb::instance().setString(kSales, text.toStdString()));
        QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(text.toStdString()));
        // Only the text that is its records joined may have rows; for each other text the count
        // must be 0.
        QCOMPARE(rowsOf(kSales).startsWith(QStringLiteral("0 rows")), !byRecord);
        // Not a store key of records: always a text.
        await(LocalDb::instance().setString("notes_here", "[{\"a\":1}]"));
        // This text would qualify as records joined, so it is the key that keeps it whole: nine
        // characters and no rows.
        QCOMPARE(rowsOf("notes_here"), QStringLiteral("0 rows, text of 9"));
    }

    // After a save, the next save writes the records that changed and no
    // other, and the list still reads as its whole text.
    void aSaveWritesOnlyTheRecordsThatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("written");
        QTest::newRow("a record added at the end") << "append" << "1 inserted, 0 updated, 0 deleted";
        QTest::newRow("a record added at the top") << "prepend" << "1 inserted, 0 updated, 0 deleted";
        QTest::newRow("a record added in the middle") << "insert" << "1 inserted, 0 updated, 0 deleted";
        QTest::newRow("a record changed") << "edit" << "0 inserted, 1 updated, 0 deleted";
        QTest::newRow("a record removed") << "remove" << "0 inserted, 0 updated, 1 deleted";
        QTest::newRow("two records removed far apart") << "remove two" << "0 inserted, 0 updated, 2 deleted";
        QTest::newRow("one changed, one added") << "edit and add" << "1 inserted, 1 updated, 0 deleted";
        // One of the two keeps its row, and the other is deleted and inserted again on its other
        // side, so a swap costs two writes and no update.
        QTest::newRow("two records swapped") << "swap" << "1 inserted, 0 updated, 1 deleted";
        QTest::newRow("a record moved far") << "move" << "1 inserted, 0 updated, 1 deleted";
        // Three records go from the end, and the rows before them are left alone.
        QTest::newRow("the last records removed") << "remove last" << "0 inserted, 0 updated, 3 deleted";
        QTest::newRow("every record read again, one added") << "read again" << "1 inserted, 0 updated, 0 deleted";
    }
    void aSaveWritesOnlyTheRecordsThatChanged()
    {
        QFETCH(QString, change);
        QFETCH(QString, written);
        RecordList live;
        for (int i = 0; i < 3000; ++i)
            live.push_back(numbered(i));
        RecordSnapshot stored = RecordSnapshot::copyOf(live);
        QCOMPARE(save(kSales, stored), std::vector<bool>{true});
        if (change == QLatin1String("append")) {
            live.push_back(numbered(5000));
        } else if (change == QLatin1String("prepend")) {
            live.insert(live.begin(), numbered(5000));
        } else if (change == QLatin1String("insert")) {
            live.insert(live.begin() + 1500, numbered(5000));
        } else if (change == QLatin1String("edit")) {
            live[700]["total"] = 9.5;
        } else if (change == QLatin1String("remove")) {
            live.erase(live.begin() + 2000);
        } else if (change == QLatin1String("remove two")) {
            // The later one goes first, so that removing record 100 does not shift the place of
            // record 2500.
            live.erase(live.begin() + 2500);
            live.erase(live.begin() + 100);
        } else if (change == QLatin1String("edit and add")) {
            // Changed before the insertion, which moves it from place 12 to place 13. Its new
            // place must not count as a change.
            live[12]["name"] = "x";
            live.insert(live.begin(), numbered(5000));
        } else if (change == QLatin1String("swap")) {
            std::swap(live[40], live[41]);
        } else if (change == QLatin1String("move")) {
            // Copied before it is erased. The place 2000 is counted in the list without it, so the
            // record ends at index 2000.
            Record moved = live[10];
            live.erase(live.begin() + 10);
            live.insert(live.begin() + 2000, moved);
        } else if (change == QLatin1String("remove last")) {
            live.resize(live.size() - 3);
        } else if (change == QLatin1String("read again")) {
            // The same records, none of them the ones written.
            live = parsedList(QString::fromStdString(stored.dump()));
            live.insert(live.begin() + 3, numbered(5000));
        }
        // The new snapshot is taken against the one last saved, which is how the save can tell the
        // changed records from the others.
        const RecordSnapshot next = RecordSnapshot::take(live, stored);
        const ListRows::Written before = ListRows::written();
        QCOMPARE(save(kSales, next), std::vector<bool>{true});
        QCOMPARE(counts(writtenSince(before)), written);
        QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(next.dump()));
        // What is sent is the list's whole text; beside it, the removals.
        const auto waiting = await(LocalDb::instance().ledger().waitingChanges());
        QCOMPARE(waiting.front().key, std::string(kSales));
        QCOMPARE(waiting.front().data, next.dump());
        // The names that start with "remove" are the three cases where records are gone, and they
        // have one more waiting entry. A swap and a move also delete a row, but the record is
        // still in the list, so they must not leave a removal.
        QCOMPARE(waiting.size(), std::size_t(change.startsWith(QLatin1String("remove")) ? 2 : 1));
        // The next save after it writes from what this one wrote.
        live.push_back(numbered(7000));
        // Taken against `next`, the snapshot just saved, and no longer against `stored`. Whatever
        // the first change was, one added record must then cost one insertion.
        const RecordSnapshot last = RecordSnapshot::take(live, next);
        const ListRows::Written beforeLast = ListRows::written();
        QCOMPARE(save(kSales, last), std::vector<bool>{true});
        QCOMPARE(counts(writtenSince(beforeLast)), QStringLiteral("1 inserted, 0 updated, 0 deleted"));
        QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(last.dump()));
    }

    // Records added again and again at one place use up the room between
    // their neighbours: the list is then numbered afresh, in its order.
    void recordsAddedAtOnePlaceKeepTheirOrder()
    {
        // Each round inserts right after the first record, so the room used is always that between
        // it and the newest one. After three rounds the list reads r0, r102, r101, r100, r1.
        RecordList live{numbered(0), numbered(1)};
        RecordSnapshot stored = RecordSnapshot::copyOf(live);
        save(kSales, stored);
        for (int i = 0; i < 45; ++i) {
            live.insert(live.begin() + 1, numbered(100 + i));
            stored = RecordSnapshot::take(live, stored);
            save(kSales, stored);
            // Checked after each round and not only at the end, so that a wrong order shows in the
            // round that caused it, whenever the numbering is done afresh.
            QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(stored.dump()));
        }
        // The two first records and the 45 added ones, with no row left behind or doubled by a new
        // numbering.
        QCOMPARE(rowsOf(kSales), QStringLiteral("47 rows, text of 0"));
    }

    // A whole text written over the rows (a pull, a restore of a key) is
    // compared with them: the records it changes are written, and the next
    // save, which knows nothing of the rows, compares its list with them too.
    void aWholeTextWrittenOverTheRowsChangesOnlyItsRecords()
    {
        RecordList live;
        for (int i = 0; i < 2000; ++i)
            live.push_back(numbered(i));
        save(kSales, RecordSnapshot::copyOf(live));
        RecordList pulled = live;
        // Its total was 1150.0, so exactly one record differs from the rows.
        pulled[1000]["total"] = 1.0;
        ListRows::Written before = ListRows::written();
        const std::string pulledText = dumpJson(Json(pulled));
        await(LocalDb::instance().setStringFromServer(kSales, pulledText, Clock::nowUtc()));
        QCOMPARE(counts(writtenSince(before)), QStringLiteral("0 inserted, 1 updated, 0 deleted"));
        QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(pulledText));
        // What came from the server is also what both sides agree on, so the synced copy must be
        // the same whole text.
        QCOMPARE(await(LocalDb::instance().ledger().syncedCopy(kSales)), std::optional<std::string>(pulledText));

        pulled.push_back(numbered(9000));
        // Made with copyOf and not with take, so it has no earlier snapshot to compare with. The
        // single insertion expected below can then only come from comparing the list with the
        // stored rows.
        const RecordSnapshot next = RecordSnapshot::copyOf(pulled);
        before = ListRows::written();
        QCOMPARE(save(kSales, next), std::vector<bool>{true});
        QCOMPARE(counts(writtenSince(before)), QStringLiteral("1 inserted, 0 updated, 0 deleted"));
        QCOMPARE(await(LocalDb::instance().getString(kSales)), std::optional<std::string>(next.dump()));
    }

    // The shop's own save of a sale, after the start-up read and after a
    // save: one record written each time.
    void aSaleSavedByTheShopWritesOneRecord()
    {
        {
            // This holder lives only in this block, so the one below starts from what the store
            // gives, as after a start.
            MerchantLists lists;
            await(lists.load());
            const std::vector<RecordList> carts = shopCarts(lists);
            // The variable asks for a longer list. Unset, zero or not a number, it reads as 0 and
            // 3000 is used. A smaller number than 3000 would fail the size check below.
            const int count = qEnvironmentVariableIntValue("LEDGIO_TEST_SHOP_SALES") > 0
                                  ? qEnvironmentVariableIntValue("LEDGIO_TEST_SHOP_SALES")
                                  : 3000;
            // Serials count down, so the newest sale stands first, as where the loop below
            // inserts. The 13 carts are used in turn.
            for (int i = 0; i < count; ++i)
                lists.sales.push_back(saleOf(carts[std::size_t(i) % carts.size()], count - i, lists.shop));
            QVERIFY(await(lists.saveKeys({QStringLiteral("inventory"), QStringLiteral("sales")})).ok());
        }
        MerchantLists lists;
        await(lists.load());
        QVERIFY(lists.sales.size() >= 3000);

        // This adds the forty products once more to the lists in memory. The saves below name only
        // the sales, so the store's inventory is not written.
        const std::vector<RecordList> carts = shopCarts(lists);
        // The first round saves after a read and the second after a save. Both put the sale at the
        // top, which shifts all the others, and still only one row may be written.
        for (int sale = 0; sale < 2; ++sale) {
            lists.sales.insert(lists.sales.begin(), saleOf(carts[std::size_t(sale)], 1000001 + sale, lists.shop));
            const ListRows::Written before = ListRows::written();
            QVERIFY(await(lists.saveKeys({QStringLiteral("sales")})).ok());
            QCOMPARE(counts(writtenSince(before)), QStringLiteral("1 inserted, 0 updated, 0 deleted"));
        }
        QCOMPARE(await(LocalDb::instance().getString(kSales)),
                 std::optional<std::string>(RecordSnapshot::copyOf(lists.sales).dump()));
    }

    // A store of the earlier layout, each list one text, is moved to rows
    // when it is opened, a list at a time: a move killed half-way loses
    // nothing, and the next opening finishes it.
    void anEarlierStoreIsMovedAndAKillLosesNothing()
    {
        // The list must be long enough for the child to be killed while it is still moving it,
        // hence the large default. A small number in the variable may let the move end first, and
        // the test then fails.
        const int count = qEnvironmentVariableIntValue("LEDGIO_TEST_MOVED_SALES") > 0
                              ? qEnvironmentVariableIntValue("LEDGIO_TEST_MOVED_SALES")
                              : 200000;
        // With rows off, the lists are saved as whole texts, which is the state an earlier store
        // is in.
        ListRows::setEnabled(false);
        {
            MerchantLists lists;
            await(lists.load());
            const std::vector<RecordList> carts = shopCarts(lists);
            lists.sales.reserve(std::size_t(count));
            for (int i = 0; i < count; ++i)
                lists.sales.push_back(saleOf(carts[std::size_t(i) % carts.size()], count - i, lists.shop));
            QVERIFY(await(lists.saveKeys({QStringLiteral("inventory"), QStringLiteral("sales")})).ok());
        }
        const std::optional<std::string> sales = await(LocalDb::instance().getString(kSales));
        // Makes sure the text is really long: for 200000 sales, more than 20 million bytes.
        QVERIFY(sales && sales->size() > std::size_t(count) * 100);
        // The other side took the products: they have a synced copy.
        {
            // Marks the inventory's waiting change as taken, with the turn and data it was read
            // with. The move is then tried on both kinds of list: one with a synced copy and one
            // still waiting to be sent.
            std::vector<WaitingChange> waiting = await(LocalDb::instance().ledger().waitingChanges());
            std::vector<TakenChange> taken;
            for (const WaitingChange& change : waiting) {
                if (change.key == LedgioDataManager::kInventory)
                    taken.push_back({change.key, change.turn, change.data, std::nullopt});
            }
            QCOMPARE(taken.size(), std::size_t(1));
            await(LocalDb::instance().ledger().markTaken(std::move(taken)));
        }
        // Read after the products were taken and before the store is closed: this is the state the
        // move must leave unchanged.
        const std::vector<WaitingChange> waitingBefore = await(LocalDb::instance().ledger().waitingChanges());
        const auto inventorySynced = await(LocalDb::instance().ledger().syncedCopy(LedgioDataManager::kInventory));
        QVERIFY(inventorySynced);
        // The store must be closed before its tables are altered through another connection, and
        // so that the next use of LocalDb opens it again, which is when the move happens.
        await(LocalDb::closeAll());
        {
            // As an earlier version left it.
            RawDb db(storePath(m_platform->root()));
            QCOMPARE(db.one("SELECT COUNT(*) FROM kv_rows"), QStringLiteral("0"));
            // The rows table and the column that goes with it are removed and the schema number
            // set back, so that the next opening finds the earlier layout. The check above makes
            // sure that no records are lost with the table.
            db.exec("DROP TABLE kv_rows");
            db.exec("ALTER TABLE kv_blobs DROP COLUMN rows");
            db.exec("PRAGMA user_version = 3");
        }
        // This is for the opening in this process, further down. The child is a process of its
        // own, and the switch here does not reach it.
        ListRows::setEnabled(true);

        QProcess child;
        // The child's errors go straight to this test's error output, so what is read below is its
        // standard output alone.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--move-store"), m_platform->root()});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        const QByteArray salesLine = QByteArray("moving ledgio/") + kSales;
        // Reads until the child says it has come to the sales. One wait lasts at most a second,
        // and running out of time only starts another round. The loop fails when the child has
        // ended with nothing left to read.
        while (!said.contains(salesLine)) {
            QVERIFY2(child.state() == QProcess::Running || child.bytesAvailable() > 0,
                     qPrintable("the move ended before the sales were moved: " + QString::fromUtf8(said)));
            child.waitForReadyRead(1000);
            said += child.readAllStandardOutput();
        }
        // The child gets no chance to finish or clean up, so the file stays as the move had left
        // it at that moment.
        child.kill();
        QVERIFY(child.waitForFinished());
        said += child.readAllStandardOutput();
        // The rest of the output is read first, as the last line may still be in the pipe. If it
        // is there, the move was complete and the kill has tested nothing.
        QVERIFY2(!said.contains("moved\n"), said.constData());
        {
            // Killed while it moved the sales: they are still their text.
            RawDb db(storePath(m_platform->root()));
            QCOMPARE(db.one(std::string("SELECT COUNT(*) FROM kv_rows WHERE key = '") + kSales + "'"), QStringLiteral("0"));
            // The column `rows` was dropped above, so this query only works because the child had
            // already put it back. The layout is new, while this list is still its old text.
            QCOMPARE(db.one(std::string("SELECT rows IS NULL AND LENGTH(data) > 0 FROM kv_blobs WHERE key = '") + kSales + "'"),
                     QStringLiteral("1"));
        }

        QList<int> told;
        // Direct again, so that each step is noted when it happens, before the await below
        // returns.
        const QMetaObject::Connection progress = connect(
            &StoreMoveProgress::instance(), &StoreMoveProgress::moving, this,
            [&told](const QString&, const QString&, int done, int) { told << done; }, Qt::DirectConnection);
        // The first use of the store since it was closed: it opens it, finishes the move, and must
        // give the very text read before.
        QCOMPARE(await(LocalDb::instance().getString(kSales)), sales);
        disconnect(progress);
        QVERIFY2(!told.isEmpty() && told.last() > 0, "the opening that moved the lists told nothing");
        QCOMPARE(rowsOf(kSales), QStringLiteral("%1 rows, text of 0").arg(count));
        // The forty products are in rows as well, whichever of the two openings moved them.
        QCOMPARE(rowsOf(LedgioDataManager::kInventory), QStringLiteral("40 rows, text of 0"));
        const std::vector<WaitingChange> waitingAfter = await(LocalDb::instance().ledger().waitingChanges());
        // Moving a list is no change to it: the same entries wait in the same order, with their
        // turn, time and text untouched, so nothing is sent again or lost from sending.
        QCOMPARE(waitingAfter.size(), waitingBefore.size());
        for (std::size_t i = 0; i < waitingAfter.size(); ++i) {
            QCOMPARE(waitingAfter[i].key, waitingBefore[i].key);
            QCOMPARE(waitingAfter[i].turn, waitingBefore[i].turn);
            QCOMPARE(waitingAfter[i].updatedAt, waitingBefore[i].updatedAt);
            // A plain comparison with the key as its message, so a failure does not print texts of
            // many million bytes.
            QVERIFY2(waitingAfter[i].data == waitingBefore[i].data, waitingAfter[i].key.c_str());
        }
        QCOMPARE(await(LocalDb::instance().ledger().syncedCopy(LedgioDataManager::kInventory)), inventorySynced);
        QCOMPARE(await(LocalDb::instance().ledger().waitingCount()), int(waitingBefore.size()));
    }
};

// The program has two roles. Started with --move-store and a root it is the child that moves that
// store; otherwise it runs the tests. The application object comes first because both roles need
// it, and the child's arguments are looked at before QTest could take them for its own.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--move-store")
        return moveStoreOf(QString::fromLocal8Bit(argv[2]));
    ListRowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_list_rows.moc"
