#include "kit/elided_label.h"

#include <QPainter>

namespace ledgio {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QFrame(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(text);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, layoutDirection() == Qt::RightToLeft ? Qt::ElideLeft : Qt::ElideRight,
                                    contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(m_text) + m.left() + m.right() + 2, metrics.height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Flush with the start side of the layout, whatever script the text is
    // in: a Latin name in an Arabic row sits under its Arabic heading.
    const Qt::Alignment side = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter.drawText(contentsRect(), int(Qt::AlignVCenter | side) | Qt::TextSingleLine, shownText());
}

}  // namespace ledgio
