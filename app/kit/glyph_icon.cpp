#include "kit/glyph_icon.h"

#include "kit/bundled_fonts.h"
#include "kit/theme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <cmath>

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

enum class Sign { None, Tick, Cross, Left, Right, Up, Down, UpRight, Plus, Minus, Warning, Turn, TurnBack, Pencil };

Sign signOf(const QString& glyph)
{
    QString bare = glyph;
    bare.remove(QChar(0xFE0F));
    static const QHash<QString, Sign> signs{
            {QStringLiteral("✓"), Sign::Tick},     {QStringLiteral("✔"), Sign::Tick},
            {QStringLiteral("✅"), Sign::Tick},     {QStringLiteral("✕"), Sign::Cross},
            {QStringLiteral("✖"), Sign::Cross},    {QStringLiteral("❌"), Sign::Cross},
            {QStringLiteral("←"), Sign::Left},     {QStringLiteral("→"), Sign::Right},
            {QStringLiteral("↑"), Sign::Up},       {QStringLiteral("⬆"), Sign::Up},
            {QStringLiteral("↓"), Sign::Down},     {QStringLiteral("⬇"), Sign::Down},
            {QStringLiteral("↗"), Sign::UpRight},  {QStringLiteral("＋"), Sign::Plus},
            {QStringLiteral("➕"), Sign::Plus},     {QStringLiteral("+"), Sign::Plus},
            {QStringLiteral("－"), Sign::Minus},    {QStringLiteral("−"), Sign::Minus},
            {QStringLiteral("⚠"), Sign::Warning},  {QStringLiteral("⟳"), Sign::Turn},
            {QStringLiteral("🔄"), Sign::Turn},     {QStringLiteral("↻"), Sign::Turn},
            {QStringLiteral("⟲"), Sign::TurnBack}, {QStringLiteral("↺"), Sign::TurnBack},
            {QStringLiteral("↩"), Sign::TurnBack}, {QStringLiteral("✎"), Sign::Pencil},
            {QStringLiteral("✏"), Sign::Pencil},
    };
    return signs.value(bare, Sign::None);
}

// An arrow from `from` to `to` with its head.
void arrow(QPainter& painter, QPointF from, QPointF to, qreal head)
{
    painter.drawLine(from, to);
    const qreal angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    for (const qreal side : {2.5, -2.5}) {
        painter.drawLine(to, to + QPointF(std::cos(angle + side), std::sin(angle + side)) * head);
    }
}

// A sign in the square `box`, in lines of `color`.
void drawSign(QPainter& painter, const QRectF& box, Sign sign, const QColor& color)
{
    const qreal s = box.width();
    const auto at = [&box, s](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.5, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (sign) {
    case Sign::Tick: {
        QPainterPath tick(at(0.18, 0.52));
        tick.lineTo(at(0.42, 0.75));
        tick.lineTo(at(0.84, 0.28));
        painter.drawPath(tick);
        break;
    }
    case Sign::Cross:
        painter.drawLine(at(0.25, 0.25), at(0.75, 0.75));
        painter.drawLine(at(0.75, 0.25), at(0.25, 0.75));
        break;
    case Sign::Left:
        arrow(painter, at(0.82, 0.5), at(0.18, 0.5), s * 0.3);
        break;
    case Sign::Right:
        arrow(painter, at(0.18, 0.5), at(0.82, 0.5), s * 0.3);
        break;
    case Sign::Up:
        arrow(painter, at(0.5, 0.82), at(0.5, 0.18), s * 0.3);
        break;
    case Sign::Down:
        arrow(painter, at(0.5, 0.18), at(0.5, 0.82), s * 0.3);
        break;
    case Sign::UpRight:
        arrow(painter, at(0.22, 0.78), at(0.78, 0.22), s * 0.3);
        break;
    case Sign::Plus:
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        [[fallthrough]];
    case Sign::Minus:
        painter.drawLine(at(0.2, 0.5), at(0.8, 0.5));
        break;
    case Sign::Warning: {
        QPainterPath triangle(at(0.5, 0.12));
        triangle.lineTo(at(0.9, 0.84));
        triangle.lineTo(at(0.1, 0.84));
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawLine(at(0.5, 0.38), at(0.5, 0.6));
        painter.drawPoint(at(0.5, 0.73));
        break;
    }
    case Sign::Turn:
    case Sign::TurnBack: {
        const QRectF ring(at(0.2, 0.2), at(0.8, 0.8));
        // Five sixths of a ring from its top, clockwise for a reload and
        // the other way for going back, its arrow head at the open end.
        const bool back = sign == Sign::TurnBack;
        const int start = 90;
        const int span = back ? 300 : -300;
        painter.drawArc(ring, start * 16, span * 16);
        const qreal end = qDegreesToRadians(qreal(start + span));
        const QPointF tip = ring.center() + QPointF(std::cos(end), -std::sin(end)) * (ring.width() / 2);
        const QPointF along = back ? QPointF(-std::sin(end), -std::cos(end)) : QPointF(std::sin(end), std::cos(end));
        arrow(painter, tip - along * (s * 0.05), tip, s * 0.22);
        break;
    }
    case Sign::Pencil: {
        QPainterPath pencil(at(0.2, 0.8));
        pencil.lineTo(at(0.25, 0.62));
        pencil.lineTo(at(0.68, 0.19));
        pencil.lineTo(at(0.81, 0.32));
        pencil.lineTo(at(0.38, 0.75));
        pencil.closeSubpath();
        painter.drawPath(pencil);
        break;
    }
    case Sign::None:
        break;
    }
    painter.restore();
}

QIcon draw(const QString& glyph, const QColor& color, int size, const QFont& font)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    GlyphIcon::paint(painter, pixmap.rect(), glyph, color);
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
    font.setFamilies(BundledFonts::fallbackFamilies() + QStringList{QStringLiteral("Cairo")});
    font.setPixelSize(qRound(size * 0.78));
    QIcon icon = draw(glyph, color, size, font);
    icons.insert(key, icon);
    return icon;
}

bool GlyphIcon::isDrawn(const QString& glyph)
{
    return signOf(glyph) != Sign::None;
}

void GlyphIcon::paint(QPainter& painter, const QRectF& area, const QString& glyph, const QColor& color)
{
    if (const Sign sign = signOf(glyph); sign != Sign::None) {
        const qreal side = std::min(area.width(), area.height());
        drawSign(painter, QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), sign, color);
        return;
    }
    painter.save();
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, glyph);
    painter.restore();
}

}  // namespace ledgio
