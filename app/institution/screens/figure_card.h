#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace ledgio {

// A small card of one figure that a screen updates: the icon in the colour,
// the label in grey cut with an ellipsis and the figure in bold letters of
// the colour, on the colour at 8% over a border of the colour at 20%. The
// figure's label is named `name` + "Value" and handed back in `value`; it
// keeps to the start side of the card in either direction.
QWidget* figureCard(const QString& name, const QString& label, const QColor& color, const QString& icon,
                    QLabel** value, QWidget* parent);

}  // namespace ledgio
