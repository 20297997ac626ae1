// The key-value stores: schema and upgrade, reads and writes, the guards on
// unreadable and outdated values, notifications and the one-time move of old
// preferences.
#include "json_file_preferences.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/notification_store.h"
#include "core/pulled_writes.h"
#include "core/db_worker.h"
#include "shell/ledgio_main.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// A second connection to a store's file, opened through SQLite itself rather than through LocalDb.
// The tests use it to build files the store did not create, to change rows behind the store's
// back, and to read what is really on disk.
struct RawDb
{
    explicit RawDb(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~RawDb() { sqlite3_close(db); }
    // A failed QCOMPARE records the failure and returns from this helper alone, so the calling
    // test runs on to its next line.
    void exec(const char* sql) { QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }
    // Gives the first column of the first row as text. No row, an SQL NULL and an empty text look
    // alike to a caller comparing with QString(), because QString's equality does not tell null
    // from empty.
    QString one(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        QString value;
        // The text is copied into the QString before the statement is finalized, since SQLite's
        // pointer is valid only until then. Finalizing also ends the read after its first row, so
        // this connection does not keep a read open on the file.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    }
    sqlite3* db = nullptr;
};

// Makes an optional text comparable and printable in QCOMPARE. A missing key shows as "<absent>",
// which keeps it apart from a key that holds an empty text.
QString q(const std::optional<std::string>& text)
{
    return text ? QString::fromStdString(*text) : QStringLiteral("<absent>");
}

// The stored text of a list of `count` products with Arabic names.
QByteArray listOfProducts(int count)
{
    // Each record takes 43 bytes plus its digits, 24 of them for the name, whose Arabic letters
    // need two bytes each in UTF-8. With the commas, 60000 records come to about 2.9 million bytes
    // and 200000 to about 9.9 million, which the size checks of the callers rely on.
    QByteArray text = "[";
    for (int i = 0; i < count; ++i) {
        // A comma stands before each record but the first, so a count of 0 gives "[]" and no list
        // ends in a comma.
        text += i ? ",{\"id\":\"" : "{\"id\":\"";
        text += QByteArray::number(i) + "\",\"name\":\"" + QStringLiteral("علبة شاي أخضر").toUtf8() + "\"}";
    }
    return text + "]";
}

}  // namespace

// Exercises the stores through their public calls, then checks the result through the same store
// or through a RawDb on its file. The platform and the store objects live for the whole run, so
// the tests share them: initTestCase lays down an old main store and starts it once, and cleanup
// wipes the stores after each test and each data row. Qt Test runs the slots in the order they are
// declared, and the upgrade test has to stay first because the wipe after it removes what it looks
// at.
class LocalDbTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    LocalDb& main() { return LocalDb::instance(); }

    // The file of the store called `name`; the main store's is "ledgio". It reads the folder from
    // m_platform, so it can be called only once initTestCase has made the platform.
    QString storePath(const char* name) const
    {
        return QDir(m_platform->folders->applicationSupport()).filePath(QString::fromLatin1(name) + ".db");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, because storePath, the preferences and the start of the store below all
        // depend on it.
        m_platform = std::make_unique<TestPlatform>();
        // An older main store: version 1, notifications without a category,
        // and lists that an older version kept in the preferences.
        {
            // Kept in its own block so that this connection is closed before initAndMigrate opens
            // the same file.
            RawDb old(storePath("ledgio"));
            old.exec("CREATE TABLE kv_blobs (key TEXT PRIMARY KEY, data TEXT NOT NULL, updated_at TEXT NOT NULL)");
            old.exec("CREATE TABLE notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
                     "body TEXT NOT NULL, is_read INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL)");
            // Names no category, as the column does not exist yet; the upgrade test expects this
            // row to come out as "general".
            old.exec("INSERT INTO notifications (title, body, created_at) VALUES ('Old', 'Row', '2023-01-01')");
            // The version the store finds when it opens the file, and what makes it upgrade the
            // tables instead of taking them as current.
            old.exec("PRAGMA user_version = 1");
        }
        // Four preferences for the move to sort out: a list kept as text and a number, which are
        // moved, then a null text and a bool, which are not.
        auto& prefs = *m_platform->preferences;
        await(prefs.setString("ledgio_sales", QStringLiteral(R"([{"total":150.0}])")));
        await(prefs.setDouble("personal_budget", 2500.0));
        // A null text has nothing to store. The upgrade test expects it to stay in the preferences
        // and to leave no row behind.
        await(prefs.setString("ledgio_customers", QString()));
        await(prefs.setBool("inst_assets", true));
        // Opening, upgrading and moving the preferences all happen here, before the first test, so
        // that test only looks at the outcome.
        await(main().initAndMigrate());
    }

    void cleanupTestCase() { m_platform.reset(); }

    // Runs after each test function and each data row, also when a check failed and the test
    // returned early. A test may therefore pin the clock or leave rows behind without undoing it.
    void cleanup()
    {
        // Back to the running clock; a time pinned by one test would otherwise stamp the writes of
        // the next.
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // Looks at what initTestCase left, so it must run before any wipe. No other test sees the
    // upgraded rows.
    void anOlderVersionIsUpgradedAndItsPreferencesMovedOnce()
    {
        RawDb db(storePath("ledgio"));
        QCOMPARE(db.one("PRAGMA user_version"), QStringLiteral("4"));
        QCOMPARE(db.one("SELECT category FROM notifications WHERE title = 'Old'"), QStringLiteral("general"));
        // The old table had five columns: id, title, body, is_read and created_at. The added
        // category makes six.
        QCOMPARE(db.one("SELECT COUNT(*) FROM pragma_table_info('notifications')"), QStringLiteral("6"));
        // Rewritten with the large pages long lists are read and written through.
        QCOMPARE(db.one("PRAGMA page_size"), QStringLiteral("65536"));
        QCOMPARE(db.one("SELECT body FROM notifications WHERE title = 'Old'"), QStringLiteral("Row"));

        auto& prefs = *m_platform->preferences;
        QCOMPARE(q(await(main().getString("ledgio_sales"))), QStringLiteral(R"([{"total":150.0}])"));
        // A moved value gets this fixed early time, not the time of the move.
        QCOMPARE(q(await(main().getUpdatedAt("ledgio_sales"))), QStringLiteral("2000-01-01T00:00:00.000Z"));
        // A number is stored as text with its decimal part, so 2500 becomes "2500.0", the same
        // form saveDouble gives.
        QCOMPARE(q(await(main().getString("personal_budget"))), QStringLiteral("2500.0"));
        QCOMPARE(q(await(main().getString("ledgio_customers"))), QStringLiteral("<absent>"));
        QCOMPARE(q(await(main().getString("inst_assets"))), QStringLiteral("<absent>"));
        // What was moved is taken out of the preferences, while the null text that was skipped
        // stays there.
        QVERIFY(!prefs.contains("ledgio_sales"));
        QVERIFY(!prefs.contains("personal_budget"));
        QVERIFY(prefs.contains("ledgio_customers"));
        // The mark that the move is done. It is what makes the second initAndMigrate below leave
        // the new "ledgio_sales" preference where it is.
        QCOMPARE(prefs.getBool("local_db_migrated_v1"), std::optional<bool>(true));

        // Done once: a later start leaves new preferences alone.
        await(prefs.setString("ledgio_sales", QStringLiteral("[]")));
        await(main().initAndMigrate());
        QVERIFY(prefs.contains("ledgio_sales"));
        QCOMPARE(q(await(main().getString("ledgio_sales"))), QStringLiteral(R"([{"total":150.0}])"));
    }

    void newStoresHoldOnlyTheirTable()
    {
        // The first use of a named store creates its file and tables, so there is something for
        // RawDb to open.
        await(LocalDb::named("personal").setString("budget", "1.0"));
        RawDb db(storePath("personal"));
        QCOMPARE(db.one("PRAGMA user_version"), QStringLiteral("4"));
        // The values (a long list one row per record), and beside them the keys waiting to be
        // sent, the last synced copies (a long one in pieces) and what other computers changed,
        // for the audit log.
        QCOMPARE(db.one("SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'"),
                 QStringLiteral("kv_blobs,kv_rows,kv_waiting,kv_synced,kv_sent,kv_synced_pieces,received_changes"));
        QCOMPARE(db.one("PRAGMA page_size"), QStringLiteral("65536"));
        // One object for each name: two callers naming the same store share its state instead of
        // opening the file twice.
        QCOMPARE(&LocalDb::named("personal"), &LocalDb::named("personal"));
        // Looking up an unknown store by its sync name gives null, whereas named() makes a store
        // of a new name, as failedOpenIsTriedAgain shows.
        QVERIFY(LocalDb::forSyncName("elsewhere") == nullptr);
    }

    void failedOpenIsTriedAgain()
    {
        // Makes the next open fail, once.
        m_platform->sqlite->failures = 1;
        // A name no other test uses, so the store is not open yet and the read below is what tries
        // to open it.
        LocalDb& store = LocalDb::named("retry_store");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(store.getString("k")));
        // The failed open is not remembered: this write opens the file anew and succeeds.
        await(store.setString("k", "v"));
        QCOMPARE(q(await(store.getString("k"))), QStringLiteral("v"));
    }

