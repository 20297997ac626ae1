// A signed-in computer pulls a 50,000-sale list that another computer
// changed, from the loopback stand-in, and joins it with the one changed
// here: how long the interface thread is held at most while the pull is
// read and joined, and how long it takes.
#include "bench_meter.h"
#include "bench_store.h"

#include "core/date_time.h"
#include "core/json.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "support/standin.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ledgio;

namespace {

int kSales = 50'000;  // or the count given first
constexpr int kChangesEachSide = 10;

Json sale(int i)
{
    Json items = Json::array();
    items.push_back(Json{{"productId", "p" + std::to_string(i % 300)}, {"name", "Product " + std::to_string(i % 300)},
                         {"qty", 1 + i % 3}, {"price", 150.0}});
    return Json{{"id", "s" + std::to_string(i)},
                {"serial", i + 1},
                {"customer", "Customer " + std::to_string(i % 500)},
                {"items", std::move(items)},
                {"total", 150.0 * (1 + i % 3)},
                {"paid", 150.0},
                {"date", "2024-05-01T10:15:30.123"}};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        kSales = std::max(1000, std::atoi(argv[1]));
    const bench::BenchStore store;

    Json base = Json::array();
    for (int i = 0; i < kSales; ++i)
        base.push_back(sale(i));
    const std::string baseText = dumpJson(base);

    // The synced copy is stored as a pull gives it; then this side changes
    // ten sales and adds ten, and the other side does the same elsewhere.
    QCoro::waitFor(LocalDb::instance().setStringFromServer("ledgio_sales", baseText, Clock::nowUtc()));
    Json local = base;
    Json pulled = base;
    for (int i = 0; i < kChangesEachSide; ++i) {
        local[static_cast<std::size_t>(i * 97)]["paid"] = 300.0;
        pulled[static_cast<std::size_t>(i * 89 + 5000)]["customer"] = "Renamed";
        local.insert(local.begin(), sale(kSales + i));
        pulled.insert(pulled.begin(), sale(kSales + 100 + i));
    }
    QCoro::waitFor(LocalDb::instance().setString("ledgio_sales", dumpJson(local)));

    // The other computer's list waits at the service; this computer is
    // signed in and pulls it as the program does, over the loopback.
    test::Standin standin;
    if (!standin.start())
        return 1;
    qputenv("LEDGIO_SERVICE_URL", standin.baseUrl().toUtf8());
    const QString workspace = QStringLiteral("LDG-BNCH-MRGE");
    if (!standin.seed(workspace, Json::array({test::Standin::blob(LocalDb::kMainStore, "ledgio_sales", dumpJson(pulled),
                                                                  Clock::nowUtc().toIso())})))
        return 1;
    ServerSyncService::initAuth();
    ServerSyncService::setIdentity(workspace, QStringLiteral("bench-computer"));

    // The interface thread's longest pause while the pull is read and joined.
    bench::StallMeter meter;
    QElapsedTimer whole;
    whole.start();
    meter.start();
    const bool pulledOk = QCoro::waitFor(ServerSyncService::pullAndMerge());
    meter.stop();
    const qint64 wholeMs = whole.elapsed();

    const auto joined = parseJson(*QCoro::waitFor(LocalDb::instance().getString("ledgio_sales")));
    const std::size_t count = joined && joined->is_array() ? joined->size() : 0;
    std::printf("sync_merge_bench: %d sales, %d changes on each side\n", kSales, kChangesEachSide);
    std::printf("  joined list: %zu sales (expected %d), pull %s\n", count, kSales + 2 * kChangesEachSide,
                pulledOk ? "done" : "failed");
    std::printf("  pull and join of the pulled list: %lld ms in all\n", static_cast<long long>(wholeMs));
    std::printf("  longest pause of the interface thread: %.1f ms, of which its own work %.1f ms (limit 50 ms)\n",
                meter.longestMs(), meter.longestCpuMs());
    return (pulledOk && count == std::size_t(kSales + 2 * kChangesEachSide) && meter.longestCpuMs() <= 50) ? 0 : 1;
}
