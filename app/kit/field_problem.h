#pragma once

#include <QString>

class QLayout;
class QWidget;

namespace ledgio {

// A line under a field that tells what is wrong with what was typed in it
// ("Please enter a name"); hidden while there is nothing to tell, and gone
// again as soon as the field is edited. Its room is kept from the start, one
// line high: a reason of one line shows without moving what lies under the
// field (the form's Save among it).
namespace FieldProblem {

// The field with its hidden problem line under it, to place in a layout
// instead of the field alone; the line's room is taken already.
QLayout* wrap(QWidget* field);

// Shows `message` under the field (an empty message hides the line), gives
// it to screen readers as the field's description and, unless told not to,
// puts the focus in the field. A field that was not wrapped shows nothing.
void show(QWidget* field, const QString& message, bool focusField = true);

// The message shown under the field, empty when none.
QString shown(const QWidget* field);

}  // namespace FieldProblem

}  // namespace ledgio