    void numbersAndTheInvoiceCounter()
    {
        // Numbers are kept as text and a whole one keeps its ".0", so 3 is stored as "3.0".
        await(main().saveDouble("n", 3));
        QCOMPARE(q(await(main().getString("n"))), QStringLiteral("3.0"));
        await(main().setString("n", "not a number"));
        // loadDouble gives 0 both for a text that is no number and for a missing key, so a caller
        // cannot tell the two from a stored zero.
        QCOMPARE(await(main().loadDouble("n")), 0.0);
        QCOMPARE(await(main().loadDouble("missing")), 0.0);

        // A missing counter counts as 0, so the first serial is 1. The new value is stored before
        // it is handed out, as the next line shows.
        QCOMPARE(await(LedgioDataManager::nextInvoiceSerial()), 1);
        QCOMPARE(q(await(main().getString("ledgio_invoice_seq"))), QStringLiteral("1.0"));
        QCOMPARE(await(LedgioDataManager::nextInvoiceSerial()), 2);
        QCOMPARE(q(await(main().getString("ledgio_invoice_seq"))), QStringLiteral("2.0"));
        // The fraction is dropped, not rounded: 12.7 counts as 12 and the next serial is 13.
        // Rounding first would give 14.
        await(main().setString("ledgio_invoice_seq", "12.7"));
        QCOMPARE(await(LedgioDataManager::nextInvoiceSerial()), 13);
        QCOMPARE(q(await(main().getString("ledgio_invoice_seq"))), QStringLiteral("13.0"));
    }

    // Reading the counter and storing the next value have to be one step. If two callers could
    // both read 0 before either wrote, both would get 1 and two invoices would share a number.
    void twoSerialsTakenAtOnceDiffer()
    {
        std::vector<std::int64_t> got;
        auto take = [&got]() -> QCoro::Task<> { got.push_back(co_await LedgioDataManager::nextInvoiceSerial()); };
        // A QCoro task starts at once and runs to its first suspension, so the second request is
        // made while the first is still unfinished. The tasks are dropped, and their results
        // arrive through `got`.
        take();
        take();
        // Keeps the event loop turning until both have reported, since the coroutines resume
        // through it.
        QTRY_COMPARE(got.size(), std::size_t(2));
        // Which caller gets which number is not promised, so the numbers are sorted before they
        // are compared.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, (std::vector<std::int64_t>{1, 2}));
        QCOMPARE(q(await(main().getString("ledgio_invoice_seq"))), QStringLiteral("2.0"));
    }

    void aDamagedCounterIsRefusedNotWrapped_data()
    {
        QTest::addColumn<QString>("stored");
        // Far outside the range of a 64-bit integer, so converting it would have no defined
        // result.
        QTest::newRow("huge") << "1e300";
        // From 2^53 on a double cannot hold every whole number: 9007199254740992 + 1 rounds back
        // to 9007199254740992, and the counter would hand out the same serial again and again.
        QTest::newRow("2^53") << "9007199254740992.0";
        QTest::newRow("negative") << "-4.0";
        QTest::newRow("infinite") << "inf";
        // loadDouble would read this as 0. The counter must not, because starting again at 1 would
        // repeat serials already used.
        QTest::newRow("not a number") << "twelve";
    }
    void aDamagedCounterIsRefusedNotWrapped()
    {
        QFETCH(QString, stored);
        await(main().setString("ledgio_invoice_seq", stored.toStdString()));
        QVERIFY_THROWS_EXCEPTION(CounterError, await(LedgioDataManager::nextInvoiceSerial()));
        // The refusal leaves the stored text as it was, so the damaged value can still be looked
        // at and repaired.
        QCOMPARE(q(await(main().getString("ledgio_invoice_seq"))), stored);
    }

    // A reader of the lists waits for what a pull or a restore under way
    // writes, and for nothing else: a send reading every list, or another
    // screen's reads, hold up none of them.
    void aReaderWaitsForAPullsWritesAlone()
    {
        // Opens the store while the worker is free, so that opening it plays no part in the waits
        // measured below.
        await(main().setString("warm", "\"up\""));
        // Awaits a task and sets a flag when it ends, so the test can look at several running
        // tasks without blocking on any. The task is a parameter held by value, which keeps it
        // alive in the coroutine for as long as it runs.
        const auto watch = [](QCoro::Task<> task, bool* done) -> QCoro::Task<> {
            co_await std::move(task);
            *done = true;
        };
        // The worker held by a long job of its own.
        std::promise<void> gate;
        std::shared_future<void> open = gate.get_future().share();
        bool released = false;
        // Occupies the database worker until the gate opens; whatever is queued on it afterwards
        // stays queued.
        auto held = watch(onDbThread([open]() { open.wait(); }), &released);
        // Opens the gate if a failed check returns early, so the worker does not stay held.
        auto release = qScopeGuard([&gate]() { gate.set_value(); });

        bool caught = false;
        auto alone = watch(main().caughtUp(), &caught);
        // caughtUp ends although the worker is still held, which shows that it does not simply
        // queue a job behind the others.
        QTRY_VERIFY(caught);
        QVERIFY(!released);

        // A pull's write asked for behind it: the reader waits until it is counted.
        bool written = false;
        auto pulled = watch(main().setStringFromServer("pulled", "\"there\"", Clock::now()), &written);
        caught = false;
        auto behind = watch(main().caughtUp(), &caught);
        // Lets a waiter that was wrongly let through resume and set its flag. Without this turn of
        // the event loop the check below could pass merely because nothing had run yet.
        QCoreApplication::processEvents();
        QVERIFY(!caught);
        // The write is still queued, so it has not been counted.
        QCOMPARE(main().serverWrites("pulled"), std::uint64_t(0));
        // The gate is opened by hand from here on. The guard has to be dismissed, because a second
        // set_value on the same promise throws.
        release.dismiss();
        gate.set_value();
        QTRY_VERIFY(caught);
        // When the reader goes on, the write has been counted already. A value read now can
        // therefore be saved with a count that includes the pull.
        QCOMPARE(main().serverWrites("pulled"), std::uint64_t(1));
        QTRY_VERIFY(written && released);
    }

