// Three computers of one workspace, each with its own data folder and a clock
// of its own, write through the shop's own writers and sync in a random
// order against the stand-in of the service. Once every computer has synced
// until nothing waits, they all hold the same lists and nothing any of them
// saved is missing or doubled.
//
// A run is replayed from its seed: LEDGIO_SIM_SEED=<seed> puts it in every row
// (a seed of `soak` in the "clocks at random" row).
// LEDGIO_SIM_SECONDS=<n> makes `soak` run fresh seeds until n seconds passed.
#include "json_file_preferences.h"
#include "core/date_time.h"
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/platform/preferences.h"
#include "core/platform/platform_registry.h"
#include "core/server_sync_service.h"
#include "core/sync_progress.h"
#include "merchant/customer_record.h"
#include "merchant/inventory_item.h"
#include "merchant/invoice_save_service.h"
#include "merchant/merchant_expense.h"
#include "merchant/merchant_lists.h"
#include "merchant/product_form_rules.h"
#include "merchant/sales_cart.h"
#include "support/standin.h"
#include "support/test_platform.h"

#include <QElapsedTimer>
#include <QTest>

#include <array>
#include <map>
#include <random>
#include <set>

using namespace ledgio;
using namespace ledgio::test;
using namespace std::chrono_literals;

namespace {

const QString kWorkspace = QStringLiteral("LDG-SIM0-THREE");
constexpr std::int64_t kMinute = 60LL * 1'000'000;
// Steps of one run; a soak seed is replayed by the "clocks at random" row.
constexpr int kSteps = 40;
constexpr const char* kCompared[] = {"ledgio_inventory", "ledgio_sales", "ledgio_customers", "ledgio_expenses",
                                     "ledgio_suppliers"};

// One computer: its data folder and what its running process keeps in memory.
struct Computer
{
    QString name;
    std::unique_ptr<TestPlatform> platform;
    std::int64_t skew = 0;
    std::pair<std::int64_t, std::int64_t> stamps{0, 0};
    std::int64_t serviceOffset = 0;
};

// What the writers returned, to be found again at the end.
struct Written
{
    std::set<std::string> sales;
    std::set<std::string> products;
    std::set<std::string> customers;
    std::set<std::string> expenses;
    int writes = 0;
    int syncs = 0;
    int reopens = 0;
    int staleSends = 0;
    bool refusedSeen = false;
};

Json listOf(const char* key)
{
    Json list = Json::array();
    for (auto& record : await(LocalDb::instance().loadList(key)))
        list.push_back(std::move(record));
    return list;
}

// A value written with the keys of every object in one order.
std::string canonical(const Json& value)
{
    if (value.is_object()) {
        std::map<std::string, std::string> fields;
        for (const auto& [key, field] : value.items())
            fields[std::string(key)] = canonical(field);
        std::string text = "{";
        for (const auto& [key, field] : fields)
            text += Json(key).dump() + ":" + field + ",";
        return text + "}";
    }
    if (value.is_array()) {
        std::string text = "[";
        for (const Json& item : value)
            text += canonical(item) + ",";
        return text + "]";
    }
    return value.dump();
}

// A list's records as a set, order aside.
std::multiset<std::string> recordSet(const Json& list)
{
    std::multiset<std::string> set;
    for (const Json& record : list)
        set.insert(canonical(record));
    return set;
}

int countWhere(const Json& list, const char* field, const std::string& value)
{
    int count = 0;
    for (const Json& record : list) {
        if (record.is_object() && record.value(field, Json()) == Json(value))
            ++count;
    }
    return count;
}

std::string nowOnService()
{
    return Clock::serviceNow().toUtc().toIso();
}

}  // namespace

class SyncSimulationTest : public QObject
{
    Q_OBJECT

