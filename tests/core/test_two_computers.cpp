// Two computers of one account, each with its own data folder, against one
// stand-in of the service: neither loses a sale, a delete or a change.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/drive_credentials.h"
#include "core/drive_sync_service.h"
#include "core/google_desktop_auth.h"
#include "merchant/audit_log.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/platform/preferences.h"
#include "core/platform/platform_registry.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
#include "core/sync_progress.h"
#include "support/standin.h"
#include "support/test_platform.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <set>

using namespace ledgio;
using namespace ledgio::test;
using namespace std::chrono_literals;

namespace {

const QString kWorkspace = QStringLiteral("LDG-TWO0-COMP");
constexpr char kProducts[] = "ledgio_inventory";
constexpr char kSales[] = "ledgio_sales";
constexpr char kCustomers[] = "ledgio_customers";

Json listOf(const char* key)
{
    Json list = Json::array();
    for (auto& record : await(LocalDb::instance().loadList(key)))
        list.push_back(std::move(record));
    return list;
}

const Json* recordOf(const Json& list, const std::string& id)
{
    for (const Json& record : list) {
        if (record.value("id", Json()) == Json(id))
            return &record;
    }
    return nullptr;
}

QStringList idsOf(const Json& list)
{
    QStringList ids;
    for (const Json& record : list)
        ids << QString::fromStdString(record.value("id", std::string()));
    ids.sort();
    return ids;
}

}  // namespace

class TwoComputersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_a;
    std::unique_ptr<TestPlatform> m_b;
    Standin m_standin;

    // The computer whose stores, preferences and identity are in use, as
    // after a start of Ledgio on it: nothing of the other stays open.
    void use(TestPlatform& computer)
    {
        // What the computer in use started (a send asked for by its last
        // write, say) ends on that computer.
        QVERIFY(syncSettles());
        await(LocalDb::closeAll());
        ServerSyncService::stop();
        computer.reloadPreferences();
        auto& registry = PlatformRegistry::instance();
        registry.registerPlugin(PluginKind::SecureStore, computer.secureStore);
        registry.registerPlugin(PluginKind::Folders, computer.folders);
        registry.registerPlugin(PluginKind::Sqlite, computer.sqlite);
        ServerSyncService::setIdentity(kWorkspace, &computer == m_a.get() ? QStringLiteral("computer-A")
                                                                          : QStringLiteral("computer-B"));
    }

    // Pulls, joins and sends what waits, then waits until nothing is in flight.
    void sync(TestPlatform& computer)
    {
        use(computer);
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QVERIFY(await(ServerSyncService::sendWaiting()));
        QVERIFY(syncSettles());
    }

    // A sale of one unit, written as the shop writes it: the sale and the
    // product's moved counters in one save.
    void sell(const std::string& saleId, const std::string& productId)
    {
        Json products = listOf(kProducts);
        Json sales = listOf(kSales);
        for (Json& product : products) {
            if (product["id"] == Json(productId)) {
                product["sold"] = product["sold"].get<std::int64_t>() + 1;
                product["quantity"] = product["quantity"].get<std::int64_t>() - 1;
            }
        }
        sales.insert(sales.begin(), Json{{"id", saleId}, {"productId", productId}, {"total", 5.0}});
        std::vector<ValueToSave> run;
        run.push_back({kSales, std::move(sales)});
        run.push_back({kProducts, std::move(products)});
        await(LocalDb::instance().saveRunIfChanged(std::move(run)));
    }

    void checkBoth(const std::function<void()>& check)
    {
        for (TestPlatform* computer : {m_a.get(), m_b.get()}) {
            use(*computer);
            check();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // What the service holds for a key.
    Json serviceList(const char* key)
    {
        for (const Json& entry : m_standin.entries(kWorkspace)) {
            if (entry["key"] == Json(key))
                return Json::parse(entry["data"].get<std::string>());
        }
        return Json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_a = std::make_unique<TestPlatform>();
        m_b = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.openStore = false, .syncSignIn = true, .googleDrive = true}));
        // Without stored credentials Drive asks for a browser consent nobody answers here.
        GoogleDesktopAuth::instance().setConsentTimeout(std::chrono::milliseconds(100));
    }
    void cleanupTestCase()
    {
        await(LocalDb::closeAll());
        ServerSyncService::stop();
        m_b.reset();
        m_a.reset();
    }

    void init()
    {
        QVERIFY(m_standin.reset());
        ServerSyncService::retryPause() = 50ms;
        for (TestPlatform* computer : {m_a.get(), m_b.get()}) {
            use(*computer);
            computer->resetPreferences();
            wipeStores();
        }
        // A has the shop's products; B takes them.
        use(*m_a);
        std::vector<ValueToSave> run;
        run.push_back({kProducts, Json::parse(R"([{"id":"last","name":"Last one","sold":0,"quantity":1},)"
                                              R"({"id":"spare","name":"Spare","sold":0,"quantity":5}])")});
        run.push_back({kSales, Json::array()});
        await(LocalDb::instance().saveRunIfChanged(std::move(run)));
        sync(*m_a);
        sync(*m_b);
        QCOMPARE(listOf(kProducts).size(), std::size_t(2));
    }

    void bothSellTheLastUnit()
    {
        use(*m_a);
        sell("sale-A", "last");
        use(*m_b);
        sell("sale-B", "last");
        sync(*m_a);
        sync(*m_b);
        sync(*m_a);
        checkBoth([&] {
            QCOMPARE(idsOf(listOf(kSales)), QStringList({"sale-A", "sale-B"}));
            const Json products = listOf(kProducts);
            QCOMPARE((*recordOf(products, "last"))["sold"], Json(2));
            QCOMPARE((*recordOf(products, "last"))["quantity"], Json(-1));
        });
        QCOMPARE(idsOf(serviceList(kSales)), QStringList({"sale-A", "sale-B"}));

        // What came from the other computer is in the audit log of each.
        use(*m_b);
        const auto received = await(LocalDb::instance().ledger().receivedChanges());
        const auto seen = [&](const char* list, const char* record) {
            return std::any_of(received.begin(), received.end(), [&](const ReceivedChange& change) {
                return change.list == list && change.record == record;
            });
        };
        QVERIFY(seen(kSales, "sale-A"));
        QVERIFY(seen(kProducts, "Last one"));
        const auto entries = AuditLog::build(RecordList(), RecordList(), received);
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const AuditLog::Entry& entry) {
            return entry.kind == AuditLog::Kind::Received && entry.title == QStringLiteral("Last one")
                   && entry.actor.contains(QStringLiteral("sold"));
        }));
    }

    // Two tills online number sales in turns, each from its own block: no
    // number is given twice, and none has to be changed after it was shown.
    // Two tills that opened their sale editors at the same moment claimed
    // the same block; the later claim moves on at its first sync.
    void twoTillsOnlineNeverGiveOneNumber()
    {
        use(*m_a);
        await(LedgioDataManager::prepareInvoiceSeries());
        use(*m_b);
        await(LedgioDataManager::prepareInvoiceSeries());
        sync(*m_a);
        sync(*m_b);
        std::set<std::int64_t> given;
        // Online, each sale is sent as it is saved, with a pull before it.
        for (int turn = 0; turn < 125; ++turn) {
            for (TestPlatform* computer : {m_a.get(), m_b.get()}) {
                use(*computer);
                const std::int64_t number = await(LedgioDataManager::nextInvoiceSerial());
                QVERIFY2(given.insert(number).second, qPrintable(QString::number(number)));
                sync(*computer);
            }
        }
        // A's block was claimed first: A numbers from where the shop stood.
        QVERIFY(given.count(1));
        sync(*m_a);
        sync(*m_b);
        // Each computer's claims travel under a key of its own.
        const auto entries = m_standin.entries(kWorkspace);
        QCOMPARE(std::count_if(entries.begin(), entries.end(), [](const Json& entry) {
                     return entry["key"].get<std::string>().starts_with("ledgio_invoice_seq.series.computer-");
                 }),
                 std::ptrdiff_t(2));
    }

    void aDeletedProductSoldElsewhereStaysDeleted()
    {
        use(*m_a);
        Json products = listOf(kProducts);
        for (Json& product : products) {
            if (product["id"] == Json("spare")) {
                product["status"] = "deleted";
                product["deletedBy"] = "A";
                product["deletedAt"] = "2024-05-01T10:00:00.000";
            }
        }
        std::vector<ValueToSave> run;
        run.push_back({kProducts, std::move(products)});
        await(LocalDb::instance().saveRunIfChanged(std::move(run)));
        use(*m_b);
        sell("sale-B", "spare");
        sync(*m_a);
        sync(*m_b);
        sync(*m_a);
        checkBoth([&] {
            const Json products = listOf(kProducts);
            const Json* spare = recordOf(products, "spare");
            QVERIFY(spare);
            QCOMPARE((*spare)["status"], Json("deleted"));
            QCOMPARE((*spare)["sold"], Json(1));
            QCOMPARE(idsOf(listOf(kSales)), QStringList({"sale-B"}));
        });
    }

    void aRestoreOnOneKeepsASaleMadeOnTheOther()
    {
        use(*m_a);
        const Json backup = await(LocalDb::instance().exportAll());
        use(*m_b);
        sell("sale-B", "spare");
        sync(*m_b);
        sync(*m_a);  // A holds B's sale too before it restores
        QCOMPARE(idsOf(listOf(kSales)), QStringList({"sale-B"}));

        // The restore writes the backup's entries as changes of A, and tells
        // it as a save does.
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [key, value] : backup.items())
            entries.emplace_back(std::string(key), value.get<std::string>());
        auto written = await(LocalDb::instance().replaceEntries(std::move(entries), Clock::now()));
        QVERIFY(!written.empty());
        LocalDb::instance().pushLocalWrites(std::move(written), Clock::now());
        QVERIFY(await(ServerSyncService::sendWaiting()));
        QTRY_COMPARE_WITH_TIMEOUT(ServerSyncService::pushesInFlight(), 0, 20000);
        sync(*m_b);
        checkBoth([&] {
            QCOMPARE(idsOf(listOf(kSales)), QStringList({"sale-B"}));
            QCOMPARE((*recordOf(listOf(kProducts), "spare"))["sold"], Json(1));
        });
        QCOMPARE(idsOf(serviceList(kSales)), QStringList({"sale-B"}));
    }

    // A Drive restore on A of a backup made before a list existed empties
    // that list on A, at the service and on B once B syncs.
    void aListARestoreRemovesIsEmptiedOnTheOtherComputer()
    {
        use(*m_a);
        DriveSyncService::instance().unbind();
        DriveCredentials credentials;
        credentials.accessToken = QStringLiteral("access-1");
        credentials.expiry = Clock::nowUtc().addMicros(3'600'000'000LL);
        credentials.refreshToken = QStringLiteral("refresh-1");
        m_a->secureStore->values.insert(QString::fromLatin1(DriveCredentials::kSecureKey),
                                        QString::fromStdString(credentials.toJsonText()));
        await(Preferences::get().setString(AppState::kUserHandleKey, kWorkspace));
        QVERIFY(await(DriveSyncService::instance().backupNow()));

        std::vector<ValueToSave> run;
        run.push_back({kCustomers, Json::parse(R"([{"id":"c1","name":"Client"}])")});
        await(LocalDb::instance().saveRunIfChanged(std::move(run)));
        sync(*m_a);
        sync(*m_b);
        QCOMPARE(idsOf(listOf(kCustomers)), QStringList({"c1"}));

        use(*m_a);
        QVERIFY(await(DriveSyncService::instance().restoreLatest()).ok());
        QCOMPARE(listOf(kCustomers), Json::array());
        sync(*m_a);
        sync(*m_b);
        checkBoth([&] {
            QCOMPARE(listOf(kCustomers), Json::array());
            QCOMPARE(listOf(kProducts).size(), std::size_t(2));
        });
        QCOMPARE(serviceList(kCustomers), Json::array());
    }

    void aRefusedPushIsSentAgainWithoutAnotherWrite()
    {
        sync(*m_a);
        const std::size_t before = m_standin.requestsTo("/api/sync/push").size();
        QVERIFY(m_standin.script("POST", "/api/sync/push", 500, Json{{"success", false}}, 0, 3));
        bool shownFailing = false;
        const auto watching = connect(&SyncProgress::instance(), &SyncProgress::changed, this, [&] {
            // The sale, its product's count and that count's moves wait.
            shownFailing = shownFailing || (SyncProgress::instance().failing() && SyncProgress::instance().waiting() == 3);
        });
        sell("sale-A", "last");
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(serviceList(kSales)), QStringList({"sale-A"}), 30000);
        disconnect(watching);
        QCOMPARE(m_standin.requestsTo("/api/sync/push").size() - before, std::size_t(4));
        QVERIFY(shownFailing);
        QTRY_COMPARE(SyncProgress::instance().waiting(), 0);
        QVERIFY(!SyncProgress::instance().failing());
    }

    void aRefusedPushIsSentAtTheNextStart()
    {
        sync(*m_a);
        ServerSyncService::retryPause() = 600s;  // no retry in this run
        QVERIFY(m_standin.script("POST", "/api/sync/push", 500, Json{{"success", false}}, 0, 1));
        const std::size_t before = m_standin.requestsTo("/api/sync/push").size();
        sell("sale-A", "last");
        QTRY_COMPARE_WITH_TIMEOUT(m_standin.requestsTo("/api/sync/push").size(), before + 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(SyncProgress::instance().failuresInARow(), 1, 20000);
        QVERIFY(idsOf(serviceList(kSales)).isEmpty());

        // Quit and start again: the change waited in the store.
        ServerSyncService::retryPause() = 50ms;
        use(*m_a);
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(serviceList(kSales)), QStringList({"sale-A"}), 20000);
        QCOMPARE((*recordOf(serviceList(kProducts), "last"))["sold"], Json(1));
    }
};

QTEST_GUILESS_MAIN(TwoComputersTest)
#include "test_two_computers.moc"
