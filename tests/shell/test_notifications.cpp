// Alerts, server notices and the notifications panel.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "institution/inst_data_manager.h"
#include "core/ledgio_api.h"
#include "core/ledgio_notification_service.h"
#include "core/local_db.h"
#include "core/notification_store.h"
#include "core/platform/preferences.h"
#include "core/sync_auth.h"
#include "core/value_notifier.h"
#include "kit/desktop_layout.h"
#include "merchant/merchant_alerts.h"
#include "shell/module_alerts.h"
#include "shell/notification_list_model.h"
#include "shell/notifications_screen.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Durations here are counted in microseconds, the unit addMicros() and Clock::advance() take:
// 86,400 s times 1,000,000 for a day.
constexpr std::int64_t kDay = 86'400'000'000LL;
constexpr std::int64_t kHour = 3'600'000'000LL;

// Noon on a fixed day, so that "today" and "in three days" do not move.
const DateTime kNow = DateTime::fromLocalParts(2025, 6, 15, 12, 0);

// The result is ISO text measured back from kNow, ready to go into a record; daysAgo(31) falls on
// 15 May 2025.
std::string daysAgo(std::int64_t days)
{
    return kNow.addMicros(-days * kDay).toIso();
}

// Reads the counter the service keeps for the whole process. init() sets it back to 0 before each
// test, so the values compared below are counts within one test.
int unread()
{
    return LedgioNotificationService::unreadCount().number();
}

}  // namespace

class NotificationsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Answers the service's HTTP requests with scripted replies and records them, so tests can
    // look at both sides of a poll.
    Standin m_standin;

    // Valid between initTestCase(), which creates the platform, and cleanupTestCase(), which
    // destroys it.
    FakeNotifications& shown() { return *m_platform->notifications; }

    // Waits until the list is written, so a check started next will find it. Contracts and bank
    // accounts live in the institution store, which their tests must name; the default is the main
    // store.
    void save(const char* key, const Json& list, const char* store = LocalDb::kMainStore)
    {
        await(LocalDb::named(store).saveList(key, list));
    }

    // One run of every check, with the timer stopped again.
    void runChecks()
    {
        // The await lasts until the first run is over, so callers can compare results at once.
        // Without stop() the timer would go on into later tests, which share the same service.
        await(LedgioNotificationService::startMonitoring());
        LedgioNotificationService::stop();
    }

    // Keeps the order in which the notifications were shown. Comparing the whole list therefore
    // checks number, order and text together, and an empty list means no alert.
    QStringList bodies() const
    {
        QStringList all;
        for (const auto& one : m_platform->notifications->shown)
            all << one.body;
        return all;
    }

    // Takes a module, which is not quite the category stored in a row: "merchant" also returns
    // rows of category "general", and "personal" returns the general ones.
    RecordList rows(const char* category)
    {
        return await(NotificationStore::instance().load(QString::fromLatin1(category)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // When a check fails in initTestCase(), Qt Test skips the test functions, so none of them
        // runs without the server.
        QVERIFY(startStandin(m_standin));
        registerModuleAlerts();
    }

    void init()
    {
        // Dates in the records are worked out from kNow, so the clock has to be put back there
        // after a test such as lowStockOnceADay() has moved it.
        Clock::setFixed(kNow);
        m_platform->resetPreferences();
        // Must follow the reset, which drops the language. The texts expected below are English
        // unless a test picks another language.
        await(m_platform->preferences->setString("language", QStringLiteral("en")));
        wipeStores();
        shown().shown.clear();
        shown().refuse = false;
        // The counter is held in memory, apart from the stored rows, so it is set back separately
        // from wiping the stores.
        LedgioNotificationService::unreadCount().setValue(0);
        QVERIFY(m_standin.reset());
    }

    void cleanupTestCase()
    {
        Clock::setFixed(std::nullopt);
        m_platform.reset();
    }

    // Runs first: nothing is initialised yet.
    void noticesBeforeStartUpAreNotAsked()
    {
        // With a device id in place, a missing request can only be put down to the service not
        // having been initialised.
        await(m_platform->preferences->setString("deviceId", QStringLiteral("dev-1")));
        await(LedgioNotificationService::pollServerNow());
        QCOMPARE(m_standin.requestsTo("/api/notifications").size(), std::size_t(0));
        await(LedgioNotificationService::init());
        QCOMPARE(shown().inits, 1);
        // A second call does nothing: the platform still counts one initialisation. Nothing in
        // this class undoes it, and the later polling tests do not call init() themselves.
        await(LedgioNotificationService::init());
        QCOMPARE(shown().inits, 1);
    }

    void lowStockOnceADay()
    {
        // 10 bought less 7 sold leaves 3. The record has no lowStockThreshold, so this goes by the
        // default limit of the periodic check.
        save("ledgio_inventory", Json::array({{{"name", "Tea"}, {"quantity", 10}, {"sold", 7}}}));
        runChecks();
        QCOMPARE(shown().shown.size(), 1);
        QCOMPARE(shown().shown[0].title, QStringLiteral("Low Stock"));
        QCOMPARE(shown().shown[0].body, QStringLiteral("Tea - only 3 left"));
        // The id is worked out from a key that holds the product's name, so the same product gets
        // the same id again. It must not be negative.
        QCOMPARE(shown().shown[0].id, LedgioNotificationService::notificationId("low_stock_Tea"));
        QVERIFY(shown().shown[0].id >= 0);
        const RecordList stored = rows("merchant");
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(textOf(stored[0], "category"), std::string("merchant"));
        QCOMPARE(unread(), 1);

        // 23 hours on it is already 11:00 the next day, yet no alert comes: the limit counts
        // elapsed time, not dates. One hour more makes exactly 24, and that is enough to alert
        // again.
        Clock::advance(23 * kHour);
        runChecks();
        QCOMPARE(shown().shown.size(), 1);
        QCOMPARE(unread(), 1);
        Clock::advance(kHour);
        runChecks();
        QCOMPARE(shown().shown.size(), 2);
    }

    // Each product goes through two checks with different rules: "periodic" says whether the timed
    // run alerts, "afterSale" what the check after a sale shows. The periodic check has a default
    // threshold and ignores stock of 0; the one after a sale needs a threshold in the record and
    // does alert at 0.
    void lowStockThresholds_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("periodic");
        QTest::addColumn<QString>("afterSale");  // the body, or empty for none
        // 3 left is low for the periodic check, but without a threshold of its own the product
        // stays silent after a sale.
        QTest::newRow("3 left, default threshold") << R"({"name":"Tea","quantity":10,"sold":7})" << true << "";
        QTest::newRow("6 left") << R"({"name":"Tea","quantity":10,"sold":4})" << false << "";
        QTest::newRow("none left") << R"({"name":"Tea","quantity":5,"sold":5})" << false << "";
        // 5 less 5 leaves 0, which is within the threshold of 3. The sale that empties the shelf
        // is reported, while the periodic run says nothing.
        QTest::newRow("none left, threshold 3")
            << R"({"name":"Tea","quantity":5,"sold":5,"lowStockThreshold":3})" << false << "Tea - only 0 left";
        // A sold count written as 3.0 must work like 3: 5 less 3 leaves 2, and the text shows "2"
        // with no decimals.
        QTest::newRow("2 left of a threshold of 3, sold as a real")
            << R"({"name":"Tea","quantity":5,"sold":3.0,"lowStockThreshold":3})" << true << "Tea - only 2 left";
        QTest::newRow("no name") << R"({"name":"","quantity":5,"sold":4,"lowStockThreshold":3})" << false << "";
        // A product in the trash alerts nothing, whatever its stock.
        QTest::newRow("in the trash")
            << R"({"name":"Tea","quantity":5,"sold":3,"lowStockThreshold":3,"status":"deleted"})" << false << "";
    }
    void lowStockThresholds()
    {
        QFETCH(QString, product);
        QFETCH(bool, periodic);
        QFETCH(QString, afterSale);
        const Json record = Json::parse(product.toStdString());
        save("ledgio_inventory", Json::array({record}));
        runChecks();
        QCOMPARE(shown().shown.size(), periodic ? 1 : 0);
        // Cleared so that bodies() holds the after-sale alert alone. In the row with 2 left both
        // checks alert in turn, so the periodic alert does not silence the later one.
        shown().shown.clear();
        await(MerchantAlerts::checkItemLowStock(record));
        QCOMPARE(bodies(), afterSale.isEmpty() ? QStringList() : QStringList{afterSale});
    }

    void afterASaleEachNewQuantityAlerts()
    {
        // Stock left is 10 less sold: product(7) leaves 3 and product(8) leaves 2, both within the
        // threshold of 4.
        const auto product = [](int sold) {
            return Json{{"name", "Pens"}, {"quantity", 10}, {"sold", sold}, {"lowStockThreshold", 4}};
        };
        // Through the hook the point of sale calls.
        LedgioNotificationService::inventoryChangeHook()(product(7));
        // The hook gives nothing to wait on, so the test waits for the mark that the alert was
        // given. Its key ends in the name and the quantity left, here Pens and 3. Because of that
        // key the same quantity stays silent the second time, while 2 left is a new key and
        // alerts.
        QTRY_VERIFY(m_platform->preferences->contains("notif_last_low_stock_Pens_3"));
        QCOMPARE(shown().shown.size(), 1);
        await(MerchantAlerts::checkItemLowStock(product(7)));
        QCOMPARE(shown().shown.size(), 1);
        await(MerchantAlerts::checkItemLowStock(product(8)));
        QCOMPARE(bodies(), (QStringList{QStringLiteral("Pens - only 3 left"), QStringLiteral("Pens - only 2 left")}));
        // A product of the wrong shape ends the check without an alert.
        LedgioNotificationService::inventoryChangeHook()(Json{{"name", 5}, {"lowStockThreshold", 3}});
        // Nothing can be awaited here either, so the test watches for a while that the count stays
        // at 2.
        QVERIFY(neverWithin([&] { return shown().shown.size() != 2; }));
    }

    void overdueParties_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("transactions");
        QTest::addColumn<QString>("body");
        // Builds a transaction list from pairs of amount and age in days. A positive amount is new
        // debt and a negative one a payment.
        const auto entries = [](std::initializer_list<std::pair<int, std::int64_t>> list) {
            Json all = Json::array();
            for (const auto& [amount, days] : list)
                all.push_back({{"amount", amount}, {"date", daysAgo(days)}});
            return QString::fromStdString(all.dump());
        };
        // Days late count from the last payment, not from the debt of 60 days ago. 31 days alerts
        // and 30 does not, so the limit is more than 30 days.
        QTest::newRow("last payment 31 days ago") << 50.0 << entries({{80, 60}, {-30, 31}}) << "X: 31 days late - 50";
        QTest::newRow("last payment 30 days ago") << 50.0 << entries({{80, 60}, {-30, 30}}) << "";
        // With no payment the oldest debt counts. It stands second in the list here, so the result
        // cannot rest on the order of the entries: 45 days, not 40.
        QTest::newRow("never paid, first debt 45 days ago") << 50.0 << entries({{20, 40}, {30, 45}}) << "X: 45 days late - 50";
        QTest::newRow("nothing owed") << 0.0 << entries({{80, 90}}) << "";
        // One entry has no date and the other an unreadable one. With no day to count from there
        // is no alert, although 50 is owed.
        QTest::newRow("no dated transaction") << 50.0 << R"([{"amount":50},{"amount":-5,"date":"not a date"}])" << "";
        // 50.5 becomes 51. Rounding halves to the even number would give 50, so this row tells the
        // two apart.
        QTest::newRow("half rounds away from zero") << 50.5 << entries({{50, 90}}) << "X: 90 days late - 51";
    }
    void overdueParties()
    {
        QFETCH(double, balance);
        QFETCH(QString, transactions);
        QFETCH(QString, body);
        const Json list = Json::parse(transactions.toStdString());
        save("ledgio_customers", Json::array({{{"name", "X"}, {"balance", balance}, {"transactions", list}}}));
        runChecks();
        QCOMPARE(bodies(), body.isEmpty() ? QStringList() : QStringList{body});
        // The same books as a supplier the shop owes.
        wipeStores();
        // The marks that hold back repeated alerts are kept in the preferences, so they are
        // dropped before the second half. That drops the language too, which is why it is set
        // again.
        m_platform->resetPreferences();
        await(m_platform->preferences->setString("language", QStringLiteral("en")));
        shown().shown.clear();
        save("ledgio_suppliers", Json::array({{{"name", "X"}, {"debt", balance}, {"transactions", list}}}));
        runChecks();
        // Suppliers follow the same day and rounding rules but have their own wording: "X: 31 days
        // late - 50" becomes "X: payment 31 days late - 50".
        QCOMPARE(bodies(), body.isEmpty() ? QStringList()
                                          : QStringList{QString(body).replace(QStringLiteral("X: "), QStringLiteral("X: payment "))});
    }

    void salaries_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("body");
        // Gives a local time on the day that lies the given number of days from 15 June; at(3, 23)
        // is 18 June at 23:00.
        const auto at = [](int days, int hour) {
            return QString::fromStdString(DateTime::fromLocalParts(2025, 6, 15 + days, hour).toIso());
        };
        QTest::newRow("in three days") << QStringLiteral(R"({"name":"Sara","nextPayDate":"%1"})").arg(at(3, 23))
                                       << "Sara's salary in 3 days";
        // Midnight in four days is only three and a half days after noon today. It stays silent,
        // so calendar days are counted and not spans of 24 hours.
        QTest::newRow("in four days") << QStringLiteral(R"({"name":"Sara","nextPayDate":"%1"})").arg(at(4, 0)) << "";
        // 01:00 today is eleven hours past at noon and still counts as due today. With no
        // nextPayDate in the record, payDate is used.
        QTest::newRow("today, early") << QStringLiteral(R"({"name":"Sara","payDate":"%1"})").arg(at(0, 1))
                                      << "Sara's salary is due today";
        QTest::newRow("yesterday") << QStringLiteral(R"({"name":"Sara","payDate":"%1"})").arg(at(-1, 0)) << "";
        // payDate is tomorrow and would alert by itself. An empty nextPayDate still counts as
        // present, so payDate is not looked at.
        QTest::newRow("an empty next pay date does not fall back")
            << QStringLiteral(R"({"name":"Sara","nextPayDate":"","payDate":"%1"})").arg(at(1, 0)) << "";
    }
    void salaries()
    {
        QFETCH(QString, employee);
        QFETCH(QString, body);
        save("ledgio_employees", Json::array({Json::parse(employee.toStdString())}));
        runChecks();
        QCOMPARE(bodies(), body.isEmpty() ? QStringList() : QStringList{body});
        // Rows without an alert store nothing, and at(0) on an empty list would fail.
        if (!body.isEmpty())
            QCOMPARE(textOf(rows("merchant").at(0), "category"), std::string("merchant"));
    }

    void institutionPayDatesAndTheirOlderPlace()
    {
        const std::string in2Days = DateTime::fromLocalParts(2025, 6, 17).toIso();
        // Kept by an older version in the main store: moved on the first load.
        save("inst_employees", Json::array({{{"name", "Omar"}, {"salary", 1000.0}, {"salaryDate", in2Days}, {"paid", false}}}));
        runChecks();
        QCOMPARE(bodies(), QStringList{QStringLiteral("Omar's salary in 2 days")});
        QCOMPARE(textOf(rows("institution").at(0), "category"), std::string("institution"));
        // The list is moved, not copied: the old key is gone from the main store, and the loader
        // still finds the one employee.
        QVERIFY(!await(LocalDb::instance().getString("inst_employees")).has_value());
        QCOMPARE(await(InstitutionDataManager::loadEmployees()).size(), std::size_t(1));
    }

    void contracts_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("body");
        // Takes an offset from kNow in microseconds; a negative one gives a contract that has
        // already ended.
        const auto end = [](std::int64_t micros) {
            return QString::fromStdString(kNow.addMicros(micros).toIso());
        };
        QTest::newRow("later today") << QStringLiteral(R"({"title":"Cleaning","endDate":"%1"})").arg(end(3 * kHour))
                                     << "Contract Cleaning expires in 0 days";
        // Seven days is the last distance that alerts; the eight-day row is silent. A contract
        // that ended two days ago is silent too.
        QTest::newRow("in seven days") << QStringLiteral(R"({"title":"Cleaning","endDate":"%1"})").arg(end(7 * kDay))
                                       << "Contract Cleaning expires in 7 days";
        QTest::newRow("in eight days") << QStringLiteral(R"({"title":"Cleaning","endDate":"%1"})").arg(end(8 * kDay)) << "";
        QTest::newRow("two days ago") << QStringLiteral(R"({"title":"Cleaning","endDate":"%1"})").arg(end(-2 * kDay)) << "";
        // An empty title is replaced by the client's name. The text has no singular form, hence "1
        // days".
        QTest::newRow("no title: the client") << QStringLiteral(R"({"title":"","client":"Atlas","endDate":"%1"})").arg(end(kDay))
                                              << "Contract Atlas expires in 1 days";
        QTest::newRow("no end date") << QStringLiteral(R"({"title":"Cleaning","endDate":""})") << "";
    }
    void contracts()
    {
        QFETCH(QString, contract);
        QFETCH(QString, body);
        save("contracts", Json::array({Json::parse(contract.toStdString())}), LocalDb::kInstitutionStore);
        runChecks();
        QCOMPARE(bodies(), body.isEmpty() ? QStringList() : QStringList{body});
    }

    void accountsBelowZero()
    {
        // The balance comes from the opening amount and the transactions: 100 less a withdrawal of
        // 150 is -50.
        Json account = {{"id", "1"}, {"name", "B"}, {"type", "bank"}, {"opening", 100.0},
                        {"transactions", Json::array({{{"type", "withdraw"}, {"amount", 150.0}}})}};
        save("banks", Json::array({account}), LocalDb::kInstitutionStore);
        runChecks();
        QCOMPARE(bodies(), QStringList{QStringLiteral("Account B balance is -50")});

        shown().shown.clear();
        // Without this, the mark left by the first alert could be what keeps the second run quiet,
        // and the test would prove nothing about the balance.
        m_platform->resetPreferences();
        // A transfer in of 60 lifts -50 to 10. The refund must not be taken as money going out,
        // because 10 less 999 would be below zero and alert.
        account["transactions"].push_back({{"type", "transfer_in"}, {"amount", 60.0}});
        account["transactions"].push_back({{"type", "refund"}, {"amount", 999.0}});
        save("banks", Json::array({account}), LocalDb::kInstitutionStore);
        runChecks();
        QCOMPARE(shown().shown.size(), 0);
    }

    void aRecordOfTheWrongShapeEndsTheRun()
    {
        save("ledgio_inventory", Json::array({{{"name", "Tea"}, {"quantity", 10}, {"sold", 7}}}));
        // The name is a number, which stops the run at this record. The failure does not reach the
        // caller: runChecks() returns as usual and the alert already given stays.
        save("ledgio_customers", Json::array({{{"name", 12}, {"balance", 50}}}));
        save("banks", Json::array({{{"name", "B"}, {"opening", -5.0}}}), LocalDb::kInstitutionStore);
        runChecks();
        // Stock comes before customers; the account check after them waits.
        QCOMPARE(bodies(), QStringList{QStringLiteral("Tea - only 3 left")});
    }

    void aRefusedNotificationIsStillStoredAndCounted()
    {
        // The platform now declines to show anything. The stored row and the counter must not
        // depend on that, so the panel can still list the alert.
        shown().refuse = true;
        save("ledgio_inventory", Json::array({{{"name", "Tea"}, {"quantity", 10}, {"sold", 9}}}));
        runChecks();
        QCOMPARE(rows("merchant").size(), std::size_t(1));
        QCOMPARE(unread(), 1);
    }

    void serverNotices()
    {
        // A grant is saved and loaded so that there is something to send. That gives the later
        // check for a missing authorization header its meaning.
        await(SyncAuth::saveGrant(QStringLiteral("secret-grant")));
        LedgioApi::initAuth();
        // The space and the ampersand must be escaped in the query. Left as it is, "&x" would
        // start another parameter and the device id would arrive cut short.
        await(m_platform->preferences->setString("deviceId", QStringLiteral("dev 1&x")));
        await(m_platform->preferences->setInt("last_server_notif_id", 2));
        // The ids are out of order on purpose. Id 12 has a blank message and is skipped, the text
        // of id 3 is trimmed, and a null or empty title is replaced by a general one.
        QVERIFY(m_standin.script("GET", "/api/notifications", 200,
                                 Json{{"success", true},
                                      {"notifications", Json::array({{{"id", 5}, {"title", "Hello"}, {"message", "First"}},
                                                                     {{"id", 3}, {"title", nullptr}, {"message", " Second "}},
                                                                     {{"id", 12}, {"title", "Empty"}, {"message", "  "}},
                                                                     {{"id", 9}, {"title", ""}, {"message", "Third"}}})}}));
        await(LedgioNotificationService::pollServerNow());
        const Json requests = m_standin.requestsTo("/api/notifications");
        QCOMPARE(requests.size(), std::size_t(1));
        QVERIFY(!requests[0]["headers"].contains("authorization"));
        QCOMPARE(requests[0]["query"]["device_id"].get<std::string>(), std::string("dev 1&x"));
        QCOMPARE(requests[0]["query"]["since"].get<std::string>(), std::string("2"));
        QCOMPARE(requests[0]["query"]["lang"].get<std::string>(), std::string("en"));
        // Notices are shown in the order the server sent them, 5, 3 and 9, and not sorted by id.
        QCOMPARE(bodies(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
        QCOMPARE(shown().shown[1].title, QStringLiteral("Ledgio notice"));
        QCOMPARE(shown().shown[2].title, QStringLiteral("Ledgio notice"));
        const RecordList general = rows("personal");
        QCOMPARE(general.size(), std::size_t(3));
        for (const Record& row : general)
            QCOMPARE(textOf(row, "category"), std::string("general"));
        // The next poll will ask from 9, the highest id shown. The skipped notice with id 12 does
        // not move the mark.
        QCOMPARE(m_platform->preferences->getInt("last_server_notif_id"), std::optional<std::int64_t>(9));
        // init() does not clear the grant, so it is taken away here before the next test.
        await(SyncAuth::saveGrant(QString()));
    }

    void failedNoticeRepliesChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // This body and the next two hold a good notice with id 7, newer than the mark of 4. Only
        // the status or the success flag can be the reason it is turned down.
        QTest::newRow("server error") << 500 << R"({"success":true,"notifications":[{"id":7,"message":"m"}]})";
        QTest::newRow("created is not 200") << 201 << R"({"success":true,"notifications":[{"id":7,"message":"m"}]})";
        QTest::newRow("not successful") << 200 << R"({"success":false,"notifications":[{"id":7,"message":"m"}]})";
        QTest::newRow("not JSON") << 200 << "<html>";
    }
    void failedNoticeRepliesChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        await(m_platform->preferences->setString("deviceId", QStringLiteral("dev-1")));
        await(m_platform->preferences->setInt("last_server_notif_id", 4));
        // parseJson() gives nothing for "<html>", so that text is passed on as a plain JSON string
        // instead.
        const auto parsed = parseJson(body.toStdString());
        QVERIFY(m_standin.script("GET", "/api/notifications", status, parsed ? *parsed : Json(body.toStdString())));
        await(LedgioNotificationService::pollServerNow());
        // The request did go out, so the silence comes from the reply. The mark stays at 4, and
        // the same notices can be asked for again.
        QCOMPARE(m_standin.requestsTo("/api/notifications").size(), std::size_t(1));
        QCOMPARE(shown().shown.size(), 0);
        QCOMPARE(m_platform->preferences->getInt("last_server_notif_id"), std::optional<std::int64_t>(4));
    }

    void stoppingDuringTheFirstRunLeavesNoTimer()
    {
        auto start = LedgioNotificationService::startMonitoring();
        // stop() comes while the first run is still under way. When that run finishes it must not
        // start the timer, and a later startMonitoring() must still work.
        LedgioNotificationService::stop();
        await(std::move(start));
        QVERIFY(!LedgioNotificationService::isMonitoring());
        await(LedgioNotificationService::startMonitoring());
        QVERIFY(LedgioNotificationService::isMonitoring());
        LedgioNotificationService::stop();
        QVERIFY(!LedgioNotificationService::isMonitoring());
    }

    void theTimerRunsTheChecksAgain()
    {
        LedgioNotificationService::setMonitoringInterval(std::chrono::milliseconds(30));
        await(LedgioNotificationService::startMonitoring());
        // Saved after the first run has ended, so the alert can only come from a timed run. More
        // runs may follow within 30 ms, but the once-a-day limit keeps the count at 1.
        save("ledgio_inventory", Json::array({{{"name", "Tea"}, {"quantity", 10}, {"sold", 9}}}));
        QTRY_COMPARE(shown().shown.size(), 1);
        LedgioNotificationService::stop();
        // The interval belongs to the service and init() does not set it back, so the short one
        // would otherwise stay for later tests.
        LedgioNotificationService::setMonitoringInterval(std::chrono::seconds(900));
    }

    void ageTexts_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("age");
        // Turns an age into a creation time; a negative age lies in the future, which reads as
        // "Just now".
        const auto ago = [](std::int64_t micros) { return QString::fromStdString(kNow.addMicros(-micros).toIso()); };
        QTest::newRow("59 s") << ago(59'000'000) << "en" << "Just now";
        QTest::newRow("in the future") << ago(-kHour) << "en" << "Just now";
        QTest::newRow("5 min, Arabic") << ago(5 * 60'000'000LL) << "ar" << "5 دقيقة";
        QTest::newRow("61 min") << ago(61 * 60'000'000LL) << "en" << "1 h ago";
        // Ages are rounded down: 47 hours is one day and 61 minutes is one hour.
        QTest::newRow("47 h") << ago(47 * kHour) << "fr" << "1 j";
        // The same moment written in UTC must give the same age, so the zone in the text has to be
        // respected.
        QTest::newRow("in UTC") << QString::fromStdString(kNow.addMicros(-2 * kHour).toUtc().toIso()) << "en" << "2 h ago";
        QTest::newRow("unreadable") << "yesterday" << "en" << "";
        // A language without texts of its own gets the Arabic ones.
        QTest::newRow("unknown language") << ago(0) << "de" << "الآن";
    }
    void ageTexts()
    {
        QFETCH(QString, created);
        QFETCH(QString, language);
        QFETCH(QString, age);
        QCOMPARE(NotificationListModel::ageText(created.toStdString(), kNow, language), age);
    }

    void thePanelOfOneModule()
    {
        NotificationStore& store = NotificationStore::instance();
        await(store.save(QStringLiteral("Low Stock"), QStringLiteral("Tea"), QStringLiteral("merchant")));
        await(store.save(QStringLiteral("Negative Balance"), QStringLiteral("B"), QStringLiteral("institution")));
        await(store.save(QStringLiteral("Notice"), QStringLiteral("Hello"), QStringLiteral("general")));
        LedgioNotificationService::unreadCount().setValue(3);

        AppState state;
        await(state.loadPreferences());
        QWidget window;
        window.resize(1280, 800);
        window.show();
        auto* panel = new NotificationsScreen(state, QStringLiteral("merchant"));
        DesktopLayout::showSidePanel(&window, panel);
        // Rows are loaded in the background, so the panel has to be waited for before its model is
        // read.
        QVERIFY(panel->isLoading());
        QTRY_VERIFY(!panel->isLoading());
        const RecordList listed = panel->model()->rows();
        // A module's panel lists its own alerts and the general notices. The institution alert is
        // left out.
        QCOMPARE(listed.size(), std::size_t(2));
        QCOMPARE(textOf(listed[0], "title"), std::string("Notice"));  // newest first
        QCOMPARE(textOf(listed[1], "title"), std::string("Low Stock"));
        // Read before they were marked: they still show as unread.
        QVERIFY(panel->model()->data(panel->model()->index(0), NotificationListModel::UnreadRole).toBool());
        // Opening the panel marks the two listed rows as read, which takes the counter from 3 to
        // 1.
        QCOMPARE(unread(), 1);  // the institution alert
        QCOMPARE(panel->layoutDirection(), Qt::LeftToRight);
        QVERIFY(panel->findChild<QListView*>("notificationsList")->isVisible());

        // Clear all asks first; cancelling keeps everything.
        auto* clear = panel->findChild<QPushButton*>("clearAll");
        QVERIFY(clear->isVisible());
        QCOMPARE(clear->text(), QStringLiteral("Clear all"));
        clear->click();
        QPushButton* cancel = nullptr;
        // The question is looked up from the window and not from the panel. The lookup is repeated
        // until the button turns up, and the pointer is kept for the click.
        QTRY_VERIFY((cancel = window.findChild<QPushButton*>("confirmCancel")));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
        // Waits until the first question is gone, so that the next lookup cannot find a button of
        // the old one.
        QTRY_VERIFY(!window.findChild<QPushButton*>("confirmCancel"));
        QCOMPARE(rows("merchant").size(), std::size_t(2));

        clear->click();
        QPushButton* yes = nullptr;
        QTRY_VERIFY((yes = window.findChild<QPushButton*>("confirmYes")) && yes->isVisible());
        QCOMPARE(yes->text(), QStringLiteral("Clear"));
        yes->click();
        QTRY_VERIFY(!clear->isVisible());
        QVERIFY(panel->findChild<QWidget*>("notificationsEmpty")->isVisible());
        QCOMPARE(panel->findChild<QLabel*>("emptyTitle")->text(), QStringLiteral("No notifications"));
        // Clearing removes what the panel listed, so the general notice goes together with the
        // merchant alert, and the institution's row stays.
        QCOMPARE(rows("merchant").size(), std::size_t(0));
        const RecordList left = rows("institution");
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(textOf(left[0], "category"), std::string("institution"));
        QCOMPARE(unread(), 1);  // clearing does not touch the counter
    }

    void thePersonalPanelShowsOnlyNoticesInArabic()
    {
        NotificationStore& store = NotificationStore::instance();
        await(store.save(QStringLiteral("Low Stock"), QStringLiteral("Tea"), QStringLiteral("merchant")));
        await(store.save(QStringLiteral("Notice"), QStringLiteral("Hello"), QStringLiteral("general")));
        await(m_platform->preferences->setString("language", QStringLiteral("ar")));
        AppState state;
        await(state.loadPreferences());
        NotificationsScreen panel(state, QStringLiteral("personal"));
        panel.show();
        QTRY_VERIFY(!panel.isLoading());
        QCOMPARE(panel.model()->rows().size(), std::size_t(1));
        QCOMPARE(textOf(panel.model()->rows()[0], "category"), std::string("general"));
        QCOMPARE(panel.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(panel.findChild<QLabel*>("notificationsTitle")->text(), QStringLiteral("الإشعارات"));
        // init() set the counter to 0 and this test does not set it, so the 1 comes from the code
        // under test.
        QCOMPARE(unread(), 1);  // the merchant alert stays unread
    }

    void theArabicPanelFitsANarrowWidth()
    {
        NotificationStore& store = NotificationStore::instance();
        for (int i = 0; i < 12; ++i)
            await(store.save(QStringLiteral("تنبيه المخزون المنخفض %1").arg(i),
                             QStringLiteral("الكمية المتبقية من الشاي أقل من الحد الأدنى المحدد للمنتج"),
                             QStringLiteral("merchant")));
        await(m_platform->preferences->setString("language", QStringLiteral("ar")));
        AppState state;
        await(state.loadPreferences());
        NotificationsScreen panel(state, QStringLiteral("merchant"));
        panel.resize(380, 600);
        panel.show();
        QTRY_VERIFY(!panel.isLoading());
        // Lets pending layout and painting finish before the header is grabbed and rows are
        // measured.
        QCoreApplication::processEvents();

        // The header is painted, so nothing behind shows around "Clear all".
        auto* header = panel.findChild<QWidget*>(QStringLiteral("notificationsHeader"));
        const QImage headerLook = header->grab().toImage();
        QCOMPARE(headerLook.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(headerLook.pixelColor(headerLook.width() - 3, headerLook.height() - 3), QColor(Qt::white));

        // No sideways scrolling, and every row with its age lies inside the list.
        auto* list = panel.findChild<QListView*>(QStringLiteral("notificationsList"));
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // A hidden scroll bar can still have a range to scroll through, so the range is checked as
        // well.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        const QRect seen = list->viewport()->rect();
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = panel.model()->index(row);
            const QRect rect = list->visualRect(index);
            // visualRect() is in viewport coordinates, like "seen". Only the top corners are
            // tested, since the width is what matters here.
            QVERIFY(seen.contains(rect.topLeft()) && seen.contains(rect.topRight()));
            const QString age = index.data(NotificationListModel::AgeRole).toString();
            QVERIFY(!age.isEmpty());
            const QRect ageRect = NotificationsScreen::ageRect(rect, age, list->font(), Qt::RightToLeft);
            // The age is measured in the font it is drawn with, not the list's own. A narrower
            // rectangle would cut the text off.
            QVERIFY(ageRect.width() >= QFontMetrics(NotificationsScreen::ageFont(list->font())).horizontalAdvance(age));
            QVERIFY(rect.contains(ageRect));
        }
    }

    void theNewest200Only()
    {
        // The titles are the numbers 0 to 249 in the order of saving, so a first row of "249"
        // shows that the older ones are dropped. The panel loads without being shown.
        for (int i = 0; i < 250; ++i)
            await(NotificationStore::instance().save(QString::number(i), QString(), QStringLiteral("merchant")));
        AppState state;
        await(state.loadPreferences());
        NotificationsScreen panel(state, QStringLiteral("merchant"));
        QTRY_VERIFY(!panel.isLoading());
        QCOMPARE(panel.model()->rowCount(), 200);
        QCOMPARE(textOf(panel.model()->rows()[0], "title"), std::string("249"));
    }

    // The panel's body is solid white over whatever lies behind it, empty
    // or not: nothing of the screen under it shows through.
    void theEmptyPanelHidesWhatLiesBehindIt()
    {
        AppState state;
        await(state.loadPreferences());
        QWidget window;
        QPalette red = window.palette();
        // Red behind the panel makes any gap easy to see: its green and blue are 0, while white
        // has 255 in each channel.
        red.setColor(QPalette::Window, Qt::red);
        window.setPalette(red);
        window.setAutoFillBackground(true);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* panel = new NotificationsScreen(state, QStringLiteral("personal"));
        DesktopLayout::showSidePanel(&window, panel);
        QTRY_VERIFY(!panel->isLoading());
        QTRY_VERIFY(panel->findChild<QWidget*>("notificationsEmpty")->isVisible());
        // The picture must wait for the panel to be fully open, because the points below are taken
        // from its position in the window.
        QVERIFY(waitForOpenedRoutes(&window));
        const QImage drawn = window.grab().toImage();
        // The picture is of the whole window, so the rectangle is moved from the widget's own
        // coordinates to the window's.
        const QRect body = panel->findChild<QWidget*>("notificationsEmpty")->rect().translated(
            panel->findChild<QWidget*>("notificationsEmpty")->mapTo(&window, QPoint()));
        // Two opposite corners and the middle of the lower edge, each 4 pixels inside so that the
        // border itself is not measured.
        for (const QPoint at : {body.topLeft() + QPoint(4, 4), body.bottomRight() - QPoint(4, 4),
                                QPoint(body.center().x(), body.bottom() - 4)}) {
            const QColor seen = drawn.pixelColor(at);
            QVERIFY2(seen.red() > 240 && seen.green() > 240 && seen.blue() > 240,
                     qPrintable(QStringLiteral("%1,%2 is %3").arg(at.x()).arg(at.y()).arg(seen.name())));
        }
    }
};

// Creates the application object the widgets need and runs the slots. The moc file is included
// after it because a class with Q_OBJECT in a .cpp file needs its generated code in the same file.
QTEST_MAIN(NotificationsTest)
#include "test_notifications.moc"