    std::array<Computer, 3> m_computers;
    Computer* m_inUse = nullptr;
    Standin m_standin;
    std::mt19937 m_random;
    Written m_log;
    int m_counter = 0;
    // Whether the counts are checked against the sales (see checkAll).

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    // Puts the computer's stores, preferences, identity and clocks in place.
    // `keepSync` leaves the sync of the last computer running, as if that
    // process went on while this one worked: its last pull still counts.
    void place(Computer& computer, bool keepSync)
    {
        if (!keepSync)
            QVERIFY(syncSettles());
        if (m_inUse) {
            m_inUse->stamps = Clock::stampState();
            m_inUse->serviceOffset = Clock::serviceOffset();
        }
        await(LocalDb::closeAll());
        if (!keepSync)
            ServerSyncService::stop();
        computer.platform->reloadPreferences();
        auto& registry = PlatformRegistry::instance();
        registry.registerPlugin(PluginKind::SecureStore, computer.platform->secureStore);
        registry.registerPlugin(PluginKind::Folders, computer.platform->folders);
        registry.registerPlugin(PluginKind::Sqlite, computer.platform->sqlite);
        Clock::setSkew(computer.skew);
        Clock::setStampState(computer.stamps);
        Clock::setServiceOffset(computer.serviceOffset);
        ServerSyncService::setIdentity(kWorkspace, QStringLiteral("computer-") + computer.name);
        m_inUse = &computer;
    }

    // Ledgio started on the computer: nothing of another stays open.
    void use(Computer& computer) { place(computer, false); }

    void pull()
    {
        // A pull that fails (a reply slower than its timeout on a loaded
        // machine) loses nothing: it is tried again, as the program does.
        bool pulled = false;
        for (int attempt = 0; attempt < 3 && !pulled; ++attempt) {
            pulled = await(ServerSyncService::pullAndMerge());
            if (!pulled)
                qInfo("a pull failed; trying again");
        }
        QVERIFY(pulled);
        const QStringList refused = SyncProgress::instance().refused();
        m_log.refusedSeen = m_log.refusedSeen || refused.contains(QStringLiteral("ledgio/ledgio_employees"));
        // Nothing else the stand-in holds is refused.
        for (const QString& key : refused)
            QCOMPARE(key, QStringLiteral("ledgio/ledgio_employees"));
    }

    void sync(Computer& computer)
    {
        use(computer);
        if (QTest::currentTestFailed())
            return;
        pull();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(await(ServerSyncService::sendWaiting()));
        QVERIFY(syncSettles());
        ++m_log.syncs;
    }

    // --- the writers of the shop, as its screens call them -----------------

