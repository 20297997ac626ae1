#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/record_fields.h"

#include <QDate>
#include <QString>

#include <optional>

namespace ledgio::inst {

// The institution records read their stored fields leniently, so that a
// missing field, null or a value of another kind reads as the default:
// numbers, dates and booleans through core/record_fields.h, and here the
// text and the list of a field as the screens use them.

// A text; "" when absent or not a text.
QString text(const Record& record, const char* key);
// A list; an empty list when absent or not a list.
Json list(const Record& record, const char* key);
// A date text read as a date; nothing when empty or unreadable.
std::optional<DateTime> readDate(const QString& text);

// The number of whole days from one moment to another on the local wall
// clock, cut toward zero (negative when `to` is earlier): a change to or
// from summer time between them moves no day.
std::int64_t wallClockDays(const DateTime& from, const DateTime& to);

// The year, "-", the month and the day with two digits each: 2025-03-07.
QString fmtDate(const QDate& day);
QString fmtDate(const DateTime& moment);
// fmtDate of a stored ISO-8601 text; "—" when empty or unreadable.
QString fmtDateOpt(const QString& text);

// The days a date picker offers: 1 January 2000 to today in the past-only
// mode, else today to 1 January of the year ten years ahead.
struct PickableDays
{
    QDate first;
    QDate last;
};
PickableDays pickableDays(bool pastOnly, const QDate& today);
// The day the picker opens at: the current date (today when none), held
// inside the days it offers.
QDate firstShownDay(const std::optional<QDate>& current, const PickableDays& days, const QDate& today);

}  // namespace ledgio::inst
