// One till of the two-tills run: Ledgio as a shop's computer runs it, without
// a window. It starts as the program starts (its own data folder, preferences
// and device id from $HOME), signs in with Google against the stand-in the
// way the login screen does, pulls silently as the home window does, and sells
// through the sales screen's cart at the moments its plan gives. The sync
// service runs on its own timers: nothing here asks it to pull or send.
//
//   two_tills_till --name A --makes-products [--pull-every-ms N]
//
// It talks in lines. On stdout: SIGNED-IN, PRODUCTS, READY, SOLD, NOT-SOLD,
// DONE-SELLING, STATE and DUMPED lines (see the coordinator, two_tills.cpp).
// On stdin it takes:
//   SELL <seed> <start ms> <end ms> <first|second>   sell on the plan's moments
//   DUMP <path>                                      write the stored lists as JSON
//   QUIT                                             end as the program ends
#include "two_tills_plan.h"

#include "json_file_preferences.h"
#include "standard_folders.h"
#include "support/canonical_json.h"
#include "support/fake_browser.h"
#include "support/test_platform.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/drive_sync_service.h"
#include "core/google_desktop_auth.h"
#include "merchant/ledgio_data_manager.h"
#include "core/ledgio_api.h"
#include "core/ledgio_notification_service.h"
#include "core/local_db.h"
#include "core/logout_service.h"
#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/platform/sqlite_databases.h"
#include "core/private_files.h"
#include "core/record_fields.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
#include "core/sync_progress.h"
#include "merchant/invoice_save_service.h"
#include "merchant/merchant_lists.h"
#include "merchant/product_form_rules.h"
#include "merchant/sales_cart.h"
#include "shell/account_sync.h"
#include "shell/home_screen.h"
#include "shell/ledgio_main.h"
#include "shell/module_alerts.h"
#include "shell/module_counts.h"
#include "shell/single_instance.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>

using namespace ledgio;
using ledgio::test::canonicalJson;
using namespace std::chrono_literals;

namespace {

std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void say(const QString& line)
{
    const QByteArray text = line.toUtf8();
    std::fprintf(stdout, "%s\n", text.constData());
    std::fflush(stdout);
}

// The secrets of this computer in memory, as Ledgio keeps them on a desktop
// whose keychain does not answer: each till has its own, and none reaches
// the keychain of whoever runs the check.
class TillSecrets : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_values.constFind(key);
        co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QMap<QString, QString> m_values;
};

class Till : public QObject
{
public:
    Till(QString name, bool makesProducts, std::chrono::milliseconds pullEvery)
        : m_name(std::move(name)), m_makesProducts(makesProducts), m_pullEvery(pullEvery)
    {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] { readInput(input); });
        connect(&SyncProgress::instance(), &SyncProgress::changed, this, [this] {
            const int failures = SyncProgress::instance().failuresInARow();
            if (failures > m_failuresShown)
                say(QStringLiteral("SYNC-FAILED t=%1 inarow=%2 reason=%3")
                        .arg(nowMs())
                        .arg(failures)
                        .arg(SyncProgress::instance().reason()));
            m_failuresShown = failures;
        });
    }

    QCoro::Task<> run()
    {
        try {
            co_await startUp();
            if (!co_await signIn())
                fail(QStringLiteral("the sign-in did not go through"));
            say(QStringLiteral("SIGNED-IN workspace=%1 device=%2")
                    .arg(ServerSyncService::workspaceId().value_or(QString()), m_state.deviceId()));
            openHome();
            co_await openShop();
            say(QStringLiteral("READY"));
        } catch (const std::exception& error) {
            fail(QString::fromUtf8(error.what()));
        }
    }