    void addProduct()
    {
        MerchantLists lists;
        await(lists.load());
        ProductForm form;
        form.name = QStringLiteral("%1 item %2").arg(m_inUse->name).arg(++m_counter);
        form.buyPrice = QStringLiteral("1");
        form.sellPrice = QStringLiteral("2");
        form.quantity = QString::number(20 + pick(80));
        const auto outcome = ProductFormRules::save(lists.inventory, form, std::nullopt, QStringLiteral("en"));
        QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Saved);
        QVERIFY(await(lists.saveKeys({QStringLiteral("inventory")})).ok());
        m_log.products.insert(form.name.toStdString());
        ++m_log.writes;
    }

    void sell()
    {
        MerchantLists lists;
        await(lists.load());
        std::vector<std::size_t> live;
        for (std::size_t i = 0; i < lists.inventory.size(); ++i) {
            if (InventoryItem::isLive(lists.inventory[i]) && lists.inventory[i].value("name", Json()).is_string())
                live.push_back(i);
        }
        if (live.empty())
            return addProduct();
        SalesCart cart(lists);
        const int lines = 1 + pick(2);
        for (int line = 0; line < lines; ++line) {
            const std::size_t at = live[pick(int(live.size()))];
            cart.addFromSheet(at, QString::number(1 + pick(3)), 2.0, std::nullopt);
        }
        if (cart.isEmpty())
            return;  // sold out here: the sheet would not add
        PaymentForm form;
        form.invoiceName = QStringLiteral("Walk-in %1").arg(m_inUse->name);
        const auto outcome = await(cart.saveInvoice(form, QStringLiteral("computer-") + m_inUse->name));
        QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Saved);
        QVERIFY(!outcome.writesFailed);
        const std::string id = outcome.record.value("id", std::string());
        QVERIFY(!id.empty());
        m_log.sales.insert(id);
        ++m_log.writes;
    }

    void addCustomer()
    {
        MerchantLists lists;
        await(lists.load());
        const QString name = QStringLiteral("Client %1-%2").arg(m_inUse->name).arg(++m_counter);
        lists.customers.push_back(CustomerRecord::make(name, QStringLiteral("0555%1").arg(m_counter)));
        QVERIFY(await(lists.saveKeys({QStringLiteral("customers"), QStringLiteral("cash")})).ok());
        m_log.customers.insert(name.toStdString());
        ++m_log.writes;
    }

    void addExpense()
    {
        MerchantLists lists;
        await(lists.load());
        const QString title = QStringLiteral("Rent %1-%2").arg(m_inUse->name).arg(++m_counter);
        lists.expenses.push_back(MerchantExpense::make(title, 10 + pick(90), MerchantExpense::defaultCategory(), Clock::now()));
        QVERIFY(await(lists.saveKeys({QStringLiteral("expenses")})).ok());
        m_log.expenses.insert(title.toStdString());
        ++m_log.writes;
    }

    void write()
    {
        switch (pick(10)) {
        case 0: case 1: return addProduct();
        case 2: return addCustomer();
        case 3: return addExpense();
        default: return sell();
        }
    }

    // X pulls; Y writes and syncs; X writes and sends on the list it pulled,
    // before Y's push, without pulling again.
    void sendAfterAnotherPushed(Computer& x, Computer& y)
    {
        use(x);
        pull();
        QVERIFY(syncSettles());
        place(y, true);
        write();
        pull();
        QVERIFY(await(ServerSyncService::sendWaiting()));
        if (QTest::currentTestFailed())
            return;
        place(x, true);
        const std::size_t pulls = m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size();
        const std::size_t pushes = m_standin.requestsTo(QStringLiteral("/api/sync/push")).size();
        write();
        QVERIFY(await(ServerSyncService::sendWaiting()));
        QVERIFY(syncSettles());
        if (m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size() == pulls
            && m_standin.requestsTo(QStringLiteral("/api/sync/push")).size() > pushes)
            ++m_log.staleSends;
        // Ends that run as it would end on X.
        use(x);
    }

    // What no computer wrote: a list with one id twice, records without a
    // key, numeric ids, and a value that is not JSON.
    void seedHostileEntries()
    {
        const std::string at = nowOnService();
        Json blobs = Json::array();
        blobs.push_back(Standin::blob("ledgio", "ledgio_suppliers",
                                      R"([{"id":"twin","name":"First twin"},{"id":"twin","name":"Second twin"}])", at));
        blobs.push_back(Standin::blob("ledgio", "ledgio_expenses",
                                      R"([{"title":"Seeded rent","amount":5.0,"category":"rent"}])", at));
        blobs.push_back(Standin::blob("ledgio", "ledgio_customers",
                                      R"([{"id":7,"name":"Seeded seven"},{"id":8,"name":"Seeded eight"}])", at));
        blobs.push_back(Standin::blob("ledgio", "ledgio_employees", "not json {", at));
        QVERIFY(m_standin.seed(kWorkspace, blobs));
    }

    bool nothingWaits()
    {
        for (const char* name : LocalDb::kStores) {
            if (await(LocalDb::named(name).waitingCount()) != 0)
                return false;
        }
        return true;
    }

    // Every computer syncs in turn until none has anything waiting and the
    // service's entries stayed as they were for a whole round.
    void syncUntilQuiet()
    {
        Json before;
        for (int round = 0; round < 8; ++round) {
            bool quiet = true;
            for (Computer& computer : m_computers) {
                sync(computer);
                if (QTest::currentTestFailed())
                    return;
                quiet = quiet && nothingWaits();
            }
            const Json entries = m_standin.entries(kWorkspace);
            if (quiet && entries == before)
                return;
            before = entries;
        }
        QFAIL("the computers never stopped sending");
    }

    void checkAll()
    {
        std::map<std::string, std::multiset<std::string>> first;
        for (Computer& computer : m_computers) {
            use(computer);
            if (QTest::currentTestFailed())
                return;
            const QByteArray who = computer.name.toUtf8();
            std::map<std::string, Json> lists;
            for (const char* key : kCompared)
                lists[key] = listOf(key);

            if (first.empty()) {
                for (const char* key : kCompared)
                    first[key] = recordSet(lists[key]);
            } else {
                for (const char* key : kCompared)
                    QVERIFY2(recordSet(lists[key]) == first[key], (who + " differs in " + key).constData());
            }
            for (const std::string& id : m_log.sales)
                QVERIFY2(countWhere(lists["ledgio_sales"], "id", id) == 1, (who + " holds sale " + id.c_str() + " " + QByteArray::number(countWhere(lists["ledgio_sales"], "id", id))
                          + " times").constData());
            for (const std::string& name : m_log.products)
                QVERIFY2(countWhere(lists["ledgio_inventory"], "name", name) == 1,
                         (who + " product " + name.c_str()).constData());
            for (const std::string& name : m_log.customers)
                QVERIFY2(countWhere(lists["ledgio_customers"], "name", name) == 1,
                         (who + " customer " + name.c_str()).constData());
            for (const std::string& title : m_log.expenses)
                QVERIFY2(countWhere(lists["ledgio_expenses"], "title", title) == 1,
                         (who + " expense " + title.c_str()).constData());
            // The seeded records are kept as well.
            for (const char* name : {"Seeded seven", "Seeded eight"})
                QVERIFY2(countWhere(lists["ledgio_customers"], "name", name) == 1, (who + " " + name).constData());
            QVERIFY2(countWhere(lists["ledgio_expenses"], "title", "Seeded rent") == 1, who.constData());

            // No two sales share an invoice number, whichever computer numbered them.
            std::map<std::int64_t, int> serials;
            for (const Json& sale : lists["ledgio_sales"]) {
                if (const auto serial = readWholeNumberField(sale, "invoiceSerial"); serial.read())
                    QVERIFY2(++serials[serial.value] == 1,
                             (who + " gives invoice number " + QByteArray::number(qint64(serial.value)) + " twice").constData());
            }

            // Each product's `sold` is what the stored sales' lines of its name
            // hold, stale sends or not.
            std::map<std::string, std::int64_t> sold;
            for (const Json& sale : lists["ledgio_sales"]) {
                for (const Json& line : sale.value("items", Json::array()))
                    sold[line.value("name", std::string())] += wholeNumberOf(line, "qty");
            }
            for (const Json& product : lists["ledgio_inventory"]) {
                const std::string name = product.value("name", std::string());
                if (!m_log.products.count(name))
                    continue;
                QVERIFY2(wholeNumberOf(product, "sold") == sold[name],
                         (who + " sold of " + name.c_str() + ": " + QByteArray::number(qint64(wholeNumberOf(product, "sold")))
                          + " stored, lines " + QByteArray::number(qint64(sold[name])) + " " + QByteArray::fromStdString(product.dump()))
                             .constData());
            }
        }
    }

    // One run from its seed: fresh computers, random steps, then the checks.
    enum class Clocks { Random, Agree, HourApart };  // HourApart: A an hour ahead, B an hour behind, C at random

    void simulate(std::uint32_t seed, int steps, Clocks clocks)
    {
        qInfo("sync simulation seed %u (replay with LEDGIO_SIM_SEED=%u)", seed, seed);
        m_random.seed(seed);
        m_log = Written{};
        QVERIFY(syncSettles());
        QVERIFY(m_standin.reset());
        for (Computer& computer : m_computers) {
            use(computer);
            computer.platform->resetPreferences();
            // Each installation has its own device id from its first start.
            await(Preferences::get().setString(AppState::kDeviceIdKey, QStringLiteral("device-") + computer.name));
            wipeStores();
            Clock::resetStamps();
            computer.stamps = Clock::stampState();
            computer.serviceOffset = 0;
            computer.skew = std::uniform_int_distribution<std::int64_t>(-120, 120)(m_random) * kMinute;
        }
        if (clocks == Clocks::Agree) {
            for (Computer& computer : m_computers)
                computer.skew = 0;
        } else if (clocks == Clocks::HourApart) {
            m_computers[0].skew = 60 * kMinute;
            m_computers[1].skew = -60 * kMinute;
        }
        for (Computer& computer : m_computers)
            qInfo("  computer %s runs %lld min off", qPrintable(computer.name), qlonglong(computer.skew / kMinute));
        seedHostileEntries();
        if (QTest::currentTestFailed())
            return;

        const int stale = pick(steps);
        for (int step = 0; step < steps && !QTest::currentTestFailed(); ++step) {
            Computer& computer = m_computers[pick(3)];
            if (step == stale) {
                Computer& other = m_computers[(&computer - m_computers.data() + 1 + pick(2)) % 3];
                sendAfterAnotherPushed(computer, other);
                continue;
            }
            switch (pick(8)) {
            case 0: case 1: sync(computer); break;
            case 2: use(computer); ++m_log.reopens; break;  // quit and started again, nothing synced first
            case 3: sendAfterAnotherPushed(computer, m_computers[(&computer - m_computers.data() + 1 + pick(2)) % 3]); break;
            default:
                if (m_inUse != &computer)
                    use(computer);
                if (!QTest::currentTestFailed())
                    write();
            }
        }
        if (QTest::currentTestFailed()) {
            qWarning("sync simulation seed %u failed during the steps", seed);
            return;
        }
        syncUntilQuiet();
        if (!QTest::currentTestFailed())
            checkAll();
        qInfo("sync simulation seed %u: %d writes, %d syncs, %d reopens, %d stale sends, %zu sales, %zu products",
              seed, m_log.writes, m_log.syncs, m_log.reopens, m_log.staleSends, m_log.sales.size(),
              m_log.products.size());
        if (QTest::currentTestFailed()) {
            qWarning("sync simulation seed %u lost or doubled something", seed);
            return;
        }
        QVERIFY2(m_log.staleSends >= 1, "no send went out on a list pulled before another computer's push");
        QVERIFY2(m_log.refusedSeen, "the value that is not JSON was never refused");
    }

    static std::optional<std::uint32_t> seedAsked()
    {
        bool ok = false;
        const std::uint32_t seed = qEnvironmentVariable("LEDGIO_SIM_SEED").toUInt(&ok);
        return ok ? std::optional(seed) : std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            m_computers[i].name = QString::fromLatin1(names[i]);
            m_computers[i].platform = std::make_unique<TestPlatform>();
        }
        QVERIFY(startStandin(m_standin, {.openStore = false, .syncSignIn = true}));
        ServerSyncService::retryPause() = 50ms;
    }

    void cleanupTestCase()
    {
        await(LocalDb::closeAll());
        ServerSyncService::stop();
        Clock::setSkew(0);
        for (Computer& computer : m_computers)
            computer.platform.reset();
    }

    void fixedSeeds_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("clocks");
        QTest::newRow("clocks agree 1") << 7u << int(Clocks::Agree);
        QTest::newRow("clocks agree 2") << 91127u << int(Clocks::Agree);
        QTest::newRow("clocks an hour either way") << 20240501u << int(Clocks::HourApart);
        QTest::newRow("clocks at random") << 7u << int(Clocks::Random);
    }

    void fixedSeeds()
    {
        QFETCH(uint, seed);
        QFETCH(int, clocks);
        if (const auto asked = seedAsked())
            seed = *asked;
        simulate(seed, kSteps, Clocks(clocks));
    }

    // Fresh seeds one after the other for LEDGIO_SIM_SECONDS.
    void soak()
    {
        const int seconds = qEnvironmentVariableIntValue("LEDGIO_SIM_SECONDS");
        if (seconds <= 0)
            QSKIP("set LEDGIO_SIM_SECONDS to soak");
        QElapsedTimer running;
        running.start();
        std::random_device device;
        int runs = 0;
        int writes = 0;
        int syncs = 0;
        std::size_t sales = 0;
        while (running.elapsed() < qint64(seconds) * 1000) {
            simulate(device(), kSteps, Clocks::Random);
            if (QTest::currentTestFailed())
                return;
            ++runs;
            writes += m_log.writes;
            syncs += m_log.syncs;
            sales += m_log.sales.size();
        }
        qInfo("soak: %d runs, %d writes, %d syncs, %zu sales in %lld s", runs, writes, syncs, sales,
              running.elapsed() / 1000);
    }
};

QTEST_GUILESS_MAIN(SyncSimulationTest)
#include "test_sync_simulation.moc"
