#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

namespace ledgio {

// The context menu of a row built of widgets, as the rows of a list of
// records have one: a right click anywhere on `row`, or the menu key or
// Shift+F10 on one of its controls, lists what its buttons do, by the names
// they give screen readers, and the entry chosen does what a click on its
// button does. A button hidden or disabled at that moment is left out.
void giveRowMenu(QWidget* row, const QList<QAbstractButton*>& buttons);

}  // namespace ledgio
