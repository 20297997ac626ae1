// The loopback stand-in of the service, driven over HTTP as the application's
// clients drive it.

#include "support/standin.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using ledgio::Json;
using ledgio::test::Standin;

Q_DECLARE_METATYPE(Json)

// QCOMPARE cannot take JSON values: they convert to too many types.
static QByteArray jsonMismatch(const Json& actual, const Json& expected)
{
    return "JSON values differ\n   Actual: " + QByteArray::fromStdString(ledgio::dumpJson(actual)) +
           "\n Expected: " + QByteArray::fromStdString(ledgio::dumpJson(expected));
}

// Each argument is evaluated once into a local, so one that sends a request sends it once, though
// its value is both compared and printed. A failed check returns from the function or lambda it
// stands in, which therefore has to return void. Lists in braces need parentheses around them,
// since the preprocessor splits arguments at commas inside braces.
#define COMPARE_JSON(actual, expected)                                                   \
    do {                                                                                 \
        const Json actualJson_ = (actual);                                               \
        const Json expectedJson_ = (expected);                                           \
        QVERIFY2(actualJson_ == expectedJson_, jsonMismatch(actualJson_, expectedJson_).constData()); \
    } while (false)

namespace {

// The raw bodies and query strings further down spell this handle out, so a change here has to be
// made there too. Otherwise the checks that nothing was stored would look at a workspace the
// requests never named.
const QString kWorkspace = QStringLiteral("LDG-1A2B-3C4D");

QByteArray text(const Json& value) { return QByteArray::fromStdString(ledgio::dumpJson(value)); }

// Encodes the + of an offset as %2B, which a query parser could otherwise read as a blank. The
// result is plain ASCII, so fromLatin1 loses nothing.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Keeps the order of the blobs, so comparing the result checks the order as well as the selection.
// A blob without a key gives an empty string, which shows up as a mismatch instead of an
// exception.
Json keysOf(const Json& blobs)
{
    Json keys = Json::array();
    for (const Json& blob : blobs)
        keys.push_back(blob.value("key", ""));
    return keys;
}

}  // namespace

// QTest runs the private slots as tests, apart from the init and cleanup names and the _data
// functions, which supply the rows for the slot they are named after. The helpers stay outside
// that section so that they are not taken for tests.
class StandinTest : public QObject
{
    Q_OBJECT

private:
    Standin m_standin;

    // Leaves the status unchecked, so callers can expect a refusal such as 403 or 404 as well as a
    // success.
    Standin::Reply post(const QString& path, const Json& body)
    {
        return m_standin.send("POST", path, text(body));
    }

    // With claim true the device links even after it was unlinked; with claim false an unlinked
    // device gets 403.
    Standin::Reply link(const QString& workspace, const QString& device, bool claim)
    {
        return post("/api/sync/link", Json{{"workspace_id", workspace.toStdString()},
                                           {"device_id", device.toStdString()},
                                           {"platform", "desktop"},
                                           {"claim", claim}});
    }

    // Asks as dev-A, whichever workspace is meant. A failed request gives a null value, which
    // differs from the empty array of a workspace without devices, so a refusal cannot pass for an
    // empty list.
    Json linkedDevices(const QString& workspace)
    {
        const auto reply = m_standin.send(
            "GET", "/api/sync/devices?workspace_id=" + encoded(workspace) + "&device_id=dev-A");
        const Json body = reply.json();
        if (reply.status != 200 || body.value("success", false) != true)
            return Json();
        Json ids = Json::array();
        for (const Json& device : body.at("devices"))
            ids.push_back(device.value("device_id", ""));
        return ids;
    }

private slots:
    void initTestCase()
    {
        // Local times of the entries below are read at UTC+05:30, so a stand-in
        // that took them for UTC would filter the wrong entries.
        qputenv("TZ", "IST-5:30");
        // A child process gets the environment as it stands when it is started, so the zone has to
        // be set before this call. POSIX zone strings count westwards, which is why the minus sign
        // means ahead of UTC.
        QVERIFY(m_standin.start());
        QVERIFY(m_standin.baseUrl().startsWith("http://127.0.0.1:"));
    }

