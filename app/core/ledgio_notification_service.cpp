/*
 * Runs the registered alert checks and the poll for service notices, once at the start and then on
 * a timer, and turns what they find into desktop notifications. One process-wide state holds the
 * timer, its interval and a generation number that tells a suspended start whether it is still
 * wanted. Notices go straight to the display step, while alerts given with a key can first pass a
 * one-day filter; both end in the store and the unread count. The checks should be registered
 * before monitoring starts, or the first run has none to load.
 */
#include "core/ledgio_notification_service.h"

#include "l10n/app_localizations.h"
#include "core/platform/local_notifications.h"
#include "core/platform/preferences.h"
#include "core/alert_check.h"
#include "core/http_client.h"
#include "core/alert_rules.h"
#include "core/local_db.h"
#include "core/notification_store.h"
#include "core/app_config.h"
#include "core/date_time.h"
#include "core/value_notifier.h"

#include <QTimer>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgio {

namespace {

using namespace std::chrono_literals;
using namespace alerts;

// Shared by every function here through monitor(). A null timer means no timed runs, which is also
// the case while the first run of a start is still going.
struct Monitor
{
    bool initialised = false;
    QTimer* timer = nullptr;
    std::chrono::milliseconds interval = 900s;
    // Raised by every stop(), so that a start still in its first run does not
    // bring the timer back after the window that asked for it has closed.
    int generation = 0;
    // Set and cleared only by the timer's handler; the first run of a start does not raise it.
    bool checking = false;  // a timed run is under way
};

Monitor& monitor()
{
    static Monitor state;
    return state;
}

// The notices come over a plain request: no bearer header of the service client.
HttpClient& noticesClient()
{
    static HttpClient client([] { return AppConfig::serviceUrl() + QStringLiteral("/api"); }, 12s, 0ms, 12s);
    return client;
}

// For work that nobody waits for: the task is taken by value, so this coroutine keeps it alive to
// its end, and whatever it throws stops here.
QCoro::Task<> quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

}  // namespace

std::vector<std::shared_ptr<const AlertCheck>>& LedgioNotificationService::registeredChecks()
{
    static std::vector<std::shared_ptr<const AlertCheck>> checks;
    return checks;
}

void LedgioNotificationService::setChecks(std::vector<std::shared_ptr<const AlertCheck>> checks)
{
    registeredChecks() = std::move(checks);
}

std::function<QCoro::Task<>(Record)>& LedgioNotificationService::stockChangeCheck()
{
    static std::function<QCoro::Task<>(Record)> check;
    return check;
}

void LedgioNotificationService::setStockChangeCheck(std::function<QCoro::Task<>(Record)> check)
{
    stockChangeCheck() = std::move(check);
}

std::function<void(const Record&)>& LedgioNotificationService::inventoryChangeHook()
{
    static std::function<void(const Record&)> hook;
    return hook;
}

ValueNotifier& LedgioNotificationService::unreadCount()
{
    // Allocated once and never deleted, so references to it stay good through the end of the
    // process.
    static ValueNotifier* count = new ValueNotifier(0);
    return *count;
}

void LedgioNotificationService::setMonitoringInterval(std::chrono::milliseconds interval)
{
    monitor().interval = interval;
    // A running timer takes the new interval at once; without one, the value waits for the next
    // start. 900 s reaches the timer as 900000 ms.
    if (monitor().timer)
        monitor().timer->setInterval(static_cast<int>(interval.count()));
}

// The same key gives the same number in every run of the program, which std::hash does not
// promise. Clearing the top bit keeps the result from being negative: a hash of 0x80000005 becomes
// 5.
int LedgioNotificationService::notificationId(const std::string& alertKey)
{
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const unsigned char byte : alertKey) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return static_cast<int>(hash & 0x7FFFFFFFu);
}

QCoro::Task<> LedgioNotificationService::init()
{
    if (monitor().initialised)
        co_return;
    co_await LocalNotifications::get().init();
    // Raised only after the desktop's part is ready, so a throw above leaves it down for the next
    // attempt.
    monitor().initialised = true;
    // The check is looked up at each call, so one set or replaced after this point is still used;
    // with none set, the hook does nothing.
    inventoryChangeHook() = [](const Record& product) {
        if (const auto& check = stockChangeCheck())
            quietly(check(product));
    };
    // Not waited for: a store that cannot be read does not hold up or fail the start.
    quietly(refreshUnreadCount());
}

QCoro::Task<> LedgioNotificationService::refreshUnreadCount()
{
    const int count = co_await NotificationStore::instance().unreadCount();
    // Replaces the running count with the stored one, where show() merely adds one to it.
    unreadCount().setValue(count);
}

QCoro::Task<> LedgioNotificationService::startMonitoring()
{
    co_await init();
    Monitor& state = monitor();
    // An earlier timer goes first, so a second start never leaves two running.
    if (state.timer) {
        state.timer->stop();
        state.timer->deleteLater();
        state.timer = nullptr;
    }
    // Example: this start takes generation 1 and stop() makes it 2 during the first run; back here
    // 1 differs from 2, and no timer is made. The number must be taken before the wait.
    const int generation = ++state.generation;
    co_await runChecks();
    if (generation != state.generation)
        co_return;  // stopped, or started again, meanwhile
    state.timer = new QTimer;
    state.timer->setInterval(static_cast<int>(state.interval.count()));
    QObject::connect(state.timer, &QTimer::timeout, [] {
        // One timed run at a time: a run that outlasts the interval is not
        // overlapped by the next, which would show its alerts a second time.
        if (monitor().checking)
            return;
        // The handler itself cannot wait, so a coroutine is started and left to run. runChecks()
        // lets no exception out, so the flag is lowered after a failed run as well.
        []() -> QCoro::Task<> {
            monitor().checking = true;
            co_await runChecks();
            monitor().checking = false;
        }();
    });
    state.timer->start();
}

