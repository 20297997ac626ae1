#include "core/ledgio_notification_service.h"

#include "l10n/app_localizations.h"
#include "core/platform/local_notifications.h"
#include "core/platform/preferences.h"
#include "core/http_client.h"
#include "core/institution_data_manager.h"
#include "core/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/app_config.h"
#include "core/date_time.h"
#include "core/value_notifier.h"

#include <QTimer>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace ledgio {

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

struct Monitor
{
    bool initialised = false;
    QTimer* timer = nullptr;
    std::chrono::milliseconds interval = 900s;
    // Raised by every stop(), so that a start still in its first run does not
    // bring the timer back after the window that asked for it has closed.
    int generation = 0;
    bool checking = false;  // a timed run is under way
};

Monitor& monitor()
{
    static Monitor state;
    return state;
}


// A record field of another kind than the checks expect ends the run.
class WrongKind : public std::runtime_error
{
public:
    explicit WrongKind(const char* field)
        : std::runtime_error(std::string("unexpected kind of value in \"") + field + "\"")
    {
    }
};

bool absent(const Record& record, const char* key)
{
    const auto it = record.find(key);
    return it == record.end() || it->is_null();
}

std::string textField(const Record& record, const char* key)
{
    if (absent(record, key))
        return {};
    const Json& value = record.at(key);
    if (!value.is_string())
        throw WrongKind(key);
    return value.get<std::string>();
}

std::optional<double> numberField(const Record& record, const char* key)
{
    if (absent(record, key))
        return std::nullopt;
    const Json& value = record.at(key);
    if (!value.is_number())
        throw WrongKind(key);
    return value.get<double>();
}

double number(const Record& record, const char* key)
{
    return numberField(record, key).value_or(0.0);
}

std::int64_t wholeNumber(double value)
{
    return static_cast<std::int64_t>(std::trunc(value));
}

const Json& listField(const Record& record, const char* key)
{
    static const Json empty = Json::array();
    if (absent(record, key))
        return empty;
    const Json& value = record.at(key);
    if (!value.is_array())
        throw WrongKind(key);
    for (const Json& element : value) {
        if (!element.is_object())
            throw WrongKind(key);
    }
    return value;
}

std::optional<DateTime> dateField(const Record& record, const char* key)
{
    const std::string text = textField(record, key);
    if (text.empty())
        return std::nullopt;
    return DateTime::parse(text);
}

// The local calendar day of a time, at midnight.
DateTime localMidnight(const DateTime& time)
{
    const std::string iso = time.toLocal().toIso();
    return DateTime::fromLocalParts(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                                    std::stoi(iso.substr(8, 2)));
}

std::int64_t wholeDays(const DateTime& from, const DateTime& to)
{
    return (to.microsSinceEpoch() - from.microsSinceEpoch()) / kMicrosPerDay;
}

// An amount for a message: rounded to a whole number, halves away from zero.
QString wholeAmount(double amount)
{
    return QString::number(static_cast<long long>(std::llround(amount)));
}

QString languagePreference()
{
    return Preferences::get().getString("language").value_or(QStringLiteral("ar"));
}

QString text(const QString& language, const char* key, const QList<QPair<QString, QString>>& values = {})
{
    return LedgioLocalizations::fill(LedgioLocalizations::t(language, QString::fromLatin1(key)), values);
}

// The notices come over a plain request: no bearer header of the service client.
HttpClient& noticesClient()
{
    static HttpClient client([] { return AppConfig::serviceUrl() + QStringLiteral("/api"); }, 12s, 0ms, 12s);
    return client;
}

QCoro::Task<> quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

}  // namespace

std::function<void(const Record&)>& LedgioNotificationService::inventoryChangeHook()
{
    static std::function<void(const Record&)> hook;
    return hook;
}

ValueNotifier& LedgioNotificationService::unreadCount()
{
    static ValueNotifier* count = new ValueNotifier(0);
    return *count;
}

void LedgioNotificationService::setMonitoringInterval(std::chrono::milliseconds interval)
{
    monitor().interval = interval;
    if (monitor().timer)
        monitor().timer->setInterval(static_cast<int>(interval.count()));
}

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
    monitor().initialised = true;
    inventoryChangeHook() = [](const Record& product) { quietly(checkItemLowStock(product)); };
    quietly(refreshUnreadCount());
}

QCoro::Task<> LedgioNotificationService::refreshUnreadCount()
{
    const int count = co_await LocalDb::instance().unreadNotificationCount();
    unreadCount().setValue(count);
}