    // The tests count requests and compare whole lists of entries, so they depend on starting from
    // nothing. If the reset fails, QTest does not run the test function for that row.
    void init() { QVERIFY(m_standin.reset()); }

    // The rows hold only a tag for the form, because the moment itself is known only after the
    // first push has been made. The UTC, local and two offset rows name the same instant and so
    // expect the same keys.
    void pullSendsEntriesReceivedAfterSince_data()
    {
        // `since` is the moment between the two pushes below, written in
        // several ways; the stand-in compares instants on its own clock.
        QTest::addColumn<QString>("form");
        // A Json column, and the QFETCH that reads it, work only because the type is declared to
        // Qt's meta-type system at the top.
        QTest::addColumn<Json>("keys");

        QTest::newRow("first pull") << "2000" << Json::array({"a", "b", "c", "d"});
        QTest::newRow("UTC") << "utc" << Json::array({"c", "d"});
        QTest::newRow("local time") << "local" << Json::array({"c", "d"});
        QTest::newRow("positive offset") << "+02:00" << Json::array({"c", "d"});
        QTest::newRow("negative offset") << "-01:00" << Json::array({"c", "d"});
        // An hour after both pushes nothing is left to send. If the Z were ignored and the text
        // read as local time, it would mean 4.5 hours before the pushes (1 - 5.5), and all four
        // entries would come back.
        QTest::newRow("blank separator, no fraction, an hour later") << "later" << Json::array();
    }

    void pullSendsEntriesReceivedAfterSince()
    {
        QFETCH(QString, form);
        QFETCH(Json, keys);

        const auto push = [&](const Json& blobs) {
            const auto pushed = post("/api/sync/push", Json{{"workspace_id", kWorkspace.toStdString()},
                                                            {"device_id", "dev-A"},
                                                            {"blobs", blobs}});
            QCOMPARE(pushed.status, 200);
            COMPARE_JSON(pushed.json(), (Json{{"success", true}}));
        };
        // a and b received first; c and d later, though written long before
        // (an entry kept on a device that was offline): they are selected by
        // when they were received, not by their own times, kept as sent.
        const Json first = Json::array({
            Standin::blob("ledgio", "a", "[{\"id\":1,\"price\":150.0}]", "2024-05-01T10:00:00.000Z"),
            Standin::blob("personal", "b", "{}", "2024-05-01T15:30:00.000001"),
        });
        // The entries' own times all lie in 2024, long before `between`, so a filter on those
        // times would send neither c nor d. The times are written in different notations on
        // purpose: each has to come back as the same text.
        const Json second = Json::array({
            Standin::blob("ledgio", "c", "c", "2024-05-01T09:59:59.999999Z"),
            Standin::blob("institution", "d", "", "2024-05-01 16:00:00+00:00"),
        });
        push(first);
        // The moment is written in whole milliseconds, so the pauses keep both pushes clear of the
        // one it falls in. Without them a push received at .1003 would count as later than a
        // moment of .1007, which is written as .100.
        QTest::qSleep(3);
        const QDateTime between = QDateTime::currentDateTimeUtc();
        QTest::qSleep(3);
        push(second);

        QString since;
        // For a moment of 10:00:00.000 UTC the forms read 10:00 with Z, 15:30 without an offset,
        // 12:00+02:00, 09:00-01:00 and, for the last, 11:00:00Z. Taking the local form for UTC
        // would put it 5.5 hours ahead and send nothing.
        if (form == "2000")
            since = QStringLiteral("2000-01-01T00:00:00.000Z");
        else if (form == "utc")
            since = between.toString(Qt::ISODateWithMs);
        else if (form == "local")
            since = between.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        else if (form == "+02:00")
            since = between.toOffsetFromUtc(7200).toString(Qt::ISODateWithMs);
        else if (form == "-01:00")
            since = between.toOffsetFromUtc(-3600).toString(Qt::ISODateWithMs);
        else
            since = between.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("Z");

        const auto pulled = m_standin.send("GET", "/api/sync/pull?workspace_id=" + encoded(kWorkspace) +
                                                      "&device_id=dev-B&since=" + encoded(since));
        QCOMPARE(pulled.status, 200);
        const Json body = pulled.json();
        QCOMPARE(body.value("success", false), true);
        COMPARE_JSON(keysOf(body.at("blobs")), keys);
        Json sent = first;
        for (const Json& blob : second)
            sent.push_back(blob);
        for (const Json& blob : body.at("blobs")) {
            // The comparison of keys above has already shown that each blob returned is one of a
            // to d, so a match exists and can be dereferenced. Comparing the whole object then
            // covers the store, the text and the time, including the empty text of d.
            const auto match = std::find_if(sent.begin(), sent.end(), [&](const Json& b) {
                return b.at("key") == blob.at("key");
            });
            COMPARE_JSON(blob, *match);
        }
    }