private:
    [[noreturn]] void fail(const QString& why)
    {
        say(QStringLiteral("ERROR %1").arg(why));
        std::exit(2);
    }

    // What the program does at every start, up to its first screen.
    QCoro::Task<> startUp()
    {
        registerModuleCounts();
        SqliteDatabases::get();
        PrivateFiles::secureFolder(Folders::get().applicationSupport());
        co_await LocalDb::instance().initAndMigrate();
        co_await DriveSyncService::putBackUnfinishedRestore();
        co_await m_state.loadPreferences();
        registerModuleAlerts();
        co_await LedgioNotificationService::init();
        co_await SyncAuth::loadGrant();
        LedgioApi::initAuth();
        ServerSyncService::initAuth();
        // The first-run pages: the language and the shop's account type.
        co_await m_state.setLanguage(QStringLiteral("en"));
        co_await m_state.setActiveSection(QStringLiteral("merchant"));
    }

    // The login screen's Google sign-in, step for step.
    QCoro::Task<bool> signIn()
    {
        const auto login = co_await GoogleDesktopAuth::instance().desktopSignInForLogin();
        if (!login || login->email.isEmpty() || !login->idToken || login->idToken->isEmpty())
            co_return false;
        const QString email = login->email;
        const QString owner = m_state.dataOwnerEmail().trimmed().toLower();
        if (!owner.isEmpty() && owner != email.trimmed().toLower()) {
            co_await LogoutService::forgetAccountData(&m_state);
            co_await m_state.regenerateHandle();
        }
        const auto reply = co_await LedgioApi::googleLink(m_state.deviceId(), email, *login->idToken, m_state.userHandle());
        if (!reply)
            co_return false;
        QString accountId = toQString(textOf(*reply, "workspace_id"));
        if (accountId.isEmpty())
            accountId = m_state.userHandle();
        if (reply->value("is_new_device", Json()) == Json(true)) {
            // Another computer of the account: this one takes the account over.
            const QString current = m_state.userHandle().trimmed();
            if (!current.isEmpty() && current != accountId.trimmed())
                co_await LogoutService::forgetAccountData(&m_state);
            co_await m_state.restoreHandle(accountId);
            co_await m_state.setLoggedIn(true);
            co_await m_state.setOwnerSession();
        } else {
            // A new account: its Drive backup, if any, comes first.
            const RestoreOutcome restored = co_await DriveSyncService::instance().restoreLatest();
            say(QStringLiteral("DRIVE-RESTORE result=%1").arg(int(restored.result)));
            if (m_state.userHandle().isEmpty())
                co_await m_state.restoreHandle(accountId);
            co_await m_state.setLoggedIn(true);
            co_await m_state.setOwnerSession();
        }
        AccountSync::setIdentity(m_state, accountId);
        co_await ServerSyncService::linkDevice(true);
        detached(AccountSync::pullThenPushOnce(QPointer<AppState>(&m_state)));
        co_await m_state.setDataOwnerEmail(email);
        co_return true;
    }

    // The home window's silent pull: once when it opens, then on its timer.
    void openHome()
    {
        auto* timer = new QTimer(this);
        timer->setInterval(int(m_pullEvery.count()));
        connect(timer, &QTimer::timeout, this, [this] { detached(silentSync()); });
        timer->start();
        QTimer::singleShot(0, this, [this] { detached(silentSync()); });
    }

    QCoro::Task<> silentSync()
    {
        bool pulled = false;
        try {
            pulled = co_await ServerSyncService::pullAndMerge();
        } catch (...) {
            pulled = false;
        }
        if (!pulled)
            co_return;
        co_await m_state.setLastSyncedNow();
        co_await m_state.syncAvatarFromBlob();
    }

    // The shop's frame reads its lists; the first till enters the products
    // through the product sheet's rules, the other waits until its pull
    // brought them.
    QCoro::Task<> openShop()
    {
        m_lists = new MerchantLists(this);
        co_await m_lists->load();
        if (m_makesProducts) {
            for (int i = 0; i < bench::kTillProducts; ++i) {
                ProductForm form;
                form.name = bench::tillProductName(i);
                form.buyPrice = QStringLiteral("1.5");
                form.sellPrice = QString::number(2 + i);
                form.quantity = QString::number(bench::kTillStock);
                const auto outcome = ProductFormRules::save(m_lists->inventory, form, std::nullopt, QStringLiteral("en"));
                if (outcome.kind != ProductFormRules::Outcome::Kind::Saved)
                    fail(QStringLiteral("the product sheet refused %1: %2").arg(form.name, outcome.messageKey));
                // The inventory screen saves its list after each product.
                const ListsSaveOutcome saved = co_await m_lists->saveKeys({QStringLiteral("inventory")});
                if (!saved.ok())
                    fail(QStringLiteral("the products were not saved: %1").arg(saved.error));
            }
            // Sent by the sync on its own once the writes paused.
            while (co_await waitingCount() > 0 || ServerSyncService::busy())
                co_await QCoro::sleepFor(200ms);
        } else {
            while (liveProducts() < bench::kTillProducts)
                co_await QCoro::sleepFor(200ms);
        }
        say(QStringLiteral("PRODUCTS %1").arg(liveProducts()));
    }

    int liveProducts() const
    {
        return m_lists && !m_lists->loading() ? MerchantLists::liveProductCount(m_lists->inventory) : 0;
    }

    static QCoro::Task<int> waitingCount()
    {
        int count = 0;
        for (const char* name : LocalDb::kStores)
            count += co_await LocalDb::named(name).ledger().waitingCount();
        co_return count;
    }

    void readInput(QSocketNotifier* input)
    {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The coordinator went away.
            input->setEnabled(false);
            quit();
            return;
        }
        m_input.append(buffer, got);
        for (qsizetype end = m_input.indexOf('\n'); end >= 0; end = m_input.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_input.left(end)).trimmed();
            m_input.remove(0, end + 1);
            command(line);
        }
    }

    void command(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        if (words[0] == QLatin1String("SELL") && words.size() == 5) {
            const auto seed = std::uint32_t(words[1].toULong());
            const bench::SaleTimes times = bench::saleTimes(seed, words[2].toLongLong(), words[3].toLongLong());
            const bool first = words[4] == QLatin1String("first");
            m_random.seed(seed ^ (first ? 0x5eedA : 0x5eedB));
            detached(sell(first ? times.first : times.second));
        } else if (words[0] == QLatin1String("DUMP") && words.size() == 2) {
            detached(dump(words[1]));
        } else if (words[0] == QLatin1String("QUIT")) {
            quit();
        } else {
            say(QStringLiteral("ERROR unknown command %1").arg(line));
        }
    }

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }

    // The sales screen opens over the frame's lists once they are read, and
    // holds them while it is open, as every screen of the frame does.
    QCoro::Task<> openSalesScreen()
    {
        while (m_lists->loading())
            co_await qCoro(m_lists, &MerchantLists::loaded);
        m_screenHold.emplace(m_lists->busy());
        m_cart = new SalesCart(*m_lists, std::nullopt, this);
        m_salesOnScreen = 0;
        m_salesBeforeLeaving = pick(3, 12);
    }

    void closeSalesScreen()
    {
        if (!m_cart)
            return;
        m_cart->close();
        delete m_cart;
        m_cart = nullptr;
        m_screenHold.reset();
    }

    QCoro::Task<> sell(std::vector<std::int64_t> times)
    {
        say(QStringLiteral("SELLING %1 sales planned").arg(times.size()));
        for (const std::int64_t at : times) {
            // The cashier opens the sales screen, then waits for the customer.
            if (!m_cart)
                co_await openSalesScreen();
            if (const std::int64_t wait = at - nowMs(); wait > 0) {
                // To the millisecond: a coarse timer may wake a sale a good part of a second early.
                QTimer timer;
                timer.setTimerType(Qt::PreciseTimer);
                timer.setSingleShot(true);
                timer.start(std::chrono::milliseconds(wait));
                co_await qCoro(&timer, &QTimer::timeout);
            }
            if (!m_cart)
                co_await openSalesScreen();
            co_await sellOne(at);
            if (++m_salesOnScreen >= m_salesBeforeLeaving)
                closeSalesScreen();
        }
        closeSalesScreen();
        say(QStringLiteral("DONE-SELLING sold=%1").arg(m_sold));
        auto* timer = new QTimer(this);
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, [this] { detached(reportState()); });
        timer->start();
    }

    // What the cashier does on the sales screen: types the product's name in
    // the search, picks it from the results, adds it at its first price with
    // the quantity typed, and saves the sale as paid under a name.
    QCoro::Task<> sellOne(std::int64_t plannedAt)
    {
        const QString product = bench::tillProductName(pick(0, bench::kTillProducts - 1));
        const int quantity = pick(1, 3);
        m_cart->setQuery(product);
        std::optional<std::size_t> chosen;
        for (const std::size_t at : m_cart->results()) {
            if (toQString(textOf(m_lists->inventory[at], "name")) == product)
                chosen = at;
        }
        if (!chosen) {
            say(QStringLiteral("NOT-SOLD t=%1 reason=not-found product=%2").arg(nowMs()).arg(product));
            co_return;
        }
        const SalesCart::SheetCheck check = m_cart->checkSheet(*chosen);
        if (!check.open) {
            say(QStringLiteral("NOT-SOLD t=%1 reason=no-stock product=%2").arg(nowMs()).arg(product));
            co_return;
        }
        const SalesCart::Tiers tiers = SalesCart::tiersOf(m_lists->inventory[*chosen]);
        const SalesCart::AddOutcome added = m_cart->addFromSheet(*chosen, QString::number(quantity), tiers.price[0], std::nullopt);
        if (!added.added) {
            say(QStringLiteral("NOT-SOLD t=%1 reason=not-added product=%2").arg(nowMs()).arg(product));
            m_cart->clear();
            co_return;
        }
        PaymentForm form = InvoiceSaveService::initialForm(nullptr);
        form.invoiceName = QStringLiteral("Walk-in %1").arg(m_name);
        const QString actor = MerchantLists::auditActorName(m_state, m_state.language());
        const std::int64_t started = nowMs();
        const SalesCart::SaveOutcome outcome = co_await m_cart->saveInvoice(form, actor, {});
        if (outcome.kind != SalesCart::SaveOutcome::Saved) {
            say(QStringLiteral("NOT-SOLD t=%1 reason=save-%2 key=%3 error=%4 product=%5")
                    .arg(started)
                    .arg(int(outcome.kind))
                    .arg(outcome.errorKey, outcome.errorText, product));
            m_cart->clear();
            co_return;
        }
        ++m_sold;
        say(QStringLiteral("SOLD t=%1 planned=%2 id=%3 serial=%4 qty=%5 writes=%6 product=%7")
                .arg(started)
                .arg(plannedAt)
                .arg(toQString(textOf(outcome.record, "id")))
                .arg(wholeNumberOf(outcome.record, "invoiceSerial"))
                .arg(quantity)
                .arg(outcome.writesFailed ? QStringLiteral("failed") : QStringLiteral("ok"))
                .arg(product));
    }

    static QCoro::Task<Json> storedList(const char* key)
    {
        Json list = Json::array();
        for (auto& record : co_await LocalDb::instance().loadList(key))
            list.push_back(std::move(record));
        co_return list;
    }

    // Whether anything waits or is under way, and a digest of the sales and
    // products as stored: the coordinator waits until both tills agree.
    QCoro::Task<> reportState()
    {
        if (m_reporting)
            co_return;
        m_reporting = true;
        const int waiting = co_await waitingCount();
        const Json sales = co_await storedList(LedgioDataManager::kSales);
        const Json products = co_await storedList(LedgioDataManager::kInventory);
        QCryptographicHash digest(QCryptographicHash::Sha1);
        digest.addData(QByteArray::fromStdString(canonicalJson(sales, true)));
        digest.addData(QByteArray::fromStdString(canonicalJson(products, true)));
        say(QStringLiteral("STATE t=%1 waiting=%2 busy=%3 sales=%4 digest=%5")
                .arg(nowMs())
                .arg(waiting)
                .arg(ServerSyncService::busy() ? 1 : 0)
                .arg(sales.size())
                .arg(QString::fromLatin1(digest.result().toHex().left(16))));
        m_reporting = false;
    }

    QCoro::Task<> dump(QString path)
    {
        Json out = Json::object();
        out["sales"] = co_await storedList(LedgioDataManager::kSales);
        out["inventory"] = co_await storedList(LedgioDataManager::kInventory);
        out["waiting"] = co_await waitingCount();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write %1").arg(path));
        file.write(QByteArray::fromStdString(out.dump()));
        file.close();
        say(QStringLiteral("DUMPED %1").arg(path));
    }

    void quit()
    {
        closeSalesScreen();
        QCoreApplication::quit();
    }

    QString m_name;
    bool m_makesProducts = false;
    std::chrono::milliseconds m_pullEvery;
    AppState m_state;
    MerchantLists* m_lists = nullptr;
    SalesCart* m_cart = nullptr;
    std::optional<RecordLists::Busy> m_screenHold;
    int m_salesOnScreen = 0;
    int m_salesBeforeLeaving = 0;
    int m_sold = 0;
    int m_failuresShown = 0;
    bool m_reporting = false;
    std::mt19937 m_random;
    QByteArray m_input;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // As the program: the stores under $XDG_DATA_HOME/Ledgio, the
    // preferences under $XDG_CONFIG_HOME/Ledgio.
    QCoreApplication::setApplicationName(QStringLiteral("Ledgio"));

    QCommandLineParser parser;
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("The till's name."), QStringLiteral("name"));
    const QCommandLineOption productsOption(QStringLiteral("makes-products"),
                                            QStringLiteral("Enter the shop's products before the run."));
    const QCommandLineOption pullOption(QStringLiteral("pull-every-ms"),
                                        QStringLiteral("The home window's silent pull period (its own when not given)."),
                                        QStringLiteral("ms"));
    parser.addOptions({nameOption, productsOption, pullOption});
    parser.process(app);

    const StandardFolders folders;
    SingleInstance instance(folders.applicationSupport());
    if (!instance.claim()) {
        say(QStringLiteral("ERROR another process holds %1").arg(folders.applicationSupport()));
        return 2;
    }

    auto& registry = PlatformRegistry::instance();
    registry.registerPlugin(PluginKind::Folders, std::make_shared<StandardFolders>());
    registry.registerPlugin(PluginKind::Preferences,
                            std::make_shared<JsonFilePreferences>(JsonFilePreferences::defaultFilePath()));
    registry.registerPlugin(PluginKind::Sqlite, std::make_shared<DefaultSqliteDatabases>());
    registry.registerPlugin(PluginKind::SecureStore, std::make_shared<TillSecrets>());
    // The browser: presses "Sign in" on the stand-in's Google page.
    registry.registerPlugin(PluginKind::UrlLauncher, std::make_shared<test::FakeBrowser>());
    // Notices are kept, not shown.
    registry.registerPlugin(PluginKind::LocalNotifications, std::make_shared<test::FakeNotifications>());

    std::chrono::milliseconds pullEvery = HomeScreen::intervals().silentSync;
    if (parser.isSet(pullOption))
        pullEvery = std::chrono::milliseconds(parser.value(pullOption).toLongLong());
    Till till(parser.value(nameOption), parser.isSet(productsOption), pullEvery);
    detached(till.run());
    const int status = app.exec();
    finishPendingWork();
    return status;
}