QCoro::Task<> LedgioNotificationService::startMonitoring()
{
    co_await init();
    Monitor& state = monitor();
    if (state.timer) {
        state.timer->stop();
        state.timer->deleteLater();
        state.timer = nullptr;
    }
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
    ++state.generation;
    if (state.timer) {
        state.timer->stop();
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
        RecordList products = co_await LedgioDataManager::loadInventory();
        RecordList customers = co_await LedgioDataManager::loadCustomers();
        RecordList suppliers = co_await LedgioDataManager::loadSuppliers();
        RecordList merchantEmployees = co_await LedgioDataManager::loadEmployees();
        RecordList institutionEmployees = co_await InstitutionDataManager::loadEmployees();
        RecordList contracts = co_await InstitutionDataManager::loadContracts();
        RecordList accounts = co_await InstitutionDataManager::loadBanks();
        co_await checkLowStock(std::move(products), language);
        co_await checkSalaries(std::move(merchantEmployees), language, QStringLiteral("merchant"));
        co_await checkSalaries(std::move(institutionEmployees), language, QStringLiteral("institution"));
        co_await checkPartyOverdue(std::move(customers), language, false);
        co_await checkPartyOverdue(std::move(suppliers), language, true);
        co_await checkContractsExpiring(std::move(contracts), language);
        co_await checkNegativeBalances(std::move(accounts), language);
        co_await checkBackupReminder(language);
        co_await pollServerNotifications(language);
    } catch (...) {
        // The rest of the run waits for the next one.
    }
}

QCoro::Task<> LedgioNotificationService::checkLowStock(RecordList products, QString language)
{
    for (const Record& product : products) {
        const std::string name = textField(product, "name");
        if (name.empty())
            continue;
        const std::int64_t remaining = wholeNumber(number(product, "quantity")) - wholeNumber(number(product, "sold"));
        const std::int64_t threshold = wholeNumber(numberField(product, "lowStockThreshold").value_or(5.0));
        if (remaining < 1 || remaining > threshold)
            continue;
        const QString qName = toQString(name);
        co_await showIfNew("low_stock_" + name, text(language, "notif_title_low_stock"),
                           text(language, "notif_body_low_stock",
                                {{QStringLiteral("{name}"), qName}, {QStringLiteral("{qty}"), QString::number(remaining)}}),
                           QStringLiteral("merchant"));
    }
}

QCoro::Task<> LedgioNotificationService::checkItemLowStock(Record product)
{
    const std::int64_t threshold = wholeNumber(numberField(product, "lowStockThreshold").value_or(0.0));
    if (threshold <= 0)
        co_return;
    const std::string name = textField(product, "name");
    if (name.empty())
        co_return;
    const std::int64_t remaining = wholeNumber(number(product, "quantity")) - wholeNumber(number(product, "sold"));
    if (remaining < 0 || remaining > threshold)
        co_return;
    const QString language = languagePreference();
    co_await showIfNew("low_stock_" + name + "_" + std::to_string(remaining), text(language, "notif_title_low_stock"),
                       text(language, "notif_body_low_stock",
                            {{QStringLiteral("{name}"), toQString(name)}, {QStringLiteral("{qty}"), QString::number(remaining)}}),
                       QStringLiteral("merchant"));
}

QCoro::Task<> LedgioNotificationService::checkSalaries(RecordList employees, QString language, QString category)
{
    const DateTime today = localMidnight(Clock::now());
    for (const Record& employee : employees) {
        const std::string name = textField(employee, "name");
        if (name.empty())
            continue;
        // "nextPayDate" first, even when empty; then "payDate"; then the pay
        // date institution employees keep.
        const char* field = !absent(employee, "nextPayDate") ? "nextPayDate"
                            : !absent(employee, "payDate")   ? "payDate"
                                                             : "salaryDate";
        const std::optional<DateTime> payDate = dateField(employee, field);
        if (!payDate)
            continue;
        const DateTime payDay = localMidnight(*payDate);
        const std::int64_t days = wholeDays(today, payDay);
        const QString qName = toQString(name);
        if (days == 0) {
            co_await showIfNew("salary_today_" + name + "_" + payDay.toIso(), text(language, "notif_title_salary_today"),
                               text(language, "notif_body_salary_today", {{QStringLiteral("{name}"), qName}}), category);
        } else if (days >= 1 && days <= 3) {
            co_await showIfNew("salary_due_" + name + "_" + payDay.toIso(), text(language, "notif_title_salary_due"),
                               text(language, "notif_body_salary_due",
                                    {{QStringLiteral("{name}"), qName}, {QStringLiteral("{days}"), QString::number(days)}}),
                               category);
        }
    }
}

QCoro::Task<> LedgioNotificationService::checkPartyOverdue(RecordList parties, QString language, bool suppliers)
{
    const DateTime now = Clock::now();
    const char* owed = suppliers ? "debt" : "balance";
    for (const Record& party : parties) {
        const std::string name = textField(party, "name");
        if (name.empty())
            continue;
        const double balance = number(party, owed);
        if (!(balance > 0))
            continue;
        std::optional<DateTime> lastPayment;
        std::optional<DateTime> firstDebt;
        for (const Json& entry : listField(party, "transactions")) {
            const std::optional<DateTime> date = dateField(entry, "date");
            if (!date)
                continue;
            const double amount = number(entry, "amount");
            if (amount < 0 && (!lastPayment || *date > *lastPayment))
                lastPayment = date;
            if (amount > 0 && (!firstDebt || *date < *firstDebt))
                firstDebt = date;
        }
        const std::optional<DateTime> reference = lastPayment ? lastPayment : firstDebt;
        if (!reference)
            continue;
        const std::int64_t days = wholeDays(*reference, now);
        if (days <= 30)
            continue;
        const QList<QPair<QString, QString>> values{{QStringLiteral("{name}"), toQString(name)},
                                                    {QStringLiteral("{days}"), QString::number(days)},
                                                    {QStringLiteral("{amount}"), wholeAmount(balance)}};
        if (suppliers) {
            co_await showIfNew("sup_overdue_" + name, text(language, "notif_title_supplier_due"),
                               text(language, "notif_body_supplier_due", values), QStringLiteral("merchant"));
        } else {
            co_await showIfNew("cust_overdue_" + name, text(language, "notif_title_customer_overdue"),
                               text(language, "notif_body_customer_overdue", values), QStringLiteral("merchant"));
        }
    }
}

