// A large shop (10,000 products, 50,000 sales) through the program's own
// paths, signed in against the loopback stand-in of the service so that
// every save pushes as in the program: the program started anew (a new
// process through the program's own start-up, as the host starts it) until
// its home window has painted the merchant dashboard with its figures, and the home window opened in a running
// program, each against an empty store (a start shows what the session
// before it remembered while the lists are read; the first start over the
// stores as written is shown apart, and so are starts with nothing
// remembered, with the time until every list is read); ten sales saved through the sales screen's payment
// dialog in the merchant frame, with the longest stretch the interface thread
// was kept busy and how long the dialog stayed up after Save; and the
// process's memory with the shop open and after the sales, against the
// stored JSON. Prints each figure and its ratio to the aim. With
// BENCH_COLD=<n>, after the empty store's starts, only makes n starts of
// the large shop with nothing remembered, one after another, and prints each.

#include "bench_meter.h"
#include "bench_store.h"
#include "core/app_state.h"
#include "core/json.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "kit/navigator.h"
#include "merchant/merchant_dashboard_cache.h"
#include "merchant/merchant_dashboard_figures.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "core/record_fields.h"
#include "merchant/merchant_figures.h"
#include "merchant/merchant_lists.h"
#include "merchant/screens/inventory_screen.h"
#include "merchant/screens/merchant_screen.h"
#include "merchant/screens/sales_screen.h"
#include "core/platform/preferences.h"
#include "core/server_sync_service.h"
#include "main_window.h"
#include "core/platform/platform_registry.h"
#include "shell/home_screen.h"
#include "shell/ledgio_main.h"
#include "support/standin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

using namespace ledgio;
using namespace ledgio::bench;

namespace {

constexpr int kProducts = 10000;
constexpr int kSales = 50000;
constexpr int kRuns = 3;
constexpr int kColdRuns = 5;  // starts with nothing remembered, of which the median
constexpr int kSavedSales = 10;

std::string dateDaysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
           "T10:15:30.123";
}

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
    item["category"] = "beverages";
    item["supplier"] = "Grossiste Atlas SARL";
    item["createdAt"] = "2024-05-01T10:15:30.123456";
    item["status"] = "active";
    return item;
}

Record sale(int i)
{
    Record record = Record::object();
    Json items = Json::array();
    for (int l = 0; l < 3; ++l)
        items.push_back(Json{{"name", "Product " + std::to_string((i * 3 + l) % kProducts) + " علبة شاي أخضر"},
                             {"price", 18.75}, {"qty", 2}, {"total", 37.5}, {"maxQty", 100}});
    record["items"] = std::move(items);
    record["total"] = 112.5;
    record["date"] = dateDaysAgo(i / 40);  // newest first, 40 a day
    record["shop"] = Json{{"name", "متجر النور"}, {"phone", "0550 12 34 56"}, {"address", "وهران"}, {"logo", ""},
                          {"whatsapp", ""}};
    record["invoiceName"] = "زبون " + std::to_string(i);
    record["invoiceSerial"] = kSales - i;
    record["paymentStatus"] = "paid";
    record["paidAmount"] = 112.5;
    record["customerName"] = "";
    record["customerPhone"] = "";
    record["createdBy"] = "owner";
    record["id"] = std::to_string(1718000000000000LL + i) + "_" + std::to_string(i);
    return record;
}

// The shop profile's stored text.
std::string shopProfile()
{
    return dumpJson(Json{{"name", "متجر النور"}, {"phone", "0550 12 34 56"}, {"address", "وهران"}});
}

// The stored text of a list, written one record at a time.
std::string listText(int count, Record (*make)(int))
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text.push_back(',');
        text += dumpJson(make(i));
    }
    text.push_back(']');
    return text;
}

// Stores the large shop; the bytes of JSON stored.
std::size_t storeLargeShop()
{
    std::size_t bytes = 0;
    LocalDb& store = LocalDb::instance();
    {
        const std::string products = listText(kProducts, product);
        bytes += products.size();
        QCoro::waitFor(store.setString(LedgioDataManager::kInventory, products));
    }
    {
        const std::string sales = listText(kSales, sale);
        bytes += sales.size();
        QCoro::waitFor(store.setString(LedgioDataManager::kSales, sales));
    }
    const std::string shop = shopProfile();
    bytes += shop.size();
    QCoro::waitFor(store.setString(LedgioDataManager::kShopInfo, shop));
    malloc_trim(0);
    return bytes;
}

