#pragma once

#include "core/date_time.h"

#include <QDate>

namespace ledgio {

// Calendar days on this computer's local clock, the one way every module
// works them out.

// The local calendar day of a moment.
QDate localDay(const DateTime& moment);
// The first moment of a local calendar day, as local time.
DateTime localMidnight(const QDate& day);
// The first moment of the local calendar day of a moment.
DateTime localMidnight(const DateTime& moment);

}  // namespace ledgio
