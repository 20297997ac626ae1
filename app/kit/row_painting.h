#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>

class QPainter;

namespace ledgio {

// What the row delegates of the lists draw alike: the cell's panel, a line
// of text in its own direction, and the row of tinted icon buttons of an
// actions cell.
class RowPainting
{
public:
    // The light tint of the theme's highlight that marks a selected row; the
    // row keeps its normal text colours on it.
    static QColor selectionColor(const QPalette& palette);
    // The cell's background and focus as the style draws them, and the
    // selection tint, without the text or icon of `cell` (an option already
    // filled in for its index).
    static void drawPanel(QPainter* painter, QStyleOptionViewItem cell);
    // The panel, then the painter saved and set to draw smooth edges; the
    // cell's own drawing ends with painter->restore().
    static void beginCell(QPainter* painter, const QStyleOptionViewItem& cell);
    // One line in the direction of its own text, so that "150 USD" keeps its
    // order inside a right-to-left list and an Arabic name keeps its own.
    static void drawLine(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment alignment);

    // Button `position` of `count` square buttons of side `size`, `gap`
    // apart and centred in `cell`; the first is on the reading side.
    static QRect buttonRect(const QRect& cell, int position, int count, int size, int gap,
                            Qt::LayoutDirection direction);
    // A button's plate: `color` lightly tinted, with rounded corners.
    static void drawButtonPlate(QPainter* painter, const QRect& rect, const QColor& color);
    // A plate with `glyph` in `color` on it.
    static void drawGlyphButton(QPainter* painter, const QRect& rect, const QString& glyph, const QColor& color);
};

}  // namespace ledgio