struct Opened
{
    std::unique_ptr<QWidget> window;
    MerchantScreen* frame = nullptr;
    double ms = 0;       // until the dashboard shows the shop's figures
    double listsMs = 0;  // until every list is read and the screens can open
    double cardMs = 0;   // from the dashboard shown until the inventory opened from it shows
};

// The dashboard's quick action that opens the screen of `key`.
QPushButton* quickAction(QWidget* window, const QString& key)
{
    for (auto* button : window->findChildren<QPushButton*>())
        if (button->property("moduleKey").toString() == key && button->isVisible())
            return button;
    return nullptr;
}

// The home window of a merchant owner, from its creation until the
// dashboard shows the shop's figures, and on until the lists are read. With
// `openCard`, the inventory is opened from the dashboard as soon as it
// shows, as a user does, and timed until it shows.
Opened openHome(AppState& state, bool openCard = false)
{
    Opened opened;
    QElapsedTimer clock;
    clock.start();
    opened.window = std::make_unique<QWidget>();
    opened.window->resize(1400, 860);
    auto* layout = new QVBoxLayout(opened.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HomeScreen(state, opened.window.get()));
    opened.window->show();
    const bool shown = waitUntil([&] {
        opened.frame = opened.window->findChild<MerchantScreen*>();
        const QWidget* dashboard = opened.window->findChild<QWidget*>(QStringLiteral("merchantDashboard"));
        return opened.frame && dashboard && dashboard->isVisible();
    });
    opened.ms = double(clock.nsecsElapsed()) / 1e6;
    if (!shown)
        std::fprintf(stderr, "the dashboard did not show\n");
    if (openCard && shown) {
        QElapsedTimer sinceShown;
        sinceShown.start();
        QPushButton* action = nullptr;
        waitUntil([&] { return (action = quickAction(opened.window.get(), QStringLiteral("inventory"))) != nullptr; });
        if (action)
            action->click();
        const bool cardShown = waitUntil([&] {
            const auto* inventory = opened.window->findChild<InventoryScreen*>();
            return inventory && inventory->isVisible();
        });
        opened.cardMs = double(sinceShown.nsecsElapsed()) / 1e6;
        if (!cardShown)
            std::fprintf(stderr, "the inventory did not open from the dashboard\n");
    }
    waitUntil([&] { return !opened.frame || !opened.frame->lists().loading(); });
    opened.listsMs = double(clock.nsecsElapsed()) / 1e6;
    return opened;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct StartUp
{
    double firstMs = 0;  // the first start over the stores as written: nothing remembered yet
    double shownMs = 0;
    double listsMs = 0;
    double cardMs = 0;  // the slowest of the runs
    double listsAfterMs = 0;  // from the dashboard shown until every list is read
};

// The first start over the stores as written, then the median of kRuns
// starts, each showing what the one before it remembered.
StartUp startUp(AppState& state)
{
    std::vector<double> shown;
    std::vector<double> lists;
    double first = 0;
    double card = 0;
    for (int run = -1; run < kRuns; ++run) {
        Opened opened = openHome(state, true);
        card = std::max(card, opened.cardMs);
        if (qEnvironmentVariableIsSet("BENCH_GAPS"))
            std::fprintf(stderr, "run: shown %.1f ms, lists read %.1f ms, card %.1f ms\n", opened.ms, opened.listsMs,
                         opened.cardMs);
        if (run < 0) {
            first = opened.ms;
        } else {
            shown.push_back(opened.ms);
            lists.push_back(opened.listsMs);
        }
        opened.window.reset();
        // A moment between two starts, as between two sessions: what the
        // last one left to write is written.
        waitUntil([] { return false; }, 300);
        malloc_trim(0);
    }
    return {first, medianOf(shown), medianOf(lists), card};
}

// Leaves the dashboard's note as the last session of the day before would
// have: the next start is that of a morning, over lists unchanged since.
void rememberYesterday()
{
    MerchantLists lists;
    QCoro::waitFor(lists.load());
    std::vector<std::string> keys;
    for (const QString& word : lists.words())
        keys.push_back(toStd(lists.keyOf(word)));
    const QDate yesterday = MerchantFigures::today().addDays(-1);
    QCoro::waitFor(MerchantDashboardCache::write(lists.store(), keys, MerchantDashboardFacts::of(lists, yesterday)));
}

// Leaves the dashboard's note unused, as a write of one of the shop's keys
// does, by writing the shop profile again; what that write sends is sent
// first, as nothing is sent at a program's start.
void forgetDashboard()
{
    QCoro::waitFor(LocalDb::instance().setString(LedgioDataManager::kShopInfo, shopProfile()));
    waitUntil([] { return !ServerSyncService::busy(); }, 120000);
}

// Starts with nothing remembered, one after another: the shop profile is
// written again before each, which leaves the note unused, and what that
// write sends is sent before the start, as at a program's start. The median
// of the times until the dashboard shows, and until every list is read.
StartUp coldStarts(AppState& state, int runs)
{
    std::vector<double> shown;
    std::vector<double> lists;
    std::vector<double> listsAfter;
    double card = 0;
    for (int run = 0; run < runs; ++run) {
        forgetDashboard();
        malloc_trim(0);
        resetPeakMemory();
        const double before = memoryMb("VmRSS");
        Opened opened = openHome(state, true);
        shown.push_back(opened.ms);
        lists.push_back(opened.listsMs);
        listsAfter.push_back(opened.listsMs - opened.ms);
        card = std::max(card, opened.cardMs);
        if (qEnvironmentVariableIsSet("BENCH_GAPS") || qEnvironmentVariableIsSet("BENCH_COLD"))
            std::fprintf(stderr,
                         "nothing remembered: shown %.1f ms, lists read %.1f ms, card %.1f ms, RSS before %.1f MB, "
                         "peak %.1f MB\n",
                         opened.ms, opened.listsMs, opened.cardMs, before, memoryMb("VmHWM"));
        opened.window.reset();
        waitUntil([] { return false; }, 300);
    }
    return {shown.front(), medianOf(shown), medianOf(lists), card, medianOf(listsAfter)};
}

QToolButton* tool(QWidget* window, const QString& tip)
{
    for (auto* button : window->findChildren<QToolButton*>(QStringLiteral("toolAction")))
        if (button->toolTip() == tip && button->isVisible())
            return button;
    return nullptr;
}

struct SaleTimes
{
    double longestBlockMs = 0;
    double longestCpuMs = 0;
    double dialogUpMs = 0;
    bool ok = false;
};

// One sale through the sales screen: two scans, Save, the payment dialog's
// Save; until the frame has the outcome of the writes.
SaleTimes saveOneSale(QWidget* window, MerchantScreen* frame, SalesScreen* sales, int n)
{
    SaleTimes times;
    sales->addScannedCode(QString::fromStdString("61" + std::to_string(100000000 + (n * 7) % kProducts)));
    sales->addScannedCode(QStringLiteral("61100004321"));
    QCoreApplication::processEvents();
    QToolButton* saveTool = tool(window, QStringLiteral("Save"));
    if (!saveTool)
        return times;
    saveTool->click();
    QWidget* dialog = nullptr;
    if (!waitUntil([&] { return (dialog = window->findChild<QWidget*>(QStringLiteral("paymentDialog"))) != nullptr; }))
        return times;
    if (auto* name = window->findChild<QLineEdit*>(QStringLiteral("invoiceNameInput")))
        name->setText(QStringLiteral("زبون"));
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("saveButton"));
    if (!save)
        return times;
    bool finished = false;
    const auto connection =
        QObject::connect(frame, &MerchantScreen::saveFinished, [&finished](const MerchantSaveOutcome&) { finished = true; });
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    save->click();
    waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("paymentDialog")) == nullptr; });
    times.dialogUpMs = double(clock.nsecsElapsed()) / 1e6;
    times.ok = waitUntil([&] { return finished && !sales->cart().saving(); });
    meter.stop();
    QObject::disconnect(connection);
    times.longestBlockMs = meter.longestMs();
    times.longestCpuMs = meter.longestCpuMs();
    // The print and export offer that follows a sale is closed.
    if (QWidget* offer = window->findChild<QWidget*>(QStringLiteral("postSaveDialog")))
        Navigator::closeRoute(offer);
    waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("postSaveDialog")) == nullptr; });
    return times;
}

