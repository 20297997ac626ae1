#pragma once

#include "core/date_time.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace ledgio {

// Dates as every screen and document shows them, in every language: the day
// as dd/MM/yyyy ("05/03/2026") and a moment as the day and the time of day
// on 24 hours ("05/03/2026 14:07"), with Western digits. Stored dates keep
// their ISO-8601 form; only what is shown takes this one.

QString shownDay(const QDate& day);
// The local day of a moment.
QString shownDay(const DateTime& moment);
QString shownDayTime(const QDateTime& moment);
// A moment in local time.
QString shownDayTime(const DateTime& moment);

// A stored ISO-8601 text's local day, or `missing` when it is empty or not
// a date.
QString shownDayOf(std::string_view iso, const QString& missing = QStringLiteral("—"));
QString shownDayOf(const QString& iso, const QString& missing = QStringLiteral("—"));

// Two shown days as a span, "05/03/2026 – 05/04/2026", in the reading order
// of the text around it: each day is isolated left to right and they are
// joined by an en dash, which points neither way. Not to be isolated whole.
QString shownDaySpan(const QString& first, const QString& last);

}  // namespace ledgio
