#include "kit/row_painting.h"

#include "kit/glyph_icon.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QTextOption>
#include <QWidget>

#include <algorithm>

namespace ledgio {

QColor RowPainting::selectionColor(const QPalette& palette)
{
    QColor tint = palette.color(QPalette::Highlight);
    tint.setAlpha(40);
    return tint;
}

void RowPainting::drawPanel(QPainter* painter, QStyleOptionViewItem cell)
{
    cell.text.clear();
    cell.icon = QIcon();
    // The style would fill a selected row with the solid highlight, under
    // which the row's own colours (amounts, badges) cannot be read: the row
    // is drawn as it is, then lightly tinted.
    const bool selected = cell.state & QStyle::State_Selected;
    cell.state &= ~QStyle::State_Selected;
    // A table has already filled a selected row with the solid highlight
    // before its cells are drawn: the row's own ground goes back first.
    if (selected && qobject_cast<const QTableView*>(cell.widget))
        painter->fillRect(cell.rect, cell.palette.brush(cell.features & QStyleOptionViewItem::Alternate
                                                                ? QPalette::AlternateBase
                                                                : QPalette::Base));
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
    if (selected)
        painter->fillRect(cell.rect, selectionColor(cell.palette));
}

void RowPainting::beginCell(QPainter* painter, const QStyleOptionViewItem& cell)
{
    drawPanel(painter, cell);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
}

void RowPainting::drawLine(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter->drawText(QRectF(rect), text, option);
}

QRect RowPainting::buttonRect(const QRect& cell, int position, int count, int size, int gap,
                              Qt::LayoutDirection direction)
{
    const int width = count * size + (count - 1) * gap;
    const int left = cell.center().x() - width / 2;
    const int top = cell.center().y() - size / 2 + 1;
    const int slot = direction == Qt::RightToLeft ? count - 1 - position : position;
    return QRect(left + slot * (size + gap), top, size, size);
}

void RowPainting::drawButtonPlate(QPainter* painter, const QRect& rect, const QColor& color)
{
    QColor tint = color;
    tint.setAlpha(28);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(rect, 8, 8);
}

void RowPainting::drawGlyphButton(QPainter* painter, const QRect& rect, const QString& glyph, const QColor& color)
{
    drawButtonPlate(painter, rect, color);
    // A drawn sign takes the middle of the plate, as a character of the font would.
    const qreal inset = GlyphIcon::isDrawn(glyph) ? std::min(rect.width(), rect.height()) * 0.28 : 0;
    GlyphIcon::paint(*painter, QRectF(rect).adjusted(inset, inset, -inset, -inset), glyph, color);
}

}  // namespace ledgio