// The program started anew over the stores under `root` (its data and
// configuration folders), signed in against the stand-in at `service`,
// until its home window has painted the dashboard with its figures:
// process start, Qt, the platform services, the stores, the preferences,
// the window, the sign-in's link and pull and the lists' load, all through
// the program's own start-up. The first start, then the median of kRuns
// starts (each showing what the one before it remembered, unless
// `beforeEach` leaves nothing remembered), in ms.
std::pair<double, double> processStartUp(const QString& root, const QString& service,
                                         const std::function<void()>& beforeEach = {})
{
    std::vector<double> times;
    double first = 0;
    for (int run = -1; run < kRuns; ++run) {
        if (beforeEach)
            beforeEach();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root);
        environment.insert(QStringLiteral("LEDGIO_SERVICE_URL"), service);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program")});
        bool shown = false;
        while (!shown && child.waitForReadyRead(60000))
            shown = child.readAll().contains("shown");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (run < 0)
            first = ms;
        else
            times.push_back(ms);
        child.waitForFinished(60000);
        if (!shown)
            std::fprintf(stderr, "the started program did not show its dashboard\n");
    }
    return {first, medianOf(times)};
}

// Leaves the dashboard's note as the last session of today would have:
// kept over the lists as they stand.
void rememberToday()
{
    MerchantLists lists;
    QCoro::waitFor(lists.load());
    std::vector<std::string> keys;
    for (const QString& word : lists.words())
        keys.push_back(toStd(lists.keyOf(word)));
    QCoro::waitFor(
        MerchantDashboardCache::write(lists.store(), keys, MerchantDashboardFacts::of(lists, MerchantFigures::today())));
}

