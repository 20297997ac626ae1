// Point of sale: the PDF of a 100-line Arabic invoice, saving a sale in a
// shop of 10,000 products and 50,000 sales (with the longest stretch the
// interface thread was kept busy), a scan that becomes a cart line, and one
// keystroke of the product search.

#include "bench_meter.h"
#include "bench_store.h"
#include "merchant/sales_cart.h"
#include "merchant/invoice_export_service.h"
#include "core/local_db.h"
#include "merchant/merchant_lists.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace ledgio;
using ledgio::bench::StallMeter;

namespace {

// The barcode is "61" followed by 100000000 + i, so product 4321 has the code 61100004321. The
// scans below rely on this form, and a change here must be carried over to their codes.
Record product(int i)
{
    Record item = Record::object();
    item["id"] = std::to_string(1718000000000000LL + i) + "_" + std::to_string(i);
    item["name"] = "Product " + std::to_string(i) + " علبة شاي أخضر";
    item["barcode"] = "61" + std::to_string(100000000 + i);
    item["buyPrice"] = 12.5 + i % 7;
    item["sellPrice"] = 18.75 + i % 11;
    item["sellPrice2"] = 17.0;
    item["quantity"] = 1000000;
    item["sold"] = i % 37;
    item["lowStockThreshold"] = 5;
    item["status"] = "active";
    return item;
}

// Sale i names three products in a row, wrapping at 10,000: sale 3333 has products 9999, 0 and 1.
// Three lines of 37.5 make the total of 112.5, and the paid amount equals it, in keeping with the
// "paid" status.
Record sale(int i)
{
    Record record = Record::object();
    Json items = Json::array();
    for (int l = 0; l < 3; ++l)
        items.push_back(Json{{"name", "Product " + std::to_string((i * 3 + l) % 10000) + " علبة شاي أخضر"},
                             {"price", 18.75}, {"qty", 2}, {"total", 37.5}, {"maxQty", 100}});
    record["items"] = std::move(items);
    record["total"] = 112.5;
    record["date"] = "2024-05-01T10:15:30.123";
    record["shop"] = Json{{"name", "متجر النور"}, {"phone", "0550 12 34 56"}, {"address", "وهران"}, {"logo", ""},
                          {"whatsapp", ""}};
    record["invoiceName"] = "زبون " + std::to_string(i);
    record["invoiceSerial"] = i + 1;
    record["paymentStatus"] = "paid";
    record["paidAmount"] = 112.5;
    record["customerName"] = "";
    record["customerPhone"] = "";
    record["id"] = std::to_string(1718000000000000LL + i) + "_" + std::to_string(i);
    return record;
}

// The first call fills the store and loads from it; later calls return the same object, which is
// never deleted. The benchmarks share these lists, so what one of them changes in the lists is
// there for the next. A BenchStore must exist before the first call.
MerchantLists& bigShop()
{
    // Stored first and then loaded, as the merchant frame gets its lists.
    static MerchantLists* lists = [] {
        MerchantLists stored;
        for (int i = 0; i < 10000; ++i)
            stored.inventory.push_back(product(i));
        for (int i = 0; i < 50000; ++i)
            stored.sales.push_back(sale(i));
        stored.shop = Json{{"name", "متجر النور"}, {"phone", "0550 12 34 56"}, {"address", "وهران"}, {"logo", ""},
                           {"whatsapp", ""}};
        QCoro::waitFor(stored.saveKeys(MerchantLists::saveWords()));
        auto* made = new MerchantLists;
        QCoro::waitFor(made->load());
        return made;
    }();
    return *lists;
}

void BM_ArabicInvoicePdf100Lines(benchmark::State& state)
{
    Record invoice = sale(7);
    Json items = Json::array();
    for (int i = 0; i < 100; ++i)
        items.push_back(Json{{"name", "منتج رقم " + std::to_string(i) + " Green tea"}, {"price", 18.75}, {"qty", 2},
                             {"total", 37.5}});
    // The hundred lines replace the three that sale() made, so the total is set again to match:
    // 100 times 37.5 is 3750.
    invoice["items"] = std::move(items);
    invoice["total"] = 3750.0;
    const Record shop = bigShop().shop;
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        // waitFor turns the event loop until the PDF is ready, so the meter covers the whole
        // build, waits included.
        const QByteArray pdf = QCoro::waitFor(
            InvoiceExportService::buildPdf(QStringLiteral("DZD"), invoice, QStringLiteral("ar"), shop));
        meter.stop();
        // Keeps the worst block of all the iterations, which an average would hide.
        longest = std::max(longest, meter.longestMs());
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["longest_ui_block_ms"] = longest;
}

void BM_SaveSaleInLargeShop(benchmark::State& state)
{
    MerchantLists& lists = bigShop();
    SalesCart cart(lists);
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        // Each iteration puts products 9000 and 4321 in the cart. These scans count in the
        // iteration's time but not in the longest block, as the meter starts only at the save.
        cart.addScannedCode(QStringLiteral("61100009000"));
        cart.addScannedCode(QStringLiteral("61100004321"));
        PaymentForm form;
        form.invoiceName = QStringLiteral("زبون");
        meter.start();
        const auto outcome = QCoro::waitFor(cart.saveInvoice(form, QStringLiteral("owner")));
        meter.stop();
        longest = std::max(longest, meter.longestMs());
        // Any outcome but Saved, or a failed write, marks the benchmark as failed, so that its
        // time is not taken for that of a stored sale.
        if (outcome.kind != SalesCart::SaveOutcome::Saved || outcome.writesFailed)
            state.SkipWithError("the sale was not saved");
    }
    state.counters["longest_ui_block_ms"] = longest;
}

void BM_ScanToCartLine(benchmark::State& state)
{
    MerchantLists& lists = bigShop();
    SalesCart cart(lists);
    for (auto _ : state) {
        const auto outcome = cart.addScannedCode(QStringLiteral("61100009999"));  // the last product
        benchmark::DoNotOptimize(outcome.kind);
        state.PauseTiming();
        // Emptying the cart lets the next scan begin without the line this one added. It is done
        // with the clock paused, so only the scan is timed.
        cart.clear();
        state.ResumeTiming();
    }
}

void BM_SearchKeystroke(benchmark::State& state)
{
    MerchantLists& lists = bigShop();
    SalesCart cart(lists);
    bool longer = false;
    for (auto _ : state) {
        // The two texts take turns, the shorter first, so no query repeats the one before it.
        cart.setQuery(longer ? QStringLiteral("شاي 99") : QStringLiteral("شاي 9"));
        longer = !longer;
        benchmark::DoNotOptimize(cart.results().size());
    }
}

}  // namespace

// Real time includes the waits for work done off the interface thread, and the process's processor
// time includes that of its other threads. The iterations are fixed at ten, so the save benchmark
// adds a known number of sales to the shared shop.
BENCHMARK(BM_ArabicInvoicePdf100Lines)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(BM_SaveSaleInLargeShop)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(BM_ScanToCartLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt picks its platform when the application is constructed, so the variable must be set
    // before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Must come before bigShop(), which writes its lists to the store, and must last until the
    // benchmarks have run.
    const bench::BenchStore store;

    bigShop();  // made once, outside the timings

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
