// Reading a pull's reply, and what this computer sent last coming back
// unread: the stores know what the other side took, the reader leaves such
// an entry's data unread, and the merge then changes and announces nothing.
#include "core/local_db.h"
#include "core/pull_reply.h"
#include "core/server_sync_service.h"
#include "core/store_events.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QSignalSpy>

#include <algorithm>
#include <QTest>

#include <cctype>

using namespace ledgio;
using namespace ledgio::test;

namespace {

const QString kWorkspace = QStringLiteral("LDG-PULL-READ");
const QString kDevice = QStringLiteral("device-read");

// The entries read, one "db/key=data" each, then "complete" or "incomplete".
QString summary(const PullReply& reply)
{
    QStringList parts;
    for (const PulledEntry& entry : reply.entries) {
        parts << QString::fromStdString(entry.dbName + "/" + entry.key + "="
                                        + (entry.leftOut ? std::string("<left out>") : entry.data));
    }
    parts << (reply.complete ? QStringLiteral("complete") : QStringLiteral("incomplete"));
    return parts.join(QLatin1Char(' '));
}

// JSON written with single quotes, for reading's sake.
std::string J(const char* text)
{
    std::string json(text);
    std::replace(json.begin(), json.end(), '\'', '"');
    return json;
}

// The mark a text bears between the quotes of the wire.
TextMark wireMark(const std::string& text)
{
    std::string quoted;
    appendJsonText(text, quoted);
    return TextMark::of(std::string_view(quoted).substr(1, quoted.size() - 2));
}

}  // namespace

class PullReplyTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;

    // Another computer pushes `data` for a key of the main store; the
    // stand-in's answer status.
    int pushFromElsewhere(const char* key, const std::string& data)
    {
        Json blob = Json::object();
        blob["db_name"] = "ledgio";
        blob["key"] = key;
        blob["data"] = data;
        blob["updated_at"] = "2099-01-01T00:00:00.000";
        Json body = Json::object();
        body["workspace_id"] = toStd(kWorkspace);
        body["device_id"] = "device-other";
        body["blobs"] = Json::array({blob});
        return m_standin.send("POST", QStringLiteral("/api/sync/push"), QByteArray::fromStdString(dumpJson(body))).status;
    }

    // Signs this computer in and sends `sales` from here: true once the
    // service took it as this computer's last text of the sales.
    static bool sendSalesFromHere(const std::string& sales)
    {
        LocalDb& store = LocalDb::instance();
        ServerSyncService::setIdentity(kWorkspace, kDevice);
        if (!await(ServerSyncService::pullAndMerge()))
            return false;
        await(store.setString("ledgio_sales", sales));
        return syncSettles() && await(store.ledger().waitingCount()) == 0 && store.ledger().tookLast("ledgio_sales", wireMark(sales));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.syncSignIn = true}));
    }
    void cleanupTestCase() { m_platform.reset(); }

    void init()
    {
        QVERIFY(syncSettles());
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        await(ServerSyncService::resetForLogout());
        wipeStores();
    }

    void readsAsThePlainReader_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("read");
        const std::string entry = J("{'db_name':'ledgio','key':'k','data':'[{\\'id\\':\\'1\\'}]','updated_at':'2024-05-01T10:00:00.000Z'}");
        QTest::newRow("one entry") << QByteArray::fromStdString(J("{'success':true,'blobs':[") + entry + "]}")
                                   << QString::fromStdString(J("ledgio/k=[{'id':'1'}] complete"));
        QTest::newRow("blanks, members in another order, names escaped")
            << QByteArray::fromStdString(" {\n \"blobs\" : [ { \"upd\\u0061ted_at\" : \"2024-05-01T10:00:00Z\", \"data\" : \"a\\\\b\\\"c\\u00e9\" ,"
                          " \"key\":\"k\", \"extra\": [1, {\"x\": \"]\"}], \"db_name\":\"personal\" } ] , \"success\" : true , \"more\": null }\r\n")
            << QString::fromUtf8("personal/k=a\\b\"cé complete");
        QTest::newRow("blobs absent") << QByteArray::fromStdString(J("{'success':true}")) << QStringLiteral("complete");
        QTest::newRow("blobs null") << QByteArray::fromStdString(J("{'success':true,'blobs':null}")) << QStringLiteral("complete");
        QTest::newRow("blobs empty") << QByteArray::fromStdString(J("{'success':true,'blobs':[ ]}")) << QStringLiteral("complete");
        QTest::newRow("blobs not a list") << QByteArray::fromStdString(J("{'success':true,'blobs':3}")) << QStringLiteral("incomplete");
        QTest::newRow("no success") << QByteArray::fromStdString(J("{'blobs':[") + entry + "]}") << QStringLiteral("incomplete");
        QTest::newRow("success false") << QByteArray::fromStdString(J("{'success':false,'blobs':[") + entry + "]}")
                                       << QStringLiteral("incomplete");
        QTest::newRow("success a text") << QByteArray::fromStdString(J("{'success':'true','blobs':[") + entry + "]}")
                                        << QStringLiteral("incomplete");
        QTest::newRow("an element not an entry ends the list")
            << QByteArray::fromStdString(J("{'success':true,'blobs':[") + entry + J(",7,") + entry + "]}")
            << QString::fromStdString(J("ledgio/k=[{'id':'1'}] incomplete"));
        QTest::newRow("data not a text")
            << QByteArray::fromStdString(J("{'success':true,'blobs':[") + entry
                          + J(",{'db_name':'ledgio','key':'n','data':5,'updated_at':'2024-05-01T10:00:00Z'}]}"))
            << QString::fromStdString(J("ledgio/k=[{'id':'1'}] incomplete"));
        QTest::newRow("a member missing")
            << QByteArray::fromStdString(J("{'success':true,'blobs':[{'db_name':'ledgio','key':'n','data':'x'}]}"))
            << QStringLiteral("incomplete");
        QTest::newRow("a time that does not read")
            << QByteArray::fromStdString(J("{'success':true,'blobs':[{'db_name':'ledgio','key':'n','data':'x','updated_at':'soon'}]}"))
            << QStringLiteral("incomplete");
        QTest::newRow("text after the reply") << QByteArray::fromStdString(J("{'success':true,'blobs':[") + entry + "]} x")
                                              << QStringLiteral("incomplete");
        QTest::newRow("cut short") << QByteArray::fromStdString(J("{'success':true,'blobs':[") + entry)
                                   << QStringLiteral("incomplete");
        QTest::newRow("a bad escape in data")
            << QByteArray::fromStdString(J("{'success':true,'blobs':[") + entry
                          + J(",{'db_name':'ledgio','key':'n','data':'\\q','updated_at':'2024-05-01T10:00:00Z'}]}"))
            << QStringLiteral("incomplete");
        QTest::newRow("a raw line break in data")
            << QByteArray::fromStdString("{\"success\":true,\"blobs\":[" + entry
                          + ",{\"db_name\":\"ledgio\",\"key\":\"n\",\"data\":\"a\nb\",\"updated_at\":\"2024-05-01T10:00:00Z\"}]}")
            << QStringLiteral("incomplete");
        QTest::newRow("a bad number after the list")
            << QByteArray::fromStdString(J("{'success':true,'blobs':[") + entry + J("],'n':01}")) << QStringLiteral("incomplete");
        QTest::newRow("not an object") << QByteArray::fromStdString(J("[1,2]")) << QStringLiteral("incomplete");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("incomplete");
    }
    void readsAsThePlainReader()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, read);
        QCOMPARE(summary(readPullReply(std::string_view(body.constData(), std::size_t(body.size())))), read);
    }

    // The data of an entry whose text on the wire bears the mark of what
    // this computer sent last is not read; any other entry is.
    void leavesWhatThisComputerSentLastUnread()
    {
        const std::string sent = J("[{'id':'1','name':'شاي \\'أخضر\\''}]");
        const std::string other = J("[{'id':'2'}]");
        std::string body = J("{'success':true,'blobs':[");
        for (const auto& [key, data] : {std::pair{"sales", sent}, std::pair{"stock", sent}, std::pair{"cash", other}}) {
            body += std::string(key == std::string("sales") ? "" : ",") + J("{'db_name':'ledgio','key':'") + key
                    + J("','data':");
            appendJsonText(data, body);
            body += J(",'updated_at':'2024-05-01T10:00:00Z'}");
        }
        body += "]}";
        std::vector<std::string> asked;
        const SentLast sentLast = [&](const std::string& db, const std::string& key, const TextMark& mark) {
            asked.push_back(db + "/" + key);
            return key != "stock" && mark == wireMark(sent);
        };
        const PullReply reply = readPullReply(body, sentLast);
        QCOMPARE(summary(reply), QString::fromStdString("ledgio/sales=<left out> ledgio/stock=" + sent + " ledgio/cash="
                                                        + other + " complete"));
        QCOMPARE(*reply.entries[0].leftOut, wireMark(sent));
        QCOMPARE(asked, (std::vector<std::string>{"ledgio/sales", "ledgio/stock", "ledgio/cash"}));
    }

    // A reply taken a part at a time, however it is cut, reads as the same
    // reply kept whole, except that what this computer sent last is never
    // kept; a text that passes for it but is another is asked for again.
    void aReplyTakenAsItArrivesReadsAsWhenKeptWhole_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("read");  // the summary, or "asked again"
        const std::string sent = J("[{'id':'1','name':'شاي \'أخضر\' MINE'}]");
        const std::string theirs = J("[{'id':'2','name':'THEIRS'}]");
        const auto entry = [](const std::string& fields) { return J(fields.c_str()); };
        const auto data = [](const std::string& text) {
            std::string quoted;
            appendJsonText(text, quoted);
            return quoted;
        };
        const std::string at = J(",'updated_at':'2024-05-01T10:00:00Z'}");
        const std::string mine = entry("{'db_name':'ledgio','key':'sales','data':") + data(sent) + at;
        const std::string other = entry("{'db_name':'ledgio','key':'stock','data':") + data(theirs) + at;
        const std::string overwritten = entry("{'db_name':'ledgio','key':'sales','data':") + data(theirs) + at;
        const std::string longer = entry("{'db_name':'ledgio','key':'sales','data':") + data(sent + " ") + at;
        const std::string dataFirst = entry("{'data':") + data(sent) + entry(",'db_name':'ledgio','key':'sales'") + at;
        const std::string escapedNames =
            "{\"db_n\\u0061me\":\"ledgio\",\"k\\u0065y\":\"sales\",\"d\\u0061ta\":" + data(sent) + at;
        const auto reply = [](std::initializer_list<std::string> entries) {
            std::string body = J("{'success':true,'blobs':[");
            bool first = true;
            for (const std::string& one : entries) {
                body += (first ? "" : ",") + one;
                first = false;
            }
            return QByteArray::fromStdString(body + "]}");
        };
        const QString left = QStringLiteral("ledgio/sales=<left out>");
        const QString joined = QString::fromStdString("ledgio/stock=" + theirs);
        QTest::newRow("this computer's entry, then another's") << reply({mine, other}) << left + " " + joined + " complete";
        QTest::newRow("another's entry, then this computer's") << reply({other, mine}) << joined + " " + left + " complete";
        QTest::newRow("names escaped") << reply({escapedNames, other}) << left + " " + joined + " complete";
        QTest::newRow("data before the key: read, and known by its mark")
            << reply({dataFirst, other}) << left + " " + joined + " complete";
        // A short text is held whole as it passes: another one is kept.
        QTest::newRow("another computer's text for the key")
            << reply({overwritten, other}) << QString::fromStdString("ledgio/sales=" + theirs) + " " + joined + " complete";
        QTest::newRow("a longer text for the key")
            << reply({longer}) << QString::fromStdString("ledgio/sales=" + sent + " ") + " complete";
        QTest::newRow("this computer's entry twice") << reply({mine, mine}) << left + " " + left + " complete";
        QTest::newRow("cut short in the text left out")
            << QByteArray::fromStdString(J("{'success':true,'blobs':[") + mine.substr(0, mine.size() / 2))
            << QStringLiteral("incomplete");
        QTest::newRow("nothing of this computer's") << reply({other}) << joined + " complete";
        QTest::newRow("success false") << QByteArray::fromStdString(J("{'success':false,'blobs':[") + other + "]}")
                                       << QStringLiteral("incomplete");
    }
    void aReplyTakenAsItArrivesReadsAsWhenKeptWhole()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, read);
        const std::string sent = J("[{'id':'1','name':'شاي \'أخضر\' MINE'}]");
        const SentLast sentLast = [&](const std::string& db, const std::string& key, const TextMark& mark) {
            return db == "ledgio" && key == "sales" && mark == wireMark(sent);
        };
        const PullReplyStream::SentMarks sentMarks = [&](const std::string& db, const std::string& key) {
            return db == "ledgio" && key == "sales" ? std::vector<TextMark>{wireMark(sent)} : std::vector<TextMark>();
        };
        const std::string whole = body.toStdString();
        if (read != QLatin1String("asked again"))
            QCOMPARE(summary(readPullReply(whole, sentLast)), read);
        for (const std::size_t cut : {std::size_t(1), std::size_t(3), std::size_t(64), whole.size() + 1}) {
            PullReplyStream stream(sentMarks);
            for (std::size_t from = 0; from < whole.size(); from += cut)
                stream.add(std::string_view(whole).substr(from, cut));
            if (read.contains(QLatin1String("<left out>")) && !QByteArray(QTest::currentDataTag()).startsWith("data before"))
                QVERIFY2(stream.kept().find("MINE") == std::string::npos, "this computer's text was kept");
            const PullReply reply = readPullReply(stream, sentLast);
            const bool askedAgain = stream.lost() || reply.askAgainWhole;
            QCOMPARE(askedAgain ? QStringLiteral("asked again") : summary(reply), read);
        }
    }

    // A long text is read as the reply arrives, never kept as it came, and
    // reads as the same reply kept whole; one only the general reader reads
    // (an escape of a character's code) is asked for again whole.
    void aLongTextIsReadAsItArrives_data()
    {
        QTest::addColumn<bool>("coded");
        QTest::newRow("plain") << false;
        QTest::newRow("an escape of a character's code") << true;
    }
    void aLongTextIsReadAsItArrives()
    {
        QFETCH(bool, coded);
        Json list = Json::array();
        for (int i = 0; list.size() < 150000; ++i)
            list.push_back(Json{{"id", std::to_string(i)}, {"name", "علبة \"شاي\" أخضر من وهران، رقم " + std::to_string(i)}});
        std::string text = dumpJson(list);
        // A text written as it is may hold a control character, which the
        // wire carries as an escape of its code.
        if (coded)
            text.insert(text.find('"', text.size() / 2), 1, '\x01');
        std::string quoted;
        appendJsonText(text, quoted);
        QVERIFY(quoted.size() > 3 * (std::size_t(4) << 20));
        QCOMPARE(quoted.find("\\u0001") != std::string::npos, coded);
        const std::string body = J("{'success':true,'blobs':[{'db_name':'ledgio','key':'stock','data':") + quoted
                                 + J(",'updated_at':'2024-05-01T10:00:00Z'}]}");
        const PullReply whole = readPullReply(body, {});
        QCOMPARE(whole.entries.size(), std::size_t(1));
        QVERIFY(whole.entries[0].data == text);

        // However the reply is cut: at escapes, inside characters of
        // several bytes, a byte at a time.
        for (const std::size_t cut : {std::size_t(1) << 20, std::size_t(4099), std::size_t(7)}) {
            PullReplyStream stream({});
            for (std::size_t from = 0; from < body.size(); from += cut)
                stream.add(std::string_view(body).substr(from, cut));
            if (!coded)
                QVERIFY2(stream.kept().size() < 1000, "a long text was kept as it came");
            const PullReply reply = readPullReply(stream, {});
            QCOMPARE(stream.lost() || reply.askAgainWhole, coded);
            if (!coded) {
                QCOMPARE(reply.entries.size(), std::size_t(1));
                QVERIFY(reply.entries[0].data == text);
            }
        }
    }

    // A long text is known by its head as it passes: another computer's
    // list whose head is not the one sent is read as it comes from its
    // head, however the reply is cut, and never kept as it came; one known
    // only at its end is asked for again; this computer's own, the copy
    // both held or a text sent since whose answer was lost, is never held
    // past its head.
    void aLongTextIsKnownByItsHead()
    {
        std::string sent = "[";
        for (int i = 0; sent.size() < 3 * TextMark::kHead; ++i)
            sent += J("{'id':'") + std::to_string(i) + J("','name':'شاي MINE'},");
        sent.back() = ']';
        const std::string newOnTop = J("[{'id':'new','name':'THEIRS'},") + sent.substr(1);
        std::string changedBelow = sent;
        changedBelow.replace(changedBelow.size() - 20, 4, "ours");
        std::string sentSince = sent;
        sentSince.replace(sentSince.size() - 40, 4, "mine");
        // One letter changed where the head ends on the wire.
        std::string wire;
        appendJsonText(sent, wire);
        std::size_t last = TextMark::kHead;  // the head's last byte, within the quotes
        while (!std::isalnum(static_cast<unsigned char>(wire[last])))
            --last;
        wire[last] = wire[last] == 'Z' ? 'Y' : 'Z';
        const std::string headChangedAtItsEnd = parseJson(wire)->get<std::string>();
        const SentLast sentLast = [&](const std::string& db, const std::string& key, const TextMark& mark) {
            return db == "ledgio" && key == "sales" && (mark == wireMark(sent) || mark == wireMark(sentSince));
        };
        const PullReplyStream::SentMarks sentMarks = [&](const std::string& db, const std::string& key) {
            return db == "ledgio" && key == "sales" ? std::vector<TextMark>{wireMark(sent), wireMark(sentSince)}
                                                    : std::vector<TextMark>();
        };
        struct Case
        {
            const char* what;
            std::string data;
            const char* read;  // "read", "left out" or "asked again"
        };
        const std::vector<Case> cases = {
            {"this computer's own", sent, "left out"},
            {"sent since, its answer lost", sentSince, "left out"},
            {"a sale on top", newOnTop, "read"},
            {"the head changed at its very end", headChangedAtItsEnd, "read"},
            {"changed below the head", changedBelow, "asked again"},
        };
        for (const Case& c : cases) {
            std::string quoted;
            appendJsonText(c.data, quoted);
            const std::string whole = J("{'success':true,'blobs':[{'db_name':'ledgio','key':'sales','data':") + quoted
                                      + J(",'updated_at':'2024-05-01T10:00:00Z'}]}");
            const std::string expected = "ledgio/sales=" + (std::string_view(c.read) == "read" ? c.data : "<left out>");
            for (const std::size_t cut : {std::size_t(1), std::size_t(7), std::size_t(4096), TextMark::kHead,
                                          whole.size() + 1}) {
                PullReplyStream stream(sentMarks);
                for (std::size_t from = 0; from < whole.size(); from += cut)
                    stream.add(std::string_view(whole).substr(from, cut));
                const PullReply reply = readPullReply(stream, sentLast);
                const QByteArray where = QByteArray(c.what) + ", cut every " + QByteArray::number(qulonglong(cut));
                if (std::string_view(c.read) == "asked again") {
                    QVERIFY2(stream.lost() || reply.askAgainWhole, where);
                    continue;
                }
                QVERIFY2(!stream.lost() && !reply.askAgainWhole, where);
                QVERIFY2(reply.complete && reply.entries.size() == 1, where);
                const PulledEntry& entry = reply.entries.front();
                QVERIFY2(entry.dbName + "/" + entry.key + "=" + (entry.leftOut ? std::string("<left out>") : entry.data)
                             == expected,
                         where);
                QVERIFY2(stream.kept().size() < 200, where);
            }
        }
    }

    // A store knows the text the other side took last for a key while
    // nothing but this computer's own writes touched the key since; an
    // entry left unread as that text changes nothing and announces nothing,
    // and one it no longer knows fails the merge, which writes nothing.
    void aStoreKnowsWhatTheOtherSideTookLast()
    {
        LocalDb& store = LocalDb::instance();
        const std::string text = J("[{'id':'a'}]");
        const TextMark mark = wireMark(text);
        const auto takeIt = [&] {
            await(store.setString("k", text));
            auto waiting = await(store.ledger().waitingChanges());
            QCOMPARE(waiting.size(), std::size_t(1));
            await(store.ledger().markTaken({TakenChange{waiting[0].key, waiting[0].turn, waiting[0].data, mark}}));
            QVERIFY(store.ledger().tookLast("k", mark));
        };
        const auto mergeLeftOut = [&] {
            PulledEntry entry{LocalDb::kMainStore, "k", "", DateTime::fromUtcParts(2030, 1, 1, 0, 0, 0), mark};
            std::vector<PulledEntry> entries;
            entries.push_back(std::move(entry));
            return await(SyncLedger::mergeFromServer(std::move(entries), {}));
        };
        QSignalSpy announced(&StoreEvents::instance(), &StoreEvents::serverWrote);

        takeIt();
        QVERIFY(!store.ledger().tookLast("k", wireMark(text + " ")));
        QVERIFY(!store.ledger().tookLast("other", mark));
        QCOMPARE(mergeLeftOut(), 0);
        // Written here since: still nothing to do, the change waits on.
        await(store.setString("k", J("[{'id':'a'},{'id':'b'}]")));
        QVERIFY(store.ledger().tookLast("k", mark));
        QCOMPARE(mergeLeftOut(), 0);
        QCOMPARE(QString::fromStdString(*await(store.getString("k"))), QString::fromStdString(J("[{'id':'a'},{'id':'b'}]")));
        QCOMPARE(await(store.ledger().waitingCount()), 1);
        QCOMPARE(announced.size(), 0);

        // Whatever else touches the key makes the store forget.
        const std::vector<std::pair<const char*, std::function<void()>>> forgetting = {
            {"written from the server", [&] { await(store.setStringFromServer("k", "[]", DateTime::fromUtcParts(2024, 1, 1, 0, 0, 0))); }},
            {"removed", [&] { await(store.remove("k")); }},
            {"imported", [&] { await(store.importAll(Json{{"k", text}})); }},
            {"wiped", [&] { await(store.wipeAll()); }},
            {"merged from a pull", [&] {
                 std::vector<PulledEntry> entries;
                 entries.push_back(PulledEntry{LocalDb::kMainStore, "k", text, DateTime::fromUtcParts(2030, 1, 1, 0, 0, 0)});
                 await(SyncLedger::mergeFromServer(std::move(entries), {}));
             }},
        };
        for (const auto& [what, change] : forgetting) {
            takeIt();
            change();
            QVERIFY2(!store.ledger().tookLast("k", mark), what);
            const auto before = await(store.getString("k"));
            bool failed = false;
            try {
                mergeLeftOut();
            } catch (const std::exception&) {
                failed = true;
            }
            QVERIFY2(failed, what);
            QVERIFY2(await(store.getString("k")) == before, what);
        }
    }

    // Signed in: what a save run or any other write leaves in the store goes
    // out written exactly as the JSON writer writes it, long texts too (they
    // are written a part at a time), and is known by its mark when it comes
    // back.
    void aSendWritesEveryTextAsTheJsonWriterDoes_data()
    {
        QTest::addColumn<QString>("how");  // "run": a save run; "set": a text written as it is
        QTest::addColumn<QByteArray>("text");
        const std::size_t part = 1 << 20;
        const auto longWith = [part](std::string_view across) {
            std::string text = "[{\"id\":\"1\",\"n\":\"";
            text.append(part - text.size() - 1, 'x');
            text += across;
            text += "\"}]";
            return QByteArray::fromStdString(text);
        };
        QTest::newRow("short") << "run" << QByteArray::fromStdString(J("[{'id':'1','name':'علبة \\'شاي\\''}]"));
        QTest::newRow("long, two-byte character across a part's end") << "run" << longWith("ééé");
        QTest::newRow("long, three-byte character across a part's end") << "run" << longWith("€€€");
        QTest::newRow("long, four-byte character across a part's end") << "run" << longWith("😀😀");
        QTest::newRow("long, escapes across a part's end") << "run" << longWith("\\\"\\n\\t\\u0001");
        QTest::newRow("long, broken character across a part's end") << "set" << longWith("\xC3\x28\xE2\x82");
        QTest::newRow("long, written as it is") << "set" << longWith("a\"b\nc");
        // Long enough that what was written of it is let go of along the way.
        std::string many = "[";
        for (int i = 0; many.size() < 9 * part; ++i)
            many += (i ? ",{\"id\":\"" : "{\"id\":\"") + std::to_string(i) + "\",\"name\":\"علبة \\\"شاي\\\" " + std::to_string(i) + "\"}";
        many += "]";
        QTest::newRow("long, many parts") << "run" << QByteArray::fromStdString(many);
    }
    void aSendWritesEveryTextAsTheJsonWriterDoes()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, text);
        LocalDb& store = LocalDb::instance();
        ServerSyncService::setIdentity(kWorkspace, kDevice);
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QVERIFY(syncSettles());
        const std::string stored = text.toStdString();
        if (how == QLatin1String("run")) {
            std::vector<ValueToSave> run;
            const std::optional<Json> value = parseJson(stored);
            QVERIFY(value);
            run.push_back({"ledgio_sales", *value});
            QCOMPARE(await(store.saveRunIfChanged(std::move(run))), std::vector<bool>{true});
            QCOMPARE(await(store.getString("ledgio_sales")), std::optional<std::string>(stored));
        } else {
            await(store.setString("ledgio_sales", stored));
        }
        QVERIFY(syncSettles());
        QCOMPARE(await(store.ledger().waitingCount()), 0);
        const Json pushes = m_standin.requestsTo(QStringLiteral("/api/sync/push"));
        QVERIFY(!pushes.empty());
        const std::string body = pushes.back().at("body").get<std::string>();
        const std::string expected = "\"key\":\"ledgio_sales\",\"data\":" + dumpJson(Json(stored)) + ",\"updated_at\":\""
                                     + *await(store.getUpdatedAt("ledgio_sales")) + "\"}";
        QVERIFY2(body.find(expected) != std::string::npos, body.substr(0, 200).c_str());
        QVERIFY(store.ledger().tookLast("ledgio_sales", wireMark(stored)));
        ServerSyncService::stop();
    }

    // Signed in: a pull that brings back what this computer sent leaves it
    // as it is, announces nothing, and a later text from elsewhere is read.
    void aPullBringingBackThisComputersSendChangesNothing()
    {
        LocalDb& store = LocalDb::instance();
        const std::string mine = J("[{'id':'1','name':'علبة \\'شاي\\''}]");
        QVERIFY(sendSalesFromHere(mine));
        // What the service took is known by its mark after a new start too.
        await(LocalDb::closeAll());
        QVERIFY(await(store.getString("ledgio_sales")));
        QVERIFY(store.ledger().tookLast("ledgio_sales", wireMark(mine)));

        QSignalSpy announced(&StoreEvents::instance(), &StoreEvents::serverWrote);
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QVERIFY(syncSettles());
        QCOMPARE(announced.size(), 0);
        QCOMPARE(QString::fromStdString(*await(store.getString("ledgio_sales"))), QString::fromStdString(mine));
        QCOMPARE(await(store.ledger().waitingCount()), 0);

        // Another computer's text for the key is read and written.
        const std::string theirs = J("[{'id':'1','name':'علبة \\'شاي\\''},{'id':'2'}]");
        QCOMPARE(pushFromElsewhere("ledgio_sales", theirs), 200);
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QVERIFY(syncSettles());
        QCOMPARE(QString::fromStdString(*await(store.getString("ledgio_sales"))), QString::fromStdString(theirs));
        QVERIFY(!store.ledger().tookLast("ledgio_sales", wireMark(mine)));
        QCOMPARE(announced.size(), 1);
        // Both sides now hold their text: pulled again (the next pull asks
        // from a little before this one), it passes unread and changes
        // nothing, after a new start too.
        QVERIFY(store.ledger().tookLast("ledgio_sales", wireMark(theirs)));
        await(LocalDb::closeAll());
        QVERIFY(!store.ledger().tookLast("ledgio_sales", wireMark(theirs)));
        QVERIFY(await(store.getString("ledgio_sales")));
        QVERIFY(store.ledger().tookLast("ledgio_sales", wireMark(theirs)));
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QVERIFY(syncSettles());
        QCOMPARE(announced.size(), 1);
        QCOMPARE(QString::fromStdString(*await(store.getString("ledgio_sales"))), QString::fromStdString(theirs));

        // A list joined with a change made here.
        const std::string here = J("[{'id':'3'},{'id':'1','name':'علبة \\'شاي\\''},{'id':'2'}]");
        await(store.setString("ledgio_sales", here));
        QVERIFY(syncSettles());
        const std::string theirsAgain = J("[{'id':'4'},{'id':'1','name':'علبة \\'شاي\\''},{'id':'2'}]");
        QCOMPARE(pushFromElsewhere("ledgio_sales", theirsAgain), 200);
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QCOMPARE(QString::fromStdString(*await(store.getString("ledgio_sales"))),
                 QString::fromStdString(J("[{'id':'4'},{'id':'3'},{'id':'1','name':'علبة \\'شاي\\''},{'id':'2'}]")));
        ServerSyncService::stop();
    }

    // Signed in: in one reply, this computer's own entry is left as it is
    // while another computer's entry is joined, from the one request; when
    // another computer wrote over this computer's key, its text is joined
    // too, the reply being asked for again.
    void aPullJoinsAnotherComputersEntryBesideThisComputersOwn()
    {
        LocalDb& store = LocalDb::instance();
        const std::string mine = J("[{'id':'1','name':'علبة'}]");
        QVERIFY(sendSalesFromHere(mine));
        const std::string theirStock = J("[{'id':'s1','quantity':4}]");
        QCOMPARE(pushFromElsewhere("ledgio_inventory", theirStock), 200);

        QSignalSpy announced(&StoreEvents::instance(), &StoreEvents::serverWrote);
        const auto pullsBefore = m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size();
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QVERIFY(syncSettles());
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size(), pullsBefore + 1);
        QCOMPARE(QString::fromStdString(*await(store.getString("ledgio_inventory"))), QString::fromStdString(theirStock));
        QCOMPARE(QString::fromStdString(*await(store.getString("ledgio_sales"))), QString::fromStdString(mine));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.at(0).at(1).toString(), QStringLiteral("ledgio_inventory"));
        QVERIFY(store.ledger().tookLast("ledgio_sales", wireMark(mine)));

        // Another computer's text of the same length takes the place of
        // this computer's on the service: it is joined all the same, from
        // the one reply (a text this short is held whole as it passes).
        std::string theirSales = mine;
        theirSales.replace(theirSales.find('1'), 1, "2");
        QCOMPARE(theirSales.size(), mine.size());
        QCOMPARE(pushFromElsewhere("ledgio_sales", theirSales), 200);
        const auto pullsThen = m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size();
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QVERIFY(syncSettles());
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size(), pullsThen + 1);
        // Their list lacks this computer's sale, which never reached them:
        // it stays beside theirs.
        QCOMPARE(QString::fromStdString(*await(store.getString("ledgio_sales"))),
                 QString::fromStdString(J("[{'id':'2','name':'علبة'},{'id':'1','name':'علبة'}]")));
        QVERIFY(!store.ledger().tookLast("ledgio_sales", wireMark(mine)));
        ServerSyncService::stop();
    }
};

QTEST_GUILESS_MAIN(PullReplyTest)
#include "test_pull_reply.moc"