// Another computer of the shop, while this one was closed: it sold
// kPulledNew sales today, changed the total of kPulledChanged of today's
// and put one in the trash, and sent its sales. What today's sales come to
// once they are pulled.
constexpr int kPulledNew = 40;
constexpr int kPulledChanged = 10;
struct Pulled
{
    double todaySales = -1;
    int activeSales = 0;
};
Pulled otherComputerSells(test::Standin& standin, const QString& workspace, int round)
{
    const std::optional<std::string> text = QCoro::waitFor(LocalDb::instance().getString(LedgioDataManager::kSales));
    std::optional<Json> stored = text ? parseJson(*text) : std::nullopt;
    if (!stored || !stored->is_array())
        return {};
    const std::string stamp = DateTime::fromMicros(Clock::now().microsSinceEpoch() + 1000).toIso();
    RecordList sales;
    for (int i = 0; i < kPulledNew; ++i) {
        Record made = sale(i);
        made["id"] = "other_" + std::to_string(round) + "_" + std::to_string(i);
        made["invoiceSerial"] = kSales + round * kPulledNew + i + 1;
        made["total"] = 7.25 + i;
        made["date"] = stamp;
        sales.push_back(std::move(made));
    }
    int changed = 0;
    for (const Json& held : *stored) {
        Json record = held;
        if (changed <= kPulledChanged && MerchantFigures::isSaleOf(record, MerchantFigures::today())) {
            if (changed == kPulledChanged)
                record["status"] = "trashed";
            else
                record["total"] = numberOf(record, "total") + 1.5;
            record["updatedAt"] = stamp;
            ++changed;
        }
        sales.push_back(std::move(record));
    }
    const std::string pulled = dumpJson(Json(sales));
    if (!standin.seed(workspace, Json::array({test::Standin::blob(LocalDb::kMainStore, LedgioDataManager::kSales, pulled,
                                                       Clock::now().toUtc().toIso())})))
        return {};
    return {MerchantDashboardFigures::todaySales(sales, Clock::now()), MerchantLists::activeSalesCount(sales)};
}

struct PulledStart
{
    double shownMs = 0;  // until the dashboard shows what was remembered
    double rightMs = 0;  // until it shows the pulled sales' figures
    double peakMb = 0;   // the started program's memory peak by then
};

// The program started anew after another computer's sales came in while
// it was closed (see processStartUp): the median of kRuns starts, each
// over a note kept before that computer's sales.
PulledStart pulledStartUp(const QString& root, const QString& service, test::Standin& standin,
                          const QString& workspace)
{
    std::vector<double> shown;
    std::vector<double> right;
    std::vector<double> peaks;
    for (int run = 0; run < kRuns; ++run) {
        waitUntil([] { return !ServerSyncService::busy(); }, 120000);
        rememberToday();
        const Pulled pulled = otherComputerSells(standin, workspace, run);
        const double today = pulled.todaySales;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root);
        environment.insert(QStringLiteral("LEDGIO_SERVICE_URL"), service);
        environment.insert(QStringLiteral("BENCH_RIGHT_TODAY"), QString::number(today, 'g', 17));
        environment.insert(QStringLiteral("BENCH_RIGHT_SALES"), QString::number(pulled.activeSales));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program")});
        QByteArray said;
        double shownAt = 0;
        while (!said.contains("right") && !said.contains("wrong") && child.waitForReadyRead(60000)) {
            said += child.readAll();
            if (shownAt == 0 && said.contains("shown"))
                shownAt = double(clock.nsecsElapsed()) / 1e6;
        }
        const double rightAt = double(clock.nsecsElapsed()) / 1e6;
        child.waitForFinished(60000);
        said += child.readAll();
        const qsizetype at = said.indexOf("right ");
        if (today < 0 || at < 0) {
            std::fprintf(stderr, "the started program did not show the pulled sales' figures (%.2f): %s\n", today,
                         said.constData());
            continue;
        }
        shown.push_back(shownAt);
        right.push_back(rightAt);
        peaks.push_back(said.mid(at + 6).split('\n').first().toDouble());
        if (qEnvironmentVariableIsSet("BENCH_GAPS"))
            std::fprintf(stderr, "after a pull: shown %.1f ms, right %.1f ms, peak %.1f MB\n", shownAt, rightAt,
                         peaks.back());
    }
    return {medianOf(shown), medianOf(right), medianOf(peaks)};
}

