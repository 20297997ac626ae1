#include "widgets/chevron_label.h"

#include <QEvent>

namespace ledgio {

ChevronLabel::ChevronLabel(QWidget* parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    pointToEnd();
}

void ChevronLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        pointToEnd();
}

void ChevronLabel::pointToEnd()
{
    // Angle marks are mirrored inside right-to-left text, so the mark is
    // chosen here and always drawn left to right.
    setTextFormat(Qt::PlainText);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    setText(QString(QChar(0x202A)) + (rightToLeft ? QChar(0x2039) : QChar(0x203A)) + QChar(0x202C));
}

}  // namespace ledgio
