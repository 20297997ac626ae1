// The sync ledger beside each store: what waits to be sent and in what
// order, what both sides held once the other side took it, a change written
// again while its push was under way, the join of pulled lists record by
// record, and the changes other computers made, kept for the audit log.
#include "core/list_rows.h"
#include "core/local_db.h"
#include "core/record_merge.h"
#include "core/store_keys.h"
#include "core/sync_ledger.h"
#include "support/test_platform.h"

#include <QTest>

#include <algorithm>

using namespace ledgio;
using namespace ledgio::test;

namespace {

constexpr char kCustomers[] = "ledgio_customers";

QStringList keysOf(const std::vector<WaitingChange>& changes)
{
    QStringList keys;
    for (const WaitingChange& change : changes)
        keys << QString::fromStdString(change.key);
    return keys;
}

// The records of a stored list as id=name/phone, sorted.
QStringList recordsOf(const std::optional<std::string>& text)
{
    QStringList records;
    const auto list = text ? parseJson(*text) : std::nullopt;
    if (!list || !list->is_array())
        return {QStringLiteral("<not a list>")};
    for (const Json& record : *list)
        records << QString::fromStdString(record.value("id", std::string()) + "=" + record.value("name", std::string())
                                          + "/" + record.value("phone", std::string()));
    records.sort();
    return records;
}

// A list of `count` customers whose names need escaping on the wire, long
// enough to be kept in pieces once taken.
std::string longListToEscape(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", std::to_string(i)},
                            {"name", "\"شاي\"\t\\ أخضر\n" + std::string(1, char(1 + i % 30)) + " 🍵"}});
    return dumpJson(list);
}

// The change as the sync hands it back once sent: the text itself, or the
// body it went out in (written by the program's JSON writer), read back out
// of it.
TakenChange takenFrom(const WaitingChange& change, bool asSent)
{
    TakenChange taken;
    taken.key = change.key;
    taken.turn = change.turn;
    taken.data = change.data;
    taken.sent = TextMark::of(change.data);
    if (asSent) {
        const std::string quoted = dumpJson(Json(change.data));
        taken.wire = std::make_shared<const QByteArray>(QByteArray::fromStdString("{\"data\":" + quoted + "}"));
        taken.wireFrom = std::string("{\"data\":\"").size();
        taken.wireSize = quoted.size() - 2;
        taken.data.clear();
    }
    return taken;
}

const WaitingChange* find(const std::vector<WaitingChange>& changes, const std::string& key)
{
    const auto it = std::find_if(changes.begin(), changes.end(), [&key](const WaitingChange& c) { return c.key == key; });
    return it == changes.end() ? nullptr : &*it;
}

}  // namespace

class SyncLedgerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    LocalDb& store() { return LocalDb::instance(); }
    SyncLedger& ledger() { return LocalDb::instance().ledger(); }

    // Everything that waits is sent and taken, each text handed back as
    // itself or, `asSent`, out of the body it went in.
    void sendEverything(bool asSent = false)
    {
        std::vector<TakenChange> taken;
        for (const WaitingChange& change : await(ledger().waitingChanges()))
            taken.push_back(takenFrom(change, asSent));
        await(ledger().markTaken(std::move(taken)));
        QCOMPARE(await(ledger().waitingCount()), 0);
    }

    static QCoro::Task<int> pull(std::vector<PulledEntry> entries)
    {
        co_return co_await SyncLedger::mergeFromServer(std::move(entries), {});
    }

