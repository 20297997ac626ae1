// A sale in a large shop, made in the real program as a user makes it:
// build/host/ledgio started anew, signed in with sync on against the
// loopback stand-in of the service, offscreen on a desktop's display; once
// the dashboard shows its figures its "new sale" action is clicked, a
// product is looked up by typing part of its name key by key, chosen with
// Return and added from its sheet, the sale is saved from the tool bar,
// given a name in the payment dialog and saved. The program's own script
// (LEDGIO_BLOCK_SCRIPT) does the user's part and its block meter
// (LEDGIO_BLOCK_LOG) tells when each moment came and every turn of its
// interface thread over 10 ms; its memory is read from /proc once the sale
// shows as saved.
//
// For each count of sales given (arguments, else BENCH_SALES, else 2,000),
// a shop of 10,000 products and that many sales is written beforehand by a
// process of the bench's own through the program's writers (the product
// form's record, the sale's record as a save makes it, the merchant lists'
// save). Prints, per count, the start until the dashboard shows its
// figures, Save in the payment dialog until the dialog is gone and until
// "Invoice saved" shows, the longest block of the save, and the memory
// against the stored text, beside their aims; then the start after another
// computer added sales while this one was closed, until the dashboard
// counts them. Last, the save's time at the largest count against the
// smallest. BENCH_RUNS sets the starts per count (3); the first start, after
// the store was filled, is told apart from the remembered ones.

#include "bench_meter.h"
#include "bench_shop.h"
#include "bench_store.h"
#include "started_program.h"
#include "core/audit.h"
#include "core/date_time.h"
#include "core/json.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/record_fields.h"
#include "merchant/invoice_save_service.h"
#include "merchant/merchant_lists.h"
#include "merchant/sales_cart.h"
#include "merchant/shop_info.h"
#include "support/standin.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace ledgio;
using namespace ledgio::bench;

namespace {

constexpr double kSavedAimMs = 150;
constexpr double kDialogAimMs = 300;
constexpr double kBlockAimMs = 50;
constexpr double kStartAimMs = 500;
constexpr double kPeakAim = 4;      // times the stored text
constexpr double kResidentAim = 3;  // times the stored text
constexpr double kGrowthAim = 1.5;  // the save at the largest count against the smallest
constexpr double kAfterSavedMs = 1000;  // blocks are counted until this long after the sale shows as saved
constexpr int kOtherComputersSales = 50;
constexpr int kSalesADay = 40;

// The newer sales list another computer left on the service, beside the stores.
QString newerSalesPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("../newer-sales.json"));
}

QString workspacePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("../workspace.txt"));
}

