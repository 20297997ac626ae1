#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include "institution/inst_fields.h"

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace ledgio {

class AppState;
class DateTime;

// The small pieces every institution administration screen shares.
namespace inst {

// A tappable date field: a calendar icon and the label, followed by ": "
// and the date (fmtDate) when one is set, else the label alone in grey. A
// tap opens a calendar of the days pickableDays() offers, at
// firstShownDay(); a picked day is handed to `onPicked` as local midnight,
// and closing the calendar without a choice calls nothing. The field keeps
// no date: its caller stores the date and builds the field again.
QPushButton* datePicker(QWidget* context, const QString& label, const std::optional<QDate>& current,
                        std::function<void(const DateTime&)> onPicked, bool pastOnly, const QString& language);

// A calendar offering `days`, titled `title` and opened on `shown` held
// inside them (the first day when `shown` is not a date), in the reading
// direction of `parent`. A picked day is handed to `onPicked`; closing it
// picks nothing.
QDialog* openCalendar(QWidget* parent, const QString& title, const QString& language, const QDate& shown,
                      const PickableDays& days, std::function<void(const QDate&)> onPicked);

// Lays `screen` out in one column without margins, builds it, and builds it
// again whenever the language or the currency of `state` is no longer the
// screen's own `language` and `currency` (read at each change); on any
// other change of the state `otherwise` runs.
void followState(QWidget* screen, AppState& state, const QString& language, const QString& currency,
                 std::function<void()> build, std::function<void()> otherwise = {});

// Starts a screen's page afresh in the language, currency and reading
// direction of `state` (kept in `language` and `currency`): the previous
// page `content` is put away and a new empty one takes its place; hands back
// its column (no margins, 8 apart). The caller adds the page to the screen's
// layout once it is filled.
QVBoxLayout* renewPage(QWidget* screen, AppState& state, QString& language, QString& currency, QWidget*& content);

// The grey hint, centred, that stands where a list has no rows; named
// "emptyHint".
QLabel* emptyHint(const QString& text, QWidget* parent);

// Why a typed amount that is no entry cannot be taken: a negative figure,
// none at all (or zero), or the number problem of the text.
QString amountProblem(const QString& typed, const QString& language);

// The green header of the institution's tables.
void tintHeader(QTableView* rows);

// A small card of one figure: the glyph in the colour, the label in small
// grey letters cut with an ellipsis and, under it, the figure in bold
// letters of the colour at the start side in either direction; on the
// colour at 8% over a border of the colour at 20%. The card is named
// `name` + "Card" and its figure `name` + "Value"; the figure's label is
// handed back in `figure` for a screen that updates it.
QWidget* summaryCard(const QString& name, const QString& label, const QString& value, const QColor& color,
                     const QString& glyph, QWidget* parent, QLabel** figure = nullptr);

// A filled button of the colour with a white icon and label in bold, at
// least 44 points high; `action` runs on a click.
QPushButton* actionBtn(const QIcon& icon, const QColor& color, const QString& label, std::function<void()> action,
                       QWidget* parent = nullptr);

}  // namespace inst
}  // namespace ledgio
