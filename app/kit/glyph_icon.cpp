#include "kit/glyph_icon.h"

#include "kit/bundled_fonts.h"
#include "kit/theme.h"

#include "core/detached.h"
#include "core/file_io.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QtMath>

#include <cmath>
#include <optional>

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

// Icons taken from the fonts, kept in a file from one run to the next.
struct KeptIcons
{
    QString file;
    QByteArray drawnBy;
    // Read from the file and not asked for yet, by key.
    QHash<QString, QImage> unused;
    // Asked for in this run, read or drawn, by key: written first.
    QHash<QString, QImage> used;
    bool changed = false;      // something drawn that the file lacks
    bool writeAhead = false;   // a write is on its way
};

KeptIcons& kept()
{
    static KeptIcons icons;
    return icons;
}

// What the file starts with, then the version of its layout.
constexpr char kKeptMagic[] = "ledgio drawn icons";
constexpr qint32 kKeptLayout = 1;
// A moment after an icon is drawn, the file is written with it and any
// drawn meanwhile: a screen draws its icons together.
constexpr int kWriteAfterMs = 1500;

QByteArray keptBytes(const KeptIcons& icons)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << QByteArray(kKeptMagic) << kKeptLayout << icons.drawnBy;
    // Those of this run first; the file holds no more than the memory keeps.
    QList<std::pair<QString, const QImage*>> all;
    for (auto it = icons.used.cbegin(); it != icons.used.cend(); ++it)
        all.append({it.key(), &it.value()});
    for (auto it = icons.unused.cbegin(); it != icons.unused.cend() && all.size() < kMostKept; ++it)
        all.append({it.key(), &it.value()});
    if (all.size() > kMostKept)
        all.resize(kMostKept);
    out << qint32(all.size());
    for (const auto& [key, image] : all) {
        out << key << qint32(image->width()) << qint32(image->height());
        out.writeRawData(reinterpret_cast<const char*>(image->constBits()), int(image->sizeInBytes()));
    }
    return bytes;
}

// The icons a file holds, when it was written by `drawnBy` and reads whole;
// nothing otherwise.
std::optional<QHash<QString, QImage>> keptIn(const QByteArray& bytes, const QByteArray& drawnBy)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray magic;
    qint32 layout = 0;
    QByteArray by;
    qint32 count = 0;
    in >> magic >> layout >> by >> count;
    if (in.status() != QDataStream::Ok || magic != kKeptMagic || layout != kKeptLayout || by != drawnBy || count < 0
        || count > kMostKept)
        return std::nullopt;
    QHash<QString, QImage> icons;
    for (qint32 i = 0; i < count; ++i) {
        QString key;
        qint32 width = 0;
        qint32 height = 0;
        in >> key >> width >> height;
        if (in.status() != QDataStream::Ok || width <= 0 || height <= 0 || width > 1024 || height > 1024)
            return std::nullopt;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        const int length = int(image.sizeInBytes());
        if (in.readRawData(reinterpret_cast<char*>(image.bits()), length) != length)
            return std::nullopt;
        icons.insert(key, image);
    }
    if (!in.atEnd())
        return std::nullopt;
    return icons;
}

QCoro::Task<> writeKept()
{
    KeptIcons& icons = kept();
    // Whatever is drawn while this write is on its way goes in the next.
    while (icons.changed && !icons.file.isEmpty()) {
        icons.changed = false;
        co_await writeFileAsync(icons.file, keptBytes(icons), FileModes::OwnerOnly);
    }
    icons.writeAhead = false;
}

// Writes the file a moment from now, unless a write is on its way.
void writeSoon()
{
    KeptIcons& icons = kept();
    if (icons.writeAhead || icons.file.isEmpty())
        return;
    icons.writeAhead = true;
    QTimer::singleShot(kWriteAfterMs, qApp, []() { detached(writeKept()); });
}

// Keeps a freshly drawn icon for the next runs.
void keep(const QString& key, const QPixmap& pixmap)
{
    KeptIcons& icons = kept();
    if (icons.file.isEmpty())
        return;
    if (icons.used.size() >= kMostKept)
        icons.used.clear();
    icons.used.insert(key, pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    icons.changed = true;
    writeSoon();
}

QIcon iconOf(const QPixmap& pixmap)
{
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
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

QPixmap draw(const QString& glyph, const QColor& color, int size, const QFont& font)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    GlyphIcon::paint(painter, pixmap.rect(), glyph, color);
    painter.end();
    return pixmap;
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
    // Signs drawn as lines cost nothing to draw again; those from the fonts
    // are taken as an earlier run kept them.
    const bool fromFonts = signOf(glyph) == Sign::None;
    KeptIcons& keptIcons = kept();
    if (fromFonts) {
        // Read from the file: asked for in this run from now on.
        if (const auto found = keptIcons.unused.constFind(key); found != keptIcons.unused.cend()) {
            keptIcons.used.insert(key, *found);
            keptIcons.unused.erase(found);
        }
        if (const auto found = keptIcons.used.constFind(key); found != keptIcons.used.cend()) {
            QIcon icon = iconOf(QPixmap::fromImage(*found));
            icons.insert(key, icon);
            return icon;
        }
    }
    QFont font = LedgioTheme::font();
    font.setFamilies(BundledFonts::fallbackFamilies() + QStringList{QStringLiteral("Cairo")});
    font.setPixelSize(qRound(size * kGlyphShare));
    const QPixmap pixmap = draw(glyph, color, size, font);
    if (fromFonts)
        keep(key, pixmap);
    QIcon icon = iconOf(pixmap);
    icons.insert(key, icon);
    return icon;
}

QCoro::Task<int> GlyphIcon::keepBetweenRuns(QString file, QByteArray drawnBy)
{
    KeptIcons& icons = kept();
    icons.file = file;
    icons.drawnBy = drawnBy;
    icons.unused.clear();
    const std::optional<QByteArray> bytes = co_await readFileAsync(file);
    // Another file or program asked for meanwhile: this one is not theirs.
    if (icons.file != file || icons.drawnBy != drawnBy)
        co_return 0;
    std::optional<QHash<QString, QImage>> read = bytes ? keptIn(*bytes, drawnBy) : std::nullopt;
    if (!read) {
        // Written again with what this run draws.
        if (bytes) {
            icons.changed = true;
            writeSoon();
        }
        co_return 0;
    }
    for (auto it = read->cbegin(); it != read->cend(); ++it) {
        if (!icons.used.contains(it.key()))
            icons.unused.insert(it.key(), it.value());
    }
    co_return int(read->size());
}

QByteArray GlyphIcon::drawnByThisProgram()
{
    // The program as built (its file changes with every build and update),
    // the library that draws, and the fonts it brings.
    QByteArray by;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    by += program.fileName().toUtf8() + ' ' + QByteArray::number(program.size()) + ' '
          + QByteArray::number(program.lastModified().toMSecsSinceEpoch()) + ' ' + qVersion();
    for (const QString& font : BundledFonts::files())
        by += ' ' + QByteArray::number(QFileInfo(font).size());
    return by;
}

void GlyphIcon::forgetDrawn()
{
    drawn().clear();
    KeptIcons& icons = kept();
    icons.unused.clear();
    icons.used.clear();
    icons.changed = false;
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
