#include "kit/elided_label.h"

#include <QPainter>
#include <QTextOption>

namespace ledgio {

namespace {

// The direction of the text's first strong letter, looking into isolates
// and past direction marks; the layout's when it has none (digits alone).
Qt::LayoutDirection ownDirection(const QString& text, Qt::LayoutDirection layout)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return layout;
}

}  // namespace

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
    // Cut at the end of the text as it reads: an English title in an Arabic
    // row keeps its first words, an Arabic one too.
    return fontMetrics().elidedText(m_text, Qt::ElideRight, contentsRect().width());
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
    // The text runs in its own direction, so the ellipsis follows its last
    // word rather than standing before its first.
    const Qt::Alignment side = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QTextOption option(Qt::AlignVCenter | side);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(ownDirection(m_text, layoutDirection()));
    painter.drawText(QRectF(contentsRect()), shownText(), option);
}

}  // namespace ledgio
