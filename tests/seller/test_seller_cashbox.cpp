// The sellers' cashbox sessions: what opening and closing store, in which
// store, and what is refused.
#include "core/local_db.h"
#include "seller/seller_cashbox_service.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QFloat16>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Opens and closes cashbox sessions through SellerCashboxService and reads the stored list back.
// The service is built with a store name, and each session must land in that store alone. A
// session counts as open while it has no closedAt, and that is what blocks a second opening and
// what closing changes. The clock is frozen at kNow, and the test of closing moves it on by hand
// to get a different closing time.
const DateTime kNow = DateTime::fromLocalParts(2026, 3, 10, 8, 0);

// Takes the store by name, since the same key exists separately in "ledgio" and "institution".
std::string stored(const char* db, const char* key = "seller_cash_sessions")
{
    return await(LocalDb::named(db).getString(key)).value_or("<absent>");
}

// The reason of a refused change; "" when it was made.
std::string failureOf(QCoro::Task<ServiceOutcome<SellerCashSession>>&& task)
{
    return toStd(await(std::move(task)).reason);
}

// The session a change opened; the test stops when it was refused.
SellerCashSession opened(QCoro::Task<ServiceOutcome<SellerCashSession>>&& task)
{
    // QVERIFY returns from the function it stands in without a value, so it cannot be used in a
    // helper that returns a session. qFatal ends the run instead, before the missing value would
    // be read.
    auto outcome = await(std::move(task));
    if (!outcome.ok())
        qFatal("the session was not opened: %s", qPrintable(outcome.reason));
    return std::move(*outcome.value);
}

}  // namespace

class SellerCashboxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // LocalDb::instance() is the store named "ledgio": lists written through it are read by
        // services built with that name.
        await(LocalDb::instance().initAndMigrate());
    }
    void init()
    {
        wipeStores();
        Clock::setFixed(kNow);
    }
    void cleanup() { Clock::setFixed(std::nullopt); }

    void openingStoresTheSessionInTheSourcesStore_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("other");
        QTest::newRow("merchant") << "ledgio" << "institution";
        QTest::newRow("institution") << "institution" << "ledgio";
    }
    void openingStoresTheSessionInTheSourcesStore()
    {
        QFETCH(QString, db);
        QFETCH(QString, other);
        // Another seller's open session is already there. It must not block seller "17", and the
        // new session goes in front of it.
        await(LocalDb::named(toStd(db)).setString("seller_cash_sessions",
                                                   R"([{"id":"1","sellerId":"9","openedAt":"2026-03-09T08:00:00"}])"));
        SellerCashboxService service(db);
        const SellerCashSession session = opened(service.open(QStringLiteral("17"), QStringLiteral("Sara"), 0.0));
        const Json list = parseJson(stored(toStd(db).c_str())).value();
        QCOMPARE(list.size(), std::size_t(2));
        Json expected = Json::object();
        expected["id"] = toStd(session.id);
        expected["sellerId"] = "17";
        expected["sellerName"] = "Sara";
        expected["openedAt"] = kNow.toIso();
        // A new session starts with zero totals and has no closedAt key at all; comparing the
        // dumped text would show an extra one.
        expected["openingFloat"] = 0.0;
        expected["cashTotal"] = 0.0;
        expected["cardTotal"] = 0.0;
        expected["debtTotal"] = 0.0;
        expected["note"] = "";
        QCOMPARE(dumpJson(list[0]), dumpJson(expected));
        QCOMPARE(textOf(list[1], "id"), std::string("1"));
        QCOMPARE(stored(toStd(other).c_str()), std::string("<absent>"));

        // One open session per seller: the second attempt is refused even with a different float,
        // and the list keeps its two entries.
        QCOMPARE(failureOf(service.open(QStringLiteral("17"), QStringLiteral("Sara"), 5.0)), std::string("already_open"));
        QCOMPARE(parseJson(stored(toStd(db).c_str())).value().size(), std::size_t(2));
    }

    // The list holds a newer session of another seller, the open one of "17", and an older closed
    // one of "17". The search must look past the head and skip closed entries, which leaves id 2.
    void theOpenSessionIsFoundBehindANewerOne()
    {
        await(LocalDb::instance().setString(
                "seller_cash_sessions",
                R"([{"id":"3","sellerId":"18","openedAt":"2026-03-10T07:00:00"},)"
                R"({"id":"2","sellerId":"17","openedAt":"2026-03-09T22:00:00"},)"
                R"({"id":"1","sellerId":"17","openedAt":"2026-03-08T08:00:00","closedAt":"2026-03-08T20:00:00"}])"));
        SellerCashboxService service(QStringLiteral("ledgio"));
        const auto open = succeeded(await(service.openSessionFor(QStringLiteral("17"))));
        QVERIFY(open);
        QCOMPARE(open->id, QStringLiteral("2"));
        QCOMPARE(open->openedAt, DateTime::fromLocalParts(2026, 3, 9, 22));
        // Having no open session is a successful answer with an empty value, not a failure.
        QVERIFY(!succeeded(await(service.openSessionFor(QStringLiteral("20")))));
    }

    void closingStoresTheTotals()
    {
        SellerCashboxService service(QStringLiteral("institution"));
        const SellerCashSession session = opened(service.open(QStringLiteral("17"), QStringLiteral("Sara"), 12.5));
        // 3,600,000,000 microseconds are one hour, so closedAt can be told from openedAt.
        Clock::setFixed(kNow.addMicros(3'600'000'000LL));
        // The amounts go in as card, cash, debt: 50 is stored as cardTotal and 100 as cashTotal.
        // All three are doubles, so a swap would compile.
        QVERIFY(await(service.close(session.id, 50.0, 100.0, 20.0)).ok());
        const Json closed = parseJson(stored("institution")).value()[0];
        QCOMPARE(textOf(closed, "closedAt"), kNow.addMicros(3'600'000'000LL).toIso());
        QCOMPARE(closed["cashTotal"], Json(100.0));
        QCOMPARE(closed["cardTotal"], Json(50.0));
        QCOMPARE(closed["debtTotal"], Json(20.0));
        QCOMPARE(closed["openingFloat"], Json(12.5));
        QVERIFY(!succeeded(await(service.openSessionFor(QStringLiteral("17")))));
        // An unknown session writes nothing.
        const std::string before = stored("institution");
        // Closing an unknown id reports success, so a caller cannot tell from the outcome that
        // nothing was closed.
        QVERIFY(await(service.close(QStringLiteral("nope"), 1, 1, 1)).ok());
        QCOMPARE(stored("institution"), before);
    }

    void anUnreadableListIsNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not a list") << R"({"a":1})";
        // The list itself is well formed, but one field of the wrong type makes all of it
        // unreadable.
        QTest::newRow("a float as text") << R"([{"id":"1","sellerId":"9","openingFloat":"ten"}])";
    }
    void anUnreadableListIsNeverWrittenOver()
    {
        QFETCH(QString, text);
        await(LocalDb::instance().setString("seller_cash_sessions", toStd(text)));
        SellerCashboxService service(QStringLiteral("ledgio"));
        QCOMPARE(failureOf(service.open(QStringLiteral("17"), QStringLiteral("Sara"), 0.0)), std::string("unreadable"));
        QCOMPARE(stored("ledgio"), toStd(text));
        // Reading is lenient where writing is not: all() answers with an empty list for the same
        // text that made open() refuse.
        QVERIFY(succeeded(await(service.all())).empty());
    }

    // A negative and an infinite float are refused, while 0.0 is accepted in the tests above.
    void aFloatOutOfBoundsIsRefused()
    {
        SellerCashboxService service(QStringLiteral("ledgio"));
        QCOMPARE(failureOf(service.open(QStringLiteral("17"), QStringLiteral("Sara"), -1.0)), std::string("invalid_amount"));
        QCOMPARE(failureOf(service.open(QStringLiteral("17"), QStringLiteral("Sara"), qInf())), std::string("invalid_amount"));
        // The refusal comes before any write, so not even an empty list is created.
        QCOMPARE(stored("ledgio"), std::string("<absent>"));
    }
};

QTEST_MAIN(SellerCashboxTest)
#include "test_seller_cashbox.moc"
