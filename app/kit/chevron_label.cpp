/*
 * Draws the chevron as a three-point line and wraps it in a fixed-size label. The label's text
 * follows the layout direction too, but painting never reads it: the strokes are worked out afresh
 * from the current direction and palette.
 */
#include "kit/chevron_label.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace ledgio {

void paintChevron(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction, const QColor& colour)
{
    // In a 16 by 16 box half is 4.8, so left to right the tip is at x 10.4 and the arms start at x
    // 5.6, y 3.2 and 12.8; the pen is 1.5 wide.
    const qreal half = std::clamp(std::min(box.width(), box.height()) * 0.3, 3.5, 6.0);
    const QPointF centre = box.center();
    const qreal towards = direction == Qt::RightToLeft ? -1.0 : 1.0;
    const QPointF tip(centre.x() + towards * half / 2, centre.y());
    const QPointF top(tip.x() - towards * half, centre.y() - half);
    const QPointF bottom(tip.x() - towards * half, centre.y() + half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, std::max(1.5, half / 3.5));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {top, tip, bottom};
    painter.drawPolyline(points, 3);
    painter.restore();
}

ChevronLabel::ChevronLabel(QWidget* parent)
    : PlainLabel(QString(), parent)
{
    // Lets a click on the chevron reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One size on every row and card, whatever font its text would take.
    setFixedSize(16, 16);
    pointToEnd();
}

void ChevronLabel::changeEvent(QEvent* event)
{
    PlainLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        pointToEnd();
}

void ChevronLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChevron(painter, QRectF(rect()), layoutDirection(), palette().color(foregroundRole()));
}

void ChevronLabel::pointToEnd()
{
    // Keeps the text in step with the strokes for whatever reads text().
    setText(layoutDirection() == Qt::RightToLeft ? QString(QChar(0x2039)) : QString(QChar(0x203A)));
}

}  // namespace ledgio
