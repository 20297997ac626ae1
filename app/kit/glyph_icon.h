#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace ledgio {

// Icons drawn from one character of the bundled fonts (symbols and emoji),
// so that every icon looks the same on every desktop.
class GlyphIcon
{
public:
    // `color` tints symbols; colour emoji keep their own colours.
    static QIcon make(const QString& glyph, const QColor& color = QColor(0x37, 0x47, 0x4F), int size = 48);
};

}  // namespace ledgio
