// The list holder of one store, over a scratch table of two keys: loading,
// changing records by id, saving only what changed, unreadable keys, older
// keys, reading again after a pull, and lists handed over one at a time.
#include "core/db_worker.h"
#include "core/local_db.h"
#include "institution/inst_data_manager.h"
#include "core/record_lists.h"
#include "core/store_events.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"

#include <map>
#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

LocalDb& scratch()
{
    return LocalDb::named(LocalDb::kPersonalStore);
}

std::vector<RecordLists::Entry> table()
{
    return {
        {QStringLiteral("notes"), QStringLiteral("lab_notes"), RecordLists::Kind::List, QStringLiteral("lab_old_notes"),
         QString::fromLatin1(LocalDb::kMainStore)},
        {QStringLiteral("profile"), QStringLiteral("lab_profile"), RecordLists::Kind::Map},
    };
}

// A holder that hands each list over as soon as it is read, the profile first.
class EachAsRead : public RecordLists
{
public:
    EachAsRead()
        : RecordLists(scratch(), table())
    {
        handOverAsRead({QStringLiteral("profile"), QStringLiteral("notes")});
    }
};

}  // namespace

class RecordListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

    static void store(const char* key, const char* text) { await(scratch().setString(key, text)); }
    static QString stored(const char* key, LocalDb& db = scratch())
    {
        const auto text = await(db.getString(key));
        return text ? toQString(*text) : QStringLiteral("<absent>");
    }
    // A pulled entry of the scratch store, merged as a pull does.
    static void pull(const char* key, const char* data)
    {
        await(SyncLedger::mergeFromServer({PulledEntry{LocalDb::kPersonalStore, key, data, Clock::now().toUtc()}}, {}));
    }
    static Record parsed(const char* text) { return Json::parse(text); }
    // The text with the given id in the place of ID.
    static QString withId(const char* text, const std::string& id)
    {
        return QString::fromUtf8(text).replace(QStringLiteral("ID"), toQString(id));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    void cleanup() { wipeStores(); }

    void loadsEveryKeyAndGivesARecordWithoutAnIdOneOnce()
    {
        store("lab_notes", R"([{"id":"a","text":"x","paid":150.0},{"text":"y"}])");
        store("lab_profile", R"({"name":"Lab","count":3,"rate":2.0})");
        RecordLists lists(scratch(), table());
        QVERIFY(lists.loading());
        QSignalSpy loaded(&lists, &RecordLists::loaded);
        await(lists.load());
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!lists.loading());
        QVERIFY(lists.unreadableKeys().isEmpty() && lists.outdatedKeys().isEmpty());
        QCOMPARE(lists.list("notes").size(), std::size_t(2));
        const std::string given = textOf(lists.list("notes")[1], "id");
        QVERIFY(!given.empty());
        QCOMPARE(toQString(dumpJson(*lists.find("notes", given))), withId(R"({"text":"y","id":"ID"})", given));
        // A map keeps the kinds of its values.
        QCOMPARE(toQString(dumpJson(lists.map("profile"))), QStringLiteral(R"({"name":"Lab","count":3,"rate":2.0})"));

        // The id is stored with the next save, and read back the same.
        const auto outcome = await(lists.save({QStringLiteral("notes")}));
        QCOMPARE(outcome.written, QStringList{"lab_notes"});
        QCOMPARE(stored("lab_notes"),
                 withId(R"([{"id":"a","text":"x","paid":150.0},{"text":"y","id":"ID"}])", given));
        RecordLists again(scratch(), table());
        await(again.load());
        QVERIFY(again.find("notes", given));
        QVERIFY(again.list("notes") == lists.list("notes"));
    }

    // A long list is read on several threads and keeps each record's
    // stored text: unchanged, it is not written again; a change writes the
    // list as it was stored with that record alone changed, and records
    // read without an id are stored with one.
    void aLongListKeepsItsStoredTextAndWritesOnlyWhatChanged()
    {
        const std::string noId = "{\"text\":\"no id\",\"paid\":1.0}";
        const auto note = [](int i, const char* paid) {
            return "{\"id\":\"n" + std::to_string(i) + "\",\"text\":\"\u0645\u0644\u0627\u062d\u0638\u0629 [" +
                   std::to_string(i) + "] \\\"quoted\\\"\",\"paid\":" + paid +
                   ",\"count\":3,\"lines\":[{\"q\":-0.0},null,true],\"pad\":\"" + std::string(60, 'x') + "\"}";
        };
        std::string text = "[";
        for (int i = 0; i < 12000; ++i)
            text += (i > 0 ? ", " : "") + (i == 5 ? noId : note(i, "150.0"));
        text += "]";
        QVERIFY(text.size() > (std::size_t(1) << 20));
        store("lab_notes", text.c_str());
        RecordLists lists(scratch(), table());
        await(lists.load());
        QCOMPARE(lists.list("notes").size(), std::size_t(12000));
        QVERIFY(dumpJson(lists.list("notes")[7]) == note(7, "150.0"));
        const std::string given = textOf(lists.list("notes")[5], "id");
        QVERIFY(!given.empty());

        // The given id is stored with the next save; every other record as
        // it was stored, joined by commas.
        std::string expected = "[";
        for (int i = 0; i < 12000; ++i)
            expected += (i > 0 ? "," : "") + (i == 5 ? "{\"text\":\"no id\",\"paid\":1.0,\"id\":\"" + given + "\"}"
                                                      : note(i, "150.0"));
        expected += "]";
        QCOMPARE(await(lists.save({QStringLiteral("notes")})).written, QStringList{"lab_notes"});
        QVERIFY(toStd(stored("lab_notes")) == expected);
        QCOMPARE(await(lists.save({QStringLiteral("notes")})).unchanged, QStringList{"lab_notes"});

        // A real turned into an integer is a change, and only it is written anew.
        QVERIFY(lists.update(QStringLiteral("notes"), "n9000", [](Record& changed) { changed["paid"] = 150; }));
        QCOMPARE(await(lists.save({QStringLiteral("notes")})).written, QStringList{"lab_notes"});
        const std::string was = note(9000, "150.0");
        expected.replace(expected.find(was), was.size(), note(9000, "150"));
        QVERIFY(toStd(stored("lab_notes")) == expected);
        RecordLists again(scratch(), table());
        await(again.load());
        QVERIFY(again.list("notes") == lists.list("notes"));
    }

    // A list saved as it was read is not written again, so a text another
    // writer spaced or spelled differently stays byte for byte; once a
    // record changes the list is written as this program writes it.
    void aListSavedAsItWasReadKeepsItsStoredText()
    {
        const char* text = R"([ {"id":"a", "paid":1.50, "n":1e2} ,{"id":"b","paid":2}])";
        store("lab_notes", text);
        RecordLists lists(scratch(), table());
        await(lists.load());
        QCOMPARE(await(lists.save({QStringLiteral("notes")})).unchanged, QStringList{"lab_notes"});
        QCOMPARE(stored("lab_notes"), QString::fromUtf8(text));
        QVERIFY(lists.update(QStringLiteral("notes"), "b", [](Record& changed) { changed["paid"] = 3; }));
        QCOMPARE(await(lists.save({QStringLiteral("notes")})).written, QStringList{"lab_notes"});
        QCOMPARE(stored("lab_notes"), QStringLiteral(R"([{"id":"a","paid":1.5,"n":100.0},{"id":"b","paid":3}])"));
    }

    // A long list is read on several threads (the room of a text of
    // megabytes given back as it is decoded), yet it loads or is refused
    // exactly as the one-thread reader decides for the same text.
    void aLongListLoadsOnlyWhenTheOneThreadReaderWould_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("where");  // the record the change goes before
        QTest::addColumn<bool>("readable");
        QTest::newRow("as written") << QString() << 12000 << 6000 << true;
        QTest::newRow("a byte order mark before a record") << QStringLiteral("bom") << 12000 << 6000 << false;
        QTest::newRow("a record that is not a map") << QStringLiteral("number") << 12000 << 6000 << false;
        QTest::newRow("text after the list") << QStringLiteral("trailing") << 12000 << 6000 << false;
        QTest::newRow("megabytes, as written") << QString() << 80000 << 0 << true;
        QTest::newRow("megabytes, a record that is not a map near the end")
            << QStringLiteral("number") << 80000 << 79000 << false;
    }
    void aLongListLoadsOnlyWhenTheOneThreadReaderWould()
    {
        QFETCH(QString, change);
        QFETCH(int, records);
        QFETCH(int, where);
        QFETCH(bool, readable);
        std::string text = "[";
        for (int i = 0; i < records; ++i)
            text += (i > 0 ? "," : "") + ("{\"id\":\"n" + std::to_string(i) + "\",\"pad\":\"" + std::string(90, 'x') + "\"}");
        text += "]";
        QVERIFY(text.size() > (std::size_t(1) << 20));
        const std::size_t at = text.find("{\"id\":\"n" + std::to_string(where) + "\"");
        if (change == QLatin1String("bom"))
            text.insert(at, "\xEF\xBB\xBF");
        else if (change == QLatin1String("number"))
            text.insert(at, "7,");
        else if (change == QLatin1String("trailing"))
            text += ",";
        QCOMPARE(!Json::parse(text, nullptr, false).is_discarded() && change != QLatin1String("number"), readable);
        store("lab_notes", text.c_str());
        RecordLists lists(scratch(), table());
        await(lists.load());
        QCOMPARE(!lists.unreadableKeys().contains(QStringLiteral("lab_notes")), readable);
        QCOMPARE(lists.list("notes").size(), readable ? std::size_t(records) : std::size_t(0));
        if (readable) {
            QCOMPARE(textOf(lists.list("notes").front(), "id"), std::string("n0"));
            QCOMPARE(textOf(lists.list("notes").back(), "id"), "n" + std::to_string(records - 1));
        }
    }

    void recordsAreChangedByIdAndOnlyTheChangedKeyIsWritten()
    {
        store("lab_notes", R"([{"id":"a","text":"x"},{"id":"b","text":"y"}])");
        store("lab_profile", R"({"name":"Lab"})");
        const auto profileTime = await(scratch().getUpdatedAt("lab_profile"));
        RecordLists lists(scratch(), table());
        await(lists.load());

        QVERIFY(lists.replace("notes", parsed(R"({"id":"a","text":"z"})")));
        QVERIFY(lists.update("notes", "a", [](Record& note) { note["seen"] = true; }));
        QCOMPARE(lists.remove("notes", "b"), std::size_t(1));
        const std::string added = lists.insert("notes", parsed(R"({"text":"new"})"), RecordLists::At::Front);
        QVERIFY(!added.empty());
        // Ids that no record has, and words the table does not know, change nothing.
        QVERIFY(!lists.replace("notes", parsed(R"({"id":"b","text":"gone"})")));
        QVERIFY(!lists.replace("notes", parsed(R"({"text":"no id"})")));
        QVERIFY(!lists.find("notes", "b"));
        QVERIFY(lists.insert("sales", parsed("{}")).empty());
        QVERIFY(!lists.setMap("notes", parsed("{}")));

        QSignalSpy finished(&lists, &RecordLists::saveFinished);
        Clock::setFixed(Clock::now().addMicros(5'000'000));
        const auto outcome = await(lists.save({"notes", "sales", "profile", "notes"}));
        Clock::setFixed(std::nullopt);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.written, QStringList{"lab_notes"});
        QCOMPARE(outcome.unchanged, QStringList{"lab_profile"});
        QCOMPARE(stored("lab_notes"),
                 withId(R"([{"text":"new","id":"ID"},{"id":"a","text":"z","seen":true}])", added));
        QCOMPARE(await(scratch().getUpdatedAt("lab_profile")), profileTime);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<ListsSaveOutcome>().written, outcome.written);

        // Saved once, the same lists are not written again.
        QVERIFY(lists.setMap("profile", parsed(R"({"name":"Lab 2"})")));
        const auto next = await(lists.save({"notes", "profile"}));
        QCOMPARE(next.written, QStringList{"lab_profile"});
        QCOMPARE(next.unchanged, QStringList{"lab_notes"});
    }

    void anUnreadableKeyIsReportedAndNeverOverwritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("a list holding a number") << "lab_notes" << R"([{"a":1},5])";
        QTest::newRow("not JSON") << "lab_notes" << "[{\"text\":";
        QTest::newRow("a map for the list") << "lab_notes" << R"({"text":"x"})";
        QTest::newRow("a list for the map") << "lab_profile" << R"([{"name":"x"}])";
        QTest::newRow("a text for the map") << "lab_profile" << "\"Lab\"";
    }
    void anUnreadableKeyIsReportedAndNeverOverwritten()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        const QString other = key == QLatin1String("lab_notes") ? QStringLiteral("lab_profile") : QStringLiteral("lab_notes");
        const QString otherText = key == QLatin1String("lab_notes") ? QStringLiteral("{ }") : QStringLiteral(" [ ] ");
        store(toStd(key).c_str(), toStd(text).c_str());
        store(toStd(other).c_str(), toStd(otherText).c_str());
        RecordLists lists(scratch(), table());
        await(lists.load());
        QCOMPARE(lists.unreadableKeys(), QSet<QString>{key});
        QVERIFY(lists.list("notes").empty() && lists.map("profile").empty());

        QVERIFY(!lists.insert("notes", parsed(R"({"text":"new"})")).empty());
        QVERIFY(lists.setMap("profile", parsed(R"({"name":"B"})")));
        const auto outcome = await(lists.save({"notes", "profile"}));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.refused, QStringList{key});
        QVERIFY(outcome.written.isEmpty() && outcome.unchanged.isEmpty());
        QCOMPARE(outcome.notWritten, (QStringList{"lab_notes", "lab_profile"}));
        QCOMPARE(stored(toStd(key).c_str()), text);
        QCOMPARE(stored(toStd(other).c_str()), otherText);
    }

    // A long list with a NUL after a record: read alone, the record before
    // it would stop there and the records after it would be lost.
    void aLongListWithAStrayByteIsUnreadableAndKeptByteForByte_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::newRow("NUL") << QByteArray(1, '\0');
        QTest::newRow("control byte") << QByteArray("\x1f");
    }
    void aLongListWithAStrayByteIsUnreadableAndKeptByteForByte()
    {
        QFETCH(QByteArray, stray);
        std::string text = "[";
        for (int i = 0; i < 10000; ++i) {
            text += (i > 0 ? "," : "") + ("{\"id\":\"n" + std::to_string(i) + "\",\"pad\":\"" + std::string(100, 'x') + "\"}");
            if (i == 1233)
                text += stray.toStdString();
        }
        text += "]";
        QVERIFY(text.size() > (std::size_t(1) << 20));
        await(scratch().setString("lab_notes", text));
        store("lab_profile", R"({"name":"Lab"})");
        const auto storedText = [] { return await(scratch().getString("lab_notes")).value_or(std::string()); };
        QCOMPARE(storedText(), text);

        RecordLists lists(scratch(), table());
        await(lists.load());
        QCOMPARE(lists.unreadableKeys(), QSet<QString>{"lab_notes"});
        QVERIFY(lists.list("notes").empty());

        QVERIFY(lists.setMap("profile", parsed(R"({"name":"Lab 2"})")));
        const auto other = await(lists.save({"profile"}));
        QCOMPARE(other.written, QStringList{"lab_profile"});
        QVERIFY(storedText() == text);

        QVERIFY(!lists.insert("notes", parsed(R"({"text":"new"})")).empty());
        const auto refused = await(lists.save({"notes"}));
        QCOMPARE(refused.refused, QStringList{"lab_notes"});
        QVERIFY(storedText() == text);

        // The store itself refuses to write over it.
        bool thrown = false;
        try {
            await(scratch().saveList("lab_notes", Json::array({Json{{"id", "x"}}})));
        } catch (const UnreadableValueError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(storedText() == text);
    }

    void aFailedWriteWritesNothingAndSaysSo()
    {
        RecordLists lists(scratch(), table());
        await(lists.load());
        lists.insert("notes", parsed(R"({"text":"x"})"));
        lists.setMap("profile", parsed(R"({"name":"Lab"})"));
        QSignalSpy finished(&lists, &RecordLists::saveFinished);
        StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("personal.db"));
        saboteur.refuseWrites("lab_profile");
        const auto outcome = await(lists.save({"notes", "profile"}));
        QCOMPARE(outcome.failedKey, QStringLiteral("lab_profile"));
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(outcome.notWritten, (QStringList{"lab_notes", "lab_profile"}));
        QCOMPARE(stored("lab_notes"), QStringLiteral("<absent>"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<ListsSaveOutcome>().failedKey, outcome.failedKey);
    }

    void anOlderKeyIsReadWhileTheKeyIsAbsentAndDroppedOnceTheKeyIsWritten()
    {
        await(LocalDb::instance().setString("lab_old_notes", R"([{"id":"o","text":"old"}])"));
        RecordLists lists(scratch(), table());
        await(lists.load());
        QVERIFY(lists.find("notes", "o"));
        // Saving the profile leaves the older key alone.
        QVERIFY(await(lists.save({QStringLiteral("profile")})).ok());
        QCOMPARE(stored("lab_old_notes", LocalDb::instance()), QStringLiteral(R"([{"id":"o","text":"old"}])"));

        QVERIFY(await(lists.save({QStringLiteral("notes")})).ok());
        QCOMPARE(stored("lab_notes"), QStringLiteral(R"([{"id":"o","text":"old"}])"));
        QCOMPARE(stored("lab_old_notes", LocalDb::instance()), QStringLiteral("<absent>"));

        // Once the key is there, even empty, an older key is not read.
        store("lab_notes", "[]");
        await(LocalDb::instance().setString("lab_old_notes", R"([{"id":"o","text":"old"}])"));
        await(lists.load());
        QVERIFY(lists.list("notes").empty());
        QVERIFY(await(lists.save({QStringLiteral("notes")})).ok());
        QCOMPARE(stored("lab_old_notes", LocalDb::instance()), QStringLiteral(R"([{"id":"o","text":"old"}])"));
    }

    void nothingIsChangedOrSavedBeforeTheFirstLoad()
    {
        store("lab_notes", R"([{"id":"a"}])");
        RecordLists lists(scratch(), table());
        QVERIFY(lists.insert("notes", parsed("{}")).empty());
        const auto outcome = await(lists.save({"notes", "profile"}));
        QCOMPARE(outcome.outdated, (QStringList{"lab_notes", "lab_profile"}));
        QCOMPARE(stored("lab_notes"), QStringLiteral(R"([{"id":"a"}])"));
        QCOMPARE(stored("lab_profile"), QStringLiteral("<absent>"));
    }

    void aPullIsReadAgainAtOnceWhenNothingHoldsTheLists()
    {
        store("lab_notes", R"([{"id":"a","text":"x"}])");
        RecordLists lists(scratch(), table());
        await(lists.load());
        QSignalSpy loaded(&lists, &RecordLists::loaded);
        pull("lab_notes", R"([{"id":"a","text":"pulled"}])");
        // The reload starts at once; it may even have ended by now.
        QVERIFY(lists.loading() || loaded.size() == 1);
        pull("lab_other", "[]");  // not in the table
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("pulled"));
        QVERIFY(lists.outdatedKeys().isEmpty());
        QVERIFY(!lists.loading());
    }

    // The holder tells every pull of its keys and of the keys it watches,
    // and no other; a watched key is told but neither read nor outdated.
    void aPullOfAKeyReadOrWatchedIsTold()
    {
        store("lab_notes", R"([{"id":"a","text":"x"}])");
        RecordLists lists(scratch(), table());
        lists.watch({QStringLiteral("lab_budget")});
        await(lists.load());
        QSignalSpy told(&lists, &RecordLists::changedElsewhere);
        QSignalSpy loaded(&lists, &RecordLists::loaded);
        pull("lab_budget", "12.0");
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("lab_budget"));
        QVERIFY(lists.outdatedKeys().isEmpty());
        QVERIFY(!lists.loading());
        pull("lab_other", "[]");  // neither read nor watched
        QCOMPARE(told.size(), 1);
        pull("lab_notes", R"([{"id":"a","text":"pulled"}])");
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(1).at(0).toString(), QStringLiteral("lab_notes"));
        QTRY_COMPARE(loaded.size(), 1);
    }

    // A screen holds the lists while a pull writes one: its save joins the
    // pulled list record by record and keeps both sides' changes. A map
    // cannot be joined: a pull over it refuses the save whole.
    void aSaveOverAPullWhileBusyJoinsTheListRecordByRecord()
    {
        store("lab_notes", R"([{"id":"a","text":"x"},{"id":"b","text":"y"}])");
        RecordLists lists(scratch(), table());
        await(lists.load());
        QSignalSpy loaded(&lists, &RecordLists::loaded);
        auto popup = lists.busy();
        pull("lab_notes", R"([{"id":"a","text":"pulled"},{"id":"b","text":"y"},{"id":"c","text":"theirs"}])");
        QVERIFY(!lists.loading());
        QCOMPARE(lists.outdatedKeys(), QSet<QString>{"lab_notes"});

        QVERIFY(lists.update("notes", "b", [](Record& note) { note["text"] = "mine"; }));
        QCOMPARE(lists.insert("notes", parsed(R"({"id":"d","text":"new here"})")), std::string("d"));
        const auto outcome = await(lists.save({QStringLiteral("notes")}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.outdated.join(',')));
        QCOMPARE(outcome.written, QStringList{"lab_notes"});
        const std::map<std::string, std::string> both = {{"a", "pulled"}, {"b", "mine"}, {"c", "theirs"}, {"d", "new here"}};
        const std::optional<Json> saved = parseJson(toStd(stored("lab_notes")));
        QVERIFY(saved && saved->is_array());
        std::map<std::string, std::string> inStore;
        for (const Json& note : *saved)
            inStore[textOf(note, "id")] = textOf(note, "text");
        QCOMPARE(inStore, both);
        QCOMPARE(lists.list("notes").size(), both.size());
        for (const auto& [id, text] : both)
            QCOMPARE(textOf(*lists.find("notes", id), "text"), text);
        QVERIFY(lists.outdatedKeys().isEmpty());
        // Joined, the list is written as it stands by the next save.
        QVERIFY(lists.update("notes", "c", [](Record& note) { note["text"] = "again"; }));
        QVERIFY(await(lists.save({QStringLiteral("notes")})).ok());
        QVERIFY(stored("lab_notes").contains(QStringLiteral(R"({"id":"c","text":"again"})")));

        pull("lab_profile", R"({"name":"theirs"})");
        QVERIFY(lists.setMap("profile", parsed(R"({"name":"mine"})")));
        QVERIFY(lists.update("notes", "a", [](Record& note) { note["text"] = "unsaved"; }));
        const auto refused = await(lists.save({"profile", "notes"}));
        QCOMPARE(refused.outdated, QStringList{"lab_profile"});
        QCOMPARE(refused.notWritten, (QStringList{"lab_profile", "lab_notes"}));
        QCOMPARE(stored("lab_profile"), QStringLiteral(R"({"name":"theirs"})"));
        QVERIFY(!stored("lab_notes").contains(QStringLiteral("unsaved")));

        popup.release();
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(textOf(lists.map("profile"), "name"), std::string("theirs"));
        // The change the refused save named is dropped with it, not left showing.
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("pulled"));
        QVERIFY(lists.outdatedKeys().isEmpty());
    }

    // A pull merged in the store just before the save writes is joined too;
    // a list a restore replaced is not joined but read again.
    void aPullMergedJustBeforeASaveWritesIsJoined()
    {
        store("lab_notes", R"([{"id":"a","text":"x"}])");
        RecordLists lists(scratch(), table());
        await(lists.load());
        QVERIFY(lists.replace("notes", parsed(R"({"id":"a","text":"edited"})")));
        // The pull is merged in the store before the save's write, but is
        // announced only after the save has started.
        auto merging = SyncLedger::mergeFromServer({PulledEntry{LocalDb::kPersonalStore, "lab_notes",
                                                             R"([{"id":"a","text":"x","done":true},{"id":"b"}])",
                                                             Clock::now().toUtc()}},
                                                {});
        auto saving = lists.save({QStringLiteral("notes")});
        QCOMPARE(await(std::move(merging)), 1);
        const auto outcome = await(std::move(saving));
        QCOMPARE(outcome.written, QStringList{"lab_notes"});
        QCOMPARE(stored("lab_notes"), QStringLiteral(R"([{"id":"a","text":"edited","done":true},{"id":"b"}])"));
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("edited"));
        QVERIFY(lists.find("notes", "b"));

        QSignalSpy loaded(&lists, &RecordLists::loaded);
        auto popup = lists.busy();
        StoreEvents::instance().notifyStoreReplaced(QString::fromStdString(scratch().name()));
        pull("lab_notes", R"([{"id":"a","text":"restored"}])");
        QVERIFY(lists.replace("notes", parsed(R"({"id":"a","text":"after the restore"})")));
        QCOMPARE(await(lists.save({QStringLiteral("notes")})).outdated, QStringList{"lab_notes"});
        QVERIFY(!stored("lab_notes").contains(QStringLiteral("after the restore")));
        popup.release();
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("restored"));
    }

    void theInstitutionListsMoveFromTheirOlderPlaceOnce_data()
    {
        QTest::addColumn<QString>("own");  // the institution's own entry; "" for absent
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("moved");
        QTest::newRow("absent: moved over") << QString() << 1 << true;
        QTest::newRow("unreadable: nothing moves") << QStringLiteral("[5]") << 0 << false;
    }
    void theInstitutionListsMoveFromTheirOlderPlaceOnce()
    {
        QFETCH(QString, own);
        QFETCH(int, read);
        QFETCH(bool, moved);
        LocalDb& institution = LocalDb::named(LocalDb::kInstitutionStore);
        await(LocalDb::instance().setString("inst_employees", R"([{"name":"Omar","salary":1000.0}])"));
        if (!own.isEmpty())
            await(institution.setString("employees", toStd(own)));
        const RecordList employees = await(InstitutionDataManager::loadEmployees());
        QCOMPARE(int(employees.size()), read);
        QCOMPARE(await(LocalDb::instance().getString("inst_employees")).has_value(), !moved);
        if (moved) {
            const std::string id = textOf(employees.front(), "id");
            QVERIFY(!id.empty());
            QCOMPARE(stored("employees", institution),
                     withId(R"([{"name":"Omar","salary":1000.0,"id":"ID"}])", id));
            QCOMPARE(textOf(await(InstitutionDataManager::loadEmployees()).front(), "id"), id);
        } else {
            QCOMPARE(stored("employees", institution), own);
        }
    }

    // Each list can be changed and saved once it is read, while the lists
    // after it are still being read; a list not read yet refuses both and
    // its stored text stays as it is.
    void aListHandedOverAsReadIsSavedWhileTheNextIsRead()
    {
        store("lab_notes", R"([{"id":"a","text":"x"}])");
        store("lab_profile", R"({"name":"Lab"})");
        EachAsRead lists;
        QStringList read;
        std::optional<QCoro::Task<ListsSaveOutcome>> notesSave;
        std::optional<QCoro::Task<ListsSaveOutcome>> profileSave;
        connect(&lists, &RecordLists::listRead, this, [&](const QString& word) {
            read << word;
            if (word != QLatin1String("profile"))
                return;
            QVERIFY(lists.loading());
            QVERIFY(lists.readable({QStringLiteral("profile")}));
            QVERIFY(!lists.readable({QStringLiteral("profile"), QStringLiteral("notes")}));
            QCOMPARE(textOf(lists.map("profile"), "name"), std::string("Lab"));
            QVERIFY(!lists.update("notes", "a", [](Record& note) { note["text"] = "early"; }));
            notesSave.emplace(lists.save({QStringLiteral("notes")}));
            QVERIFY(lists.setMap("profile", parsed(R"({"name":"Lab 2"})")));
            profileSave.emplace(lists.save({QStringLiteral("profile")}));
        });
        QSignalSpy loaded(&lists, &RecordLists::loaded);
        await(lists.load());
        QCOMPARE(read, (QStringList{"profile", "notes"}));
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!lists.loading() && lists.readable({QStringLiteral("notes")}));
        QVERIFY(notesSave && profileSave);
        const ListsSaveOutcome refused = await(std::move(*notesSave));
        QCOMPARE(refused.outdated, QStringList{"lab_notes"});
        QCOMPARE(stored("lab_notes"), QStringLiteral(R"([{"id":"a","text":"x"}])"));
        QCOMPARE(await(std::move(*profileSave)).written, QStringList{"lab_profile"});
        QCOMPARE(stored("lab_profile"), QStringLiteral(R"({"name":"Lab 2"})"));
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("x"));
    }

    // After the first load, a pull is read again alone: the lists it did not
    // write stay as they are, changes and all.
    void aPullIsReadAgainAloneByAHolderThatHandsOverAsRead()
    {
        store("lab_notes", R"([{"id":"a","text":"x"}])");
        EachAsRead lists;
        await(lists.load());
        QVERIFY(lists.setMap("profile", parsed(R"({"name":"unsaved"})")));
        QStringList read;
        connect(&lists, &RecordLists::listRead, this, [&](const QString& word) { read << word; });
        QSignalSpy loaded(&lists, &RecordLists::loaded);
        pull("lab_notes", R"([{"id":"a","text":"pulled"}])");
        // The read starts at once; the store may even have answered it.
        QVERIFY(!lists.readable({QStringLiteral("notes")}) || loaded.size() == 1);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(read, QStringList{"notes"});
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("pulled"));
        QCOMPARE(textOf(lists.map("profile"), "name"), std::string("unsaved"));
        QVERIFY(lists.outdatedKeys().isEmpty() && !lists.loading());
    }

    // A pull that lands while a holder that hands over as read reads the
    // list it writes is read before the list is handed over.
    void aPullDuringAHandOverLoadIsReadBeforeTheLoadEnds()
    {
        store("lab_notes", R"([{"id":"a","text":"x"}])");
        EachAsRead lists;
        QSignalSpy loaded(&lists, &RecordLists::loaded);
        auto loading = lists.load();
        pull("lab_notes", R"([{"id":"a","text":"pulled"}])");
        await(std::move(loading));
        QTRY_VERIFY(!lists.loading());
        QVERIFY(lists.outdatedKeys().isEmpty());
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("pulled"));
        QCOMPARE(stored("lab_notes"), QStringLiteral(R"([{"id":"a","text":"pulled"}])"));
    }

    // Both kinds of holder: the lists handed over all at once, and one at a time.
    void aPullThatLandsDuringALoadIsReadBeforeTheLoadEnds_data()
    {
        QTest::addColumn<bool>("eachAsRead");
        QTest::newRow("all at once") << false;
        QTest::newRow("one at a time") << true;
    }
    void aPullThatLandsDuringALoadIsReadBeforeTheLoadEnds()
    {
        QFETCH(bool, eachAsRead);
        store("lab_notes", R"([{"id":"a","text":"x"}])");
        std::unique_ptr<RecordLists> holder =
            eachAsRead ? std::make_unique<EachAsRead>() : std::make_unique<RecordLists>(scratch(), table());
        RecordLists& lists = *holder;
        // The note's text each time the lists are handed over.
        QStringList handedOver;
        connect(&lists, &RecordLists::loaded, &lists,
                [&] { handedOver << toQString(textOf(*lists.find("notes", "a"), "text")); });
        // The worker is held until both are asked for, so that the pull is
        // merged right after the load's first read, whatever the machine's speed.
        QSemaphore held, release;
        (void)QtConcurrent::run(&dbThreadPool(), [&held, &release]() {
            held.release();
            release.acquire();
        });
        held.acquire();
        auto loading = lists.load();
        auto pulling = SyncLedger::mergeFromServer(
            {PulledEntry{LocalDb::kPersonalStore, "lab_notes", R"([{"id":"a","text":"pulled"}])", Clock::now().toUtc()}},
            {});
        // Nothing is changed or saved while the lists are read.
        QVERIFY(!lists.update("notes", "a", [](Record&) {}));
        QCOMPARE(await(lists.save({QStringLiteral("profile")})).outdated, QStringList{"lab_profile"});
        release.release();
        await(std::move(pulling));
        await(std::move(loading));
        // The load read everything again before it handed the lists over
        // (the news of the pull may still start another read after it).
        QCOMPARE(handedOver.value(0), QStringLiteral("pulled"));
        QTRY_VERIFY(!lists.loading());
        QVERIFY(lists.outdatedKeys().isEmpty());
        QCOMPARE(textOf(*lists.find("notes", "a"), "text"), std::string("pulled"));
    }
};

QTEST_GUILESS_MAIN(RecordListsTest)
#include "test_record_lists.moc"