// A sale of `lines` made `daysAgo` days ago, as a save of the shop's sales screen makes it.
Record saleOf(const RecordList& lines, std::int64_t serial, int daysAgo, const Record& shop, int customer)
{
    SaleFields fields;
    fields.items = lines;
    for (const Record& line : lines)
        fields.total += numberOf(line, "total");
    fields.invoiceName = QStringLiteral("زبون %1").arg(customer);
    fields.paymentStatus = QStringLiteral("paid");
    fields.paidAmount = fields.total;
    fields.serial = serial;
    fields.shop = &shop;
    const DateTime now = Clock::now();
    const DateTime when = DateTime::fromMicros(now.microsSinceEpoch() - std::int64_t(daysAgo) * 86'400'000'000LL);
    return InvoiceSaveService::buildSale(fields, nullptr, Audit::newId(), when);
}

// The lines of a few dozen carts, filled as the cashier fills them (a
// scanned code each), for the sales to share in turn.
std::vector<RecordList> cartsOf(MerchantLists& lists)
{
    std::vector<RecordList> carts;
    SalesCart cart(lists);
    for (int c = 0; c < 97; ++c) {
        for (int l = 0; l < 3; ++l)
            cart.addScannedCode(QString::number(6110000000000LL + (c * 103 + l * 37) % kShopProducts));
        carts.push_back(cart.lines());
        cart.clear();
    }
    return carts;
}

// The other process: the signed-in owner's preferences, the shop's
// products and `count` sales, newest first, in the stores under `folder`.
int fill(const QString& folder, int count)
{
    const BenchStore store(folder);
    const QString workspace = BenchStore::signInOwner(QStringLiteral("merchant"));
    MerchantLists lists;
    QCoro::waitFor(lists.load());
    for (int i = 0; i < kShopProducts; ++i)
        lists.inventory.push_back(InventoryItem::build(shopProductForm(i), nullptr));
    lists.shop = ShopInfo::defaults();
    lists.shop["name"] = "متجر النور";
    lists.shop["phone"] = "0550 12 34 56";
    lists.shop["address"] = "وهران";
    const std::vector<RecordList> carts = cartsOf(lists);
    lists.sales.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        lists.sales.push_back(saleOf(carts[std::size_t(i) % carts.size()], count - i, i / kSalesADay, lists.shop, i));
    const MerchantSaveOutcome outcome =
        QCoro::waitFor(lists.saveKeys({QStringLiteral("inventory"), QStringLiteral("sales"), QStringLiteral("shop")}));
    if (!outcome.ok()) {
        std::fprintf(stderr, "the shop was not stored\n");
        return 1;
    }
    // The sales were numbered 1 to `count`: the user's next sale follows
    // them, as it would in a shop that made them, and clashes with none.
    QCoro::waitFor(LedgioDataManager::saveDouble(double(count)));
    std::size_t bytes = 0;
    for (const char* key : {LedgioDataManager::kInventory, LedgioDataManager::kSales, LedgioDataManager::kShopInfo})
        bytes += QCoro::waitFor(LocalDb::instance().getString(key)).value_or(std::string()).size();
    QFile name(workspacePath(folder));
    if (!name.open(QIODevice::WriteOnly))
        return 1;
    name.write(workspace.toUtf8());
    printStored(bytes);
    return 0;
}

// The other process, later: the shop's sales as they now stand with
// kOtherComputersSales more of today's, as another computer of the account
// leaves them on the service, written beside the stores; prints "EXPECTED
// <sales>".
int newerSales(const QString& folder)
{
    const BenchStore store(folder);
    MerchantLists lists;
    QCoro::waitFor(lists.load());
    const std::vector<RecordList> carts = cartsOf(lists);
    Json newer = Json::array();
    for (int i = 0; i < kOtherComputersSales; ++i)
        newer.push_back(saleOf(carts[std::size_t(i) % carts.size()], 900000 + i, 0, lists.shop, 90000 + i));
    for (const Record& sale : lists.sales)
        newer.push_back(sale);
    QFile file(newerSalesPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QByteArray::fromStdString(dumpJson(newer)));
    std::printf("EXPECTED %d\n", MerchantLists::activeSalesCount(RecordList(newer.begin(), newer.end())));
    return 0;
}

struct Sale
{
    double startMs = -1;    // from the meter's start until the dashboard showed its figures
    double dialogMs = -1;   // from Save in the payment dialog until the window was painted without it
    double savedMs = -1;    // from Save until "Invoice saved" was painted
    double blockMs = 0;     // the longest turn from Save until a second after it showed as saved
    ProcessMemory memory;   // as it showed as saved
    bool ok = false;
};

// The user's sale, as the script plays it.
QString saleScript()
{
    return QStringLiteral(
               "until dashboard with figures; pause 1000; click sales; until card shown sales; pause 300; "
               "click salesScreen/searchProduct; type Product 4321; pause 200; key Return; "
               "click addToInvoiceSheet/addButton; pause 300; "
               "click salesScreen/Save; click paymentDialog/invoiceNameInput; type Client 7; "
               "click paymentDialog/saveButton; until saved shown; pause %1; quit")
        .arg(kAfterSavedMs);
}

Sale saleOnce(const ProgramFolders& folders, const QString& service, int count, int run)
{
    StartOptions options;
    options.script = saleScript();
    options.memoryAt = "saved shown";
    options.name = QStringLiteral("sale-%1-%2").arg(count).arg(run);
    options.timeoutMs = 300000;
    const StartedRun started = startProgram(folders, service, options);
    const BlockLog& log = started.log;
    Sale sale;
    const double meter = log.started();
    const double dashboard = log.markAt("dashboard with figures");
    const double save = log.markAt("click paymentDialog/saveButton");
    const double gone = log.markAt("payment dialog gone", save);
    const double saved = log.markAt("saved shown", save);
    if (meter < 0 || dashboard < 0 || save < 0 || gone < 0 || saved < 0 || !started.ended) {
        std::fprintf(stderr, "%s: the sale did not go through (start %d, dashboard %d, save %d, dialog gone %d, "
                             "saved %d)\n",
                     qPrintable(options.name), meter >= 0, dashboard >= 0, save >= 0, gone >= 0, saved >= 0);
        return sale;
    }
    sale.startMs = dashboard - meter;
    sale.dialogMs = gone - save;
    sale.savedMs = saved - save;
    sale.blockMs = log.longestBlock(save, saved + kAfterSavedMs);
    sale.memory = started.memory;
    sale.ok = started.memory.read;
    return sale;
}

struct Pulled
{
    double rightMs = -1;      // from the meter's start until the dashboard counted the other computer's sales
    double firstMs = -1;      // until the first dashboard with figures
    double blockMs = 0;       // the longest turn meanwhile
    ProcessMemory memory;
    bool ok = false;
};

// A start after another computer added sales while this one was closed:
// the stand-in holds the newer list; `expected` sales are counted once it is taken in.
Pulled pulledOnce(const ProgramFolders& folders, const QString& service, int count, int expected)
{
    const QByteArray right = "dashboard counts " + QByteArray::number(expected) + " sales";
    StartOptions options;
    options.script = QStringLiteral("until %1; pause 1000; quit").arg(QString::fromLatin1(right));
    options.memoryAt = right;
    options.name = QStringLiteral("pulled-%1").arg(count);
    options.timeoutMs = 300000;
    const StartedRun started = startProgram(folders, service, options);
    Pulled pulled;
    const double meter = started.log.started();
    const double shown = started.log.markAt(right);
    if (meter < 0 || shown < 0) {
        std::fprintf(stderr, "%s: the dashboard never counted %d sales (it counted: %s)\n", qPrintable(options.name),
                     expected, started.log.markNamed("dashboard counts").constData());
        return pulled;
    }
    pulled.rightMs = shown - meter;
    pulled.firstMs = started.log.markAt("dashboard with figures") - meter;
    pulled.blockMs = started.log.longestBlock(meter, shown);
    pulled.memory = started.memory;
    pulled.ok = true;
    return pulled;
}

struct CountFigures
{
    int count = 0;
    double savedMs = 0;  // median
};

bool benchCount(int count, int runs, CountFigures& figures)
{
    ProgramFolders folders;
    qputenv("LEDGIO_BENCH_SALES", QByteArray::number(count));
    const double storedMb = double(fillInAnotherProcess(folders.dataFolder())) / (1024.0 * 1024.0);
    test::Standin standin;
    if (!standin.start())
        return false;

    std::vector<double> starts, dialogs, saveds, blocks, peaks, residents;
    for (int run = 0; run < runs; ++run) {
        const Sale sale = saleOnce(folders, standin.baseUrl(), count, run);
        if (!sale.ok)
            continue;
        if (qEnvironmentVariableIsSet("BENCH_GAPS"))
            std::fprintf(stderr, "%d sales, run %d: dashboard %.1f ms, dialog gone %.1f ms, saved %.1f ms, "
                                 "block %.1f ms, peak %.1f MB, resident %.1f MB\n",
                         count, run, sale.startMs, sale.dialogMs, sale.savedMs, sale.blockMs, sale.memory.peakMb,
                         sale.memory.residentMb);
        starts.push_back(sale.startMs);
        dialogs.push_back(sale.dialogMs);
        saveds.push_back(sale.savedMs);
        blocks.push_back(sale.blockMs);
        peaks.push_back(sale.memory.peakMb);
        residents.push_back(sale.memory.residentMb);
    }
    const int pushes = int(standin.requestsTo(QStringLiteral("/api/sync/push")).size());

    // Another computer's newer list on the service, received after every
    // send of this one's.
    Pulled pulled;
    {
        const int expected = int(figureAfter(runSelf({{QStringLiteral("LEDGIO_BENCH_NEWER"), folders.dataFolder()}}),
                                             "EXPECTED"));
        QFile newer(newerSalesPath(folders.dataFolder()));
        QFile name(workspacePath(folders.dataFolder()));
        if (newer.open(QIODevice::ReadOnly) && name.open(QIODevice::ReadOnly)) {
            Json blobs = Json::array();
            blobs.push_back(test::Standin::blob(LocalDb::kMainStore, LedgioDataManager::kSales,
                                                newer.readAll().toStdString(), Clock::nowUtc().toIso()));
            if (standin.seed(QString::fromUtf8(name.readAll()), blobs))
                pulled = pulledOnce(folders, standin.baseUrl(), count, expected);
            else
                std::fprintf(stderr, "the stand-in did not take the newer sales\n");
        }
    }

    std::printf("\nA sale in the started program, signed in with sync on: %d products, %d sales, %.1f MB stored; "
                "%zu of %d starts, %d sends to the service (load average %s)\n",
                kShopProducts, count, storedMb, saveds.size(), runs, pushes, loadAverage().constData());
    std::printf("%-50s %9s    %9s    %8s\n", "figure", "value", "aim", "ratio");
    if (!saveds.empty()) {
        // The first start after the store was filled has nothing remembered
        // and reads every list; the later ones are a user's every day.
        if (starts.size() > 1)
            printAim("start: dashboard with figures, remembered, median",
                     medianOf(std::vector<double>(starts.begin() + 1, starts.end())), "ms", kStartAimMs);
        printAim("start: the first, nothing remembered", starts.front(), "ms", kStartAimMs);
        printAim("save: payment dialog gone after Save, median", medianOf(dialogs), "ms", kDialogAimMs);
        printAim("save: payment dialog gone after Save, slowest", largestOf(dialogs), "ms", kDialogAimMs);
        printAim("save: \"Invoice saved\" shown after Save, median", medianOf(saveds), "ms", kSavedAimMs);
        printAim("save: \"Invoice saved\" shown after Save, slowest", largestOf(saveds), "ms", kSavedAimMs);
        printAim("save: longest interface block, worst", largestOf(blocks), "ms", kBlockAimMs);
        printAim("memory: peak (VmHWM) as saved, largest", largestOf(peaks), "MB", kPeakAim * storedMb);
        printAim("memory: resident (VmRSS) as saved, largest", largestOf(residents), "MB", kResidentAim * storedMb);
    }
    if (pulled.ok) {
        printAim("start after another computer sold: right figures", pulled.rightMs, "ms", kStartAimMs);
        printFigure("  the first dashboard with figures of that start", pulled.firstMs, "ms");
        printAim("  its longest interface block until right", pulled.blockMs, "ms", kBlockAimMs);
        printAim("  its memory peak (VmHWM)", pulled.memory.peakMb, "MB", kPeakAim * storedMb);
    } else {
        std::printf("start after another computer sold: the right figures never showed\n");
    }
    std::fflush(stdout);
    figures = {count, medianOf(saveds)};
    return int(saveds.size()) == runs && pulled.ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString folder = fillFolder(); !folder.isEmpty())
        return fill(folder, qEnvironmentVariableIntValue("LEDGIO_BENCH_SALES"));
    if (const QString folder = qEnvironmentVariable("LEDGIO_BENCH_NEWER"); !folder.isEmpty())
        return newerSales(folder);

    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts.push_back(countFromArguments(0, nullptr, "BENCH_SALES", 2000));
    std::printf("load average at the start: %s\n", loadAverage().constData());
    bool ok = true;
    std::vector<CountFigures> figures;
    for (const int count : counts) {
        const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS"))
                                                                 : 3;
        CountFigures one;
        ok = benchCount(count, runs, one) && ok;
        if (one.savedMs > 0)
            figures.push_back(one);
    }
    if (figures.size() > 1) {
        const auto [smallest, largest] = std::minmax_element(
            figures.begin(), figures.end(), [](const CountFigures& a, const CountFigures& b) { return a.count < b.count; });
        std::printf("\n%-50s %9.2f x  %9.2f x\n",
                    qPrintable(QStringLiteral("save: \"Invoice saved\" at %1 / at %2 sales").arg(largest->count).arg(smallest->count)),
                    largest->savedMs / smallest->savedMs, kGrowthAim);
    }
    std::printf("load average at the end: %s\n", loadAverage().constData());
    return ok ? 0 : 1;
}