    // An entry is identified by workspace, store and key together. The pushes vary one of these at
    // a time, so that a replacement reaching too far would show.
    void pushReplacesTheSameStoreAndKeyOnly()
    {
        const auto push = [&](const QString& workspace, const Json& blobs) {
            return post("/api/sync/push", Json{{"workspace_id", workspace.toStdString()},
                                               {"device_id", "dev-A"},
                                               {"blobs", blobs}})
                .status;
        };
        QCOMPARE(push(kWorkspace, Json::array({Standin::blob("ledgio", "k", "old", "2024-05-01T10:00:00.000"),
                                               Standin::blob("personal", "k", "other store", "2024-05-01T10:00:00.000"),
                                               Standin::blob("ledgio", "z", "z", "2024-05-01T10:00:00.000")})),
                 200);
        // The new text carries an earlier time, 09:00 against 10:00, and still replaces the old
        // one: the push that arrives last wins, whatever the entries' own times say.
        QCOMPARE(push(kWorkspace, Json::array({Standin::blob("ledgio", "k", "new", "2024-05-01T09:00:00.000")})), 200);
        QCOMPARE(push("LDG-0000-0002", Json::array({Standin::blob("ledgio", "k", "elsewhere", "2024-05-01T11:00:00.000")})),
                 200);

        // The replaced entry keeps the time it was sent with and moves to the end.
        const Json expected = Json::array({Standin::blob("personal", "k", "other store", "2024-05-01T10:00:00.000"),
                                           Standin::blob("ledgio", "z", "z", "2024-05-01T10:00:00.000"),
                                           Standin::blob("ledgio", "k", "new", "2024-05-01T09:00:00.000")});
        COMPARE_JSON(m_standin.entries(kWorkspace), expected);
        QCOMPARE(m_standin.entries("LDG-0000-0002").size(), std::size_t(1));
        // A workspace that was never written to gives an empty list, not null or an error.
        COMPARE_JSON(m_standin.entries("LDG-9999-9999"), Json::array());
    }

    void recordKeepsMethodQueryHeadersAndBody()
    {
        // Written as raw text, not built from Json, so that the record can be compared with
        // exactly the bytes that were sent.
        const QByteArray pushBody = R"({"workspace_id":"LDG-1A2B-3C4D","device_id":"dev-A","blobs":[]})";
        QCOMPARE(m_standin.send("POST", "/api/sync/push", pushBody, {{"Authorization", "Bearer g1"}}).status, 200);
        // The query is sent percent-encoded, and the record is expected to hold it decoded:
        // dev%20A becomes "dev A", and %2B becomes the + of the offset.
        QCOMPARE(m_standin.send("GET", "/api/sync/pull?workspace_id=LDG-1A2B-3C4D&device_id=dev%20A"
                                       "&since=2024-05-01T12%3A00%3A00%2B02%3A00")
                     .status,
                 200);
        const QByteArray unlinkBody = R"({"workspace_id":"LDG-1A2B-3C4D","device_id":"dev-A","target_device_id":"dev-B"})";
        QCOMPARE(m_standin.send("DELETE", "/api/sync/unlink", unlinkBody).status, 200);
        QVERIFY(!m_standin.entries(kWorkspace).is_null());  // control requests stay out of the record

        const Json record = m_standin.requests();
        QCOMPARE(record.size(), std::size_t(3));

        COMPARE_JSON(record[0].at("method"), "POST");
        COMPARE_JSON(record[0].at("path"), "/api/sync/push");
        // The header was sent as "Authorization"; the record holds header names in lower case, so
        // lookups have to use that form.
        QCOMPARE(record[0].at("headers").value("authorization", ""), "Bearer g1");
        QCOMPARE(record[0].at("headers").value("content-type", ""), "application/json");
        COMPARE_JSON(record[0].at("body"), pushBody.toStdString());

        COMPARE_JSON(record[1].at("method"), "GET");
        COMPARE_JSON(record[1].at("path"), "/api/sync/pull");
        COMPARE_JSON(record[1].at("query"), (Json{{"workspace_id", "LDG-1A2B-3C4D"},
                                              {"device_id", "dev A"},
                                              {"since", "2024-05-01T12:00:00+02:00"}}));
        COMPARE_JSON(record[1].at("body"), "");

        COMPARE_JSON(record[2].at("method"), "DELETE");
        COMPARE_JSON(record[2].at("body"), unlinkBody.toStdString());
        // The token given to the first request must not carry over to later ones, which passed no
        // headers.
        QVERIFY(!record[2].at("headers").contains("authorization"));

        // The path is matched without its query, so the pull is found although it was sent with
        // three parameters.
        QCOMPARE(m_standin.requestsTo("/api/sync/pull").size(), std::size_t(1));
    }

