// Store throughput: our setString + loadList of merchant-like lists against a
// raw SQLite insert and select of the same bytes, and against the JSON encode
// and decode alone. Prints each figure and the ratio of ours to raw SQLite.

#include "bench_store.h"
#include "core/local_db.h"
#include "core/json.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <map>
#include <memory>
#include <string>

using namespace ledgio;

namespace {

// About 400 bytes of JSON per record, like a shop's product.
Json merchantList(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json item = Json::object();
        // The counter is in both halves, so no two records share an id: record 3 gets
        // "1718000000000003_3".
        item["id"] = std::to_string(1718000000000000LL + i) + "_" + std::to_string(i);
        // The Arabic words take more than one byte per letter in UTF-8, so encoding and decoding
        // also meet text that is not plain ASCII.
        item["name"] = "Product number " + std::to_string(i) + " — علبة شاي أخضر";
        item["barcode"] = "61" + std::to_string(100000000 + i);
        // The remainders vary the numbers yet give the same list on each run: record 10 costs 12.5
        // + 3 = 15.5 and sells for 18.75 + 10 = 28.75.
        item["buyPrice"] = 12.5 + i % 7;
        item["sellPrice"] = 18.75 + i % 11;
        item["quantity"] = 100 + i % 50;
        item["sold"] = i % 37;
        item["lowStockThreshold"] = 5;
        item["category"] = "beverages";
        item["supplier"] = "Grossiste Atlas SARL";
        item["image"] = "/home/user/Documents/Ledgio/product_img_1718000000000.jpg";
        item["createdAt"] = "2024-05-01T10:15:30.123456";
        item["status"] = "active";
        list.push_back(std::move(item));
    }
    return list;
}

// Builds the list for a count on the first request and hands out the same one afterwards. The
// reference stays good when other counts are added, because a std::map does not move its entries.
const Json& listOf(int count)
{
    static std::map<int, Json> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.emplace(count, merchantList(count)).first;
    return it->second;
}

// Each iteration encodes the list, stores the text and loads it back as records, so the encoding
// is part of the time. rawSqlite encodes before its loop; the ratio thus sets encode, store and
// load against insert and select alone.
void ours(benchmark::State& state)
{
    // Fetched before the loop, so building the list is not timed.
    const Json& list = listOf(static_cast<int>(state.range(0)));
    LocalDb& store = LocalDb::instance();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = dumpJson(list);
        bytes = text.size();
        // waitFor runs an event loop until the write has finished; only then does the load begin,
        // so the two do not overlap.
        QCoro::waitFor(store.setString("ledgio_inventory", text));
        RecordList loaded = QCoro::waitFor(store.loadList("ledgio_inventory"));
        benchmark::DoNotOptimize(loaded);
    }
    // Counts the text once per iteration, although it is both written and read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The two halves of ours, to see where the time goes.
void oursSetString(benchmark::State& state)
{
    // Encoded once outside the loop, which leaves only the write in the time.
    const std::string text = dumpJson(listOf(static_cast<int>(state.range(0))));
    LocalDb& store = LocalDb::instance();
    for (auto _ : state)
        QCoro::waitFor(store.setString("ledgio_inventory", text));
}

void oursLoadList(benchmark::State& state)
{
    LocalDb& store = LocalDb::instance();
    // The benchmarks share one key, so the list of this size is stored first; otherwise the load
    // would read whatever ran before.
    QCoro::waitFor(store.setString("ledgio_inventory", dumpJson(listOf(static_cast<int>(state.range(0))))));
    for (auto _ : state) {
        RecordList loaded = QCoro::waitFor(store.loadList("ledgio_inventory"));
        benchmark::DoNotOptimize(loaded);
    }
}

