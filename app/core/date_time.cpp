/*
 * Keeps time as a signed count of microseconds and turns it into ISO text and back; the UTC flag
 * decides how a value is written, not which instant it is. The clock builds on that: the system or
 * fixed time gets the skew, then the service offset, and stamps are drawn from the result. Clock
 * settings and stamp history are shared between threads under one mutex, which is not recursive,
 * so a method calls other locking methods before it takes the lock.
 */
#include "core/date_time.h"

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace ledgio {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Rounds towards minus infinity, where C++ division rounds towards zero. For one microsecond
// before 1970, plain division of -1 by 1,000,000 gives second 0; this gives second -1 and leaves a
// remainder of 999,999.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Takes exactly `count` digits; `pos` and `out` change only when all of them are there.
bool readDigits(std::string_view text, std::size_t& pos, int count, int& out)
{
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::tm brokenDown(std::int64_t seconds, bool utc)
{
    std::tm parts{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (utc)
        gmtime_r(&t, &parts);
    else
        localtime_r(&t, &parts);
    return parts;
}

std::int64_t secondsFromParts(int year, int month, int day, int hour, int minute, int second, bool utc)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime work out from the zone's rules whether daylight saving applies on that date;
    // 0 would have summer times read as standard time.
    parts.tm_isdst = -1;
    return utc ? static_cast<std::int64_t>(timegm(&parts)) : static_cast<std::int64_t>(mktime(&parts));
}

std::mutex g_clockMutex;
std::optional<DateTime> g_fixedNow;
std::int64_t g_skew = 0;
std::int64_t g_serviceOffset = 0;
std::int64_t g_lastStamp = 0;
std::int64_t g_lastSeen = 0;
constexpr std::int64_t kMostBelievedAhead = std::int64_t(24) * 3600 * 1'000'000;

}  // namespace

DateTime DateTime::fromMicros(std::int64_t microsSinceEpoch, bool utc)
{
    DateTime value;
    value.m_micros = microsSinceEpoch;
    value.m_utc = utc;
    return value;
}

DateTime DateTime::fromLocalParts(int year, int month, int day, int hour, int minute, int second, int micros)
{
    return fromMicros(secondsFromParts(year, month, day, hour, minute, second, false) * kMicrosPerSecond + micros,
                      false);
}

DateTime DateTime::fromUtcParts(int year, int month, int day, int hour, int minute, int second, int micros)
{
    return fromMicros(secondsFromParts(year, month, day, hour, minute, second, true) * kMicrosPerSecond + micros,
                      true);
}

std::int64_t DateTime::millisSinceEpoch() const
{
    return floorDiv(m_micros, 1000);
}

std::string DateTime::toIso() const
{
    const std::int64_t seconds = floorDiv(m_micros, kMicrosPerSecond);
    // The floor leaves 0 to 999,999 here even before 1970, so the fraction never gets a minus
    // sign.
    const int micros = static_cast<int>(m_micros - seconds * kMicrosPerSecond);
    const std::tm parts = brokenDown(seconds, m_utc);
    char buffer[48];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", parts.tm_year + 1900,
                          parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, micros / 1000);
    std::string text(buffer, static_cast<std::size_t>(n));
    // 123,456 is written as .123 and then 456; 120,000 stays .120.
    if (micros % 1000 != 0) {
        n = std::snprintf(buffer, sizeof buffer, "%03d", micros % 1000);
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (m_utc)
        text.push_back('Z');
    return text;
}

namespace {

// 2024-02-31 is no date: it must not roll over into March.
int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// One cursor, `pos`, walks the text from left to right; each part either moves it on or ends the
// parse with nothing, and a time left out counts as midnight.
std::optional<DateTime> DateTime::parse(std::string_view text)
{
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') || !readDigits(text, pos, 2, month)
        || !expect(text, pos, '-') || !readDigits(text, pos, 2, day))
        return std::nullopt;
    // The month is tested first because daysInMonth uses it as an index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
        ++pos;
        if (!readDigits(text, pos, 2, hour) || !expect(text, pos, ':') || !readDigits(text, pos, 2, minute))
            return std::nullopt;
        if (expect(text, pos, ':')) {
            if (!readDigits(text, pos, 2, second))
                return std::nullopt;
            if (expect(text, pos, '.') || expect(text, pos, ',')) {
                int digits = 0;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    if (digits >= 6)
                        return std::nullopt;
                    micros = micros * 10 + (text[pos] - '0');
                    ++digits;
                    ++pos;
                }
                // Scales the digits read up to microseconds: .5 leaves 5 after one digit, and five
                // rounds make it 500,000.
                for (int i = digits; i < 6; ++i)
                    micros *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    bool utc = false;
    std::int64_t offsetSeconds = 0;
    if (pos < text.size()) {
        if (text[pos] == 'Z' || text[pos] == 'z') {
            utc = true;
            ++pos;
        } else if (text[pos] == '+' || text[pos] == '-') {
            const int sign = text[pos] == '-' ? -1 : 1;
            ++pos;
            int oh = 0, om = 0;
            if (!readDigits(text, pos, 2, oh))
                return std::nullopt;
            // The colon may be missing: +0300 reads as +03:00.
            expect(text, pos, ':');
            if (!readDigits(text, pos, 2, om))
                return std::nullopt;
            if (oh > 23 || om > 59)
                return std::nullopt;
            utc = true;
            offsetSeconds = sign * (oh * 3600 + om * 60);
        }
    }
    // Anything left over, even a trailing blank, refuses the text.
    if (pos != text.size())
        return std::nullopt;

    // With an offset the parts were read as if UTC, so it comes off again: 10:15+03:00 is 10:15
    // less 10,800 seconds, 07:15 UTC. Without a zone the offset is 0 and mktime applies the local
    // one.
    const std::int64_t seconds = secondsFromParts(year, month, day, hour, minute, second, utc) - offsetSeconds;
    return fromMicros(seconds * kMicrosPerSecond + micros, utc);
}

DateTime Clock::now()
{
    {
        std::lock_guard lock(g_clockMutex);
        // The skew is added to a fixed time as well, as it is to the system's below.
        if (g_fixedNow)
            return g_fixedNow->toLocal().addMicros(g_skew);
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    std::int64_t skew = 0;
    {
        std::lock_guard lock(g_clockMutex);
        skew = g_skew;
    }
    return DateTime::fromMicros(std::chrono::duration_cast<std::chrono::microseconds>(since).count() + skew, false);
}

DateTime Clock::nowUtc()
{
    return now().toUtc();
}

void Clock::setFixed(std::optional<DateTime> when)
{
    std::lock_guard lock(g_clockMutex);
    g_fixedNow = when;
}

void Clock::advance(std::int64_t micros)
{
    std::lock_guard lock(g_clockMutex);
    if (g_fixedNow)
        g_fixedNow = g_fixedNow->addMicros(micros);
}

void Clock::setSkew(std::int64_t micros)
{
    std::lock_guard lock(g_clockMutex);
    g_skew = micros;
}

void Clock::setServiceOffset(std::int64_t micros)
{
    std::lock_guard lock(g_clockMutex);
    g_serviceOffset = micros;
}

std::int64_t Clock::serviceOffset()
{
    std::lock_guard lock(g_clockMutex);
    return g_serviceOffset;
}

DateTime Clock::serviceNow()
{
    return toService(now());
}

DateTime Clock::toService(const DateTime& local)
{
    return local.addMicros(serviceOffset());
}

// With the time at 1,000, the last stamp 1,005 and the latest seen 1,020, this gives 1,021, and
// 1,022 on the next call even if the time still reads 1,000.
DateTime Clock::stamp()
{
    // Read before locking: now and serviceOffset each take g_clockMutex, so calling this under the
    // lock would hang.
    const std::int64_t at = serviceNow().microsSinceEpoch();
    std::lock_guard lock(g_clockMutex);
    // After every stamp seen from elsewhere, and never before one made here.
    g_lastStamp = std::max({at, g_lastStamp + 1, g_lastSeen + 1});
    return DateTime::fromMicros(g_lastStamp, false);
}

void Clock::observe(const DateTime& seen)
{
    // Without this bound, one stamp from a clock set far ahead would pull every later stamp made
    // here up to it. A refused stamp is dropped without a sign to the caller.
    const std::int64_t limit = serviceNow().microsSinceEpoch() + kMostBelievedAhead;
    const std::int64_t at = seen.microsSinceEpoch();
    if (at > limit)
        return;
    std::lock_guard lock(g_clockMutex);
    g_lastSeen = std::max(g_lastSeen, at);
}

std::pair<std::int64_t, std::int64_t> Clock::stampState()
{
    std::lock_guard lock(g_clockMutex);
    return {g_lastStamp, g_lastSeen};
}

void Clock::setStampState(std::pair<std::int64_t, std::int64_t> state)
{
    std::lock_guard lock(g_clockMutex);
    g_lastStamp = state.first;
    g_lastSeen = state.second;
}

// The skew and a fixed time stay as they are.
void Clock::resetStamps()
{
    std::lock_guard lock(g_clockMutex);
    g_lastStamp = 0;
    g_lastSeen = 0;
    g_serviceOffset = 0;
}

WrittenDaySpan::WrittenDaySpan(int firstYear, int firstMonth, int firstDay, int lastYear, int lastMonth, int lastDay)
{
    // Reckoned in UTC, where no daylight saving shifts the hours, so the result lands on a whole
    // day. A span of 2024-05-01 to 2024-05-31 is kept as 2024-04-29 and 2024-06-02.
    constexpr std::int64_t kTwoDays = std::int64_t(2) * 24 * 3600 * 1'000'000;
    m_earliest = DateTime::fromUtcParts(firstYear, firstMonth, firstDay).addMicros(-kTwoDays).toIso().substr(0, 10);
    m_latest = DateTime::fromUtcParts(lastYear, lastMonth, lastDay).addMicros(kTwoDays).toIso().substr(0, 10);
}

// Answers true whenever it can't tell: a default-made span, a short text or one laid out
// differently. True therefore means that the date must still be read in full, not that it lies in
// the span.
bool WrittenDaySpan::mayHold(std::string_view text) const
{
    if (m_earliest.empty() || text.size() < 10 || text[4] != '-' || text[7] != '-')
        return true;
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[at] < '0' || text[at] > '9')
            return true;
    }
    // With zero-padded fields, largest first, text order is date order.
    const std::string_view written = text.substr(0, 10);
    return written >= m_earliest && written <= m_latest;
}

}  // namespace ledgio