private Q_SLOTS:
    void initTestCase() { m_platform = std::make_unique<TestPlatform>(); }
    void cleanupTestCase() { m_platform.reset(); }
    void init()
    {
        wipeStores();
        QCOMPARE(await(ledger().waitingCount()), 0);
    }

    // Every way of writing here notes the key as waiting, with what it
    // holds, after the keys written before it; a key written again goes
    // after the others. A write that replaces the whole store leaves only
    // its own keys.
    void everyWriteWaitsInTheOrderWritten_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QStringList>("waiting");
        QTest::newRow("set") << "set" << QStringList{"first", "k"};
        QTest::newRow("save a list") << "save a list" << QStringList{"first", "k"};
        QTest::newRow("save run") << "save run" << QStringList{"first", "k"};
        QTest::newRow("count on") << "count on" << QStringList{"first", "k"};
        QTest::newRow("import") << "import" << QStringList{"k"};
        QTest::newRow("the first written again") << "again" << QStringList{"k", "first"};
    }
    void everyWriteWaitsInTheOrderWritten()
    {
        QFETCH(QString, writer);
        QFETCH(QStringList, waiting);
        await(store().setString("first", R"([{"id":"1"}])"));
        if (writer == QLatin1String("set")) {
            await(store().setString("k", R"({"a":1})"));
        } else if (writer == QLatin1String("save a list")) {
            await(store().saveList("k", Json::parse(R"([{"id":"2"}])")));
        } else if (writer == QLatin1String("save run")) {
            std::vector<ValueToSave> values;
            values.push_back({"k", RecordSnapshot::copyOf(RecordList{Json::parse(R"({"id":"2"})")})});
            QCOMPARE(await(store().saveRunIfChanged(std::move(values))), std::vector<bool>{true});
        } else if (writer == QLatin1String("count on")) {
            QCOMPARE(await(store().nextCounter("k")), std::int64_t(1));
        } else if (writer == QLatin1String("import")) {
            await(store().importAll(Json{{"k", "[{\"id\":\"9\"}]"}}));
        } else {
            await(store().setString("k", "[]"));
            await(store().setString("k", R"([{"id":"2"}])"));
            await(store().setString("first", R"([{"id":"1"},{"id":"3"}])"));
        }
        // Nothing was ever taken: the other side's copy is to be read whole.
        QVERIFY(ledger().waitsWithoutSyncedCopy());
        const std::vector<WaitingChange> changes = await(ledger().waitingChanges());
        QCOMPARE(keysOf(changes), waiting);
        QCOMPARE(await(ledger().waitingCount()), int(waiting.size()));
        for (const WaitingChange& change : changes) {
            QVERIFY2(std::optional<std::string>(change.data) == await(store().getString(change.key)), change.key.c_str());
            QVERIFY(std::optional<std::string>(change.updatedAt) == await(store().getUpdatedAt(change.key)));
        }
        for (std::size_t i = 1; i < changes.size(); ++i)
            QVERIFY(changes[i - 1].turn < changes[i].turn);
    }

    // What the other side took leaves the waiting keys and becomes what
    // both sides held, read back whole: short or long (kept in pieces),
    // handed back as the text or as the body it went out in.
    void takenChangesBecomeWhatBothSidesHeld_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("asSent");
        const QByteArray shortText = QByteArray::fromStdString(longListToEscape(3));
        const QByteArray longText = QByteArray::fromStdString(longListToEscape(90000));
        QVERIFY(longText.size() > 5 * 1024 * 1024);
        QTest::newRow("short") << shortText << false;
        QTest::newRow("short, from the body sent") << shortText << true;
        QTest::newRow("long, in pieces") << longText << false;
        QTest::newRow("long, in pieces from the body sent") << longText << true;
        // A text that is no JSON may hold characters the body sends as
        // escapes of their code, cut nowhere inside one.
        const auto controls = [](qsizetype bytes) {
            QByteArray text;
            for (int i = 0; text.size() < bytes; ++i)
                text += QByteArray(1, char(1 + i % 31)) + "\x7f\"" + QStringLiteral("شاي").toUtf8();
            return text;
        };
        QTest::newRow("control characters from the body sent") << controls(100) << true;
        QTest::newRow("control characters in pieces from the body sent") << controls(3 * 1024 * 1024) << true;
    }
    void takenChangesBecomeWhatBothSidesHeld()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, asSent);
        const std::string data = text.toStdString();
        await(store().setString(kCustomers, data));
        await(store().setString("other", "[1]"));
        const std::vector<WaitingChange> waiting = await(ledger().waitingChanges());
        QCOMPARE(keysOf(waiting), (QStringList{kCustomers, "other"}));
        QVERIFY(waiting[0].data == data);

        await(ledger().markTaken({takenFrom(waiting[0], asSent)}));
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == data);
        QVERIFY(ledger().tookLast(kCustomers, TextMark::of(data)));
        QCOMPARE(keysOf(await(ledger().waitingChanges())), QStringList{"other"});
        QVERIFY(ledger().waitsWithoutSyncedCopy());

        await(ledger().markTaken({takenFrom(*find(await(ledger().waitingChanges()), "other"), asSent)}));
        QCOMPARE(await(ledger().waitingCount()), 0);
        QVERIFY(!ledger().waitsWithoutSyncedCopy());
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == data);

        // A later copy takes its place, whole.
        const std::string later = data + "\n";
        await(store().setString(kCustomers, later));
        await(ledger().markTaken({takenFrom(*find(await(ledger().waitingChanges()), kCustomers), asSent)}));
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == later);
    }

    // A change the other side took while the key was written again here
    // becomes what both held, and the key goes on waiting with what it
    // holds now; a save that wrote nothing new does not make it wait.
    void aKeyWrittenAgainWhileItsPushWasUnderWayStillWaits_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("waits");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("set again") << "set" << true;
        QTest::newRow("saved again with another record") << "save other" << true;
        QTest::newRow("saved again as it is") << "save same" << false;
    }
    void aKeyWrittenAgainWhileItsPushWasUnderWayStillWaits()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, waits);
        const std::string sent = dumpJson(Json::parse(R"([{"id":"a","name":"Ali"}])"));
        const std::string now = dumpJson(Json::parse(R"([{"id":"a","name":"Ali"},{"id":"b","name":"Badr"}])"));
        await(store().setString(kCustomers, sent));
        const std::vector<WaitingChange> out = await(ledger().waitingChanges());
        QCOMPARE(keysOf(out), QStringList{kCustomers});

        const auto saveRun = [this](const std::string& text) {
            std::vector<ValueToSave> values;
            values.push_back({kCustomers, Json::parse(text)});
            return await(store().saveRunIfChanged(std::move(values)));
        };
        if (meanwhile == QLatin1String("set"))
            await(store().setString(kCustomers, now));
        else if (meanwhile == QLatin1String("save other"))
            QCOMPARE(saveRun(now), std::vector<bool>{true});
        else if (meanwhile == QLatin1String("save same"))
            QCOMPARE(saveRun(sent), std::vector<bool>{false});

        await(ledger().markTaken({takenFrom(out[0], false)}));
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == sent);
        QVERIFY(ledger().tookLast(kCustomers, TextMark::of(sent)));
        const std::vector<WaitingChange> after = await(ledger().waitingChanges());
        QCOMPARE(keysOf(after).contains(kCustomers), waits);
        if (waits) {
            QVERIFY(find(after, kCustomers)->data == now);
            QVERIFY(find(after, kCustomers)->turn > out[0].turn);
        }
    }

    // A pulled list is joined with what is here record by record, by key:
    // a record the other side lacks stays (absence never deletes) unless a
    // removal pulled beside the list names it, a record changed on both
    // sides keeps each side's fields, and what this side holds beyond the
    // pulled list waits to be sent back. The records taken from the other
    // side are kept for the audit log.
    void aPulledListJoinsRecordByRecord_data()
    {
        QTest::addColumn<QByteArray>("here");  // saved here since the last sync; empty: unchanged
        QTest::addColumn<QByteArray>("pulled");
        QTest::addColumn<QStringList>("removedThere");
        QTest::addColumn<QStringList>("held");  // id=name/phone
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QStringList>("received");  // record:the first field taken, or record:added
        QTest::newRow("adds a record")
            << QByteArray() << QByteArray(R"([{"id":"a","name":"Ali"},{"id":"b","name":"Badr"},{"id":"c","name":"Chadi"}])")
            << QStringList() << QStringList{"a=Ali/", "b=Badr/", "c=Chadi/"} << false << QStringList{"c:added"};
        QTest::newRow("lacks a record held here")
            << QByteArray() << QByteArray(R"([{"id":"a","name":"Ali"}])") << QStringList()
            << QStringList{"a=Ali/", "b=Badr/"} << true << QStringList();
        QTest::newRow("changes a record")
            << QByteArray() << QByteArray(R"([{"id":"a","name":"Ali Saleh"},{"id":"b","name":"Badr"}])")
            << QStringList() << QStringList{"a=Ali Saleh/", "b=Badr/"} << false << QStringList{"a:name"};
        QTest::newRow("removed a record there")
            << QByteArray() << QByteArray(R"([{"id":"a","name":"Ali"}])") << QStringList{"b"} << QStringList{"a=Ali/"}
            << false << QStringList();
        QTest::newRow("both changed one record")
            << QByteArray(R"([{"id":"a","name":"Ali","phone":"55"},{"id":"b","name":"Badr"}])")
            << QByteArray(R"([{"id":"a","name":"Ali Saleh"},{"id":"b","name":"Badr"}])") << QStringList()
            << QStringList{"a=Ali Saleh/55", "b=Badr/"} << true << QStringList{"a:name"};
        QTest::newRow("both added a record")
            << QByteArray(R"([{"id":"a","name":"Ali"},{"id":"b","name":"Badr"},{"id":"h","name":"Hadi"}])")
            << QByteArray(R"([{"id":"a","name":"Ali"},{"id":"b","name":"Badr"},{"id":"t","name":"Tarek"}])")
            << QStringList() << QStringList{"a=Ali/", "b=Badr/", "h=Hadi/", "t=Tarek/"} << true
            << QStringList{"t:added"};
    }
    void aPulledListJoinsRecordByRecord()
    {
        QFETCH(QByteArray, here);
        QFETCH(QByteArray, pulled);
        QFETCH(QStringList, removedThere);
        QFETCH(QStringList, held);
        QFETCH(bool, waits);
        QFETCH(QStringList, received);
        await(store().setString(kCustomers, R"([{"id":"a","name":"Ali"},{"id":"b","name":"Badr"}])"));
        sendEverything();
        if (!here.isEmpty())
            await(store().saveList(kCustomers, Json::parse(here.toStdString())));

        const DateTime there = Clock::nowUtc().addMicros(1'000'000);
        std::vector<PulledEntry> entries{{LocalDb::kMainStore, kCustomers, pulled.toStdString(), there}};
        if (!removedThere.isEmpty()) {
            RecordMerge::Removals removals;
            for (const QString& id : removedThere)
                removals[id.toStdString()] = {true, there.microsSinceEpoch()};
            // The removals may come before or after their list.
            entries.insert(entries.begin(), PulledEntry{LocalDb::kMainStore, StoreKeys::removalsKeyOf(kCustomers),
                                                        RecordMerge::writeRemovals(removals), there});
        }
        QVERIFY(await(pull(std::move(entries))) >= 0);

        QCOMPARE(recordsOf(await(store().getString(kCustomers))), held);
        QCOMPARE(keysOf(await(ledger().waitingChanges())).contains(kCustomers), waits);
        QStringList taken;
        for (const ReceivedChange& change : await(ledger().receivedChanges())) {
            QCOMPARE(change.list, std::string(kCustomers));
            taken << QString::fromStdString(change.record) + ":"
                         + (change.added ? QStringLiteral("added")
                                         : QString::fromStdString(change.fields.empty() ? "" : change.fields.front()));
        }
        QCOMPARE(taken, received);
        // What the other side sent is what both now hold.
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == pulled.toStdString());
    }

    // A long copy of what both sides hold is cut into pieces where its own
    // bytes say, whether it was sent as its text or in a body: the copy of a
    // list another computer changed in two records then writes the pieces
    // around those records only, keeps the others as they stood, and reads
    // back as the new list.
    void aLongSyncedCopyWritesOnlyThePiecesThatChanged_data()
    {
        QTest::addColumn<bool>("asSent");
        QTest::newRow("sent as its text") << false;
        QTest::newRow("sent in a body") << true;
    }
    void aLongSyncedCopyWritesOnlyThePiecesThatChanged()
    {
        QFETCH(bool, asSent);
        const std::string text = longListToEscape(150000);
        await(store().setString(kCustomers, text));
        const SyncLedger::PiecesWritten sent = SyncLedger::piecesWritten();
        sendEverything(asSent);
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == text);
        const std::int64_t pieces = SyncLedger::piecesWritten().written - sent.written;
        QVERIFY2(pieces >= 10, qPrintable(QString::number(pieces)));

        Json changed = Json::parse(text);
        changed[75000]["name"] = "renamed far from either end";
        Json list = Json::array();
        list.push_back(Json{{"id", "new"}, {"name", "added at the top"}});
        for (const Json& record : changed)
            list.push_back(record.share());
        const std::string pulled = dumpJson(list);
        const SyncLedger::PiecesWritten before = SyncLedger::piecesWritten();
        QVERIFY(await(pull({{LocalDb::kMainStore, kCustomers, pulled, Clock::nowUtc().addMicros(1'000'000)}})) >= 0);
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == pulled);
        QVERIFY(await(store().getString(kCustomers)) == pulled);
        const SyncLedger::PiecesWritten after = SyncLedger::piecesWritten();
        QVERIFY2(after.written - before.written <= 4, qPrintable(QString::number(after.written - before.written)));
        QVERIFY(after.takenOver - before.takenOver >= pieces - 4);
    }

    // A long list taken from another computer is what both sides hold, read
    // back whole, and the next change made on each side is joined from it.
    void aLongPulledListIsWhatBothSidesHold()
    {
        await(store().setString(kCustomers, R"([{"id":"a","name":"Ali"}])"));
        sendEverything();
        const auto listOf = [](const std::string& first, const std::string& last) {
            Json list = Json::array();
            list.push_back(Json{{"id", "a"}, {"name", first}});
            for (int i = 0; i < 60000; ++i)
                list.push_back(Json{{"id", "c" + std::to_string(i)},
                                    {"name", "زبون " + std::to_string(i) + " من وهران، سوق المدينة الجديدة"}});
            list.push_back(Json{{"id", "z"}, {"name", last}});
            return dumpJson(list);
        };
        const std::string pulled = listOf("Ali", "Zineb");
        QVERIFY(pulled.size() > 2 * 2 * 1024 * 1024);
        QVERIFY(await(pull({{LocalDb::kMainStore, kCustomers, pulled, Clock::nowUtc().addMicros(1'000'000)}})) >= 0);
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == pulled);
        QVERIFY(await(store().getString(kCustomers)) == pulled);
        QCOMPARE(await(ledger().waitingCount()), 0);

        // Each side renames another record: both renames stand.
        Json here = Json::parse(pulled);
        here[0]["name"] = "Ali Saleh";
        await(store().saveList(kCustomers, here));
        // The list is kept by record: the join writes the record the other
        // side changed and leaves the others' rows as they are.
        const ListRows::Written before = ListRows::written();
        QVERIFY(await(pull({{LocalDb::kMainStore, kCustomers, listOf("Ali", "Zineb Amrani"),
                             Clock::nowUtc().addMicros(2'000'000)}})) >= 0);
        const ListRows::Written after = ListRows::written();
        QCOMPARE(after.inserted - before.inserted, std::int64_t(0));
        QCOMPARE(after.updated - before.updated, std::int64_t(1));
        QCOMPARE(after.deleted - before.deleted, std::int64_t(0));
        const QStringList held = recordsOf(await(store().getString(kCustomers)));
        QCOMPARE(held.front(), QStringLiteral("a=Ali Saleh/"));
        QCOMPARE(held.back(), QStringLiteral("z=Zineb Amrani/"));
        QCOMPARE(held.size(), 60002);
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == listOf("Ali", "Zineb Amrani"));
    }

    // A send the service took whose answer never came: the same text pulled
    // back is what both sides hold, not another computer's change, and a
    // count moved here is moved once, whether or not it was written again
    // since.
    void aSentTextWhoseAnswerWasLostIsTakenWhenItComesBack_data()
    {
        QTest::addColumn<QByteArray>("since");  // written here after it was sent
        QTest::addColumn<int>("balance");
        QTest::addColumn<bool>("waits");
        QTest::newRow("nothing written since") << QByteArray() << 15 << false;
        QTest::newRow("written again since") << QByteArray(R"([{"id":"a","balance":17}])") << 17 << true;
    }
    void aSentTextWhoseAnswerWasLostIsTakenWhenItComesBack()
    {
        QFETCH(QByteArray, since);
        QFETCH(int, balance);
        QFETCH(bool, waits);
        RecordMerge::countFields({"balance"});
        await(store().setString(kCustomers, R"([{"id":"a","balance":10}])"));
        sendEverything();
        await(store().saveList(kCustomers, Json::parse(R"([{"id":"a","balance":15}])")));
        // Noted as the send does before the text leaves; the answer is lost.
        const std::string sent = await(store().getString(kCustomers)).value_or("");
        await(ledger().noteSent({{kCustomers, TextMark::of(sent)}}));
        if (!since.isEmpty())
            await(store().saveList(kCustomers, Json::parse(since.toStdString())));

        const DateTime there = Clock::nowUtc().addMicros(1'000'000);
        QVERIFY(await(pull({{LocalDb::kMainStore, kCustomers, sent, there}})) >= 0);
        const auto held = parseJson(await(store().getString(kCustomers)).value_or(""));
        QVERIFY(held && held->is_array() && held->size() == 1);
        QCOMPARE((*held)[0].value("balance", 0), balance);
        QCOMPARE(keysOf(await(ledger().waitingChanges())).contains(kCustomers), waits);
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == sent);
        QVERIFY(await(ledger().receivedChanges()).empty());
    }

    // Whenever a pull leaves this side holding the pulled text as what both
    // held (the answer of a send that was lost, the other side holding what
    // both held, a list joined with a change made here), the same text
    // pulled again joins to nothing new: it is known by its mark on the
    // wire and passes unread, this side's change still waiting.
    void theTextBothHoldPassesUnreadWhenPulledAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a send whose answer was lost") << "lost";
        QTest::newRow("the other side holds what both held") << "held";
        QTest::newRow("joined with a change made here") << "joined";
    }
    void theTextBothHoldPassesUnreadWhenPulledAgain()
    {
        QFETCH(QString, how);
        await(store().setString(kCustomers, R"([{"id":"a","name":"Ali"}])"));
        sendEverything();
        std::string pulled = *await(store().getString(kCustomers));
        if (how == QLatin1String("lost")) {
            await(store().saveList(kCustomers, Json::parse(R"([{"id":"a","name":"Ali"},{"id":"b","name":"Badr"}])")));
            pulled = *await(store().getString(kCustomers));
            await(ledger().noteSent({{kCustomers, TextMark::of(pulled)}}));
        } else if (how == QLatin1String("joined")) {
            pulled = dumpJson(Json::parse(R"([{"id":"t","name":"Tarek"},{"id":"a","name":"Ali"}])"));
        }
        await(store().saveList(kCustomers, Json::parse(R"([{"id":"h","name":"Hadi"},{"id":"a","name":"Ali"},{"id":"b","name":"Badr"}])")));
        std::string quoted;
        appendJsonText(pulled, quoted);
        const TextMark wire = TextMark::of(std::string_view(quoted).substr(1, quoted.size() - 2));
        const DateTime there = Clock::nowUtc().addMicros(1'000'000);
        PulledEntry entry{LocalDb::kMainStore, kCustomers, pulled, there};
        entry.wireMark = wire;
        QVERIFY(await(pull({entry})) >= 0);
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == pulled);
        QVERIFY(ledger().tookLast(kCustomers, wire));
        const std::optional<std::string> held = await(store().getString(kCustomers));
        QCOMPARE(keysOf(await(ledger().waitingChanges())), QStringList{kCustomers});

        // Pulled again, left unread as it passed: nothing changes.
        PulledEntry again{LocalDb::kMainStore, kCustomers, std::string(), there};
        again.leftOut = wire;
        QCOMPARE(await(pull({again})), 0);
        QVERIFY(await(store().getString(kCustomers)) == held);
        QVERIFY(await(ledger().syncedCopy(kCustomers)) == pulled);
        QCOMPARE(keysOf(await(ledger().waitingChanges())), QStringList{kCustomers});
    }

    // The changes received are read newest first, as many as asked, and
    // only the newest thousand are kept; a wipe forgets them with the data.
    void theChangesReceivedAreKeptNewestFirst()
    {
        await(store().setString(kCustomers, R"([{"id":"here","name":"Here"}])"));
        Json list = Json::array({Json{{"id", "here"}, {"name", "Here"}}});
        for (int i = 0; i < 1001; ++i)
            list.push_back(Json{{"id", "r" + std::to_string(i)}, {"name", "Customer " + std::to_string(i)}});
        const DateTime there = Clock::nowUtc().addMicros(1'000'000);
        QCOMPARE(await(pull({{LocalDb::kMainStore, kCustomers, dumpJson(list), there}})), 1);

        QCOMPARE(await(ledger().receivedChanges(5000)).size(), std::size_t(1000));
        const std::vector<ReceivedChange> newest = await(ledger().receivedChanges(2));
        QCOMPARE(newest.size(), std::size_t(2));
        QCOMPARE(newest[0].record, std::string("r1000"));
        QCOMPARE(newest[0].label, std::string("Customer 1000"));
        QVERIFY(newest[0].added);
        QCOMPARE(newest[1].record, std::string("r999"));

        // A later change of one record comes first.
        list[1]["name"] = "Customer zero";
        QCOMPARE(await(pull({{LocalDb::kMainStore, kCustomers, dumpJson(list), there.addMicros(1'000'000)}})), 1);
        const std::vector<ReceivedChange> changed = await(ledger().receivedChanges(1));
        QCOMPARE(changed.size(), std::size_t(1));
        QCOMPARE(changed[0].record, std::string("r0"));
        QCOMPARE(changed[0].fields, std::vector<std::string>{"name"});
        QVERIFY(!changed[0].added);

        await(store().wipeAll());
        QVERIFY(await(ledger().receivedChanges()).empty());
    }

    // A store replaced from a file of its own or emptied forgets what both
    // sides held: an import waits whole, to be joined with what the other
    // side holds; a wipe leaves nothing waiting.
    void aReplacedStoreForgetsWhatBothSidesHeld_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("waiting");
        QTest::newRow("import") << "import" << 1;
        QTest::newRow("wipe") << "wipe" << 0;
    }
    void aReplacedStoreForgetsWhatBothSidesHeld()
    {
        QFETCH(QString, how);
        QFETCH(int, waiting);
        await(store().setString(kCustomers, R"([{"id":"a"}])"));
        sendEverything();
        QVERIFY(await(ledger().syncedCopy(kCustomers)).has_value());
        if (how == QLatin1String("import"))
            await(store().importAll(Json{{kCustomers, "[{\"id\":\"a\"}]"}}));
        else
            await(store().wipeAll());
        QVERIFY(!await(ledger().syncedCopy(kCustomers)).has_value());
        QCOMPARE(await(ledger().waitingCount()), waiting);
        QCOMPARE(ledger().waitsWithoutSyncedCopy(), waiting > 0);
    }
};

QTEST_GUILESS_MAIN(SyncLedgerTest)
#include "test_sync_ledger.moc"
