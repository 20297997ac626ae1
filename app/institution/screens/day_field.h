#pragma once

#include "core/date_time.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QPushButton;
class QWidget;

namespace ledgio {

// The date fields of the institution's sheets: a button that looks like a
// field and opens a calendar.
namespace DayField {

// Shows the calendar glyph and `label`, followed by ": " and the day when
// one is set (in black), or the label alone in grey.
void show(QPushButton* field, const QString& label, const std::optional<DateTime>& day, const QString& language);

// A calendar of the days from 1 January 2000 to today (`pastOnly`), or from
// today to 1 January ten years on, starting at `current` (the nearest day
// that can be picked) or today. A picked day is handed to `onPicked` at
// local midnight; dismissing the calendar calls nothing.
QDialog* open(QWidget* parent, const QString& title, const std::optional<DateTime>& current, bool pastOnly,
              const QString& language, std::function<void(const DateTime&)> onPicked);

}  // namespace DayField

}  // namespace ledgio
