// The synchronisation and service clients against the loopback stand-in.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/db_worker.h"
#include "core/http_client.h"
#include "core/ledgio_api.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "core/sync_progress.h"
#include "core/sync_auth.h"
#include "shell/ledgio_main.h"
#include "support/raw_http_server.h"
#include "support/standin.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QDir>
#include <QFloat16>
#include <QScopeGuard>
#include <QTest>
#include <thread>
#include <atomic>
#include <optional>
#include <QTimer>
#include <QSemaphore>
#include <QNetworkRequest>

#include <chrono>
#include <utility>

#include <sqlite3.h>

using namespace ledgio;
using namespace ledgio::test;
using namespace std::chrono_literals;

namespace {
const QString kWorkspace = QStringLiteral("LDG-AAAA-BBBB");
const QString kDevice = QStringLiteral("device-1");

// Gives a null QString for a value that is not a string. That compares equal to an empty one, so a
// comparison with a non-empty expected text fails as an ordinary mismatch instead of throwing from
// get().
QString text(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Reads through LocalDb::instance() alone, so an entry of a named store such as "personal" has to
// be checked on that store. The "<absent>" mark keeps a missing key apart from a key that holds an
// empty text.
QString stored(const char* key)
{
    const auto value = await(LocalDb::instance().getString(key));
    return value ? QString::fromStdString(*value) : QStringLiteral("<absent>");
}
}  // namespace

class SyncTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;