// The other side of processStartUp(): the program as the host starts it,
// until the merchant dashboard has been painted.
int programAlone()
{
    QApplication::setApplicationName(QStringLiteral("Ledgio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    MainWindow window(PlatformRegistry::instance());
    appMain(window.contentView());
    // The wide dashboard, or the cards with their counts where the screen
    // is narrower.
    QWidget* dashboard = nullptr;
    waitUntil([&] {
        dashboard = window.findChild<QWidget*>(QStringLiteral("merchantDashboard"));
        if (!dashboard || !dashboard->isVisible())
            dashboard = window.findChild<QWidget*>(QStringLiteral("card_sales"));
        return dashboard && dashboard->isVisible();
    });
    // Shown once it has been painted.
    struct PaintSeen : QObject
    {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } paint;
    if (dashboard) {
        dashboard->installEventFilter(&paint);
        dashboard->update();
        waitUntil([&] { return paint.seen; }, 10000);
    }
    std::printf("shown\n");
    std::fflush(stdout);
    // After another computer's sales were pulled: until today's sales show
    // the figure they now come to, and the memory's peak by then.
    if (const QByteArray right = qgetenv("BENCH_RIGHT_TODAY"); !right.isEmpty()) {
        AppState shownIn;
        QCoro::waitFor(shownIn.loadPreferences());
        // The wide dashboard shows today's sales, the cards the count of sales.
        const QString wanted = shownMoney(right.toDouble(), shownIn.currency());
        const QString counted = QLatin1Char('\n') + QString::fromLatin1(qgetenv("BENCH_RIGHT_SALES"));
        const bool shownRight = waitUntil([&] {
            QWidget* board = window.findChild<QWidget*>(QStringLiteral("merchantDashboard"));
            if (board && board->isVisible()) {
                for (const QLabel* label : board->findChildren<QLabel*>()) {
                    if (label->text() == wanted)
                        return true;
                }
            }
            const auto* card = window.findChild<QPushButton*>(QStringLiteral("card_sales"));
            return card && card->isVisible() && card->text().endsWith(counted);
        });
        std::printf("%s %.1f\n", shownRight ? "right" : "wrong", memoryMb("VmHWM"));
        std::fflush(stdout);
    }
    finishPendingWork();
    return 0;
}

// With BENCH_GAPS: how the resident memory splits (anonymous, files,
// shared) and the largest resident mappings, to tell what holds it.
void printResident(const char* when)
{
    std::fprintf(stderr, "%s: RssAnon %.1f MB, RssFile %.1f MB, RssShmem %.1f MB\n", when, memoryMb("RssAnon"),
                 memoryMb("RssFile"), memoryMb("RssShmem"));
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    std::vector<std::pair<double, QByteArray>> mappings;
    QByteArray header;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (!line.isEmpty() && !line.contains(':'))
            continue;
        if (line.size() > 0 && (std::isxdigit(static_cast<unsigned char>(line[0])) && line.contains('-') &&
                                !line.startsWith("Rss")))
            header = line;
        else if (line.startsWith("Rss:"))
            mappings.emplace_back(line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0, header);
    }
    std::sort(mappings.begin(), mappings.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < mappings.size() && i < 6; ++i)
        std::fprintf(stderr, "  %.1f MB %s\n", mappings[i].first, mappings[i].second.constData());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--program")
        return programAlone();
    // The stand-in of the service; the program's folders, laid out as the
    // program lays them out under its data and configuration folders.
    test::Standin standin;
    if (!standin.start())
        return 1;
    qputenv("LEDGIO_SERVICE_URL", standin.baseUrl().toUtf8());
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("Ledgio"));
    QDir().mkpath(folder);
    const bench::BenchStore store(folder);
    AppState state;
    QCoro::waitFor(state.loadPreferences());
    QCoro::waitFor(state.setLanguage(QStringLiteral("en")));
    QCoro::waitFor(state.setLoggedIn(true));
    QCoro::waitFor(state.setActiveSection(QStringLiteral("merchant")));
    QCoro::waitFor(state.setOwnerSession());
    // Signed in: every save pushes its lists; the first push was made.
    QCoro::waitFor(Preferences::get().setBool(ServerSyncService::kInitialPushDone, true));
    ServerSyncService::setIdentity(state.userHandle(), state.deviceId());

    // Start-up, empty and large.
    const auto [emptyFirstProcessMs, emptyProcessMs] = processStartUp(root.path(), standin.baseUrl());
    const double emptyColdProcessMs = processStartUp(root.path(), standin.baseUrl(), forgetDashboard).second;
    const StartUp empty = startUp(state);
    const double emptyMs = empty.shownMs;
    const StartUp emptyCold = coldStarts(state, kColdRuns);
    Opened emptyShop = openHome(state);
    const double emptyMb = memoryMb("VmRSS");
    emptyShop.window.reset();
    QCoreApplication::processEvents();

    const std::size_t storedBytes = storeLargeShop();
    const double storedMb = double(storedBytes) / (1024.0 * 1024.0);
    if (const int cold = qEnvironmentVariableIntValue("BENCH_COLD"); cold > 0) {
        coldStarts(state, cold);
        return 0;
    }
    // BENCH_PULLED=1: only the starts after another computer's sales were pulled.
    if (qEnvironmentVariableIsSet("BENCH_PULLED")) {
        const double emptyStart = emptyProcessMs;
        processStartUp(root.path(), standin.baseUrl());
        const PulledStart pulled = pulledStartUp(root.path(), standin.baseUrl(), standin, state.userHandle());
        std::printf("after a pull: remembered %.1f ms, pulled figures %.1f ms (empty start %.1f ms), peak %.1f MB\n",
                    pulled.shownMs, pulled.rightMs, emptyStart, pulled.peakMb);
        return 0;
    }
    const StartUp large = startUp(state);
    const double largeMs = large.shownMs;
    const StartUp largeCold = coldStarts(state, kColdRuns);
    const auto [largeFirstProcessMs, largeProcessMs] = processStartUp(root.path(), standin.baseUrl());
    const double largeColdProcessMs = processStartUp(root.path(), standin.baseUrl(), forgetDashboard).second;
    const double largeNextDayProcessMs = processStartUp(root.path(), standin.baseUrl(), rememberYesterday).second;
    const PulledStart afterPull = pulledStartUp(root.path(), standin.baseUrl(), standin, state.userHandle());

    // What the sync of the starts before is still sending is sent first,
    // and what they left freed goes back, as in a program started anew:
    // it has nothing under way and holds nothing before its shop opens.
    waitUntil([] { return !ServerSyncService::busy(); }, 120000);
    malloc_trim(0);
    resetPeakMemory();
    const double baseMb = memoryMb("VmRSS");
    if (qEnvironmentVariableIsSet("BENCH_GAPS")) {
        struct mallinfo2 info = mallinfo2();
        std::fprintf(stderr, "before the shop opens: heap in use %.1f MB, free in heap %.1f MB, mapped %.1f MB\n",
                     info.uordblks / 1048576.0, info.fordblks / 1048576.0, info.hblkhd / 1048576.0);
        printResident("before the shop opens");
    }
    Opened shop = openHome(state);
    waitUntil([] { return false; }, 500);  // what the load left to free is freed
    const double openMb = memoryMb("VmRSS");
    const double openPeakMb = memoryMb("VmHWM");

    if (qEnvironmentVariableIsSet("BENCH_GAPS")) {
        std::fprintf(stderr, "SALES START\n");
        waitUntil([] { return false; }, 1500);
    }
    // Ten sales through the frame's sales screen.
    MerchantScreen::navigate(QStringLiteral("sales"));
    SalesScreen* sales = nullptr;
    waitUntil([&] { return (sales = shop.window->findChild<SalesScreen*>()) != nullptr; });
    waitUntil([] { return false; }, 300);
    const double salesOpenMb = memoryMb("VmRSS");
    resetPeakMemory();
    const double cpuBefore = processCpuMs();
    const double workerBefore = threadsCpuMs("ledgio-db");
    std::vector<SaleTimes> saved;
    for (int n = 0; sales && n < kSavedSales; ++n)
        saved.push_back(saveOneSale(shop.window.get(), shop.frame, sales, n));
    waitUntil([] { return false; }, 2000);  // a pause after the last sale
    waitUntil([] { return !ServerSyncService::busy(); });
    // What the sales and their sync cost in processor time, which a busy
    // machine does not lengthen as it lengthens the waits.
    const double cpuPerSale = (processCpuMs() - cpuBefore) / kSavedSales;
    const double workerPerSale = (threadsCpuMs("ledgio-db") - workerBefore) / kSavedSales;
    const double afterSalesMb = memoryMb("VmRSS");
    if (qEnvironmentVariableIsSet("BENCH_GAPS")) {
        struct mallinfo2 info = mallinfo2();
        std::fprintf(stderr, "heap in use %.1f MB, free in heap %.1f MB, mapped %.1f MB\n", info.uordblks / 1048576.0,
                     info.fordblks / 1048576.0, info.hblkhd / 1048576.0);
        malloc_trim(0);
        std::fprintf(stderr, "after trim RSS %.1f MB\n", memoryMb("VmRSS"));
    }
    const double salesPeakMb = memoryMb("VmHWM");
    const double peakMb = std::max(openPeakMb, salesPeakMb);

    double longest = 0;
    double longestCpu = 0;
    double dialog = 0;
    int ok = 0;
    std::vector<double> blocks;
    for (const SaleTimes& times : saved) {
        longest = std::max(longest, times.longestBlockMs);
        longestCpu = std::max(longestCpu, times.longestCpuMs);
        dialog = std::max(dialog, times.dialogUpMs);
        blocks.push_back(times.longestBlockMs);
        ok += times.ok ? 1 : 0;
    }

    std::printf("\nLarge shop, signed in: %d products, %d sales, %.1f MB of stored JSON; %zu pushes during the sales\n",
                kProducts, kSales, storedMb, standin.requestsTo("/api/sync/push").size());
    std::printf("%-46s %12s %12s %10s\n", "figure", "value", "aim", "ratio");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "save: longest interface block (10 sales)", longest, 50.0,
                longest / 50.0);
    std::printf("%-46s %9.1f ms %12s\n", "save: median of the sales' longest blocks", medianOf(blocks), "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "save: most interface-thread CPU in one turn", longestCpu, 50.0,
                longestCpu / 50.0);
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "save: payment dialog up after Save (slowest)", dialog, 300.0,
                dialog / 300.0);
    std::printf("%-46s %9d    %9d    \n", "save: sales saved", ok, kSavedSales);
    std::printf("%-46s %9.1f ms %12s\n", "save: processor time per sale, whole process", cpuPerSale, "");
    std::printf("%-46s %9.1f ms %12s\n", "save: processor time per sale, store worker", workerPerSale, "");
    std::printf("%-46s %9.1f ms %12s\n", "start-up of the program, first, empty store", emptyFirstProcessMs, "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "start-up of the program, first, large shop", largeFirstProcessMs,
                500.0, largeFirstProcessMs / 500.0);
    std::printf("%-46s %9.2f x  %9.2f x\n", "start-up of the program, first: large / empty",
                largeFirstProcessMs / emptyFirstProcessMs, 1.5);
    std::printf("%-46s %9.1f ms %12s\n", "start-up of the program, empty store", emptyProcessMs, "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "start-up of the program, large shop", largeProcessMs, 500.0,
                largeProcessMs / 500.0);
    std::printf("%-46s %9.2f x  %9.2f x\n", "start-up of the program: large / empty",
                largeProcessMs / emptyProcessMs, 1.5);
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "start-up of the program, large, the next day",
                largeNextDayProcessMs, 500.0, largeNextDayProcessMs / 500.0);
    std::printf("%-46s %9.2f x  %9.2f x\n", "start-up of the program, the next day: l / e",
                largeNextDayProcessMs / emptyProcessMs, 1.5);
    std::printf("%-46s %9.1f ms %12s\n", "after a pull: remembered figures shown", afterPull.shownMs, "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "after a pull: the pulled sales' figures shown",
                afterPull.rightMs, 500.0, afterPull.rightMs / 500.0);
    std::printf("%-46s %9.2f x  %12s\n", "after a pull: figures shown / empty start", afterPull.rightMs / emptyProcessMs,
                "");
    std::printf("%-46s %9.1f MB %12s\n", "after a pull: memory peak of the program", afterPull.peakMb, "");
    std::printf("%-46s %9.1f ms %12s\n", "start-up of the program, nothing remembered, empty", emptyColdProcessMs, "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "start-up of the program, nothing remembered, large",
                largeColdProcessMs, 500.0, largeColdProcessMs / 500.0);
    std::printf("%-46s %9.2f x  %9.2f x\n", "start-up of the program, nothing remembered: l / e",
                largeColdProcessMs / emptyColdProcessMs, 1.5);
    std::printf("%-46s %9.1f ms %12s\n", "start-up to dashboard, empty store", emptyMs, "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "start-up to dashboard, large shop", largeMs, 500.0,
                largeMs / 500.0);
    std::printf("%-46s %9.2f x  %9.2f x\n", "start-up: large / empty", largeMs / emptyMs, 1.5);

    std::printf("%-46s %9.1f ms %12s\n", "start-up over the stores as written, empty", empty.firstMs, "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "start-up over the stores as written, large", large.firstMs,
                500.0, large.firstMs / 500.0);
    // In a running program, whose first window paid what a start pays once.
    std::printf("%-46s %9.1f ms %12s\n", "start-up, nothing remembered, empty store", emptyCold.shownMs, "");
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "start-up, nothing remembered, large shop", largeCold.shownMs,
                500.0, largeCold.shownMs / 500.0);
    std::printf("%-46s %9.2f x  %12s\n", "start-up, nothing remembered: large / empty",
                largeCold.shownMs / emptyCold.shownMs, "");
    // Any card, the sales' included, opens once every list is read.
    const double listsAfterShown = largeCold.listsAfterMs;
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "nothing remembered: lists read after it shows", listsAfterShown,
                300.0, listsAfterShown / 300.0);
    const double slowestCard = std::max(large.cardMs, largeCold.cardMs);
    std::printf("%-46s %9.1f ms %9.1f ms %10.2f\n", "card opens after the dashboard shows, large", slowestCard,
                300.0, slowestCard / 300.0);
    std::printf("%-46s %9.1f ms %12s\n", "card opens after the dashboard shows, empty", empty.cardMs, "");
    std::printf("%-46s %9.1f ms %12s\n", "start-up to every list read, empty store", empty.listsMs, "");
    std::printf("%-46s %9.1f ms %12s\n", "start-up to every list read, large shop", large.listsMs, "");
    std::printf("%-46s %9.1f MB %12s\n", "memory: empty shop open (RSS)", emptyMb, "");
    std::printf("%-46s %9.1f MB %9.1f MB %10.2f\n", "memory: large shop open (RSS)", openMb, 4 * storedMb,
                openMb / storedMb / 4);
    std::printf("%-46s %9.1f MB %9.1f MB %10.2f\n", "memory: sales screen open, before the sales", salesOpenMb,
                4 * storedMb, salesOpenMb / storedMb / 4);
    std::printf("%-46s %9.1f MB %9.1f MB %10.2f\n", "memory: after 10 sales (RSS)", afterSalesMb, 4 * storedMb,
                afterSalesMb / storedMb / 4);
    std::printf("%-46s %9.1f MB %9.1f MB %10.2f\n", "memory: peak while open and saving (HWM)", peakMb,
                4 * storedMb, peakMb / storedMb / 4);
    std::printf("%-46s %9.1f MB %9.1f MB %10.2f\n", "memory: peak while the shop opens (HWM)", openPeakMb,
                4 * storedMb, openPeakMb / storedMb / 4);
    std::printf("%-46s %9.1f MB %9.1f MB %10.2f\n", "memory: peak during the 10 sales (HWM)", salesPeakMb,
                4 * storedMb, salesPeakMb / storedMb / 4);
    std::printf("%-46s %9.1f MB %12s\n", "memory: before the shop opens (RSS)", baseMb, "");
    std::printf("%-46s %9.2f x  %9.2f x\n", "memory: after sales / stored JSON", afterSalesMb / storedMb, 4.0);
    std::printf("%-46s %9.1f MB %9.1f MB %10.2f\n", "memory: peak growth over the start", peakMb - baseMb,
                4 * storedMb, (peakMb - baseMb) / storedMb / 4);
    shop.window.reset();
    QCoreApplication::processEvents();
    return ok == kSavedSales ? 0 : 1;
}
