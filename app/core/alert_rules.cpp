/*
 * Turns employee records into salary alerts and holds the strict readers and text helpers that
 * alert rules share. checkSalaries takes one pay date from each named employee, counts the whole
 * days from today to it, and hands a key with a translated title and body to the notification
 * service. A field of the wrong kind throws in the middle of the loop, so alerts shown for earlier
 * employees stay shown while later ones are not reached.
 */
#include "core/alert_rules.h"

#include "core/ledgio_notification_service.h"
#include "core/local_day.h"
#include "core/platform/preferences.h"
#include "l10n/app_localizations.h"

#include <cmath>

namespace ledgio::alerts {

namespace {

// Shows the alert and stores it, unless it was shown within the last day.
QCoro::Task<> showIfNew(std::string key, QString title, QString body, QString category)
{
    return LedgioNotificationService::showIfNew(std::move(key), std::move(title), std::move(body), std::move(category));
}

}  // namespace

bool absent(const Record& record, const char* key)
{
    const auto it = record.find(key);
    return it == record.end() || it->is_null();
}

std::int64_t wholeNumber(double value)
{
    // Cuts toward zero, so -2.7 gives -2. The value must be finite and fit 64 bits, because the
    // cast is undefined otherwise.
    return static_cast<std::int64_t>(std::trunc(value));
}

const Json& listField(const Record& record, const char* key)
{
    // Static because the function returns a reference; a local list would be gone by the time the
    // caller reads it.
    static const Json empty = Json::array();
    if (absent(record, key))
        return empty;
    const Json& value = record.at(key);
    if (!value.is_array())
        throw WrongFieldKind(key);
    // Every element is checked before the list is handed out, so callers can use each one as a
    // map.
    for (const Json& element : value) {
        if (!element.is_object())
            throw WrongFieldKind(key);
    }
    return value;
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

QString text(const QString& language, const char* key, const QList<QPair<QString, QString>>& values)
{
    return LedgioLocalizations::fill(LedgioLocalizations::t(language, QString::fromLatin1(key)), values);
}

QCoro::Task<> checkSalaries(RecordList employees, QString language, QString category)
{
    const DateTime today = localMidnight(Clock::now());
    for (const Record& employee : employees) {
        const std::string name = readTextField(employee, "name").strict("name").value_or(std::string());
        if (name.empty())
            continue;
        // "nextPayDate" first, even when empty; then "payDate"; then the pay
        // date institution employees keep.
        const char* field = !absent(employee, "nextPayDate") ? "nextPayDate"
                            : !absent(employee, "payDate")   ? "payDate"
                                                             : "salaryDate";
        const std::optional<DateTime> payDate = readDateField(employee, field).strict(field);
        if (!payDate)
            continue;
        // Both dates are cut to midnight, so a pay date at 18:00 today still gives 0 days.
        const DateTime payDay = localMidnight(*payDate);
        const std::int64_t days = wholeDays(today, payDay);
        const QString qName = toQString(name);
        // The key holds the pay date and not the days left, so the checks 3, 2 and 1 days before
        // share one key. The "today" key differs, so an earlier "due" alert does not hold it back.
        // A past date gives a negative count and matches neither branch.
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

}  // namespace ledgio::alerts
