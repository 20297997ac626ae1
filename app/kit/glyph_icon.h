#pragma once

#include "kit/theme.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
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
    // A character's share of the icon's side: its font's pixel size.
    static constexpr double kGlyphShare = 0.78;
    // `color` tints symbols; colour emoji keep their own colours.
    static QIcon make(const QString& glyph, const QColor& color = LedgioTheme::colour(ColourRole::Ink), int size = 48);
    // Whether `glyph` is one of the signs drawn as lines.
    static bool isDrawn(const QString& glyph);
    // Paints `glyph` centred in `area` in `color`: a drawn sign as lines
    // scaled to the area, any other character with the painter's font.
    static void paint(QPainter& painter, const QRectF& area, const QString& glyph, const QColor& color);

    // Icons taken from the fonts are kept in `file` from one run to the
    // next: a colour emoji is decoded from its font each time it is drawn,
    // and a start draws dozens of them. Those an earlier run kept are read
    // (off the interface thread) and taken as they are while `drawnBy` is
    // what drew them; those drawn since are written to the file a moment
    // after. An unreadable file, or one drawn by anything else, is drawn
    // again and replaced. Gives how many icons were read.
    static QCoro::Task<int> keepBetweenRuns(QString file, QByteArray drawnBy);
    // What draws the icons in this run: the program and the fonts it
    // brings, as keepBetweenRuns tells one run's icons from another's.
    static QByteArray drawnByThisProgram();
    // Lets go of every icon drawn or read so far, kept ones included, as a
    // new run starts.
    static void forgetDrawn();
};

}  // namespace ledgio
