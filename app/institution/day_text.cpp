/*
 * Formats a moment, or a stored date text once it is read, as the day shown in lists.
 */
#include "institution/day_text.h"

#include "institution/inst_fields.h"

#include <QDate>
#include <QDateTime>

namespace ledgio {

QString dayText(const DateTime& moment)
{
    // The local time zone picks the day: 22:30 UTC on 6 March 2025 gives "2025-03-07" at UTC+2.
    const QDate day = QDateTime::fromMSecsSinceEpoch(moment.millisSinceEpoch()).date();
    return QStringLiteral("%1-%2-%3")
            .arg(day.year())
            .arg(day.month(), 2, 10, QLatin1Char('0'))
            .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString dayText(const QString& stored)
{
    const std::optional<DateTime> date = inst::readDate(stored);
    return date ? dayText(*date) : QStringLiteral("—");
}

}  // namespace ledgio
