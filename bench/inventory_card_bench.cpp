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
#include "bench_shop.h"
#include "bench_store.h"
#include "started_program.h"
#include "merchant/merchant_lists.h"
#include "support/standin.h"

#include <QApplication>
#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ledgio;
using namespace ledgio::bench;

namespace {

constexpr int kRuns = 5;
constexpr double kShownAimMs = 150;
constexpr double kBlockAimMs = 50;
constexpr double kAfterShownMs = 1000;  // blocks are counted until this long after the card shows

// The other process: the signed-in owner's preferences and the shop's
// products in the stores under `folder`.
int fill(const QString& folder)
{
    const BenchStore store(folder);
    BenchStore::signInOwner(QStringLiteral("merchant"));
    MerchantLists lists;
    QCoro::waitFor(lists.load());
    for (int i = 0; i < kShopProducts; ++i)
        lists.inventory.push_back(InventoryItem::build(shopProductForm(i), nullptr));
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

// One start of the program, until its script quits it.
Opening openOnce(const ProgramFolders& folders, const QString& service, int run)
{
    StartOptions options;
    // As a user: the dashboard shows its figures, a moment later the
    // inventory's quick action is clicked, and the card is looked at a
    // second before the program is closed.
    options.script = QStringLiteral("until dashboard with figures; pause 1500; click inventory; "
                                    "until card shown inventory; pause %1; quit")
                         .arg(kAfterShownMs);
    options.name = QString::number(run);
    options.timeoutMs = 120000;
    const BlockLog log = startProgram(folders, service, options).log;
    Opening opening;
    const double started = log.started();
    const double dashboard = log.markAt("dashboard with figures");
    const double click = log.markAt("click inventory");
    const double shown = click >= 0 ? log.markAt("card shown inventory", click) : -1;
    if (started >= 0 && dashboard >= 0)
        opening.dashboardMs = dashboard - started;
    if (click < 0 || shown < 0) {
        std::fprintf(stderr, "run %d: no click and card in the block log\n", run);
        return opening;
    }
    opening.shownMs = shown - click;
    opening.blockMs = log.longestBlock(click, shown + kAfterShownMs);
    opening.ok = true;
    return opening;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString folder = fillFolder(); !folder.isEmpty())
        return fill(folder);

    const ProgramFolders folders;
    fillInAnotherProcess(folders.dataFolder());
    test::Standin standin;
    if (!standin.start())
        return 1;

    std::vector<double> shown;
    std::vector<double> blocks;
    std::vector<double> dashboards;
    for (int run = 0; run < kRuns; ++run) {
        const Opening opening = openOnce(folders, standin.baseUrl(), run);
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
                kShopProducts, shown.size(), kRuns, loadAverage().constData());
    std::printf("%-50s %9s    %9s    %8s\n", "figure", "value", "aim", "ratio");
    printAim("card: shown after the click, median", medianOf(shown), "ms", kShownAimMs);
    printAim("card: shown after the click, slowest", largestOf(shown), "ms", kShownAimMs);
    printAim("card: longest interface block, median", medianOf(blocks), "ms", kBlockAimMs);
    printAim("card: longest interface block, worst", largestOf(blocks), "ms", kBlockAimMs);
    printFigure("start: dashboard with figures after the meter's start", medianOf(dashboards), "ms");
    return int(shown.size()) == kRuns ? 0 : 1;
}
