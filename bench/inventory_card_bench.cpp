// The inventory card of a shop with 10,000 products, opened in the real
// program as a user opens it: build/host/ledgio started anew, signed in
// against the loopback stand-in of the service, offscreen on a large
// display, its dashboard's quick action clicked once the dashboard shows
// its figures. The program's own block meter (LEDGIO_BLOCK_LOG) tells when
// the click came, when the card was painted and every turn of its interface
// thread over 10 ms; the program's script (LEDGIO_BLOCK_SCRIPT) makes the
// click. Prints, over several starts, how long after the click the card
// showed and the longest block from the click until a second after, beside
// their aims.
//
// The products are written by a process of the bench's own through the
// program's writers (the product form's record and the merchant lists'
// save), before the program starts.

#include "bench_meter.h"
#include "bench_store.h"
#include "core/app_state.h"
#include "core/platform/preferences.h"
#include "core/server_sync_service.h"
#include "merchant/inventory_item.h"
#include "merchant/merchant_lists.h"
#include "support/standin.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ledgio;
using namespace ledgio::bench;

namespace {

constexpr int kProducts = 10000;
constexpr int kRuns = 5;
constexpr double kShownAimMs = 150;
constexpr double kBlockAimMs = 50;
constexpr double kAfterShownMs = 1000;  // blocks are counted until this long after the card shows

// A product as the product form makes it; one in three has a second sale
// price and one in seven a third, so that some rows need two or three lines.
ProductForm productForm(int i)
{
    ProductForm form;
    form.name = QStringLiteral("Product %1 علبة شاي أخضر").arg(i);
    form.barcode = QString::number(6110000000000LL + i);
    form.buyPrice = QString::number(12.5 + i % 7);
    form.sellPrice = QString::number(18.75 + i % 11);
    if (i % 3 == 0)
        form.sellPrice2 = QStringLiteral("17");
    if (i % 7 == 0)
        form.sellPrice3 = QStringLiteral("16.5");
    form.quantity = QString::number(100 + i % 50);
    form.lowStockThreshold = QStringLiteral("5");
    return form;
}

// The other process: the signed-in owner's preferences and the shop's
// products in the stores under `folder`.
int fill(const QString& folder)
{
    const BenchStore store(folder);
    AppState state;
    QCoro::waitFor(state.loadPreferences());
    QCoro::waitFor(state.setLanguage(QStringLiteral("en")));
    QCoro::waitFor(state.setLoggedIn(true));
    QCoro::waitFor(state.setActiveSection(QStringLiteral("merchant")));
    QCoro::waitFor(state.setOwnerSession());
    QCoro::waitFor(Preferences::get().setBool(ServerSyncService::kInitialPushDone, true));
    MerchantLists lists;
    QCoro::waitFor(lists.load());
    for (int i = 0; i < kProducts; ++i)
        lists.inventory.push_back(InventoryItem::build(productForm(i), nullptr));
    const MerchantSaveOutcome outcome = QCoro::waitFor(lists.saveKeys({QStringLiteral("inventory")}));
    if (!outcome.refused.isEmpty()) {
        std::fprintf(stderr, "the products were not stored\n");
        return 1;
    }
    printStored(0);
    return 0;
}

struct Opening
{
    double shownMs = -1;   // from the click until the card was painted
    double blockMs = 0;    // the longest turn from the click until a second after it showed
    double dashboardMs = -1;  // from the meter's start until the dashboard showed its figures
    bool ok = false;
};

// What one start's block log tells.
Opening readLog(const QString& path)
{
    QFile file(path);
    Opening opening;
    if (!file.open(QIODevice::ReadOnly))
        return opening;
    struct Line
    {
        double at;
        QByteArray kind;
        QByteArray rest;
    };
    std::vector<Line> lines;
    for (const QByteArray& text : file.readAll().split('\n')) {
        const QList<QByteArray> parts = text.split(' ');
        if (parts.size() < 3)
            continue;
        lines.push_back({parts[0].toDouble(), parts[1], text.mid(parts[0].size() + parts[1].size() + 2)});
    }
    double started = -1, click = -1, shown = -1;
    for (const Line& line : lines) {
        if (line.kind != "mark")
            continue;
        if (line.rest.startsWith("meter on") && started < 0)
            started = line.at;
        if (line.rest == "dashboard with figures" && opening.dashboardMs < 0 && started >= 0)
            opening.dashboardMs = line.at - started;
        if (line.rest == "click inventory")
            click = line.at;
        if (line.rest == "card shown inventory" && click >= 0 && shown < 0)
            shown = line.at;
    }
    if (click < 0 || shown < 0)
        return opening;
    opening.shownMs = shown - click;
    for (const Line& line : lines) {
        if (line.kind != "block")
            continue;
        const double length = line.rest.toDouble();
        // A turn that ran over the click or started before the end of the watch.
        if (line.at + length > click && line.at < shown + kAfterShownMs)
            opening.blockMs = std::max(opening.blockMs, length);
    }
    opening.ok = true;
    return opening;
}

// One start of the program, until its script quits it.
Opening openOnce(const QString& root, const QString& service, const QString& display, int run)
{
    const QString log = QDir(root).filePath(QStringLiteral("blocks-%1.log").arg(run));
    QFile::remove(log);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root);
    environment.insert(QStringLiteral("LEDGIO_SERVICE_URL"), service);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + display);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    environment.insert(QStringLiteral("LEDGIO_BLOCK_LOG"), log);
    environment.insert(QStringLiteral("LEDGIO_BLOCK_MS"), QStringLiteral("10"));
    // As a user: the dashboard shows its figures, a moment later the
    // inventory's quick action is clicked, and the card is looked at a
    // second before the program is closed.
    environment.insert(QStringLiteral("LEDGIO_BLOCK_SCRIPT"),
                       QStringLiteral("until dashboard with figures; pause 1500; click inventory; "
                                      "until card shown inventory; pause %1; quit")
                           .arg(kAfterShownMs));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(LEDGIO_PROGRAM), {});
    if (!program.waitForFinished(120000)) {
        std::fprintf(stderr, "the program did not end by itself\n");
        program.kill();
        program.waitForFinished();
    }
    Opening opening = readLog(log);
    if (!opening.ok)
        std::fprintf(stderr, "run %d: no click and card in the block log %s\n", run, qPrintable(log));
    return opening;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString folder = fillFolder(); !folder.isEmpty())
        return fill(folder);

    // The program's folders, laid out as it lays them out under its data
    // and configuration folders.
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("Ledgio"));
    QDir().mkpath(folder);
    fillInAnotherProcess(folder);

    // A display as large as a desktop's, so that the dashboard is the wide one.
    const QString display = QDir(root.path()).filePath(QStringLiteral("display.json"));
    {
        QFile file(display);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }

    test::Standin standin;
    if (!standin.start())
        return 1;

    std::vector<double> shown;
    std::vector<double> blocks;
    std::vector<double> dashboards;
    for (int run = 0; run < kRuns; ++run) {
        const Opening opening = openOnce(root.path(), standin.baseUrl(), display, run);
        if (!opening.ok)
            continue;
        if (qEnvironmentVariableIsSet("BENCH_GAPS"))
            std::fprintf(stderr, "run %d: dashboard %.1f ms after the start, card %.1f ms after the click, "
                                 "longest block %.1f ms\n",
                         run, opening.dashboardMs, opening.shownMs, opening.blockMs);
        shown.push_back(opening.shownMs);
        blocks.push_back(opening.blockMs);
        dashboards.push_back(opening.dashboardMs);
    }
    if (shown.empty())
        return 1;

    std::printf("\nInventory card in the started program, signed in: %d products, %zu of %d starts "
                "(load average %s)\n",
                kProducts, shown.size(), kRuns, loadAverage().constData());
    std::printf("%-50s %9s    %9s    %8s\n", "figure", "value", "aim", "ratio");
    printAim("card: shown after the click, median", medianOf(shown), "ms", kShownAimMs);
    printAim("card: shown after the click, slowest", *std::max_element(shown.begin(), shown.end()), "ms",
             kShownAimMs);
    printAim("card: longest interface block, median", medianOf(blocks), "ms", kBlockAimMs);
    printAim("card: longest interface block, worst", *std::max_element(blocks.begin(), blocks.end()), "ms",
             kBlockAimMs);
    printFigure("start: dashboard with figures after the meter's start", medianOf(dashboards), "ms");
    return int(shown.size()) == kRuns ? 0 : 1;
}
