// The seller's sale dialog over a shop of 10,000 products: one keystroke of
// the product search until its results are listed, and one scanned code
// until its add sheet is open, with the longest stretch the interface
// thread was kept busy meanwhile.

#include "bench_meter.h"
#include "bench_store.h"
#include "core/detached.h"
#include "core/json.h"
#include "core/local_db.h"
#include "kit/navigator.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_sale_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace ledgio;
using ledgio::bench::StallMeter;

namespace {

// Builds the whole list as one JSON text and waits for the write to end, so it has to run before
// the first cashRegister() call opens the dialog.
void storeShop()
{
    Json inventory = Json::array();
    for (int i = 0; i < 10000; ++i) {
        Json item = Json::object();
        item["name"] = "Product " + std::to_string(i) + " علبة شاي أخضر";
        // Adding i to a nine-digit base keeps every code the same length: product 0 gets
        // 61100000000 and product 9999 gets 61100009999, the code BM_SellerScanToSheet scans.
        item["barcode"] = "61" + std::to_string(100000000 + i);
        item["sellPrice"] = 18.75 + i % 11;
        item["sellPrice2"] = 17.0;
        item["quantity"] = 1000000;
        item["sold"] = i % 37;
        inventory.push_back(std::move(item));
    }
    QCoro::waitFor(LocalDb::instance().setString("ledgio_inventory", dumpJson(inventory)));
}

struct Register
{
    Register()
    {
        window.resize(1280, 800);
        window.show();
        detached(SellerSaleDialog::show(&window, QStringLiteral("DZD"), std::make_shared<MerchantSellerDataSource>(),
                                        QStringLiteral("ar"), {}, QStringLiteral("17"), QStringLiteral("سارة")));
        QCoreApplication::processEvents();
        dialog = window.findChild<SellerSaleDialog*>();
    }
    // Runs this thread's event loop between checks, so the dialog's own work goes on while the
    // benchmark waits. There is no time limit: a condition that never comes true keeps it looping.
    template <typename Done>
    void waitUntil(Done done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QWidget window;
    SellerSaleDialog* dialog = nullptr;
};

// Made on the first call, once main() has the application and the stored shop, then shared by both
// benchmarks. It is not deleted, as a static widget would otherwise be destroyed after the
// QApplication.
Register& cashRegister()
{
    static Register* made = new Register;
    return *made;
}

void BM_SellerSearchKeystroke(benchmark::State& state)
{
    Register& r = cashRegister();
    QLineEdit* search = r.dialog->searchField();
    QAbstractItemModel* results = r.dialog->resultsView()->model();
    StallMeter meter;
    double longest = 0;
    bool longer = false;
    for (auto _ : state) {
        // "Product 99" lists 111 products, "Product 999" lists 11.
        const int expected = longer ? 11 : 111;
        meter.start();
        search->setText(longer ? QStringLiteral("Product 999") : QStringLiteral("Product 99"));
        // The two texts differ in their row counts (1 + 10 + 100 against 1 + 10), so rows left
        // from the previous iteration cannot end the wait early.
        r.waitUntil([&] { return results->rowCount() == expected; });
        meter.stop();
        longest = std::max(longest, meter.longestMs());
        longer = !longer;
    }
    state.counters["longest_ui_block_ms"] = longest;
}

void BM_SellerScanToSheet(benchmark::State& state)
{
    Register& r = cashRegister();
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        detached(r.dialog->handleScannedCode(QStringLiteral("61100009999")));  // the last product
        QWidget* sheet = nullptr;
        // The condition also keeps the sheet it finds, which closeRoute() needs below.
        r.waitUntil([&] { return (sheet = r.window.findChild<QWidget*>(QStringLiteral("saleAddSheet"))) != nullptr; });
        meter.stop();
        longest = std::max(longest, meter.longestMs());
        // Closing is left out of the timing, but the sheet must be gone before the next iteration,
        // whose search by name would otherwise find the old one at once.
        state.PauseTiming();
        Navigator::closeRoute(sheet);
        r.waitUntil([&] { return !r.window.findChild<QWidget*>(QStringLiteral("saleAddSheet")); });
        state.ResumeTiming();
    }
    state.counters["longest_ui_block_ms"] = longest;
}

}  // namespace

BENCHMARK(BM_SellerSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SellerScanToSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    // Set before the QApplication is made, which picks its platform then; a value already in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BenchStore store;
    storeShop();

    // QApplication has already taken its own options out of argc and argv, so the benchmark
    // library parses what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
