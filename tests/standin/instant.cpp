/*
 * Turns ISO-8601 texts into microseconds since the epoch and supplies the current time.
 * parseInstant depends on its argument and, for a text without a zone, on the computer's time
 * zone; nowMicros keeps its last result between calls.
 */
#include <chrono>
#include <algorithm>
#include "instant.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

namespace standin {

std::optional<std::int64_t> parseInstant(const std::string& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?(Z|[+-]\d{2}:?\d{2})?$)"));
    const auto match = pattern.match(QString::fromStdString(text));
    if (!match.hasMatch())
        return std::nullopt;

    // The pattern only counts digits. These types refuse what the calendar or clock lacks, such as
    // February 30 or second 60.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    std::int64_t micros = 0;
    // Padding on the right makes the digits microseconds: "5" becomes 500000 and "123" becomes
    // 123000.
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        micros = fraction.leftJustified(6, QLatin1Char('0')).toLongLong();

    const QString zone = match.captured(8);
    std::int64_t millis = 0;
    if (zone.isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        millis = local.toMSecsSinceEpoch();
    } else {
        millis = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
        if (zone != QLatin1String("Z")) {
            QString digits = zone.mid(1);
            digits.remove(QLatin1Char(':'));
            const int hours = digits.left(2).toInt();
            const int minutes = digits.mid(2, 2).toInt();
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            // A zone ahead of UTC is subtracted: +05:30 is 330 minutes or 19800000 ms, so 10:00
            // there is 04:30 UTC.
            const std::int64_t offset = (hours * 60 + minutes) * 60 * 1000;
            millis += zone.startsWith(QLatin1Char('+')) ? -offset : offset;
        }
    }
    return millis * 1000 + micros;
}

std::string nowUtcText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace standin

namespace standin {

std::int64_t nowMicros()
{
    static std::int64_t last = 0;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // When the clock stands still or steps back, the result is one more than the last, so no two
    // calls return the same value.
    last = std::max<std::int64_t>(now, last + 1);
    return last;
}

}  // namespace standin