QCoro::Task<> LedgioNotificationService::checkContractsExpiring(RecordList contracts, QString language)
{
    const DateTime now = Clock::now();
    for (const Record& contract : contracts) {
        std::string name = textField(contract, "title");
        if (name.empty())
            name = textField(contract, "client");
        if (name.empty())
            continue;
        const std::optional<DateTime> end = dateField(contract, "endDate");
        if (!end)
            continue;
        const std::int64_t days = wholeDays(now, *end);
        if (days < 0 || days > 7)
            continue;
        co_await showIfNew("contract_expiring_" + name + "_" + end->toLocal().toIso(),
                           text(language, "notif_title_contract_expiring"),
                           text(language, "notif_body_contract_expiring",
                                {{QStringLiteral("{name}"), toQString(name)}, {QStringLiteral("{days}"), QString::number(days)}}),
                           QStringLiteral("institution"));
    }
}

QCoro::Task<> LedgioNotificationService::checkNegativeBalances(RecordList accounts, QString language)
{
    for (const Record& account : accounts) {
        const std::string name = textField(account, "name");
        if (name.empty())
            continue;
        double balance = number(account, "opening");
        for (const Json& movement : listField(account, "transactions")) {
            const std::string type = textField(movement, "type");
            const double amount = number(movement, "amount");
            if (type == "deposit" || type == "transfer_in")
                balance += amount;
            else if (type == "withdraw" || type == "transfer_out")
                balance -= amount;
        }
        if (!(balance < 0))
            continue;
        co_await showIfNew("neg_balance_" + name, text(language, "notif_title_negative_balance"),
                           text(language, "notif_body_negative_balance",
                                {{QStringLiteral("{name}"), toQString(name)}, {QStringLiteral("{amount}"), wholeAmount(balance)}}),
                           QStringLiteral("institution"));
    }
}

QCoro::Task<> LedgioNotificationService::checkBackupReminder(QString)
{
    // No reminder is raised; the time of the last Drive backup is kept for one.
    co_return;
}

QCoro::Task<> LedgioNotificationService::pollServerNow()
{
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
    if (const auto it = reply->find("notifications"); it != reply->end() && !it->is_null()) {
        if (!it->is_array())
            co_return;
        notices = *it;
    }
    std::int64_t highest = since;
    for (const Json& notice : notices) {
        if (!notice.is_object())
            continue;
        const std::int64_t id = wholeNumber(numberField(notice, "id").value_or(0.0));
        const QString title = toQString(textField(notice, "title")).trimmed();
        const QString message = toQString(textField(notice, "message")).trimmed();
        if (id <= 0 || message.isEmpty())
            continue;
        co_await show("srv_" + std::to_string(id), title.isEmpty() ? text(language, "notif_title_admin_broadcast") : title,
                      message, QStringLiteral("general"));
        highest = std::max(highest, id);
    }
    if (highest > since)
        co_await Preferences::get().setInt(kLastServerNotifId, highest);
}

QCoro::Task<> LedgioNotificationService::showIfNew(std::string key, QString title, QString body, QString category)
{
    Preferences& preferences = Preferences::get();
    const std::string preference = kLastShownPrefix + key;
    if (const auto last = preferences.getString(preference)) {
        if (const auto when = DateTime::parse(toStd(*last))) {
            if (Clock::now().microsSinceEpoch() - when->microsSinceEpoch() < kMicrosPerDay)
                co_return;
        }
    }
    co_await show(key, std::move(title), std::move(body), std::move(category));
    co_await Preferences::get().setString(preference, toQString(Clock::now().toIso()));
}

QCoro::Task<> LedgioNotificationService::show(std::string key, QString title, QString body, QString category)
{
    try {
        LocalNotifications::get().show(notificationId(key), title, body);
    } catch (...) {
        // A notification the desktop will not show is still stored and counted.
    }
    try {
        co_await LocalDb::instance().saveNotification(title, body, category);
        unreadCount().setValue(unreadCount().number() + 1);
    } catch (...) {
    }
}

QCoro::Task<> LedgioNotificationService::markDriveBackupDone()
{
    co_await Preferences::get().setString(kLastDriveBackupAt, toQString(Clock::now().toIso()));
}

}  // namespace ledgio
