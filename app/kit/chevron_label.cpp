#include "kit/chevron_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextOption>

namespace ledgio {

ChevronLabel::ChevronLabel(QWidget* parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    pointToEnd();
}

void ChevronLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        pointToEnd();
}

void ChevronLabel::paintEvent(QPaintEvent*)
{
    // Angle marks are mirrored inside right-to-left text: the mark chosen
    // for the direction is drawn as it is.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(Qt::LeftToRight);
    painter.drawText(QRectF(rect()), text(), option);
}

void ChevronLabel::pointToEnd()
{
    setText(layoutDirection() == Qt::RightToLeft ? QString(QChar(0x2039)) : QString(QChar(0x203A)));
}

}  // namespace ledgio
