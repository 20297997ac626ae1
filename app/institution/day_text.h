#pragma once

#include "core/date_time.h"

#include <QString>

namespace ledgio {

// A day as the institution's lists show it: "2025-03-07" (the year is not
// padded), on the local calendar.
QString dayText(const DateTime& moment);
// A stored date as a day; "—" when it is missing, empty or unreadable.
QString dayText(const QString& stored);

}  // namespace ledgio