    void writesQueuedAtQuitAreKept()
    {
        // One large list, then ten small ones, none of them waited for.
        Json big = Json::array();
        for (int i = 0; i < 20000; ++i)
            big.push_back(Json{{"name", "item " + std::to_string(i)}, {"quantity", i}, {"price", 1.5}});
        // The returned tasks are dropped, so nothing but the queue keeps these saves going.
        main().saveList("big", std::move(big));
        for (int i = 0; i < 10; ++i)
            main().saveList("list_" + std::to_string(i), Json::array({Json{{"n", i}}}));
        // Shows that work is still outstanding; otherwise finishPendingWork would have nothing to
        // prove.
        QVERIFY(pendingDbJobs() > 0);
        finishPendingWork(0);
        QCOMPARE(pendingDbJobs(), 0);

        // What another process sees on disk.
        RawDb db(storePath("ledgio"));
        // Counting the records inside the stored text, not just the row, shows that the large list
        // was written to its end.
        QCOMPARE(db.one("SELECT json_array_length(data) FROM kv_blobs WHERE key = 'big'"), QStringLiteral("20000"));
        QCOMPARE(db.one("SELECT COUNT(*) FROM kv_blobs WHERE key LIKE 'list_%'"), QStringLiteral("10"));
    }

    // A whole store read for a send or a backup waits behind the reads the
    // screens ask for after it: the first start after a store was filled
    // shows its dashboard before the store is sent.
    void aWholeStoreReadGoesAfterTheReadsAskedMeanwhile()
    {
        QCoro::waitFor(main().setString("asked", "\"value\""));
        std::atomic<bool> held{true};
        std::vector<std::string> ended;
        // The worker is busy while both are asked for.
        auto busy = onDbThread([&held] {
            while (held.load())
                std::this_thread::yield();
        });
        auto whole = [&]() -> QCoro::Task<> {
            co_await main().exportAllWithTimestamps();
            ended.push_back("whole store");
        }();
        auto one = [&]() -> QCoro::Task<> {
            co_await main().getString("asked");
            ended.push_back("one value");
        }();
        held = false;
        QCoro::waitFor(std::move(busy));
        QCoro::waitFor(std::move(whole));
        QCoro::waitFor(std::move(one));
        // The order is the reverse of the asking: the single value overtakes the whole store,
        // which was asked for before it.
        QCOMPARE(ended, (std::vector<std::string>{"one value", "whole store"}));
    }

    // The same key is in both places with different amounts, 2.0 in the store and 1.0 in the
    // preferences. The stored row wins.
    void theMoveOfOldPreferencesNeverReplacesAStoredRow()
    {
        auto& prefs = *m_platform->preferences;
        await(main().setString("ledgio_expenses", R"([{"amount":2.0}])"));
        await(prefs.setString("ledgio_expenses", QStringLiteral(R"([{"amount":1.0}])")));
        // Removes the mark of a finished move, so that the next start goes through the preferences
        // again.
        await(prefs.remove("local_db_migrated_v1"));
        await(main().initAndMigrate());
        QCOMPARE(q(await(main().getString("ledgio_expenses"))), QStringLiteral(R"([{"amount":2.0}])"));
    }

