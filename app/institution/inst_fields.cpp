/*
 * Reads text, list and date fields of stored records with a fallback for bad values, and turns
 * moments into local days for showing, counting and picking. Date texts go through readDate()
 * first, so an unreadable one ends as a dash in fmtDateOpt(). pickableDays() gives the range that
 * firstShownDay() then holds the opening day to.
 */
#include "institution/inst_fields.h"

#include "core/local_day.h"
#include "core/shown_dates.h"
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace ledgio::inst {

namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

// Microseconds on the local wall clock: the local date and time of day read
// as if every day had 24 hours.
std::int64_t wallMicros(const DateTime& moment)
{
    const std::int64_t micros = moment.microsSinceEpoch();
    // Rounds down for moments before 1970 as well, so the remainder added back below stays between
    // 0 and 999: -1 microsecond gives -1 ms and a remainder of 999.
    const std::int64_t millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis);
    return (local.date().toJulianDay() * 86'400'000LL + local.time().msecsSinceStartOfDay()) * 1000
           + (micros - millis * 1000);
}

}  // namespace

QString text(const Record& record, const char* key)
{
    return toQString(textOf(record, key));
}


Json list(const Record& record, const char* key)
{
    if (!record.is_object())
        return Json::array();
    const auto it = record.find(key);
    return it != record.end() && it->is_array() ? *it : Json::array();
}

std::optional<DateTime> readDate(const QString& text)
{
    return readStoredDate(toStd(text));
}

std::int64_t wallClockDays(const DateTime& from, const DateTime& to)
{
    return (wallMicros(to) - wallMicros(from)) / kMicrosPerDay;
}

QString fmtDate(const QDate& day)
{
    return shownDay(day);
}

QString fmtDate(const DateTime& moment)
{
    return fmtDate(localDay(moment));
}

QString fmtDateOpt(const QString& text)
{
    const std::optional<DateTime> moment = readDate(text);
    return moment ? fmtDate(*moment) : QStringLiteral("—");
}

PickableDays pickableDays(bool pastOnly, const QDate& today)
{
    if (pastOnly)
        return {QDate(2000, 1, 1), today};
    return {today, QDate(today.year() + 10, 1, 1)};
}

QDate firstShownDay(const std::optional<QDate>& current, const PickableDays& days, const QDate& today)
{
    const QDate day = current && current->isValid() ? *current : today;
    // std::clamp needs first to be no later than last; a current day of 1999-05-01 in the
    // past-only range opens at 2000-01-01.
    return std::clamp(day, days.first, days.last);
}

}  // namespace ledgio::inst
