#pragma once

#include "kit/theme.h"

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace ledgio {

// Icons drawn from one character. The signs the bundled fonts lack and the
// screens use most (ticks, crosses, arrows, plus and minus, the warning
// triangle, the turning arrow of a reload, the pencil) are drawn as lines,
// the same on every desktop; any other character is taken from the fonts.
class GlyphIcon
{
public:
    // `color` tints symbols; colour emoji keep their own colours.
    static QIcon make(const QString& glyph, const QColor& color = LedgioTheme::colour(ColourRole::Ink), int size = 48);
    // Whether `glyph` is one of the signs drawn as lines.
    static bool isDrawn(const QString& glyph);
    // Paints `glyph` centred in `area` in `color`: a drawn sign as lines
    // scaled to the area, any other character with the painter's font.
    static void paint(QPainter& painter, const QRectF& area, const QString& glyph, const QColor& color);
};

}  // namespace ledgio