void LedgioNotificationService::stop()
{
    Monitor& state = monitor();
    // Raised even without a timer, since a start may be waiting in its first run.
    ++state.generation;
    if (state.timer) {
        state.timer->stop();
        // Deleted from the event loop and not here, as this may be reached from the timer's own
        // signal.
        state.timer->deleteLater();
        state.timer = nullptr;
    }
}

bool LedgioNotificationService::isMonitoring()
{
    return monitor().timer != nullptr;
}

QCoro::Task<> LedgioNotificationService::runChecks()
{
    try {
        const QString language = languagePreference();
        // Every module's records are read before any alert is raised.
        const auto checks = registeredChecks();
        // The list above is a copy: setChecks() may replace the registered one during a wait, and
        // the shared pointers keep these checks alive. If one load throws, no alert is raised in
        // this run and the notices are not fetched.
        std::vector<AlertCheck::Raise> raises;
        for (const auto& check : checks)
            raises.push_back(co_await check->load());
        for (const auto& raise : raises)
            co_await raise(language);
        co_await checkBackupReminder(language);
        co_await pollServerNotifications(language);
    } catch (...) {
        // The rest of the run waits for the next one.
    }
}

QCoro::Task<> LedgioNotificationService::checkBackupReminder(QString)
{
    // No reminder is raised; the time of the last Drive backup is kept for one.
    co_return;
}

QCoro::Task<> LedgioNotificationService::pollServerNow()
{
    // Without init() the desktop's notifications are not ready to show what would arrive.
    if (!monitor().initialised)
        co_return;
    try {
        co_await pollServerNotifications(languagePreference());
    } catch (...) {
    }
}

QCoro::Task<> LedgioNotificationService::pollServerNotifications(QString language)
{
    Preferences& preferences = Preferences::get();
    const QString device = preferences.getString("deviceId").value_or(QString());
    if (device.isEmpty())
        co_return;
    // The highest notice number already handled, sent so that the service can answer with later
    // ones; 0 when none was kept.
    const std::int64_t since = preferences.getInt(kLastServerNotifId).value_or(0);
    const HttpResponse response = co_await noticesClient().get(QStringLiteral("/notifications"),
                                                               {{QStringLiteral("device_id"), device},
                                                                {QStringLiteral("since"), QString::number(since)},
                                                                {QStringLiteral("lang"), language}});
    if (response.status != 200)
        co_return;
    const std::optional<Json> reply = response.json();
    if (!reply || !reply->is_object() || reply->value("success", Json()) != Json(true))
        co_return;
    Json notices = Json::array();
    // A missing or null member means no notices, while any other value that is no array ends the
    // poll.
    if (const auto it = reply->find("notifications"); it != reply->end() && !it->is_null()) {
        if (!it->is_array())
            co_return;
        notices = *it;
    }
    std::int64_t highest = since;
    for (const Json& notice : notices) {
        if (!notice.is_object())
            continue;
        const std::int64_t id = wholeNumber(readNumberField(notice, "id").strict("id").value_or(0.0));
        const QString title = toQString(readTextField(notice, "title").strict("title").value_or(std::string())).trimmed();
        const QString message = toQString(readTextField(notice, "message").strict("message").value_or(std::string())).trimmed();
        // A skipped notice does not move the mark by itself, but a later one with a higher number
        // carries it past.
        if (id <= 0 || message.isEmpty())
            continue;
        co_await show("srv_" + std::to_string(id), title.isEmpty() ? text(language, "notif_title_admin_broadcast") : title,
                      message, QStringLiteral("general"));
        // The order of the notices does not matter: from 7, the numbers 8, 10 and 9 leave 10.
        highest = std::max(highest, id);
    }
    // Written once after the loop, and only when it has grown, so the mark never goes back.
    if (highest > since)
        co_await Preferences::get().setInt(kLastServerNotifId, highest);
}

QCoro::Task<> LedgioNotificationService::showIfNew(std::string key, QString title, QString body, QString category)
{
    Preferences& preferences = Preferences::get();
    const std::string preference = kLastShownPrefix + key;
    // A key never shown, or a stored time that does not parse, lets the alert through. So does an
    // age of exactly one day, since only less than that holds it back.
    if (const auto last = preferences.getString(preference)) {
        if (const auto when = DateTime::parse(toStd(*last))) {
            if (Clock::now().microsSinceEpoch() - when->microsSinceEpoch() < kMicrosPerDay)
                co_return;
        }
    }
    co_await show(key, std::move(title), std::move(body), std::move(category));
    // Written after show(), which swallows its failures, so the day counts from the attempt even
    // if the desktop refused it.
    co_await Preferences::get().setString(preference, toQString(Clock::now().toIso()));
}

QCoro::Task<> LedgioNotificationService::show(std::string key, QString title, QString body, QString category)
{
    try {
        LocalNotifications::get().show(notificationId(key), title, body);
    } catch (...) {
        // A notification the desktop will not show is still stored and counted.
    }
    // Kept apart from the block above, so that each part runs whatever happened to the other. The
    // count rises only once the save has gone through.
    try {
        co_await NotificationStore::instance().save(title, body, category);
        unreadCount().setValue(unreadCount().number() + 1);
    } catch (...) {
    }
}

QCoro::Task<> LedgioNotificationService::markDriveBackupDone()
{
    co_await Preferences::get().setString(kLastDriveBackupAt, toQString(Clock::now().toIso()));
}

}  // namespace ledgio
