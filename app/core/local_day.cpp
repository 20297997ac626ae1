/*
 * Converts moments to local calendar days through the C library's time zone rules, and days back
 * to moments from their date parts.
 */
#include "core/local_day.h"

#include <ctime>

namespace ledgio {

QDate localDay(const DateTime& moment)
{
    std::int64_t seconds = moment.microsSinceEpoch() / 1000000;
    // Division truncates toward zero, so moments before 1970 need rounding down: -1 microsecond
    // gives 0, corrected to second -1.
    if (moment.microsSinceEpoch() % 1000000 < 0)
        --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

DateTime localMidnight(const QDate& day)
{
    return DateTime::fromLocalParts(day.year(), day.month(), day.day());
}

DateTime localMidnight(const DateTime& moment)
{
    return localMidnight(localDay(moment));
}

}  // namespace ledgio
