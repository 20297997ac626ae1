#pragma once

#include <QString>

class QCalendarWidget;

namespace ledgio {

// Names the calendar's months and weekdays in the chosen language ("ar",
// "fr", "en"), with Western digits as everywhere else in the application.
void setCalendarLanguage(QCalendarWidget* calendar, const QString& language);

}  // namespace ledgio
