#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QCalendarWidget;
class QDialog;
class QWidget;

namespace ledgio {

// Names the calendar's months and weekdays in the chosen language ("ar",
// "fr", "en"), with Western digits as everywhere else in the application,
// and names its grid of days and month arrows for a screen reader.
void setCalendarLanguage(QCalendarWidget* calendar, const QString& language);

// A window-modal calendar ("datePicker", its calendar "calendar") over
// `parent`, in its direction, opened on `shown` kept within [first, last].
// A double click or Save hands the chosen day to `onPicked`; Cancel hands
// nothing. The dialog deletes itself when closed.
QDialog* openDayPicker(QWidget* parent, const QString& title, const QString& language, const QDate& shown,
                       const QDate& first, const QDate& last, std::function<void(const QDate&)> onPicked);

}  // namespace ledgio