    void aStoreOfANewerVersionOrAnotherLayoutIsNotTouched_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("setUp");
        // The enum travels as an int, so it needs no registration with Qt's type system to be a
        // data column.
        QTest::addColumn<int>("reason");
        // The columns are the expected ones, so the version alone has to stop the store: 99 is
        // above the 4 that a current file carries.
        QTest::newRow("newer version") << "newer_store"
                                       << QStringList{"CREATE TABLE kv_blobs (key TEXT PRIMARY KEY, data TEXT, updated_at TEXT)",
                                                      "PRAGMA user_version = 99"}
                                       << int(StoreLayoutError::Reason::Newer);
        // No version is set, which SQLite reads as 0, the same as in a new file. The store has to
        // notice the foreign columns instead of treating the file as one of its own to upgrade.
        QTest::newRow("other columns") << "other_store"
                                       << QStringList{"CREATE TABLE kv_blobs (k TEXT, v BLOB)",
                                                      "INSERT INTO kv_blobs VALUES ('a', 'b')"}
                                       << int(StoreLayoutError::Reason::OtherLayout);
    }
    // Builds the foreign file, keeps a copy of its bytes, then tries to write through the store.
    // The attempt must fail with the right reason, and the file must stay the same to the byte.
    void aStoreOfANewerVersionOrAnotherLayoutIsNotTouched()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, setUp);
        QFETCH(int, reason);
        const QString path = storePath(name.toLatin1().constData());
        {
            RawDb db(path);
            for (const QString& sql : setUp)
                db.exec(sql.toUtf8().constData());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared, not its rows, so a changed version number or page size would
        // show as well.
        const QByteArray before = file.readAll();
        file.close();

        LocalDb& store = LocalDb::named(name.toStdString());
        try {
            // The store's first use: the file is opened and examined here, and the refusal comes
            // out of the write that asked for it.
            await(store.setString("k", "v"));
            QFAIL("the store was written to");
        } catch (const StoreLayoutError& error) {
            QCOMPARE(int(error.reason()), reason);
            // The error names the file, so whoever reports it can say which store was refused.
            QCOMPARE(error.path(), path);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The two kinds of write are stamped differently. A local one gets the local clock in
    // milliseconds without a zone; one from the server keeps the server's own time, with its
    // microseconds and its Z.
    void timesOfLocalAndServerWrites()
    {
        // The last part is in microseconds: 123000 gives the ".123" expected below.
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 10, 15, 30, 123000));
        await(main().setString("k", "[]"));
        QCOMPARE(q(await(main().getUpdatedAt("k"))), QStringLiteral("2024-05-01T10:15:30.123"));

        const auto serverTime = DateTime::parse("2024-05-01T10:15:30.123456Z").value();
        await(main().setStringFromServer("k", "[1]", serverTime));
        QCOMPARE(q(await(main().getUpdatedAt("k"))), QStringLiteral("2024-05-01T10:15:30.123456Z"));
        QCOMPARE(q(await(main().getString("k"))), QStringLiteral("[1]"));
    }

    // What a key holds reads back byte for byte, and so does its synced
    // copy, whatever its length; a number put in the file by hand reads as
    // its text.
    void valuesReadBackAsStored_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray(R"([{"id":"1","name":"شاي"}])");
        const QByteArray longList = listOfProducts(60000);
        // Makes sure the sample is really several megabytes long, so that a later change to its
        // records cannot quietly turn this row into another short one.
        QVERIFY(longList.size() > 2 * 1024 * 1024);
        QTest::newRow("several megabytes") << longList;
        QTest::newRow("a synced copy in pieces") << listOfProducts(200000);
    }
    void valuesReadBackAsStored()
    {
        QFETCH(QByteArray, stored);
        const std::string text = stored.toStdString();
        await(main().setString("k", text));
        QVERIFY(await(main().getString("k")) == text);
        // Every sample record has exactly one "id", so counting that text gives the number of
        // records without parsing. The empty text gives 0, which is also what loadList returns for
        // it.
        QVERIFY(await(main().loadList("k")).size() == std::size_t(stored.count("\"id\"")));
        const auto waiting = await(main().ledger().waitingChanges());
        // An empty text is not offered for sending, so there is nothing to mark as taken and no
        // synced copy to check.
        QCOMPARE(waiting.size(), std::size_t(text.empty() ? 0 : 1));
        if (!text.empty()) {
            // Marking a change as taken makes its text the synced copy of the key. The turn goes
            // back with it, as it came from waitingChanges.
            await(main().ledger().markTaken({TakenChange{waiting[0].key, waiting[0].turn, waiting[0].data, std::nullopt}}));
            QVERIFY(await(main().ledger().syncedCopy("k")) == text);
        }

        RawDb file(storePath("ledgio"));
        file.exec("INSERT OR REPLACE INTO kv_blobs (key, data, updated_at) VALUES ('n', 42, '2024-05-01')");
        QCOMPARE(q(await(main().getString("n"))), QStringLiteral("42"));
    }

    // A long synced copy is written a piece at a time, so that the next
    // invoice number asked for meanwhile does not wait for the whole copy;
    // it takes the place of the copy before only when whole, and a wipe
    // that lands between its pieces leaves no copy behind.
    void aLongSyncedCopyIsWrittenInPieces()
    {
        const std::string text = listOfProducts(200000).toStdString();
        QVERIFY(text.size() > 8 * 1024 * 1024);
        // Looks up what waits under a key and turns it into the form markTaken accepts, with the
        // turn it was given. A key that does not wait gives an empty TakenChange.
        const auto taken = [this](const std::string& key) {
            for (const WaitingChange& change : await(main().ledger().waitingChanges())) {
                if (change.key == key)
                    return TakenChange{change.key, change.turn, change.data, std::nullopt};
            }
            return TakenChange{};
        };
        std::vector<QString> ended;
        // Notes the name of a task when it ends, so that `ended` shows the order in which the
        // tasks finished.
        const auto noted = [&ended](QCoro::Task<> task, QString name) -> QCoro::Task<> {
            co_await std::move(task);
            ended.push_back(name);
        };

        // A short copy is put in place first, so that the long one has an earlier copy to replace.
        await(main().setString("ledgio_sales", R"([{"id":"0"}])"));
        await(main().ledger().markTaken({taken("ledgio_sales")}));
        await(main().setString("ledgio_sales", text));
        // Started but not awaited, so that the invoice number can be asked for while the pieces
        // are still being written.
        auto copy = noted(main().ledger().markTaken({taken("ledgio_sales")}), QStringLiteral("copy"));
        auto number = noted([this]() -> QCoro::Task<> { co_await main().nextCounter("invoice_seq"); }(),
                            QStringLiteral("number"));
        await(std::move(copy));
        await(std::move(number));
        // The number was asked for second and ended first, so it got in between the pieces. A copy
        // written as one job would have ended first.
        QCOMPARE(ended, (std::vector<QString>{"number", "copy"}));
        QVERIFY(await(main().ledger().syncedCopy("ledgio_sales")) == text);
        RawDb file(storePath("ledgio"));
        QVERIFY(file.one("SELECT COUNT(*) FROM kv_synced_pieces WHERE key = 'ledgio_sales'").toInt() > 1);
        // With the text held in pieces, the main row carries none of it. RawDb::one returns an
        // empty string here whether the column is empty or NULL.
        QCOMPARE(file.one("SELECT data FROM kv_synced WHERE key = 'ledgio_sales'"), QString());
        // Marking the list as taken removed it from the waiting keys. What is left is the counter,
        // which nextCounter has just written.
        QCOMPARE(file.one("SELECT group_concat(key) FROM kv_waiting"), QStringLiteral("invoice_seq"));

        // A later copy in pieces replaces it, and its pieces go.
        await(main().setString("ledgio_sales", text + "\n"));
        // The new text is one byte longer than the one before, enough to tell which copy
        // syncedCopy puts together afterwards.
        await(main().ledger().markTaken({taken("ledgio_sales")}));
        QVERIFY(await(main().ledger().syncedCopy("ledgio_sales")) == text + "\n");
        // The pieces carry the copy they belong to. A single distinct value means that those of
        // the replaced copy were deleted and do not pile up.
        QCOMPARE(file.one("SELECT COUNT(DISTINCT copy) FROM kv_synced_pieces"), QStringLiteral("1"));

        // A wipe between the pieces: the copy does not come back.
        await(main().setString("ledgio_sales", text + " "));
        auto wiped = main().ledger().markTaken({taken("ledgio_sales")});
        await(main().wipeAll());
        // The interrupted copy still ends normally. It must find that the wipe has passed and not
        // put its text in place, or data the user erased would be back as a synced copy.
        await(std::move(wiped));
        QCOMPARE(file.one("SELECT COUNT(*) FROM kv_synced"), QStringLiteral("0"));
        QCOMPARE(file.one("SELECT COUNT(*) FROM kv_synced_pieces"), QStringLiteral("0"));
    }

    void loadListIsLenient_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("map") << "{}" << 0;
        // One wrong element empties the whole result: the valid {"a":1} is not returned alone.
        QTest::newRow("an element that is a number") << R"([{"a":1},2])" << 0;
        QTest::newRow("not json") << "[{oops" << 0;
        QTest::newRow("empty text") << "" << 0;
        QTest::newRow("list of maps") << R"([{"a":1},{"b":2.0}])" << 2;
    }
    // Reading turns whatever it cannot use into an empty list, without an error. A caller cannot
    // see from this that the stored text is damaged, which is why saving has its own check, tested
    // in anUnreadableValueIsNotOverwrittenByASave.
    void loadListIsLenient()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        await(main().setString("list", stored.toStdString()));
        QCOMPARE(static_cast<int>(await(main().loadList("list")).size()), count);
        QVERIFY(await(main().loadList("missing")).empty());
    }

    // A price of 150.0 must not come back as the integer 150, nor a quantity of 3 as 3.0. The
    // stored text is compared first, then the kind of each number after loading.
    void listsKeepKindsAndOrder()
    {
        const Json list = Json::parse(R"([{"name":"tea","price":150.0,"qty":3}])");
        await(main().saveList("ledgio_inventory", list));
        QCOMPARE(q(await(main().getString("ledgio_inventory"))), QStringLiteral(R"([{"name":"tea","price":150.0,"qty":3}])"));
        const RecordList back = await(LedgioDataManager::loadInventory());
        QCOMPARE(back.size(), std::size_t(1));
        QVERIFY(back[0]["price"].is_number_float());
        QVERIFY(back[0]["qty"].is_number_integer());
    }

    // loadMap returns every value as text, whatever its kind was: 5 becomes "5", true becomes
    // "true" and 2.5 becomes "2.5".
    void loadMapGivesTexts()
    {
        await(main().setString("ledgio_shopinfo", R"({"name":"Dukan","n":5,"ok":true,"r":2.5})"));
        const Record map = await(LedgioDataManager::loadMap());
        QCOMPARE(map["name"].get<std::string>(), std::string("Dukan"));
        QCOMPARE(map["n"].get<std::string>(), std::string("5"));
        QCOMPARE(map["ok"].get<std::string>(), std::string("true"));
        QCOMPARE(map["r"].get<std::string>(), std::string("2.5"));
        // A list in place of the map gives an empty map, as lenient as loadList.
        await(main().setString("ledgio_shopinfo", "[]"));
        QVERIFY(await(LedgioDataManager::loadMap()).empty());
    }

    void anUnreadableValueIsNotOverwrittenByASave_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asList");
        QTest::newRow("broken list") << "[{\"name\":\"tea\"" << true;
        QTest::newRow("list of numbers") << "[1,2]" << true;
        // The JSON itself is sound. It is refused because the new value is a list and the stored
        // one is a map that holds something.
        QTest::newRow("map where a list belongs") << "{\"a\":1}" << true;
        QTest::newRow("list where a map belongs") << "[{\"a\":1}]" << false;
        QTest::newRow("plain text") << "hello" << false;
    }
    // loadList would show such a value as empty, so a screen could save its empty view over data
    // that is merely damaged. The save has to fail and leave the stored text for a repair.
    void anUnreadableValueIsNotOverwrittenByASave()
    {
        QFETCH(QString, stored);
        QFETCH(bool, asList);
        await(main().setString("guarded", stored.toStdString()));
        // The kind of the new value decides what the stored one must be: a list for the first
        // three rows, a map for the other two.
        const Json value = asList ? Json::parse(R"([{"name":"new"}])") : Json::parse(R"({"name":"new"})");
        QVERIFY_THROWS_EXCEPTION(UnreadableValueError, await(main().saveList("guarded", value)));
        QCOMPARE(q(await(main().getString("guarded"))), stored);

        // The server, an import and a wipe still replace it.
        await(main().setStringFromServer("guarded", "[]", Clock::nowUtc()));
        QCOMPARE(q(await(main().getString("guarded"))), QStringLiteral("[]"));
        // Now the stored value is an empty list, and both kinds of new value may replace it, even
        // the map.
        await(main().saveList("guarded", value));
    }

    void aSaveRunIsWrittenWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("refusedWrites");  // the key whose writes the store refuses
        QTest::addColumn<QStringList>("unreadable");  // keys stored as text that cannot be read
        QTest::addColumn<QString>("failure");
        QTest::newRow("every write succeeds") << "" << QStringList{} << "";
        // The values ahead of run_c in the run can be written. They have to be undone with it,
        // since the whole run is one unit.
        QTest::newRow("the last write fails") << "run_c" << QStringList{} << "failed at run_c";
        QTest::newRow("a later value cannot be read") << "" << QStringList{"run_c"} << "unreadable run_c";
        // Both keys are reported, not just the first one found, so the user learns of all the
        // damage at once.
        QTest::newRow("two values cannot be read") << "" << QStringList{"run_b", "run_c"} << "unreadable run_b run_c";
    }
    // Four values are saved as one run, and each row makes the run fail in another way or not at
    // all. Text and time of every key are noted before and after, so that a changed stamp counts
    // as a write too.
    void aSaveRunIsWrittenWholeOrNotAtAll()
    {
        QFETCH(QString, refusedWrites);
        QFETCH(QStringList, unreadable);
        QFETCH(QString, failure);
        const char* const keys[] = {"run_a", "run_b", "run_c", "run_same"};
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 10, 0, 0, 0));
        await(main().setString("run_a", R"([{"v":0}])"));
        // "[1]" is valid JSON but a list of a number, so it cannot be read where the run brings a
        // map.
        await(main().setString("run_b", unreadable.contains("run_b") ? "[1]" : R"({"v":0})"));
        await(main().setString("run_c", unreadable.contains("run_c") ? "[{oops" : R"([{"v":0}])"));
        // Holds already what the run will bring, to show that an equal value is skipped.
        await(main().setString("run_same", R"([{"v":2}])"));
        QStringList before;
        for (const char* key : keys)
            before << q(await(main().getString(key))) + " at " + q(await(main().getUpdatedAt(key)));

        std::optional<StoreSaboteur> saboteur;
        // Makes the database refuse writes of the named key. It sits in an optional so that it can
        // be removed before the results are read, and is absent in the other rows.
        if (!refusedWrites.isEmpty()) {
            saboteur.emplace(storePath("ledgio"));
            saboteur->refuseWrites(refusedWrites.toLatin1().constData());
        }
        // An hour later than the first writes, so a value written by the run shows by its time.
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 11, 0, 0, 0));
        std::vector<ValueToSave> run;
        // A run may carry a value as a snapshot of records or as plain Json; both forms are mixed
        // here.
        run.push_back({"run_a", RecordSnapshot::copyOf(RecordList{Json::parse(R"({"v":1})")})});
        run.push_back({"run_b", Json::parse(R"({"v":1})")});
        run.push_back({"run_c", Json::parse(R"([{"v":1}])")});
        run.push_back({"run_same", Json::parse(R"([{"v":2}])")});
        std::vector<bool> written;
        QString failed;
        try {
            written = await(main().saveRunIfChanged(std::move(run)));
        } catch (const UnreadableValueError& error) {
            failed = QStringLiteral("unreadable");
            for (const auto& key : error.keys())
                failed += QLatin1Char(' ') + QString::fromStdString(key);
        } catch (const SaveRunError& error) {
            failed = QStringLiteral("failed at ") + QString::fromStdString(error.key());
        }
        saboteur.reset();
        QCOMPARE(failed, failure);

        QStringList after;
        for (const char* key : keys)
            after << q(await(main().getString(key))) + " at " + q(await(main().getUpdatedAt(key)));
        if (!failure.isEmpty()) {
            QCOMPARE(after, before);  // nothing of the run was written
            return;
        }
        // One flag for each value, in the order of the run. The last is false because its text was
        // stored already, and so it keeps its 10:00 stamp below.
        QCOMPARE(written, (std::vector<bool>{true, true, true, false}));
        QCOMPARE(after, (QStringList{R"([{"v":1}] at 2024-05-01T11:00:00.000)", R"({"v":1} at 2024-05-01T11:00:00.000)",
                                     R"([{"v":1}] at 2024-05-01T11:00:00.000)", before.last()}));
    }

    // A save run does not read back a text it wrote itself; any other write
    // of the key, here or through another connection to the file, makes
    // it read and check the stored text again.
    void aSaveRunReadsATextWrittenSinceByAnyOtherWay_data()
    {
        // Thirteen rows: one without another writer, and three texts for each of four ways to
        // write the key.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("stored");   // what the other writer leaves; empty: no other writer
        QTest::addColumn<QString>("outcome");  // of the next save run
        const QString next = QStringLiteral(R"([{"v":2}])");
        QTest::newRow("nobody") << "" << "" << "written";
        for (const char* writer : {"set", "server", "import", "another connection"}) {
            QTest::addRow("%s: unreadable", writer) << writer << "[{oops" << "refused";
            QTest::addRow("%s: a map", writer) << writer << R"({"a":1})" << "refused";
            // The text is the one the run is about to write, so the run has nothing to do. Had it
            // trusted its memory of v:1, it would have reported a write.
            QTest::addRow("%s: the text the run writes", writer) << writer << next << "unchanged";
        }
    }
    void aSaveRunReadsATextWrittenSinceByAnyOtherWay()
    {
        QFETCH(QString, writer);
        QFETCH(QString, stored);
        QFETCH(QString, outcome);
        const std::string key = "written_here";
        const auto run = [&key](const char* record) {
            std::vector<ValueToSave> values;
            values.push_back({key, RecordSnapshot::copyOf(RecordList{Json::parse(record)})});
            return values;
        };
        // The store now knows this text as one it wrote itself; the writers below change it after
        // that.
        QCOMPARE(await(main().saveRunIfChanged(run(R"({"v":1})"))), std::vector<bool>{true});
        const std::string text = stored.toStdString();
        if (writer == QLatin1String("set")) {
            await(main().setString(key, text));
        } else if (writer == QLatin1String("server")) {
            await(main().setStringFromServer(key, text, Clock::nowUtc()));
        } else if (writer == QLatin1String("import")) {
            Json entries = Json::object();
            entries[key] = text;
            await(main().importAll(std::move(entries)));
        } else if (writer == QLatin1String("another connection")) {
            RawDb other(storePath("ledgio"));
            sqlite3_stmt* update = nullptr;
            // The text is bound and not pasted into the SQL, so quotes in it need no care.
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            QCOMPARE(sqlite3_prepare_v2(other.db, "UPDATE kv_blobs SET data = ?1 WHERE key = ?2", -1, &update, nullptr),
                     SQLITE_OK);
            sqlite3_bind_text(update, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(update), SQLITE_DONE);
            sqlite3_finalize(update);
        }
        QString happened;
        try {
            happened = await(main().saveRunIfChanged(run(R"({"v":2})"))).front() ? "written" : "unchanged";
        } catch (const UnreadableValueError&) {
            happened = QStringLiteral("refused");
        }
        QCOMPARE(happened, outcome);
        // After a refusal the other writer's text must still be there; in the other two outcomes
        // the key ends up holding v:2.
        QCOMPARE(q(await(main().getString(key))),
                 outcome == QLatin1String("refused") ? stored : QStringLiteral(R"([{"v":2}])"));
    }

    // What waits to be sent is what the store holds: the text a save run
    // wrote, with its time, or whatever was written over it since.
    void whatWaitsIsWhatTheStoreHolds_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("stored");  // what the other writer leaves; empty: no other writer
        QTest::newRow("nobody") << "" << "";
        QTest::newRow("set") << "set" << R"([{"v":"set"}])";
        QTest::newRow("another connection") << "another connection" << R"([{"v":"other"}])";
    }
    void whatWaitsIsWhatTheStoreHolds()
    {
        QFETCH(QString, writer);
        QFETCH(QString, stored);
        const std::string key = "waits_here";
        (void)await(main().ledger().waitingChanges());  // somebody sends what waits
        std::vector<ValueToSave> values;
        values.push_back({key, RecordSnapshot::copyOf(RecordList{Json::parse(R"({"v":"run"})")})});
        QCOMPARE(await(main().saveRunIfChanged(std::move(values))), std::vector<bool>{true});
        // Both writers come after the run, so a text that the store kept in memory for sending is
        // outdated and must not be the one sent.
        if (writer == QLatin1String("set")) {
            await(main().setString(key, stored.toStdString()));
        } else if (writer == QLatin1String("another connection")) {
            RawDb other(storePath("ledgio"));
            // Changes the text but not updated_at, so the time is still that of the run. The
            // samples contain no single quote and can stand in the SQL as they are.
            other.exec(("UPDATE kv_blobs SET data = '" + stored.toStdString() + "' WHERE key = 'waits_here'").c_str());
        }
        const std::vector<WaitingChange> waiting = await(main().ledger().waitingChanges());
        const auto it = std::find_if(waiting.begin(), waiting.end(), [&key](const WaitingChange& c) { return c.key == key; });
        // Checked before the iterator is used, since a key that does not wait would leave it at
        // the end.
        QVERIFY(it != waiting.end());
        QCOMPARE(q(it->data), q(await(main().getString(key))));
        // Also compared with the expected text itself: two wrong but equal answers would pass the
        // check above.
        QCOMPARE(q(it->data), writer.isEmpty() ? QStringLiteral(R"([{"v":"run"}])") : stored);
        QCOMPARE(q(it->updatedAt), q(await(main().getUpdatedAt(key))));
    }

    // What waits to be sent is counted by what it carries, told without
    // reading a long value: a value that carries nothing is left out.
    void theWaitingCountLeavesOutWhatCarriesNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("byHand");  // the value another program wrote instead, as SQL; empty for none
        QTest::addColumn<int>("counted");
        QTest::newRow("nothing") << QByteArray("") << "" << 0;
        QTest::newRow("an empty list") << QByteArray("[]") << "" << 0;
        QTest::newRow("an empty map") << QByteArray("{}") << "" << 0;
        // Counted, although it would parse as an empty list. The text is looked at as it stands,
        // which keeps the count cheap: of these samples the empty text, "[]" and "{}" carry
        // nothing.
        QTest::newRow("a blank and an empty list") << QByteArray(" []") << "" << 1;
        QTest::newRow("one record") << QByteArray(R"([{"id":"a"}])") << "" << 1;
        // Just over three megabytes in a single record, where reading the value to count it would
        // cost the most.
        QTest::newRow("a long list") << QByteArray(R"([{"id":")" + QByteArray(3 << 20, 'x') + R"("}])") << "" << 1;
        QTest::newRow("a number written by hand") << QByteArray("[1]") << "7" << 1;
        QTest::newRow("an empty text written by hand") << QByteArray("[1]") << "''" << 0;
    }
    void theWaitingCountLeavesOutWhatCarriesNothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, byHand);
        QFETCH(int, counted);
        (void)await(main().ledger().waitingChanges());
        // Shows that nothing is left over from before, so the count below comes from this key
        // alone.
        QCOMPARE(await(main().ledger().waitingCount()), 0);
        await(main().setString("waits_here", text.toStdString()));
        if (!byHand.isEmpty()) {
            RawDb other(storePath("ledgio"));
            // `byHand` goes into the statement as SQL, which is how a row can ask for the number 7
            // or for the empty text ''.
            other.exec(("UPDATE kv_blobs SET data = " + byHand.toStdString() + " WHERE key = 'waits_here'").c_str());
        }
        QCOMPARE(await(main().ledger().waitingCount()), counted);
    }

    // A pull's write tells the records it took out and put in, compared as
    // texts, and the first records of the list as written; a value that is
    // no list of records tells none.
    void aPullTellsTheRecordsItChanged()
    {
        // Unfollowed, a pull's write is told without what it changed.
        {
            // Taken before the write; since() then returns what was written after this point.
            const std::uint64_t mark = PulledWrites::mark();
            // Stamped one second ahead of the clock, so that the server's entry is the later one
            // when it is merged.
            await(SyncLedger::mergeFromServer(
                {PulledEntry{LocalDb::kMainStore, "unfollowed", R"([{"id":"a"}])", Clock::nowUtc().addMicros(1'000'000)}},
                {}));
            const auto writes = PulledWrites::since(mark, LocalDb::kMainStore);
            // The write itself is listed, but without records. A reader who finds told false has
            // to load the list again.
            QVERIFY(writes && writes->size() == 1 && !writes->front().told && writes->front().came.empty());
        }
        // As long as this object lives, pulls into the main store are compared record by record.
        // It is declared after the block above, which needs an unfollowed store.
        const PulledWrites::Following following(LocalDb::kMainStore);
        // Merges one entry and returns the write it caused, or nothing unless exactly one write of
        // that key was listed. The callers check the result before looking into it.
        const auto pull = [](const char* key, const char* data) -> std::optional<PulledWrite> {
            const std::uint64_t mark = PulledWrites::mark();
            await(SyncLedger::mergeFromServer(
                {PulledEntry{LocalDb::kMainStore, key, data, Clock::nowUtc().addMicros(1'000'000)}}, {}));
            const auto writes = PulledWrites::since(mark, LocalDb::kMainStore);
            if (!writes || writes->size() != 1 || writes->front().key != key)
                return std::nullopt;
            return writes->front();
        };
        const auto sorted = [](std::vector<std::string> texts) {
            std::sort(texts.begin(), texts.end());
            return texts;
        };
        const std::optional<PulledWrite> first = pull("told", R"([{"id":"a","v":1},{"id":"b","v":2}])");
        QVERIFY(first && first->told);
        QVERIFY(first->gone.empty());
        QCOMPARE(sorted(first->came), (std::vector<std::string>{R"({"id":"a","v":1})", R"({"id":"b","v":2})"}));

        // Record a only moves, so it is in neither list. Record b changed from v:2 to v:5, which
        // shows as the old text gone and the new one come; c is new.
        const std::optional<PulledWrite> second = pull("told", R"([{"id":"c","v":3},{"id":"a","v":1},{"id":"b","v":5}])");
        QVERIFY(second && second->told);
        QCOMPARE(second->gone, std::vector<std::string>{R"({"id":"b","v":2})"});
        QCOMPARE(sorted(second->came), (std::vector<std::string>{R"({"id":"b","v":5})", R"({"id":"c","v":3})"}));
        QCOMPARE(second->head.size(), std::size_t(3));

        // A map is written like any other value but cannot be told as records, so told is false
        // even though the store is followed.
        const std::optional<PulledWrite> map = pull("untold", R"({"name":"x"})");
        QVERIFY(map && !map->told && map->came.empty());
        // Another store's writes are not among this one's.
        QVERIFY(PulledWrites::since(map->number - 1, LocalDb::kPersonalStore)->empty());
    }

    // What a write changed, as records came and went, wherever they stand
    // and however often a list holds one.
    void aWriteTellsWhatCameAndWent_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("came");
        QTest::addColumn<QStringList>("gone");
        // Turns short ids into the text of a list, so that a, b becomes [{"id":"a"},{"id":"b"}].
        const auto list = [](QStringList ids) {
            for (QString& id : ids)
                id = QStringLiteral(R"({"id":"%1"})").arg(id);
            return QStringLiteral("[") + ids.join(QLatin1Char(',')) + QStringLiteral("]");
        };
        const auto records = [](QStringList ids) {
            for (QString& id : ids)
                id = QStringLiteral(R"({"id":"%1"})").arg(id);
            return ids;
        };
        QTest::newRow("added at the top") << list({"a", "b", "c"}) << list({"n", "a", "b", "c"}) << records({"n"}) << records({});
        QTest::newRow("added at the end") << list({"a", "b"}) << list({"a", "b", "n"}) << records({"n"}) << records({});
        QTest::newRow("one changed inside") << list({"a", "b", "c"}) << list({"a", "B", "c"}) << records({"B"}) << records({"b"});
        QTest::newRow("the last gone") << list({"a", "b", "c"}) << list({"a", "b"}) << records({}) << records({"c"});
        // A new order alone is no change: every record finds its match wherever it stands.
        QTest::newRow("moved only") << list({"a", "b"}) << list({"b", "a"}) << records({}) << records({});
        // The list held one a and now holds two. One is matched with the old record and the other
        // counts as come, along with x and y.
        QTest::newRow("held twice, once at the end")
            << list({"a"}) << list({"x", "a", "y", "a"}) << records({"x", "y", "a"}) << records({});
        QTest::newRow("held twice, once at the top")
            << list({"a", "b"}) << list({"a", "a", "b"}) << records({"a"}) << records({});
        QTest::newRow("nothing changed") << list({"a", "b"}) << list({"a", "b"}) << records({}) << records({});
    }
    void aWriteTellsWhatCameAndWent()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, came);
        QFETCH(QStringList, gone);
        const std::string was = before.toStdString();
        // Calls the comparison directly, with no store or pull involved. The old text is passed as
        // a view, so it has a name that keeps it alive during the call.
        const PulledWrite write = PulledWrites::compare(LocalDb::kMainStore, "told", std::string_view(was), after.toStdString());
        QVERIFY(write.told);
        const auto texts = [](const std::vector<std::string>& records) {
            QStringList all;
            for (const std::string& record : records)
                all << QString::fromStdString(record);
            return all;
        };
        QCOMPARE(texts(write.came), came);
        QCOMPARE(texts(write.gone), gone);
    }

    // A screen reads a value, a pull replaces it, then the screen saves. The count of server
    // writes seen at reading tells the store that the screen worked on an older value, and the
    // save is refused instead of undoing the pull.
    void aSaveRunIsRefusedWhenAServerCopyWasWrittenSinceItsValueWasRead()
    {
        await(main().setString("run_a", "[]"));
        await(main().setString("run_b", "[]"));
        // The counts are compared with later ones rather than with fixed numbers, since earlier
        // writes may have raised them.
        const std::uint64_t seenA = main().serverWrites("run_a");
        const std::uint64_t seenB = main().serverWrites("run_b");
        const DateTime later = Clock::nowUtc().addMicros(1'000'000);
        QCOMPARE(await(SyncLedger::mergeFromServer({PulledEntry{"ledgio", "run_b", R"([{"v":"pulled"}])", later}}, {})), 1);
        QCOMPARE(main().serverWrites("run_b"), seenB + 1);
        // Counted although the text is the same "[]" as before: the count follows the writes, not
        // the contents.
        await(main().setStringFromServer("run_a", "[]", later));
        QCOMPARE(main().serverWrites("run_a"), seenA + 1);

        const auto run = [](std::uint64_t a, std::uint64_t b) {
            std::vector<ValueToSave> values;
            // The third member is the number of server writes the caller had seen when it read the
            // value.
            values.push_back({"run_a", Json::parse(R"([{"v":1}])"), a});
            values.push_back({"run_b", Json::parse(R"([{"v":1}])"), b});
            return values;
        };
        try {
            // The count for run_a is up to date, the one for run_b is one behind. The whole run is
            // refused, so run_a keeps its "[]", but the error names only run_b.
            await(main().saveRunIfChanged(run(seenA + 1, seenB)));
            QFAIL("an outdated value was written");
        } catch (const OutdatedValueError& error) {
            QCOMPARE(error.keys(), std::vector<std::string>{"run_b"});
        }
        QCOMPARE(q(await(main().getString("run_a"))), QStringLiteral("[]"));
        QCOMPARE(q(await(main().getString("run_b"))), QStringLiteral(R"([{"v":"pulled"}])"));
        // Read again, the run is written.
        QCOMPARE(await(main().saveRunIfChanged(run(seenA + 1, seenB + 1))), (std::vector<bool>{true, true}));
    }

    // A long stored list that the store did not write itself is checked
    // before a save run replaces it: one record of another kind, one that
    // cannot be read, or text past the list keeps the whole list as stored.
    void aLongStoredListIsReplacedOnlyWhenEveryRecordIsAMap_data()
    {
        QTest::addColumn<QByteArray>("middle");  // stands among the stored records
        QTest::addColumn<QByteArray>("tail");    // follows the stored list
        QTest::addColumn<bool>("replaced");
        QTest::newRow("every record a map") << QByteArray("{\"id\":\"m\"}") << QByteArray() << true;
        QTest::newRow("a record is a number") << QByteArray("7") << QByteArray() << false;
        QTest::newRow("a record is a list") << QByteArray("[{\"id\":\"m\"}]") << QByteArray() << false;
        // Cut off after its colon, and followed by the comma that the test puts behind each
        // record.
        QTest::newRow("a record cannot be read") << QByteArray("{\"id\":") << QByteArray() << false;
        // The brackets are balanced, so this is well-formed JSON. It is refused for its depth: 70
        // lists inside one another within a map.
        QTest::newRow("a record nests too deep") << QByteArray("{\"a\":") + QByteArray(70, '[') + QByteArray(70, ']') + "}"
                                                 << QByteArray() << false;
        // The length is given because the text starts with a NUL byte; measured as a C string it
        // would be empty. A reader that stops at the NUL would take the list for complete and lose
        // what follows.
        QTest::newRow("a NUL byte after the list") << QByteArray("{\"id\":\"m\"}") << QByteArray("\0[1]", 4) << false;
    }
    // Puts one odd record between 60000 good ones, far from both ends, so looking at the start and
    // the end of the text is not enough to accept it.
    void aLongStoredListIsReplacedOnlyWhenEveryRecordIsAMap()
    {
        QFETCH(QByteArray, middle);
        QFETCH(QByteArray, tail);
        QFETCH(bool, replaced);
        std::string stored = "[";
        for (int i = 0; i < 60000; ++i) {
            if (i == 30000)
                stored += middle.toStdString() + ",";
            stored += "{\"id\":\"r" + std::to_string(i) + "\",\"n\":1},";
        }
        // The last record left a comma behind, and the closing bracket takes its place.
        stored.back() = ']';
        stored += std::string(tail.constData(), std::size_t(tail.size()));
        // The list comes to about 1.3 million bytes, above the one megabyte checked here.
        QVERIFY(stored.size() > (std::size_t(1) << 20));
        const std::string key = "long_stored";
        await(main().setString(key, stored));  // not a save run's text: read before it is replaced

        std::vector<ValueToSave> run;
        run.push_back({key, RecordSnapshot::copyOf(RecordList{Json::parse(R"({"v":1})")})});
        bool refused = false;
        try {
            QCOMPARE(await(main().saveRunIfChanged(std::move(run))), std::vector<bool>{true});
        } catch (const UnreadableValueError& error) {
            refused = true;
            QCOMPARE(error.keys(), std::vector<std::string>{key});
        }
        // Exactly one of the two must happen: the list is replaced, or the save is refused.
        QCOMPARE(refused, !replaced);
        const std::optional<std::string> after = await(main().getString(key));
        QVERIFY(after);
        if (replaced)
            QCOMPARE(q(after), QStringLiteral(R"([{"v":1}])"));
        else
            QVERIFY(*after == stored);
    }

    // A save run lets go of the text kept for sending of a key it saves
    // again; when it finds the text already stored, what is sent is still
    // the stored text with its time.
    void whatWaitsAfterASaveThatChangedNothingIsTheStoredText()
    {
        const std::string key = "kept_then_same";
        (void)await(main().ledger().waitingChanges());  // somebody sends what waits
        const auto run = [&key]() {
            std::vector<ValueToSave> values;
            values.push_back({key, RecordSnapshot::copyOf(RecordList{Json::parse(R"({"v":"same"})")})});
            return values;
        };
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 10, 0, 0, 0));
        QCOMPARE(await(main().saveRunIfChanged(run())), std::vector<bool>{true});
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 11, 0, 0, 0));
        // The same value an hour later: nothing is written, so the row keeps its first time. The
        // kept text may be gone by now, and the waiting change has to be made from the stored row.
        QCOMPARE(await(main().saveRunIfChanged(run())), std::vector<bool>{false});
        const std::vector<WaitingChange> waiting = await(main().ledger().waitingChanges());
        const auto it = std::find_if(waiting.begin(), waiting.end(), [&key](const WaitingChange& c) { return c.key == key; });
        QVERIFY(it != waiting.end());
        QCOMPARE(q(it->data), QStringLiteral(R"([{"v":"same"}])"));
        // The time of the real write at 10:00, not that of the later save. Sending 11:00 would
        // make an unchanged value look newer than it is.
        QCOMPARE(q(it->updatedAt), QStringLiteral("2024-05-01T10:00:00.000"));
    }

    void emptyValuesCanBeReplaced()
    {
        // Nothing is lost by replacing any of these, so the guard lets them pass, even a map where
        // a list is saved and a text of blanks that is no JSON.
        for (const char* stored : {"", "[]", "{}", "  "}) {
            await(main().setString("guarded", stored));
            await(main().saveList("guarded", Json::parse(R"([{"a":1}])")));
            QCOMPARE(q(await(main().getString("guarded"))), QStringLiteral(R"([{"a":1}])"));
        }
    }

    void keysAreNeverPartOfTheSql()
    {
        // Pasted into a statement, the quote would close the text and the rest would run as SQL.
        // Writing, reading and removing the key must each treat it as plain data.
        const std::string key = "x'); DROP TABLE kv_blobs; --";
        await(main().setString(key, "[]"));
        QCOMPARE(q(await(main().getString(key))), QStringLiteral("[]"));
        await(main().remove(key));
        QCOMPARE(q(await(main().getString(key))), QStringLiteral("<absent>"));
    }

    void exportImportAndWipe()
    {
        await(main().setString("a", "1.0"));
        await(main().setString("b", "[]"));
        Json all = await(main().exportAll());
        QCOMPARE(all.size(), std::size_t(2));

        // An import replaces the whole store instead of adding to it: a and b are gone afterwards
        // and only c is left.
        await(main().importAll(Json{{"c", "[{\"x\":1}]"}}));
        QCOMPARE(q(await(main().getString("a"))), QStringLiteral("<absent>"));
        QCOMPARE(q(await(main().getString("c"))), QStringLiteral("[{\"x\":1}]"));
        const auto rows = await(main().exportAllWithTimestamps());
        QCOMPARE(rows.size(), std::size_t(1));
        QVERIFY(DateTime::parse(rows[0].updatedAt).has_value());

        // Notifications have their own table beside the values, so the wipe is checked on both.
        await(NotificationStore(main()).save("t", "b", "merchant"));
        await(main().wipeAll());
        QVERIFY(await(main().exportAll()).empty());
        QCOMPARE(await(NotificationStore(main()).unreadCount()), 0);
    }

    // A note is answered while its keys hold what they held when it was
    // kept, absent ones included; any write of one since, a pull, or a
    // wipe of the data ends it. It is never exported with the data.
    void aNoteLastsWhileItsKeysAreUnchanged_data()
    {
        QTest::addColumn<QString>("since");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a write") << QStringLiteral("write");
        // Ends the note although the contents are equal, so a note follows the writes of its keys
        // and not their texts.
        QTest::newRow("the same text written again") << QStringLiteral("same");
        QTest::newRow("an absent key written") << QStringLiteral("absent");
        QTest::newRow("a pull") << QStringLiteral("pull");
        QTest::newRow("a wipe") << QStringLiteral("wipe");
    }
    void aNoteLastsWhileItsKeysAreUnchanged()
    {
        QFETCH(QString, since);
        await(main().setString("a", "[1]"));
        await(main().setString("b", "[2]"));
        // Key c is never stored before the note is kept. It belongs to the list all the same, so
        // its first write ends the note.
        const std::vector<std::string> keys{"a", "b", "c"};
        await(main().keepNote("figures", "{\"n\":3}", keys));
        if (since == QLatin1String("write"))
            await(main().setString("b", "[2,3]"));
        else if (since == QLatin1String("same"))
            await(main().setString("a", "[1]"));
        else if (since == QLatin1String("absent"))
            await(main().setString("c", "[]"));
        else if (since == QLatin1String("pull"))
            await(SyncLedger::mergeFromServer({PulledEntry{LocalDb::kMainStore, "a", "[9]", Clock::now().toUtc().addMicros(60'000'000)}}, {}));
        else if (since == QLatin1String("wipe"))
            await(main().wipeAll());
        const std::optional<std::string> note = await(main().noteIfCurrent("figures", keys));
        // Only the row in which nothing happened has an empty `since`, and only there may the note
        // still be given.
        QCOMPARE(note.has_value(), since.isEmpty());
        if (note)
            QCOMPARE(*note, std::string("{\"n\":3}"));
        QVERIFY(!await(main().exportAll()).contains("figures"));
    }

    // Looks past rows that exist but hold nothing: an empty text, an empty list and an empty map,
    // each in another store, count as no data. One record in the last of the stores is enough to
    // change the answer.
    void hasAnyData()
    {
        await(main().setString("a", ""));
        await(LocalDb::named("personal").setString("b", "[]"));
        await(LocalDb::named("institution").setString("c", "{}"));
        QVERIFY(!await(LocalDb::hasAnyData()));
        await(LocalDb::named("institution").setString("d", R"([{"x":1}])"));
        QVERIFY(await(LocalDb::hasAnyData()));
    }

    void notifications()
    {
        // One more than the 300 that are kept. The categories take turns, so after the oldest,
        // number 0, is dropped, each has 100.
        for (int i = 0; i < 301; ++i)
            await(NotificationStore(main()).save(QString::number(i), QStringLiteral("body"),
                                          i % 3 == 0 ? QStringLiteral("merchant")
                                                     : (i % 3 == 1 ? QStringLiteral("general")
                                                                   : QStringLiteral("personal"))));
        RawDb db(storePath("ledgio"));
        QCOMPARE(db.one("SELECT COUNT(*) FROM notifications"), QStringLiteral("300"));
        // Adding 0 makes SQLite compare the titles as numbers, and the lowest one left is 1.
        QCOMPARE(db.one("SELECT MIN(title + 0) FROM notifications"), QStringLiteral("1"));

        const RecordList merchant = await(NotificationStore(main()).load(QStringLiteral("merchant")));
        // The 100 of the category and the 100 general ones, which belong to every category's view.
        // The newest comes first, so the front is number 300.
        QCOMPARE(merchant.size(), std::size_t(200));
        QCOMPARE(merchant.front()["title"].get<std::string>(), std::string("300"));
        for (const auto& row : merchant)
            QVERIFY(row["category"] == "merchant" || row["category"] == "general");

        QCOMPARE(await(NotificationStore(main()).unreadCount()), 300);
        // Reaches the general ones as well: 300 unread minus 200 leaves the 100 personal ones.
        await(NotificationStore(main()).markAllRead(QStringLiteral("merchant")));
        QCOMPARE(await(NotificationStore(main()).unreadCount()), 100);  // the personal ones
        // Clearing also takes the general ones with it, so 200 rows go and the 100 of the merchant
        // stay.
        await(NotificationStore(main()).clearAll(QStringLiteral("personal")));
        QCOMPARE(db.one("SELECT COUNT(*) FROM notifications"), QStringLiteral("100"));
    }
};

// Runs the tests with a core application and no window system. The event loop it provides is what
// QTRY_VERIFY and the waiting coroutines depend on.
QTEST_GUILESS_MAIN(LocalDbTest)
#include "test_local_db.moc"
