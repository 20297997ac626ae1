#include "kit/glyph_icon.h"

#include "kit/theme.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace ledgio {

namespace {

// Drawn icons by glyph, colour, size and font: rows paint their icons at
// every repaint, and drawing a colour emoji decodes its picture again each
// time. The few dozen glyphs in use stay well under the bound.
constexpr int kMostKept = 512;

QHash<QString, QIcon>& drawn()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

QIcon draw(const QString& glyph, const QColor& color, int size, const QFont& font)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    painter.end();
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

}  // namespace

QIcon GlyphIcon::make(const QString& glyph, const QColor& color, int size)
{
    // The font follows from the size alone: it is made only for a glyph not drawn yet.
    const QString key = glyph + QLatin1Char('\x1f') + QString::number(color.rgba(), 16) + QLatin1Char('\x1f') +
                        QString::number(size);
    QHash<QString, QIcon>& icons = drawn();
    if (const auto found = icons.constFind(key); found != icons.cend())
        return *found;
    if (icons.size() >= kMostKept)
        icons.clear();
    QFont font = LedgioTheme::font();
    font.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans"), QStringLiteral("Cairo")});
    font.setPixelSize(qRound(size * 0.78));
    QIcon icon = draw(glyph, color, size, font);
    icons.insert(key, icon);
    return icon;
}

}  // namespace ledgio
