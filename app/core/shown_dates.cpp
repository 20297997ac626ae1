/*
 * Turns stored moments and calendar days into the text people read. A DateTime first becomes a
 * local QDateTime and then goes through the same formatters as Qt's own types, so a day looks
 * alike whichever overload made it. Stored ISO text is parsed before that, and the caller's
 * `missing` text stands in when there is nothing to show.
 */
#include "core/shown_dates.h"

#include "core/number_text.h"

#include <string>

namespace ledgio {

namespace {

QString twoDigits(int number)
{
    return QString::number(number).rightJustified(2, QLatin1Char('0'));
}

QDateTime localMoment(const DateTime& moment)
{
    // Qt gives the moment in the computer's time zone, so near midnight the day shown can differ
    // from the UTC day.
    return QDateTime::fromMSecsSinceEpoch(moment.millisSinceEpoch());
}

}  // namespace

QString shownDay(const QDate& day)
{
    if (!day.isValid())
        return QStringLiteral("—");
    // Padding keeps the width fixed: day 5 gives "05" and year 987 gives "0987".
    return twoDigits(day.day()) + QLatin1Char('/') + twoDigits(day.month()) + QLatin1Char('/')
           + QString::number(day.year()).rightJustified(4, QLatin1Char('0'));
}

QString shownDay(const DateTime& moment)
{
    return shownDay(localMoment(moment).date());
}

QString shownDayTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return QStringLiteral("—");
    const QTime time = moment.time();
    return shownDay(moment.date()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':')
           + twoDigits(time.minute());
}

QString shownDayTime(const DateTime& moment)
{
    return shownDayTime(localMoment(moment));
}

QString shownDayOf(std::string_view iso, const QString& missing)
{
    const std::optional<DateTime> moment = iso.empty() ? std::nullopt : DateTime::parse(iso);
    return moment ? shownDay(*moment) : missing;
}

QString shownDayOf(const QString& iso, const QString& missing)
{
    const std::string text = iso.toStdString();
    return shownDayOf(std::string_view(text), missing);
}

QString shownDaySpan(const QString& first, const QString& last)
{
    return isolatedLtr(first) + QStringLiteral(" – ") + isolatedLtr(last);
}

}  // namespace ledgio
