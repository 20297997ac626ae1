#pragma once

#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ledgio {

// A point in time with microseconds, as local time or as UTC.
//
// Texts are ISO-8601: local time has no zone ("2024-05-01T10:15:30.123"),
// UTC ends in "Z". Milliseconds are always written, microseconds only when
// they are not zero. Two values are compared as instants, whatever their zone.
class DateTime
{
public:
    DateTime() = default;

    static DateTime fromMicros(std::int64_t microsSinceEpoch, bool utc = false);
    static DateTime fromLocalParts(int year, int month, int day, int hour = 0, int minute = 0,
                                   int second = 0, int micros = 0);
    static DateTime fromUtcParts(int year, int month, int day, int hour = 0, int minute = 0,
                                 int second = 0, int micros = 0);

    // Accepts "YYYY-MM-DD", then optionally "T" or a blank and
    // "hh:mm[:ss[.f{0,6}]]", then optionally "Z" or "+hh:mm" / "-hh:mm".
    // A text with a zone gives a UTC value, one without a zone local time.
    static std::optional<DateTime> parse(std::string_view text);

    std::int64_t microsSinceEpoch() const { return m_micros; }
    std::int64_t millisSinceEpoch() const;
    bool isUtc() const { return m_utc; }
    DateTime toUtc() const { return fromMicros(m_micros, true); }
    DateTime toLocal() const { return fromMicros(m_micros, false); }
    DateTime addMicros(std::int64_t micros) const { return fromMicros(m_micros + micros, m_utc); }

    std::string toIso() const;

    bool operator==(const DateTime& other) const { return m_micros == other.m_micros; }
#ifndef Q_MOC_RUN
    std::strong_ordering operator<=>(const DateTime& other) const { return m_micros <=> other.m_micros; }
#endif

private:
    std::int64_t m_micros = 0;
    bool m_utc = false;
};

// The stored dates that may fall on a span of local days, told apart by
// the day they are written with alone: whatever zone a date is written in,
// it falls within two days of that day in any other. A date not written
// with its day first ("yyyy-MM-dd") may fall on any day, and is read in full.
class WrittenDaySpan
{
public:
    WrittenDaySpan() = default;
    // From the day `first` to the day `last`, both included.
    WrittenDaySpan(int firstYear, int firstMonth, int firstDay, int lastYear, int lastMonth, int lastDay);

    // False for a date that cannot fall on a day of the span.
    bool mayHold(std::string_view text) const;

private:
    std::string m_earliest;  // two days before the first, as written
    std::string m_latest;    // two days after the last
};

// "Now" for every piece of code that depends on it; tests can fix it.
class Clock
{
public:
    static DateTime now();      // local
    static DateTime nowUtc();   // UTC
    static void setFixed(std::optional<DateTime> when);  // nothing = the real clock
    static void advance(std::int64_t micros);            // moves a fixed clock on
    // How far this computer's own clock runs ahead of true time: tests set
    // it to play a computer whose clock is wrong (0 = as the system says).
    static void setSkew(std::int64_t micros);

    // Time that travels between computers is the service's: the service's
    // clock minus this computer's, as last seen in a reply of the service.
    static void setServiceOffset(std::int64_t micros);
    static std::int64_t serviceOffset();
    // Now on the service's clock, in local form.
    static DateTime serviceNow();
    // A time of this computer brought onto the service's clock.
    static DateTime toService(const DateTime& local);

    // The stamp of a change made here (local form, on the service's clock):
    // never earlier than, nor equal to, any stamp this computer made or saw,
    // so that an edit made after seeing another is ordered after it whatever
    // the computers' clocks say.
    static DateTime stamp();
    // A stamp seen in a change of another computer. One more than a day
    // ahead of the service's clock is not believed.
    static void observe(const DateTime& seen);
    // Forgets the stamps seen and the offset (another account, a new start).
    static void resetStamps();
    // The last stamp made here and the latest seen, to be put back (tests
    // that play several computers in one process).
    static std::pair<std::int64_t, std::int64_t> stampState();
    static void setStampState(std::pair<std::int64_t, std::int64_t> state);
};

}  // namespace ledgio
