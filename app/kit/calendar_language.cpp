/*
 * Turns a language code into a locale and gives it to the calendar, which takes its names from it.
 */
#include "kit/calendar_language.h"

#include <QCalendarWidget>
#include <QLocale>

namespace ledgio {

void setCalendarLanguage(QCalendarWidget* calendar, const QString& language)
{
    // Stays in force for any code but "ar" and "fr", an empty one included.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    if (language == QLatin1String("ar"))
        locale = QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);  // standard month names, Western digits
    else if (language == QLatin1String("fr"))
        locale = QLocale(QLocale::French, QLocale::France);
    calendar->setLocale(locale);
}

}  // namespace ledgio
