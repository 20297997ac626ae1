#pragma once

#include "kit/plain_label.h"

class QPainter;

namespace ledgio {

// A "go on" chevron drawn as two strokes in the middle of `box`, pointing to
// the end side of `direction` (left in right-to-left layout). Strokes, not a
// glyph: an angle mark is mirrored or not depending on the text around it.
void paintChevron(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction, const QColor& colour);

// The "go on" chevron at the end of a row: it points to the end side, to the
// left in right-to-left layout, and turns when the layout direction changes.
class ChevronLabel : public PlainLabel
{
    Q_OBJECT

public:
    explicit ChevronLabel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pointToEnd();
};

}  // namespace ledgio