    void scriptedRepliesThenNormalService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("times");
        QTest::addColumn<QByteArray>("expectedBody");

        // "success" before "message" is not alphabetical, so a reply whose members had been sorted
        // on the way would fail here.
        QTest::newRow("failure once") << 500 << Json{{"success", false}, {"message", "boom"}} << 1
                                      << QByteArray(R"({"success":false,"message":"boom"})");
        // 150.0 has to stay a fraction and 3 a whole number, since the reply is compared as bytes
        // and not as parsed values.
        QTest::newRow("twice, members kept in order and kind")
            << 200 << Json{{"app_lock_reset", true}, {"n", 3}, {"x", 150.0}} << 2
            << QByteArray(R"({"app_lock_reset":true,"n":3,"x":150.0})");
        // A body that is a JSON string is sent as its bare characters, without quotes, which
        // allows replies that are not JSON at all.
        QTest::newRow("text body as it is") << 502 << Json("upstream {down") << 1 << QByteArray("upstream {down");
        QTest::newRow("always, until reset") << 503 << Json::object() << -1 << QByteArray("{}");
    }

    void scriptedRepliesThenNormalService()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(int, times);
        QFETCH(QByteArray, expectedBody);

        const QString path = "/api/subscriptions/app-lock-reset";
        QVERIFY(m_standin.script("GET", path, status, body, 0, times));
        QVERIFY(m_standin.script("POST", path, 418, "other method"));  // never matches a GET

        // A count of -1 has no last reply, so three in a row stand for "always". Only the reset
        // below ends it, while a counted script runs out by itself: with 2, the first two requests
        // get the scripted reply and the third the normal one.
        const int scripted = times == -1 ? 3 : times;
        for (int i = 0; i < scripted; ++i) {
            // The script was set for the path alone and still has to match a request that carries
            // a query.
            const auto reply = m_standin.send("GET", path + "?device_id=d&user_handle=h");
            QCOMPARE(reply.status, status);
            QCOMPARE(reply.body, expectedBody);
        }
        if (times == -1)
            QVERIFY(m_standin.reset());

        const auto normal = m_standin.send("GET", path);
        QCOMPARE(normal.status, 200);
        COMPARE_JSON(normal.json(), (Json{{"app_lock_reset", false}}));
    }

    void delayedRepliesHoldBackOnlyTheirOwnRequest()
    {
        // One reply that never comes during the test, one whose client goes
        // away before it is due, and a delayed failure.
        QVERIFY(m_standin.script("GET", "/api/notifications", 200, Json::object(), 600000));
        QVERIFY(m_standin.script("GET", "/api/subscriptions/inv-pwd-reset", 200, Json::object(), 200));
        QVERIFY(m_standin.script("POST", "/api/sync/push", 500, Json{{"success", false}}, 800));

        // Declared before the replies so that it is destroyed after them. The replies are its
        // children, and a manager that went first would delete them before their own pointers did.
        QNetworkAccessManager network;
        const auto request = [&](const char* path) {
            QNetworkRequest r(QUrl(m_standin.baseUrl() + path));
            r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            return r;
        };
        const Json push{{"workspace_id", kWorkspace.toStdString()},
                        {"device_id", "dev-A"},
                        {"blobs", Json::array({Standin::blob("ledgio", "k", "v", "2024-05-01T10:00:00.000")})}};
        std::unique_ptr<QNetworkReply> never(network.get(request("/api/notifications")));
        std::unique_ptr<QNetworkReply> abandoned(network.get(request("/api/subscriptions/inv-pwd-reset")));
        std::unique_ptr<QNetworkReply> failing(network.post(request("/api/sync/push"), text(push)));
        // The spy is attached before control returns to the event loop, so the finished signal
        // cannot be missed.
        QSignalSpy failed(failing.get(), &QNetworkReply::finished);

        QTRY_COMPARE(m_standin.requests().size(), std::size_t(3));
        abandoned->abort();

        // Other requests are served while the scripted ones wait.
        const auto other = m_standin.send("GET", "/api/version");
        QCOMPARE(other.status, 200);
        COMPARE_JSON(other.json(), (Json{{"build", 4084}, {"force", false}, {"version", "1.0.0"}, {"macos_url", ""}}));

        // The reply is due after 800 ms; the 20 seconds are only an upper limit for slow machines.
        QVERIFY(failed.wait(20000));
        QCOMPARE(failing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
        QCOMPARE(failing->readAll(), QByteArray(R"({"success":false})"));
        // Its reply is due after ten minutes, so it must still be open here, after later requests
        // have been answered.
        QVERIFY(!never->isFinished());
        never->abort();
        COMPARE_JSON(m_standin.entries(kWorkspace), Json::array());  // a scripted reply stores nothing

        // Normal service resumes, also after the reply to the vanished client fell due.
        QCOMPARE(post("/api/sync/push", push).status, 200);
        COMPARE_JSON(m_standin.entries(kWorkspace), push.at("blobs"));
        // The scripted reply was an empty object, so the default of true would make this fail if
        // that reply were served again. Defaults opposite to the expected value are used in the
        // same way in other checks here, so that a missing member fails.
        QCOMPARE(m_standin.send("GET", "/api/subscriptions/inv-pwd-reset").json().value("inv_pwd_reset", true), false);
        // The push answered by the script and the one answered normally both count.
        QCOMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(2));
    }

    void unlinkedDeviceIsRefusedUntilItClaimsAgain()
    {
        COMPARE_JSON(link(kWorkspace, "dev-A", true).json(), (Json{{"success", true}}));
        QCOMPARE(link(kWorkspace, "dev-B", true).status, 200);
        COMPARE_JSON(linkedDevices(kWorkspace), (Json::array({"dev-A", "dev-B"})));

        const auto devices = m_standin.send("GET", "/api/sync/devices?workspace_id=" + encoded(kWorkspace)).json();
        for (const Json& device : devices.at("devices")) {
            QCOMPARE(device.value("platform", ""), "desktop");
            QVERIFY(!device.value("linked_at", "").empty());
        }

        const auto unlinked = m_standin.send("DELETE", "/api/sync/unlink",
                                             text(Json{{"workspace_id", kWorkspace.toStdString()},
                                                       {"device_id", "dev-A"},
                                                       {"target_device_id", "dev-B"}}));
        QCOMPARE(unlinked.status, 200);
        COMPARE_JSON(linkedDevices(kWorkspace), (Json::array({"dev-A"})));

        // Without a claim, a device that was unlinked is turned away, and the reply names the
        // eviction so that a client can tell it from other failures.
        const auto refused = link(kWorkspace, "dev-B", false);
        QCOMPARE(refused.status, 403);
        COMPARE_JSON(refused.json(), (Json{{"success", false}, {"message", "device_evicted"}, {"evicted", true}}));
        QCOMPARE(link("LDG-0000-0002", "dev-B", false).status, 200);  // evicted from one workspace only
        QCOMPARE(link(kWorkspace, "dev-A", false).status, 200);

        // A new sign-in claims the workspace again.
        QCOMPARE(link(kWorkspace, "dev-B", true).status, 200);
        COMPARE_JSON(linkedDevices(kWorkspace), (Json::array({"dev-A", "dev-B"})));
        // Linking without a claim works again, so the claim has lifted the eviction itself and not
        // just passed that one request.
        QCOMPARE(link(kWorkspace, "dev-B", false).status, 200);
    }

    void restoreAndGoogleLinkKnowAccounts()
    {
        const auto restore = [&](const char* handle) {
            return post("/api/subscriptions/restore", Json{{"user_handle", handle}, {"device_id", "dev-A"}});
        };
        const auto unknown = restore("LDG-AAAA-0001");
        QCOMPARE(unknown.status, 404);
        COMPARE_JSON(unknown.json(), (Json{{"success", false}, {"message", "not_found"}}));

        COMPARE_JSON(post("/api/subscriptions/register-handle", Json{{"device_id", "dev-A"}, {"user_handle", "LDG-AAAA-0001"}})
                     .json(),
                 (Json{{"success", true}}));
        QCOMPARE(restore("LDG-AAAA-0001").status, 200);
        QCOMPARE(restore("LDG-AAAA-0001").json().value("success", false), true);

        // Seeding entries is enough to make a handle known to restore, without registering it
        // first.
        QVERIFY(m_standin.seed("LDG-BBBB-0002", Json::array({Standin::blob("ledgio", "k", "v", "2024-05-01T10:00:00Z")})));
        QCOMPARE(restore("LDG-BBBB-0002").status, 200);

        // The first Google link makes the account; another computer's link finds it.
        const auto first = post("/api/auth/google-link", Json{{"email", "owner@example.com"},
                                                              {"device_id", "dev-A"},
                                                              {"user_handle", "LDG-CCCC-0003"},
                                                              {"platform", "desktop"},
                                                              {"id_token", "token"}})
                               .json();
        QCOMPARE(first.value("success", false), true);
        QVERIFY(!first.value("link_grant", "").empty());
        // The device that creates the account is not reported as new; only a different device that
        // joins later is.
        QCOMPARE(first.value("is_new_device", true), false);
        QCOMPARE(first.value("workspace_id", ""), "LDG-CCCC-0003");

        // Sends a handle of its own, but the e-mail address already belongs to an account, so the
        // reply names that account's workspace instead.
        const auto second = post("/api/auth/google-link", Json{{"email", "owner@example.com"},
                                                               {"device_id", "dev-B"},
                                                               {"user_handle", "LDG-DDDD-0004"},
                                                               {"platform", "desktop"}})
                                .json();
        QCOMPARE(second.value("is_new_device", false), true);
        QCOMPARE(second.value("workspace_id", ""), "LDG-CCCC-0003");
        QCOMPARE(restore("LDG-CCCC-0003").status, 200);
        // The handle the second computer offered was dropped and did not become an account.
        QCOMPARE(restore("LDG-DDDD-0004").status, 404);
    }

    void fixedReplies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");

        QTest::newRow("version") << QByteArray("GET") << "/api/version" << 200
                                 << Json{{"build", 4084}, {"force", false}, {"version", "1.0.0"}, {"macos_url", ""}};
        QTest::newRow("notices") << QByteArray("GET") << "/api/notifications?device_id=d&since=0&lang=en" << 200
                                 << Json{{"success", true}, {"notifications", Json::array()}};
        QTest::newRow("inventory password reset") << QByteArray("GET") << "/api/subscriptions/inv-pwd-reset" << 200
                                                  << Json{{"inv_pwd_reset", false}};
        // Neither a known workspace nor `since` is required: the reply is a success with an empty
        // list.
        QTest::newRow("pull of an empty workspace") << QByteArray("GET") << "/api/sync/pull?workspace_id=LDG-X" << 200
                                                    << Json{{"success", true}, {"blobs", Json::array()}};
        QTest::newRow("unknown path") << QByteArray("GET") << "/api/nothing" << 404
                                      << Json{{"success", false}, {"message", "not_found"}};
        // The path exists but takes another method, which has to be told apart from the 404 of an
        // unknown path.
        QTest::newRow("wrong method") << QByteArray("GET") << "/api/sync/push" << 405
                                      << Json{{"success", false}, {"message", "method_not_allowed"}};
    }

    void fixedReplies()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(Json, body);

        const auto reply = m_standin.send(method, target);
        QCOMPARE(reply.status, status);
        COMPARE_JSON(reply.json(), body);
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");

        // Two valid members without the braces. Each row that uses it adds the braces and its own
        // mistake, so the refusal can only come from that mistake.
        const QByteArray ws = R"("workspace_id":"LDG-1A2B-3C4D","device_id":"dev-A")";
        QTest::newRow("push, not JSON") << QByteArray("POST") << "/api/sync/push" << QByteArray("{not json");
        QTest::newRow("push, no body") << QByteArray("POST") << "/api/sync/push" << QByteArray();
        // The bytes FF and FE never occur in UTF-8, so this body fails before it can be read as
        // JSON.
        QTest::newRow("push, invalid UTF-8") << QByteArray("POST") << "/api/sync/push" << QByteArray("\xff\xfe{");
        QTest::newRow("push, a list") << QByteArray("POST") << "/api/sync/push" << QByteArray("[1,2]");
        QTest::newRow("push, blobs not a list") << QByteArray("POST") << "/api/sync/push"
                                                << "{" + ws + R"(,"blobs":{}})";
        // The first blob is complete and only the second lacks its time. The push has to be
        // refused as a whole; the check for stored entries would find "a" if blobs were taken one
        // by one.
        QTest::newRow("push, one blob without time")
            << QByteArray("POST") << "/api/sync/push"
            << "{" + ws + R"(,"blobs":[{"db_name":"ledgio","key":"a","data":"","updated_at":"2024-05-01T10:00:00Z"},)"
                          R"({"db_name":"ledgio","key":"b","data":""}]})";
        QTest::newRow("push, data not a text")
            << QByteArray("POST") << "/api/sync/push"
            << "{" + ws + R"(,"blobs":[{"db_name":"ledgio","key":"a","data":[],"updated_at":"2024-05-01T10:00:00Z"}]})";
        QTest::newRow("pull, no workspace") << QByteArray("GET") << "/api/sync/pull?since=2024-05-01T10:00:00Z"
                                            << QByteArray();
        QTest::newRow("pull, unreadable since") << QByteArray("GET")
                                                << "/api/sync/pull?workspace_id=LDG-1A2B-3C4D&since=yesterday"
                                                << QByteArray();
        QTest::newRow("link, claim not a boolean") << QByteArray("POST") << "/api/sync/link"
                                                   << "{" + ws + R"(,"claim":"yes"})";
        QTest::newRow("unlink, no target") << QByteArray("DELETE") << "/api/sync/unlink" << "{" + ws + "}";
        QTest::newRow("google link, cut short") << QByteArray("POST") << "/api/auth/google-link"
                                                << QByteArray(R"({"email":"a@b.c",)");
        QTest::newRow("restore, handle a number") << QByteArray("POST") << "/api/subscriptions/restore"
                                                  << QByteArray(R"({"user_handle":7})");
        QTest::newRow("script, not JSON") << QByteArray("POST") << "/_standin/script" << QByteArray("{");
        // Zero is neither a number of replies nor the -1 that means no end, so the control request
        // is refused like a malformed service request.
        QTest::newRow("script, times zero") << QByteArray("POST") << "/_standin/script"
                                            << QByteArray(R"({"method":"GET","path":"/api/version","times":0})");
        QTest::newRow("seed, blob not an object") << QByteArray("POST") << "/_standin/seed"
                                                  << QByteArray(R"({"workspace_id":"LDG-1A2B-3C4D","blobs":[1]})");
    }

    // Each row has to give the same outcome: status 400, success false and some message, whose
    // wording is left open.
    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);

        const auto reply = m_standin.send(method, target, body);
        QCOMPARE(reply.status, 400);
        const Json answer = reply.json();
        QCOMPARE(answer.value("success", true), false);
        QVERIFY(!answer.value("message", "").empty());

        // Nothing was stored, and the stand-in goes on serving.
        COMPARE_JSON(m_standin.entries(kWorkspace), Json::array());
        QCOMPARE(m_standin.send("GET", "/api/version").status, 200);
        QVERIFY(m_standin.isRunning());
    }
};

// Network replies and signals need an event loop but no display, so the application object without
// a GUI is enough.
QTEST_GUILESS_MAIN(StandinTest)
#include "test_standin.moc"