    // Returns once the merge has finished, with whether the pull succeeded. A send the pull asks
    // for may still be running then.
    bool pull() { return await(ServerSyncService::pullAndMerge()); }
    // The time the next pull starts from. It is empty until a pull succeeds, and a pull that fails
    // must leave it as it was.
    std::optional<QString> marker() { return m_platform->preferences->getString("lastServerSyncAt"); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.apiSignIn = true, .syncSignIn = true}));
    }
    void cleanupTestCase() { m_platform.reset(); }

    // The state put back here lives in process-wide services, so it would otherwise pass from test
    // to test: pulledOnce() must read false again, the grant must be gone and the stores empty.
    // The identity is given after the logout reset, so that a test starts with one whatever that
    // reset clears.
    void init()
    {
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        await(ServerSyncService::resetForLogout());
        await(SyncAuth::saveGrant(QString()));
        wipeStores();
        ServerSyncService::setIdentity(kWorkspace, kDevice);
        // A refused push is tried again after a pause; these tests count
        // the pushes made before it.
        ServerSyncService::retryPause() = std::chrono::minutes(1);
    }
    // Runs after a failed test too, where the early return of a failed check has skipped the rest
    // of the body. A clock left fixed would give the next test's writes and pulls the wrong time.
    void cleanup() { Clock::setFixed(std::nullopt); }

    void theFirstPullAsksForEverythingAndKeepsTheTimeItLeft()
    {
        const DateTime sentAt = DateTime::fromUtcParts(2024, 5, 1, 10, 0, 0);
        Clock::setFixed(sentAt);
        // The clock moves on while the reply is on its way.
        QVERIFY(m_standin.script("GET", "/api/sync/pull", 200, Json{{"success", true}, {"blobs", Json::array()}}, 400));
        // 3'600'000'000 microseconds are one hour. The timer fires 100 ms into a reply held back
        // for 400 ms, so the pull starts at 10:00 and ends at 11:00 by this clock. The marker
        // checked below must be 10:00: the time is taken before the request, since an entry that
        // reaches the service during the pull may not be in its reply.
        QTimer::singleShot(100, [] { Clock::advance(3'600'000'000LL); });
        QVERIFY(pull());
        const Json pulls = m_standin.requestsTo("/api/sync/pull");
        QCOMPARE(pulls.size(), std::size_t(1));
        // With no marker stored, the pull asks from this fixed early date, which amounts to asking
        // for everything.
        QCOMPARE(text(pulls[0]["query"]["since"]), QStringLiteral("2000-01-01T00:00:00.000Z"));
        QCOMPARE(text(pulls[0]["query"]["workspace_id"]), kWorkspace);
        QCOMPARE(marker().value(), QStringLiteral("2024-05-01T10:00:00.000Z"));

        // The next pull asks from a little before there: an entry received
        // while the last pull was under way is not missed.
        QVERIFY(pull());
        // The start is worked out from the marker and not from the clock, which stands at 11:00 by
        // now: 10:00 less five minutes gives 09:55.
        QCOMPARE(text(m_standin.requestsTo("/api/sync/pull")[1]["query"]["since"]),
                 QStringLiteral("2024-05-01T09:55:00.000Z"));
    }

    // The merge compares instants to the microsecond, and a tie goes to the local value. Local
    // time is 10:15:30.123456 here: "equal" arrives with that same instant and stays local, while
    // "later" arrives with .123457 and is replaced.
    void mergeKeepsTheLaterTime()
    {
        const DateTime local = DateTime::fromLocalParts(2024, 5, 1, 10, 15, 30, 123456);
        Clock::setFixed(local);
        for (const char* key : {"equal", "later", "unparsable"})
            await(LocalDb::instance().setString(key, "local"));
        // Written again as if it had come from the server, so this key no longer waits to be sent.
        // The check on the push at the end depends on that, as it expects "equal" alone.
        await(LocalDb::instance().setStringFromServer("unparsable", "local", local));
        // Both seeded times are written in UTC although the local one was made from local parts,
        // so the comparison has to be between instants. Comparing the texts would go wrong in any
        // zone other than UTC.
        const std::string sameInstantUtc = local.toUtc().toIso();
        const std::string oneMicroLater = local.addMicros(1).toUtc().toIso();
        QVERIFY(m_standin.seed(kWorkspace, Json::array({
            Standin::blob("ledgio", "equal", "server", sameInstantUtc),
            Standin::blob("ledgio", "later", "server", oneMicroLater),
            Standin::blob("ledgio", "missing", "server", sameInstantUtc),
            Standin::blob("elsewhere", "stray", "server", oneMicroLater),
            Standin::blob("personal", "budget", "12.0", oneMicroLater),
        })));
        Clock::setFixed(std::nullopt);
        QVERIFY(pull());
        QCOMPARE(stored("equal"), QStringLiteral("local"));
        QCOMPARE(stored("later"), QStringLiteral("server"));
        QCOMPARE(stored("missing"), QStringLiteral("server"));
        QCOMPARE(stored("stray"), QStringLiteral("<absent>"));
        // The entry keeps the server's time exactly as received, not the time of the merge.
        // Stamping it with the current time would make the pulled value look newer than it is in
        // later comparisons.
        QCOMPARE(QString::fromStdString(await(LocalDb::instance().getUpdatedAt("later")).value()),
                 QString::fromStdString(oneMicroLater));
        QCOMPARE(await(LocalDb::named("personal").loadDouble("budget")), 12.0);
        // Pulled entries are not pushed back; the local write that stayed goes out.
        QTRY_COMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(1));
        // Three keys were written here before the pull. "later" was replaced by the server's value
        // and "unparsable" was marked as coming from the server, which leaves one entry to send.
        const Json push = Json::parse(m_standin.requestsTo("/api/sync/push")[0]["body"].get<std::string>());
        QCOMPARE(push["blobs"].size(), std::size_t(1));
        QCOMPARE(text(push["blobs"][0]["key"]), QStringLiteral("equal"));
    }

    // The server's time lies in the year 2000, far before the local write, so an ordinary
    // comparison would keep "local". The server's value can win here only because the local time
    // does not parse.
    void aLocalTimeThatCannotBeReadIsReplaced()
    {
        await(LocalDb::instance().setString("k", "local"));
        {
            // A second connection to the database file puts the bad time in place, past the
            // store's own writing code. It is closed again before the pull, so that it cannot hold
            // a lock while the merge writes.
            sqlite3* db = nullptr;
            const QString path = QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db");
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            sqlite3_busy_timeout(db, 60000);  // the store may be writing what it sends
            QCOMPARE(sqlite3_exec(db, "UPDATE kv_blobs SET updated_at = 'garbage' WHERE key = 'k'", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        QVERIFY(m_standin.seed(kWorkspace, Json::array({Standin::blob("ledgio", "k", "server", "2000-01-02T00:00:00.000Z")})));
        QVERIFY(pull());
        QCOMPARE(stored("k"), QStringLiteral("server"));
    }

    // Entries are merged in the order of the reply, and the unreadable time of "second" ends the
    // pull. "first" stays stored, "third" is not reached, and the marker stays unset so that the
    // next pull asks for the whole range again.
    void aBrokenPullKeepsWhatCameBeforeAndOpensNoPushes()
    {
        QVERIFY(m_standin.script("GET", "/api/sync/pull", 200,
                                 Json{{"success", true},
                                      {"blobs", Json::array({Standin::blob("ledgio", "first", "[1]", "2024-01-01T00:00:00.000Z"),
                                                             Standin::blob("ledgio", "second", "[2]", "yesterday"),
                                                             Standin::blob("ledgio", "third", "[3]", "2024-01-01T00:00:00.000Z")})}}));
        QVERIFY(!pull());
        QCOMPARE(stored("first"), QStringLiteral("[1]"));
        QCOMPARE(stored("third"), QStringLiteral("<absent>"));
        QVERIFY(!marker().has_value());
        QVERIFY(!ServerSyncService::pulledOnce());

        // Until one pull has succeeded, a local write is stored but not sent. Sending earlier
        // could put this computer's value over a newer one on the service that it has not yet
        // seen.
        await(LocalDb::instance().setString("ledgio_sales", "[]"));
        QVERIFY(neverWithin([&] { return !m_standin.requestsTo("/api/sync/push").empty(); }));

        // After a good pull every write goes out, one entry each.
        QVERIFY(pull());
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":5.0}])"));
        // The "[]" written while pushes were held back was still waiting when the pull succeeded,
        // and the same key was then written again. One push goes out, and it carries the later
        // text.
        QTRY_COMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(1));
        const Json push = Json::parse(m_standin.requestsTo("/api/sync/push")[0]["body"].get<std::string>());
        QCOMPARE(push["blobs"].size(), std::size_t(1));
        QCOMPARE(text(push["blobs"][0]["key"]), QStringLiteral("ledgio_sales"));
        QCOMPARE(text(push["blobs"][0]["data"]), QStringLiteral(R"([{"total":5.0}])"));
        // A local write is stamped in local time without the UTC mark, unlike the "since" of a
        // pull, which ends in Z. Code that compares the two has to parse them first.
        QVERIFY(!text(push["blobs"][0]["updated_at"]).endsWith(QLatin1Char('Z')));

        // A refused push changes nothing here; the change is sent again.
        QVERIFY(m_standin.script("POST", "/api/sync/push", 500, Json{{"success", false}}));
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":6.0}])"));
        QTRY_VERIFY(m_standin.requestsTo("/api/sync/push").size() >= 2);
        const Json refused = Json::parse(m_standin.requestsTo("/api/sync/push")[1]["body"].get<std::string>());
        QCOMPARE(text(refused["blobs"][0]["data"]), QStringLiteral(R"([{"total":6.0}])"));
        QCOMPARE(stored("ledgio_sales"), QStringLiteral(R"([{"total":6.0}])"));
        // init() set the pause to a minute so that no retry disturbs the counts above. It is
        // shortened now, and requestSend() asks for the send at once instead of waiting for a
        // retry already timed with the longer pause.
        ServerSyncService::retryPause() = std::chrono::milliseconds(50);
        ServerSyncService::requestSend();  // as the retry timer or the next start does
        QTRY_COMPARE(await(LocalDb::instance().ledger().waitingCount()), 0);
        QCOMPARE(text(m_standin.entries(kWorkspace)[0]["data"]), QStringLiteral(R"([{"total":6.0}])"));
    }

    void theListsOfOneSaveGoOutTogetherAfterTheyAreWritten()
    {
        QVERIFY(pull());
        // Sent by itself first, so that the same value in the later run counts as unchanged.
        await(LocalDb::instance().setString("ledgio_customers", R"([{"name":"C"}])"));
        QTRY_COMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(1));

        // A run that fails part-way is neither written nor pushed.
        {
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"));
            // The refused value comes second in the run. Finding "ledgio_sales" absent afterwards
            // shows that the value ahead of it was undone too: a run is stored whole or not at
            // all.
            saboteur.refuseWrites("ledgio_inventory");
            std::vector<ValueToSave> run;
            run.push_back({"ledgio_sales", Json::parse(R"([{"total":1.0}])")});
            run.push_back({"ledgio_inventory", Json::parse(R"([{"name":"T","sold":1}])")});
            QVERIFY_THROWS_EXCEPTION(SaveRunError, await(LocalDb::instance().saveRunIfChanged(std::move(run))));
        }
        QCOMPARE(stored("ledgio_sales"), QStringLiteral("<absent>"));

        // The first run was moved from, so it is built anew. The saboteur went out of scope with
        // the block above, and writes to the inventory are accepted again.
        std::vector<ValueToSave> run;
        run.push_back({"ledgio_sales", Json::parse(R"([{"total":1.0}])")});
        run.push_back({"ledgio_customers", Json::parse(R"([{"name":"C"}])")});  // unchanged: not pushed again
        run.push_back({"ledgio_inventory", Json::parse(R"([{"name":"T","sold":1}])")});
        await(LocalDb::instance().saveRunIfChanged(std::move(run)));
        // Two pushes in all: the customers on their own, then this run. A push for the failed run
        // would make it three.
        QTRY_COMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(2));
        const Json push = Json::parse(m_standin.requestsTo("/api/sync/push")[1]["body"].get<std::string>());
        // The products' count moves go with them.
        QCOMPARE(push["blobs"].size(), std::size_t(3));
        QCOMPARE(text(push["blobs"][0]["key"]), QStringLiteral("ledgio_sales"));
        QCOMPARE(text(push["blobs"][0]["data"]), stored("ledgio_sales"));
        QCOMPARE(text(push["blobs"][1]["key"]), QStringLiteral("ledgio_inventory"));
        QCOMPARE(text(push["blobs"][1]["data"]), stored("ledgio_inventory"));
        QCOMPARE(text(push["blobs"][2]["key"]), QStringLiteral("ledgio_inventory.moves"));
        QCOMPARE(text(push["blobs"][2]["data"]), stored("ledgio_inventory.moves"));
        // One time for the whole run lets another computer see the sale and the stock it changed
        // as one save.
        QCOMPARE(push["blobs"][0]["updated_at"], push["blobs"][1]["updated_at"]);
    }

    // While the once-only push of every store is read and sent, the writes
    // that wait are not sent by another push as well; they go once it ends,
    // if it did not carry them.
    void theOnceOnlyPushHoldsTheOtherSendsBack()
    {
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":1.0}])"));
        // The hold lasts as long as the object does. Keeping it in an optional lets reset() end it
        // at a chosen moment, and ending it must itself start the send, as nothing else asks for
        // one after that.
        std::optional<ServerSyncService::InitialPushHold> held;
        held.emplace();
        QVERIFY(pull());  // a pull asks for the send of what waits
        QVERIFY(neverWithin([&] { return !m_standin.requestsTo("/api/sync/push").empty(); }));
        // The write was held back, not dropped: it still counts as waiting, and goes out once the
        // hold ends.
        QCOMPARE(await(LocalDb::instance().ledger().waitingCount()), 1);
        held.reset();
        QTRY_COMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(1));
        QTRY_COMPARE(await(LocalDb::instance().ledger().waitingCount()), 0);
    }

    void writesOfAKeyThatFollowCloselyGoAsOnePushOfItsLatestText()
    {
        QVERIFY(pull());
        // Without this wait, the send that the pull asked for could pick up the first write at
        // once and make two pushes where one is expected.
        QVERIFY(syncSettles());  // the send that follows a pull
        // Far longer than two writes take on a busy machine.
        const auto pause = std::exchange(ServerSyncService::sendPause(), std::chrono::milliseconds(3000));
        // sendPause() is shared by the whole process. The guard puts the old value back even when
        // a failed check returns early.
        const auto restore = qScopeGuard([pause] { ServerSyncService::sendPause() = pause; });
        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"s1","total":1.0}])"));
        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"s1","total":2.0}])"));
        // A write that waits out the pause already counts as busy, and syncSettles() below relies
        // on that: it must not return before the held push has gone.
        QVERIFY(ServerSyncService::busy());
        QVERIFY(syncSettles());
        const Json pushes = m_standin.requestsTo("/api/sync/push");
        QCOMPARE(pushes.size(), std::size_t(1));
        const Json push = Json::parse(pushes[0]["body"].get<std::string>());
        QCOMPARE(push["blobs"].size(), std::size_t(1));
        QCOMPARE(text(push["blobs"][0]["data"]), QStringLiteral(R"([{"id":"s1","total":2.0}])"));
        QCOMPARE(await(LocalDb::instance().ledger().waitingCount()), 0);
    }

    // A long text is let go once written into the push: what both sides
    // then hold is read back out of the body sent, byte for byte whatever
    // the text holds that the body escapes, short or kept in pieces.
    void whatBothHoldAfterAPushIsTheTextSent_data()
    {
        QTest::addColumn<int>("records");
        // A record takes about 60 bytes, so 60000 of them make roughly 3.6 MB, while three stay
        // under 200 bytes. The two rows take the two ways of keeping the text of a push.
        QTest::newRow("short, kept whole") << 3;
        QTest::newRow("long, read back from the body") << 60000;
    }
    void whatBothHoldAfterAPushIsTheTextSent()
    {
        QFETCH(int, records);
        QVERIFY(pull());
        QVERIFY(syncSettles());
        // This local variable hides the helper text() for the rest of the function.
        std::string text = "[";
        for (int i = 0; i < records; ++i) {
            // The line break and tab between records are plain JSON whitespace. Parsing the list
            // and writing it out again would lose them, so the comparison at the end passes only
            // if the original bytes were kept.
            text += i ? ",\r\n\t" : "";
            // Quotes, a backslash, a tab and a DEL inside the name: the body escapes them.
            text += "{\"id\":\"" + std::to_string(i) + "\",\"name\":\"شاي \\\"أخضر\\\" \\\\ 🍵 \\t /\x7f\"}";
        }
        text += "]";
        // Checks the test's own input: if the escapes above did not make valid JSON, a failure
        // further down would say nothing about the push.
        QVERIFY(parseJson(text));
        await(LocalDb::instance().setString("ledgio_sales", text));
        QVERIFY(syncSettles());
        QCOMPARE(await(LocalDb::instance().ledger().waitingCount()), 0);
        QVERIFY(await(LocalDb::instance().ledger().syncedCopy("ledgio_sales")) == text);
    }

    // A send the service took whose answer never came (here: the service
    // answered 500 after taking what was sent): the pull that brings the
    // long text back passes it as it arrives, as the text this side holds,
    // at once or after a restart, and does not ask for the reply again.
    // Written again here since, the text is read after all. Either way it
    // becomes what both hold, and is no other computer's change.
    void aSendWhoseAnswerWasLostComesBackWithoutAskingTwice_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("writtenSince");
        QTest::newRow("at once") << false << false;
        QTest::newRow("after a restart") << true << false;
        QTest::newRow("written again since") << false << true;
    }
    void aSendWhoseAnswerWasLostComesBackWithoutAskingTwice()
    {
        QFETCH(bool, restart);
        QFETCH(bool, writtenSince);
        QVERIFY(pull());
        QVERIFY(syncSettles());
        // Long, and changed only after the head by which a text passing is
        // first told apart.
        const auto salesOf = [](const std::string& last) {
            // 3000 records that are the same in each version apart from the note of the last one,
            // so two versions differ only near their end.
            std::string text = "[";
            for (int i = 0; i < 3000; ++i)
                text += (i ? "," : "") + ("{\"id\":\"s" + std::to_string(i) + "\",\"note\":\"")
                        + (i == 2999 ? last : "sale " + std::to_string(i)) + "\"}";
            return text + "]";
        };
        const std::string both = salesOf("first");
        await(LocalDb::instance().setString("ledgio_sales", both));
        QVERIFY(syncSettles());
        QVERIFY(await(LocalDb::instance().ledger().syncedCopy("ledgio_sales")) == both);

        const std::size_t pushes = m_standin.requestsTo("/api/sync/push").size();
        QVERIFY(m_standin.script("POST", "/api/sync/push", 500, Json::object()));
        const std::string sent = salesOf("second, \"quoted\"");
        await(LocalDb::instance().setString("ledgio_sales", sent));
        QVERIFY(syncSettles());
        const Json pushed = m_standin.requestsTo("/api/sync/push");
        // Exactly one more push: the retry is a minute away, so the refused change stays waiting
        // while the pull runs.
        QCOMPARE(pushed.size(), pushes + 1);
        const Json body = Json::parse(pushed[pushes]["body"].get<std::string>());
        QCOMPARE(body["blobs"].size(), std::size_t(1));
        // The data is taken from the recorded body, so it is the very text that was sent. Its time
        // is set one second (1'000'000 microseconds) ahead, so that it counts as later than the
        // write made just above.
        QVERIFY(m_standin.seed(kWorkspace, Json::array({Standin::blob(
                                               "ledgio", "ledgio_sales", body["blobs"][0]["data"].get<std::string>(),
                                               Clock::nowUtc().addMicros(1'000'000).toIso())})));
        // What the store must hold after the pull. A write made since the send stays on top, so
        // the text that comes back must not replace it.
        const std::string held = writtenSince ? salesOf("third") : sent;
        if (writtenSince)
            await(LocalDb::instance().setString("ledgio_sales", held));
        if (restart) {
            // Opened again as a start opens it, its lists read before the pull.
            await(LocalDb::closeAll());
            QCOMPARE(stored("ledgio_sales"), QString::fromStdString(held));
        }

        const std::size_t pulls = m_standin.requestsTo("/api/sync/pull").size();
        QVERIFY(pull());
        // Left unchecked for the row written again since, where the text has to be read after all
        // and a further request is allowed.
        if (!writtenSince)
            QCOMPARE(m_standin.requestsTo("/api/sync/pull").size(), pulls + 1);
        QCOMPARE(stored("ledgio_sales"), QString::fromStdString(held));
        // The same for all three rows: what both sides hold is the text sent, even where the store
        // has moved on to "third".
        QVERIFY(await(LocalDb::instance().ledger().syncedCopy("ledgio_sales")) == sent);
        // The text coming back stands in for the lost answer and clears the waiting entry. A newer
        // write has not reached the service, so it keeps waiting: one entry.
        QCOMPARE(await(LocalDb::instance().ledger().waitingCount()), writtenSince ? 1 : 0);
        QVERIFY(await(LocalDb::instance().ledger().receivedChanges()).empty());
    }

    // Quitting sends at once what waits for writes to pause.
    void aWriteHeldForAPauseIsSentWhenQuitting()
    {
        QVERIFY(pull());
        QVERIFY(syncSettles());
        const std::size_t before = m_standin.requestsTo("/api/sync/push").size();
        // Held far longer than quitting waits.
        const auto pause = std::exchange(ServerSyncService::sendPause(), std::chrono::milliseconds(600'000));
        const auto longest = std::exchange(ServerSyncService::longestSendDelay(), std::chrono::milliseconds(600'000));
        const auto restore = qScopeGuard([pause, longest] {
            ServerSyncService::sendPause() = pause;
            ServerSyncService::longestSendDelay() = longest;
        });
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":3.0}])"));
        QVERIFY(ServerSyncService::busy());
        finishPendingWork(LEDGIO_TEST_WAIT_MS);
        const Json pushes = m_standin.requestsTo("/api/sync/push");
        QCOMPARE(pushes.size(), before + 1);
        const Json push = Json::parse(pushes[before]["body"].get<std::string>());
        QCOMPARE(text(push["blobs"][0]["data"]), QStringLiteral(R"([{"total":3.0}])"));
        QCOMPARE(await(LocalDb::instance().ledger().waitingCount()), 0);
    }

    void queryValuesAreEncoded()
    {
        ServerSyncService::setIdentity(QStringLiteral("LDG-1&x=2+3"), QStringLiteral("dev ice"));
        QVERIFY(pull());
        const Json pullRequest = m_standin.requestsTo("/api/sync/pull")[0];
        QCOMPARE(text(pullRequest["query"]["workspace_id"]), QStringLiteral("LDG-1&x=2+3"));
        QCOMPARE(text(pullRequest["query"]["device_id"]), QStringLiteral("dev ice"));
    }

    // Neither status settles the outcome by itself. A 403 is an eviction only with the message or
    // the flag, and otherwise a plain failure; a 200 is a link only if the body says success.
    void linkOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("outcome");
        QTest::newRow("evicted by message") << 403 << R"({"message":"device_evicted"})" << int(LinkOutcome::Evicted);
        QTest::newRow("evicted by flag") << 403 << R"({"evicted":true})" << int(LinkOutcome::Evicted);
        QTest::newRow("other refusal") << 403 << R"({"message":"no"})" << int(LinkOutcome::Failed);
        QTest::newRow("not a success") << 200 << R"({"success":false})" << int(LinkOutcome::Failed);
        QTest::newRow("linked") << 200 << R"({"success":true})" << int(LinkOutcome::Ok);
    }
    void linkOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, outcome);
        QVERIFY(m_standin.script("POST", "/api/sync/link", status, Json::parse(body.toStdString())));
        QCOMPARE(int(await(ServerSyncService::linkDevice(false))), outcome);
        const Json sent = Json::parse(m_standin.requestsTo("/api/sync/link")[0]["body"].get<std::string>());
        QCOMPARE(sent["claim"], Json(false));
        QCOMPARE(text(sent["platform"]), QStringLiteral("desktop"));
    }

    void anEvictedDeviceIsSignedOut()
    {
        AppState state;
        await(state.loadPreferences());
        // Nobody is signed in yet, so the call reports that it did nothing. The same call returns
        // true further down, once there is a session to end.
        QVERIFY(!await(forceLogoutEvicted(state)));

        await(state.setLoggedIn(true));
        await(state.setActiveSection(QStringLiteral("merchant")));
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":1.0}])"));
        await(LocalDb::named("personal").setString("debts", R"([{"amount":1.0}])"));
        await(SyncAuth::saveGrant(QStringLiteral("g1")));
        QVERIFY(await(forceLogoutEvicted(state)));
        // Covers the named "personal" store as well as the main one; both were filled above.
        QVERIFY(!await(LocalDb::hasAnyData()));
        QVERIFY(!state.isLoggedIn());
        QVERIFY(!state.activeSection());
        QVERIFY(!ServerSyncService::isReady());
        QCOMPARE(m_platform->preferences->getBool("evicted_notice"), std::optional<bool>(true));
        // The grant outlives the forced logout although the stores are emptied. Signing out in
        // this way must not clear it along with the rest.
        QCOMPARE(SyncAuth::grant(), std::optional<QString>(QStringLiteral("g1")));
    }

    void theGrantGoesWithEveryRequestOfBothClients()
    {
        await(SyncAuth::saveGrant(QStringLiteral("g1")));
        QCOMPARE(m_platform->secureStore->values.value("link_grant"), QStringLiteral("g1"));
        // The result does not matter here, only that the request carries the grant. Nothing is
        // written to the stores in this test, so no push adds to the five requests counted below.
        pull();
        await(ServerSyncService::linkDevice(false));
        await(ServerSyncService::unlinkDevice(QStringLiteral("device-2")));
        await(LedgioApi::registerHandle(kDevice, kWorkspace));
        await(LedgioApi::checkAppLockReset(kDevice, kWorkspace));
        const Json all = m_standin.requests();
        QCOMPARE(all.size(), std::size_t(5));
        for (const auto& request : all)
            QCOMPARE(text(request["headers"]["authorization"]), QStringLiteral("Bearer g1"));

        const Json unlink = m_standin.requestsTo("/api/sync/unlink")[0];
        QCOMPARE(text(unlink["method"]), QStringLiteral("DELETE"));
        QCOMPARE(text(Json::parse(unlink["body"].get<std::string>())["target_device_id"]), QStringLiteral("device-2"));

        // Saving an empty grant removes the stored key instead of storing an empty value. Requests
        // then go without the header altogether, not with an empty "Bearer".
        await(SyncAuth::saveGrant(QString()));
        QVERIFY(!m_platform->secureStore->values.contains("link_grant"));
        QVERIFY(m_standin.reset());
        await(LedgioApi::registerHandle(kDevice, kWorkspace));
        QVERIFY(!m_standin.requests()[0]["headers"].contains("authorization"));
    }

    // The grant has to end up in one place. loadGrant() takes the one found in the preferences,
    // writes it to the secure store and removes it from the preferences, where it would otherwise
    // stay readable.
    void anOldGrantMovesFromThePreferencesToTheSecureStore()
    {
        await(m_platform->preferences->setString("link_grant", QStringLiteral("old-grant")));
        await(SyncAuth::loadGrant());
        QCOMPARE(SyncAuth::grant(), std::optional<QString>(QStringLiteral("old-grant")));
        QCOMPARE(m_platform->secureStore->values.value("link_grant"), QStringLiteral("old-grant"));
        QVERIFY(!m_platform->preferences->contains("link_grant"));
    }

    void googleLinkSendsItsMembersInOrder()
    {
        const auto reply = await(LedgioApi::googleLink(kDevice, QStringLiteral("a@b.c"), QString(), kWorkspace));
        QVERIFY(reply.has_value());
        // Compared as raw text, because reading members by key would not show their order. The
        // empty id token passed above must be left out of the body, not sent as an empty member.
        const std::string body = m_standin.requestsTo("/api/auth/google-link")[0]["body"].get<std::string>();
        QCOMPARE(QString::fromStdString(body),
                 QStringLiteral(R"({"email":"a@b.c","device_id":"device-1","user_handle":"LDG-AAAA-BBBB","platform":"desktop"})"));
        QVERIFY(SyncAuth::grant().has_value());  // the stand-in hands out a grant

        // A reply without a grant keeps the one held.
        const QString held = *SyncAuth::grant();
        QVERIFY(m_standin.script("POST", "/api/auth/google-link", 200, Json{{"success", true}}));
        await(LedgioApi::googleLink(kDevice, QStringLiteral("a@b.c"), QStringLiteral("tok"), kWorkspace));
        QCOMPARE(SyncAuth::grant().value(), held);
        const Json withToken = Json::parse(m_standin.requestsTo("/api/auth/google-link")[1]["body"].get<std::string>());
        QCOMPARE(text(withToken["id_token"]), QStringLiteral("tok"));
    }

    // A 404 is an answer, that there is no such account, and comes back as an empty optional. A
    // 500 says nothing about the account and is thrown, so a caller cannot mistake an outage for
    // an unknown account.
    void restoreTellsAnUnknownAccountFromAFailure()
    {
        QVERIFY(m_standin.script("POST", "/api/subscriptions/restore", 404, Json{{"success", false}}));
        QVERIFY(!await(LedgioApi::restoreAccount(kDevice, kWorkspace)).has_value());
        QVERIFY(m_standin.script("POST", "/api/subscriptions/restore", 500, Json{{"success", false}}));
        QVERIFY_THROWS_EXCEPTION(ServiceError, await(LedgioApi::restoreAccount(kDevice, kWorkspace)));
    }

    void emptyPushesNeedNoRequest()
    {
        // Set by hand so that the test can tell whether a push leaves the marker alone.
        await(m_platform->preferences->setString("lastServerSyncAt", QStringLiteral("2024-01-01T00:00:00.000Z")));
        QVERIFY(await(ServerSyncService::pushAllToServer({})));
        // With nothing to send, the once-only push still records that it was done, so it is not
        // tried again at a later start.
        await(ServerSyncService::initialPushIfNeeded({}));
        QVERIFY(m_standin.requests().empty());
        QCOMPARE(m_platform->preferences->getBool("server_initial_push_done"), std::optional<bool>(true));
        QVERIFY(marker().has_value());

        // A push that carries entries drops the marker, where the empty ones above kept it. The
        // next pull therefore asks from the beginning again.
        QVERIFY(await(ServerSyncService::pushAllToServer({SyncBlob{"ledgio", "k", "[]", "2024-01-01T00:00:00.000"}})));
        QVERIFY(!marker().has_value());
    }

    // Three times are in play: the stored "[]" is from 9:00, the server's list from 10:00, and the
    // clock stands at 11:00 when the user saves. The server's list beats the 9:00 value the merge
    // starts from, but must not beat the 11:00 save.
    void aSaveDuringTheMergeKeepsTheNewerLocalValue()
    {
        const DateTime before = DateTime::fromLocalParts(2024, 5, 1, 9, 0, 0);
        Clock::setFixed(before);
        await(LocalDb::instance().setString("ledgio_sales", "[]"));
        QVERIFY(m_standin.seed(kWorkspace, Json::array({Standin::blob("ledgio", "ledgio_sales", R"([{"total":1.0}])",
                                                                      before.addMicros(3'600'000'000LL).toUtc().toIso())})));
        Clock::setFixed(before.addMicros(7'200'000'000LL));

        // The worker is held while the reply comes in, so that the user's
        // save is queued while the merge is under way.
        QSemaphore held, release;
        (void)QtConcurrent::run(&dbThreadPool(), [&held, &release]() {
            held.release();
            release.acquire();
        });
        // Waits until the task really occupies the worker. Without it the pull could get its store
        // work in first, and nothing would be held up.
        held.acquire();
        bool pulled = false, pullDone = false, saved = false;
        // The coroutine reaches its captures through the lambda object, so that object has to live
        // until the coroutine ends. It is a named local for that reason; a temporary called on the
        // spot would be gone at the first suspension.
        auto pulling = [&]() -> QCoro::Task<> {
            pulled = co_await ServerSyncService::pullAndMerge();
            pullDone = true;
        };
        pulling();
        QTRY_COMPARE(m_standin.requestsTo("/api/sync/pull").size(), std::size_t(1));
        QTest::qWait(200);
        auto saving = [&]() -> QCoro::Task<> {
            co_await LocalDb::instance().saveList("ledgio_sales", Json::parse(R"([{"total":2.0}])"));
            saved = true;
        };
        saving();
        release.release();
        QTRY_VERIFY(pullDone && saved);
        QVERIFY(pulled);
        QCOMPARE(stored("ledgio_sales"), QStringLiteral(R"([{"total":2.0}])"));
    }

    // A computer whose clock runs an hour fast: the service's Date header
    // tells it, the next pull asks from the service's time (what another
    // computer sent meanwhile comes), the change it sends carries the
    // service's time, and the sync entry says the clock is off.
    void aComputerWhoseClockIsOffAsksAndStampsOnTheServicesClock()
    {
        // The fixed-length form of the HTTP date is the one accepted. The older form with a full
        // weekday name is turned down, and so is a date that does not exist, 31 February, instead
        // of being carried over into March.
        QCOMPARE(HttpClient::readHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"),
                 std::optional(DateTime::fromUtcParts(1994, 11, 6, 8, 49, 37)));
        QVERIFY(!HttpClient::readHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"));
        QVERIFY(!HttpClient::readHttpDate("Sun, 31 Feb 1994 08:49:37 GMT"));

        constexpr std::int64_t kHour = 3'600'000'000LL;
        Clock::setSkew(kHour);
        // Skew and stamps are process-wide and init() does not touch them, so the guard puts them
        // back even if a check fails half-way.
        const auto back = qScopeGuard([] {
            Clock::setSkew(0);
            Clock::resetStamps();
        });
        QVERIFY(pull());
        // The offset is the service's time less this computer's, so an hour fast gives about minus
        // one hour and the sum comes close to zero. The 5 seconds of leeway cover the Date header,
        // which has whole seconds only, and the time the request takes.
        QVERIFY(std::llabs(Clock::serviceOffset() + kHour) < 5'000'000);
        QVERIFY(SyncProgress::instance().clockOff());
        const auto since = DateTime::parse(toStd(*marker()));
        // Clock::now() includes the skew, so taking the hour off gives the service's time. The
        // marker must lie there: an hour too late, it would make the next pull skip what others
        // sent in that hour.
        QVERIFY(since && std::llabs(since->microsSinceEpoch() - (Clock::now().microsSinceEpoch() - kHour)) < 5'000'000);

        QVERIFY(m_standin.seed(kWorkspace, Json::array({Standin::blob("ledgio", "ledgio_customers",
                                                                      R"([{"id":"c9","name":"Elsewhere"}])",
                                                                      "2030-01-01T00:00:00.000Z")})));
        QVERIFY(pull());
        QVERIFY(stored("ledgio_customers").contains(QStringLiteral("Elsewhere")));

        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"s1","total":1.0}])"));
        QTRY_VERIFY(!m_standin.requestsTo("/api/sync/push").empty());
        const Json push = Json::parse(m_standin.requestsTo("/api/sync/push").back()["body"].get<std::string>());
        const auto sentAt = DateTime::parse(text(push["blobs"][0]["updated_at"]).toStdString());
        QVERIFY(sentAt && std::llabs(sentAt->microsSinceEpoch() - (Clock::now().microsSinceEpoch() - kHour)) < 5'000'000);
    }

    void aDeeplyNestedValueReadsAsUnreadable()
    {
        // 600 KB of nested lists under one member.
        const std::string deep = R"({"a":)" + std::string(300000, '[') + std::string(300000, ']') + "}";
        // Dated 2030, so that the entry counts as later than the local write. It is then turned
        // down for its content and not for its age.
        QVERIFY(m_standin.seed(kWorkspace, Json::array({Standin::blob("ledgio", "ledgio_shopinfo", deep,
                                                                      "2030-01-01T00:00:00.000Z")})));
        await(LedgioDataManager::saveMap(Json{{"name", "Here"}}));
        // The pull still succeeds. A value that cannot be read is set aside by itself, unlike an
        // entry whose time cannot be read, which ends the pull in
        // aBrokenPullKeepsWhatCameBeforeAndOpensNoPushes().
        QVERIFY(pull());
        // Refused, never stored: what was here stays, and the sync entry names it.
        QCOMPARE(await(LedgioDataManager::loadMap()).value("name", Json()), Json("Here"));
        QCOMPARE(SyncProgress::instance().refused(), QStringList{QStringLiteral("ledgio/ledgio_shopinfo")});
    }

    void aLongListRefusedLeavesWhatBothHeld()
    {
        // A long list both sides held, then a long text for it that reads as
        // no list at all, though it begins as that list: refused, and neither
        // the list here nor what both held moves, not even the pieces of it
        // the refused text shares.
        QVERIFY(pull());
        const std::string held = "[{\"id\":\"s1\",\"total\":1.0,\"note\":\"" + std::string(3 * 1024 * 1024, 'h') + "\"}]";
        await(LocalDb::instance().setString("ledgio_sales", held));
        // Waits for the push of the list to be accepted, because only then is there a copy that
        // both sides hold for the refused text to damage.
        QTRY_VERIFY_WITH_TIMEOUT(await(LocalDb::instance().ledger().syncedCopy("ledgio_sales")) == held,
                                 LEDGIO_TEST_WAIT_MS);
        // The closing bracket gives way to an "x", so the text has the same length and differs in
        // its last byte alone. The fault shows only after all the pieces it shares with the held
        // list have been read.
        const std::string unreadable = held.substr(0, held.size() - 1) + "x";
        QVERIFY(m_standin.seed(kWorkspace, Json::array({Standin::blob("ledgio", "ledgio_sales", unreadable,
                                                                      "2030-01-01T00:00:00.000Z")})));
        QVERIFY(pull());
        QCOMPARE(SyncProgress::instance().refused(), QStringList{QStringLiteral("ledgio/ledgio_sales")});
        QCOMPARE(await(LocalDb::instance().getString("ledgio_sales")), std::optional<std::string>(held));
        QCOMPARE(await(LocalDb::instance().ledger().syncedCopy("ledgio_sales")), std::optional<std::string>(held));

        // A long list that reads is joined with it, and becomes what both hold.
        const std::string longer = "[{\"id\":\"s2\",\"note\":\"" + std::string(3 * 1024 * 1024, 'n') + "\",\"total\":2.0}]";
        QVERIFY(m_standin.seed(kWorkspace, Json::array({Standin::blob("ledgio", "ledgio_sales", longer,
                                                                      "2030-01-02T00:00:00.000Z")})));
        QVERIFY(pull());
        // The list of refused entries belongs to the latest pull; a good value for the key clears
        // its name from it.
        QVERIFY(SyncProgress::instance().refused().isEmpty());
        const auto joined = await(LocalDb::instance().getString("ledgio_sales"));
        QVERIFY(joined && joined->find(R"("id":"s1")") != std::string::npos && joined->find(R"("id":"s2")") != std::string::npos);
        // The store now holds the joined list, but what both sides hold is the server's text
        // alone, because the service has not seen the join.
        QCOMPARE(await(LocalDb::instance().ledger().syncedCopy("ledgio_sales")), std::optional<std::string>(longer));
    }

    void noRequestFollowsARedirect()
    {
        // A send the tests before asked for goes to the stand-in first, not
        // to the servers below.
        QTRY_VERIFY_WITH_TIMEOUT(!ServerSyncService::busy(), 30000);
        // A grant is needed here so that the test can show that it went to the first server, and
        // that no request carrying it went on to the second.
        await(SyncAuth::saveGrant(QStringLiteral("grant-123")));
        // This server would answer with a complete, successful pull (31 bytes, padded with spaces
        // inside the list). Following the redirect would therefore show up as a true result and a
        // stored marker.
        RawHttpServer elsewhere("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 31\r\n\r\n"
                                R"({"success":true,"blobs":[    ]})");
        RawHttpServer redirecting("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.baseUrl().toUtf8()
                                  + "/api/sync/pull\r\nContent-Length: 0\r\n\r\n");
        qputenv("LEDGIO_SERVICE_URL", redirecting.baseUrl().toUtf8());
        const bool pulled = pull();
        // Put back before the first check: a failed check returns at once, and the tests after it
        // would go on talking to the wrong server.
        qputenv("LEDGIO_SERVICE_URL", m_standin.baseUrl().toUtf8());

        QVERIFY(!pulled);
        QVERIFY(!marker());
        QCOMPARE(redirecting.requests().size(), 1);
        QVERIFY(redirecting.requests()[0].contains("Bearer grant-123"));
        QVERIFY(neverWithin([&] { return !elsewhere.requests().isEmpty(); }));
    }

    // The body is about a hundred bytes long where 400 are announced. Entry "k" has arrived whole
    // by then, yet neither it nor the marker may be stored, since the missing rest could have held
    // more entries.
    void aReplyCutShortIsAFailure()
    {
        // A whole JSON text, but the transfer ends before the announced length.
        RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n"
                             R"({"success":true,"blobs":[{"db_name":"ledgio","key":"k","data":"x",)"
                             R"("updated_at":"2030-01-01T00:00:00Z"}]})");
        qputenv("LEDGIO_SERVICE_URL", server.baseUrl().toUtf8());
        const bool pulled = pull();
        qputenv("LEDGIO_SERVICE_URL", m_standin.baseUrl().toUtf8());
        QVERIFY(!pulled);
        QVERIFY(!marker());
        QCOMPARE(stored("k"), QStringLiteral("<absent>"));
    }

    // A reply asked for in place is read where the network thread received
    // it, byte for byte the reply a copy gives.
    void aReplyReadInPlaceIsTheReplyAsSent()
    {
        const QByteArray text = R"({"success":true,"blobs":[{"db_name":"ledgio","key":"k","data":"[]"}]})";
        RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                             + QByteArray::number(text.size()) + "\r\n\r\n" + text);
        HttpClient client([&server] { return server.baseUrl(); }, 60s, 60s, 60s);
        const HttpResponse copied = await(client.get(QStringLiteral("/pull")));
        const HttpResponse inPlace = await(client.getInPlace(QStringLiteral("/pull")));
        QCOMPARE(copied.body, text);
        QVERIFY(copied.room.isNull());
        QCOMPARE(inPlace.body, text);
        QVERIFY(!inPlace.room.isNull());
        // Equal addresses show that the body is a view into the received buffer and not a copy. It
        // is valid only while the response keeps its room. constData() matters here, as a call
        // that may detach could make the copy this line rules out.
        QCOMPARE(static_cast<const void*>(inPlace.body.constData()), static_cast<const void*>(inPlace.room.data()));
    }

    // A body taken as it arrives waits in the connection while its taker
    // holds enough, and goes on, whole and in order, once it asks for more
    // from another thread; only what is left once the reply ended comes
    // without asking.
    void aBodyTakenAsItArrivesWaitsWhileItsTakerIsFull()
    {
        // Just over 6 MB of counting numbers, so that a part lost, repeated or out of order
        // changes the text.
        QByteArray text;
        for (int i = 0; text.size() < 6 * 1024 * 1024; ++i)
            text += QByteArray::number(i) + ',';
        RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                             + QByteArray::number(text.size()) + "\r\n\r\n" + text);
        HttpClient client([&server] { return server.baseUrl(); }, 60s, 60s, 60s);
        QByteArray taken;
        std::atomic<bool> full = false;
        std::vector<bool> whileFull;  // for each part taken
        std::vector<std::thread> askers;
        const HttpResponse response = await(client.getStreamed(
            QStringLiteral("/pull"), {}, [&](QByteArray part, std::function<void()> more) {
                // Noted before the flag is set again below, so it tells whether this part came
                // while the taker had not yet asked for more.
                whileFull.push_back(full);
                taken += part;
                full = true;
                askers.emplace_back([&full, more] {
                    // Cleared before more() is called, since the next part may arrive at once on
                    // the other thread and would otherwise be noted as coming while full.
                    full = false;
                    more();
                });
                // False tells the client that the taker has enough for now; the body goes on once
                // more() is called.
                return false;
            }));
        // The threads use "full" by reference, and destroying a thread that was not joined ends
        // the program. They are joined before the first check that could return.
        for (std::thread& asker : askers)
            asker.join();
        QVERIFY(response.ok());
        QVERIFY(whileFull.size() > 1);
        // The last part is left out, as it may come without being asked for once the reply has
        // ended. The check above for more than one part keeps end() - 1 valid and shows that the
        // body really came in pieces.
        QVERIFY(std::none_of(whileFull.begin(), whileFull.end() - 1, [](bool held) { return held; }));
        QCOMPARE(taken.size(), text.size());
        QVERIFY(taken == text);
    }

    void anUnansweredHostFailsAfterTheConnectTime()
    {
        UnansweredPort port;
        // Far longer sending and receiving times: only the connecting time can end this.
        HttpClient client([&port] { return QStringLiteral("http://127.0.0.1:%1").arg(port.port()); }, 300ms, 60s, 60s);
        std::optional<HttpResponse> response;
        auto asking = [&]() -> QCoro::Task<> { response = co_await client.get(QStringLiteral("/pull")); };
        asking();
        QTRY_VERIFY_WITH_TIMEOUT(response.has_value(), LEDGIO_TEST_WAIT_MS);
        // Status 0 stands for no HTTP answer at all. The failure comes back as a response and not
        // as an exception, so callers have to look at the status.
        QCOMPARE(response->status, 0);
    }
};

// Supplies a main() with a core application and no windows; the timers and awaited coroutines need
// its event loop. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(SyncTest)
#include "test_sync.moc"