// One raw round: the text inserted and selected back on a connection of its own.
class RawStore
{
public:
    RawStore()
    {
        sqlite3_open(QDir(m_scratch.path()).filePath(QStringLiteral("raw_bench.db")).toUtf8().constData(), &m_db);
        sqlite3_exec(m_db,
                     "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, data TEXT NOT NULL, updated_at TEXT NOT NULL)",
                     nullptr, nullptr, nullptr);
    }
    // The connection is closed here, before the members are destroyed, so the folder is removed
    // only after SQLite has let go of the file.
    ~RawStore() { sqlite3_close(m_db); }
    // A copy would hold the same connection and close it a second time.
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    // Without an open transaction each statement is its own, so the insert is committed before the
    // select runs. Preparing both statements anew counts in the round's time. Returns an empty
    // string when no row comes back.
    std::string round(const std::string& text)
    {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO kv VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
        sqlite3_bind_text(insert, 1, "ledgio_inventory", -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, and that copy is part of
        // the raw time. The length is passed as an int, so the text must stay below 2 GiB.
        sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, "2024-05-01T10:15:30.123", -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_finalize(insert);
        std::string back;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT data FROM kv WHERE key = ?1", -1, &select, nullptr);
        sqlite3_bind_text(select, 1, "ledgio_inventory", -1, SQLITE_TRANSIENT);
        if (sqlite3_step(select) == SQLITE_ROW)
            back.assign(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        // Finalizing ends the life of the column's text, so it has been copied into `back` before
        // this.
        sqlite3_finalize(select);
        return back;
    }

private:
    // A scratch file in a folder of its own, gone with the run.
    QTemporaryDir m_scratch;
    sqlite3* m_db = nullptr;
};

void rawSqlite(benchmark::State& state)
{
    const std::string text = dumpJson(listOf(static_cast<int>(state.range(0))));
    RawStore raw;
    for (auto _ : state) {
        std::string back = raw.round(text);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Ours and raw SQLite one after the other, `rounds` times: the median of
// the ratios of neighbouring rounds, which a busy machine disturbs less
// than two runs far apart.
double interleavedRatio(int count, int rounds)
{
    const Json& list = listOf(count);
    LocalDb& store = LocalDb::instance();
    RawStore raw;
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(store.setString("ledgio_inventory", dumpJson(list)));
        RecordList loaded = QCoro::waitFor(store.loadList("ledgio_inventory"));
        const double ours = double(clock.nsecsElapsed());
        benchmark::DoNotOptimize(loaded);
        // The records are freed and the text is encoded again while neither time is being taken,
        // so the raw round is not charged for them.
        loaded = {};
        const std::string text = dumpJson(list);
        clock.restart();
        std::string back = raw.round(text);
        const double rawTime = double(clock.nsecsElapsed());
        benchmark::DoNotOptimize(back);
        ratios.push_back(ours / rawTime);
    }
    std::sort(ratios.begin(), ratios.end());
    // With 7 rounds this is index 3, the fourth smallest ratio. `rounds` must be at least 1, as an
    // empty list has no middle.
    return ratios[ratios.size() / 2];
}

void jsonOnly(benchmark::State& state)
{
    const Json& list = listOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string text = dumpJson(list);
        auto back = parseJson(text);
        benchmark::DoNotOptimize(back);
    }
}

// UseRealTime measures elapsed time, so waiting counts too, and it ends each name in "/real_time".
// main looks the times up by such names, as in "ours/1000/real_time"; a changed name or count must
// be changed there as well.
BENCHMARK(ours)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursSetString)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursLoadList)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawSqlite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(jsonOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The time is kept in the benchmark's own unit, milliseconds for those registered here, and a
    // later run of the same name replaces the earlier one. The runs then go on to the console
    // reporter, which prints them as usual.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the first waitFor, which needs an application for its event loop.
    QCoreApplication app(argc, argv);
    const bench::BenchStore store;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-8s %14s %14s %14s %18s %18s\n", "records", "ours ms", "raw ms", "json ms", "ours / raw sqlite",
                "ours / json alone");
    for (const int n : {1000, 10000, 50000}) {
        const std::string suffix = "/" + std::to_string(n) + "/real_time";
        // A name that did not run, for instance because of a benchmark filter, gives 0 here; the
        // test below then leaves the row out instead of dividing by zero.
        const double o = reporter.times["ours" + suffix];
        const double r = reporter.times["rawSqlite" + suffix];
        const double j = reporter.times["jsonOnly" + suffix];
        if (o > 0 && r > 0 && j > 0)
            std::printf("%-8d %14.2f %14.2f %14.2f %18.2f %18.2f\n", n, o, r, j, o / r, o / j);
    }
    // This measurement is made apart from the registered benchmarks, so it runs and prints
    // whatever filter was given.
    std::printf("\n50000 records, ours / raw SQLite over 7 interleaved rounds (median): %.2f (aim 2.00 or less)\n",
                interleavedRatio(50000, 7));
    return 0;
}
