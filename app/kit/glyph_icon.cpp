#include "kit/glyph_icon.h"

#include "kit/theme.h"

#include <QPainter>
#include <QPixmap>

namespace ledgio {

QIcon GlyphIcon::make(const QString& glyph, const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = LedgioTheme::font();
    font.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans"), QStringLiteral("Cairo")});
    font.setPixelSize(qRound(size * 0.78));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    painter.end();
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return QIcon(icon);
}

}  // namespace ledgio
