#include "institution/screens/framed_row_delegate.h"

#include "kit/theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace ledgio {

FramedRowDelegate::FramedRowDelegate(QString editText, QString deleteText, int alertRole, QObject* parent)
    : RecordRowDelegate(std::move(editText), std::move(deleteText), parent), m_alertRole(alertRole)
{
}

QColor FramedRowDelegate::frameColor(bool alert)
{
    QColor color(alert ? LedgioTheme::rgb(ColourRole::Danger) : LedgioTheme::rgb(ColourRole::Muted));
    color.setAlpha(alert ? 150 : 70);
    return color;
}

void FramedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    RecordRowDelegate::paint(painter, option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.right() + 1;
    // The frame is drawn inside the row, one cell at a time: top and bottom
    // on every cell, the sides on the cells at the two ends.
    const QRect r = option.rect.adjusted(0, 1, 0, -2);
    painter->save();
    QPen pen(frameColor(index.data(m_alertRole).toBool()));
    pen.setWidthF(1.2);
    painter->setPen(pen);
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (r.left() <= 0)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if (r.right() >= width - 1)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

}  // namespace ledgio
