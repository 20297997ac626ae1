/*
 * Paints the cells of the products table and turns clicks on the drawn edit and delete buttons
 * into signals. The buttons are not widgets: painting, click handling and tooltips all compute the
 * same two rectangles from the cell and the layout direction, so what is seen and what reacts stay
 * together. Texts, colours and picture paths come from the model's roles, and scaled pictures are
 * kept in the application-wide QPixmapCache. Row height follows from the number of sale-price
 * lines.
 */
#include "merchant/screens/inventory_row_delegate.h"
#include "kit/theme.h"
#include "kit/row_painting.h"

#include "merchant/inventory_list_model.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QToolTip>

namespace ledgio {

namespace {
// Button side and the space between the two buttons, in pixels. Painting and hit testing both
// depend on them through editRect and deleteRect.
constexpr int kButton = 30;
constexpr int kGap = 8;

// The picture cropped to fill a square, cached by path; null when the file is gone.
QPixmap avatarOf(const QString& path, int size)
{
    if (path.isEmpty())
        return {};
    // The size is part of the key, so one picture asked for at two sizes takes two entries.
    const QString key = QStringLiteral("inv-avatar:%1:%2").arg(size).arg(path);
    QPixmap pixmap;
    // Asked before the disk, so repainting a row whose picture is cached needs no file access.
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (!QFileInfo::exists(path))
        return {};
    QPixmap source(path);
    // A file that exists but cannot be decoded also gives a null pixmap, and the caller draws the
    // initial instead.
    if (source.isNull())
        return {};
    // Expanding makes the shorter side equal to size, and the copy then cuts the middle out of the
    // longer one. For size 48, a 400x200 picture becomes 96x48 and the copy starts at x = (96 -
    // 48) / 2 = 24.
    pixmap = source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    pixmap = pixmap.copy((pixmap.width() - size) / 2, (pixmap.height() - size) / 2, size, size);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
}  // namespace

InventoryRowDelegate::InventoryRowDelegate(const QString& editText, const QString& deleteText, QObject* parent)
    : QStyledItemDelegate(parent), m_editText(editText), m_deleteText(deleteText)
{
}

// Edit stands before delete in reading order, so it is left of the middle in left-to-right and
// right of it in right-to-left. A 96x60 cell at the origin has its centre at (47, 29): edit starts
// at x = 47 - 4 - 30 = 13, delete at 47 + 4 = 51, both at y = 14, leaving 8 pixels between them.
QRect InventoryRowDelegate::editRect(const QRect& cell, Qt::LayoutDirection direction)
{
    const int top = cell.center().y() - kButton / 2;
    const int middle = cell.center().x();
    const bool rtl = direction == Qt::RightToLeft;
    return QRect(rtl ? middle + kGap / 2 : middle - kGap / 2 - kButton, top, kButton, kButton);
}

// Mirror of editRect. A change to one must be made in the other, or the buttons overlap in one of
// the directions.
QRect InventoryRowDelegate::deleteRect(const QRect& cell, Qt::LayoutDirection direction)
{
    const int top = cell.center().y() - kButton / 2;
    const int middle = cell.center().x();
    const bool rtl = direction == Qt::RightToLeft;
    return QRect(rtl ? middle - kGap / 2 - kButton : middle + kGap / 2, top, kButton, kButton);
}

int InventoryRowDelegate::rowHeightFor(const QModelIndex& index, const QFontMetrics& metrics)
{
    // An index of any column will do, since the price cell of the same row is looked up here.
    const QModelIndex prices = index.siblingAtColumn(InventoryListModel::SellPriceColumn);
    // Lines are counted by their breaks, so an empty text still counts as one line.
    const int lines = int(prices.data().toString().count(QLatin1Char('\n'))) + 1;
    // With a font 20 pixels high, two lines need 2 * 20 + 16 = 56 and stay at 60, while three need
    // 76.
    return std::max(kRowHeight, lines * metrics.height() + 16);
}

QSize InventoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeightFor(index, option.fontMetrics));
    return size;
}

void InventoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Pen, brush, font and clip are changed below, and the painter is shared with the other cells,
    // so the state is put back at the end.
    painter->save();
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    // Painted over the model's background, so the selection shows on top of the row colour.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, RowPainting::selectionColor(option.palette));
    painter->setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection direction = option.direction;
    const QRect cell = option.rect.adjusted(8, 0, -8, 0);
    const int column = index.column();

    if (column == InventoryListModel::ProductColumn) {
        const QRect avatarRect = QStyle::alignedRect(direction, Qt::AlignLeft | Qt::AlignVCenter,
                                                     QSize(kAvatarSize, kAvatarSize), cell);
        const QPixmap avatar = avatarOf(index.data(InventoryListModel::ImagePathRole).toString(), kAvatarSize);
        if (!avatar.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(avatarRect, 8, 8);
            painter->setClipPath(clip);
            painter->drawPixmap(avatarRect, avatar);
            // Without this the name, which lies outside the picture, would be clipped away.
            painter->setClipping(false);
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(LedgioTheme::withAlpha(LedgioTheme::rgb(ColourRole::Primary), 40));
            painter->drawEllipse(avatarRect);
            painter->setPen(LedgioTheme::colour(ColourRole::PrimaryDeep));
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->drawText(avatarRect, Qt::AlignCenter, index.data(InventoryListModel::InitialRole).toString());
        }
        // The name gets what is left beside the picture, starting 10 pixels from it on the side
        // where reading continues.
        QRect textRect = cell;
        if (direction == Qt::RightToLeft)
            textRect.setRight(avatarRect.left() - 10);
        else
            textRect.setLeft(avatarRect.right() + 10);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        const QString name = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
        // visualAlignment turns AlignLeft into AlignRight for right-to-left.
        painter->drawText(textRect, int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)), name);
    } else if (column == InventoryListModel::RemainingColumn) {
        const qlonglong stock = index.data(InventoryListModel::StockRole).toLongLong();
        const QString text = index.data().toString();
        // Short numbers keep a badge of 40 pixels: a text 12 wide would need 32 and gets 40, a
        // text 30 wide gets 50.
        const int width = std::max(40, option.fontMetrics.horizontalAdvance(text) + 20);
        const QRect badge(cell.center().x() - width / 2, cell.center().y() - 13, width, 26);
        // Zero and negative stock are both red; green begins at 1.
        const QColor colour = stock < 1 ? LedgioTheme::colour(ColourRole::Danger) : LedgioTheme::colour(ColourRole::Success);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(colour.red(), colour.green(), colour.blue(), 36));
        painter->drawRoundedRect(badge, 13, 13);
        painter->setPen(colour.darker(120));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->drawText(badge, Qt::AlignCenter, text);
    } else if (column == InventoryListModel::SellPriceColumn) {
        const QStringList lines = index.data().toString().split(QLatin1Char('\n'));
        const int lineHeight = option.fontMetrics.height();
        // The block of lines is centred as a whole. Three lines of 20 in a row 76 high start at 37
        // - 30 = 7 and follow at 27 and 47.
        int y = cell.center().y() - lineHeight * int(lines.size()) / 2;
        for (int i = 0; i < lines.size(); ++i) {
            QFont font = option.font;
            font.setBold(i == 0);
            painter->setFont(font);
            painter->setPen(i == 0 ? option.palette.color(QPalette::Text) : QColor(Qt::gray));
            painter->drawText(QRect(cell.left(), y, cell.width(), lineHeight), Qt::AlignCenter, lines[i]);
            y += lineHeight;
        }
    } else if (column == InventoryListModel::ActionsColumn) {
        // Uses option.rect, not the narrowed cell, because the click and tooltip code also passes
        // option.rect.
        const QRect edit = editRect(option.rect, direction);
        const QRect remove = deleteRect(option.rect, direction);
        painter->setPen(Qt::NoPen);
        painter->setBrush(LedgioTheme::withAlpha(LedgioTheme::rgb(ColourRole::Info), 30));
        painter->drawRoundedRect(edit, 6, 6);
        painter->setBrush(LedgioTheme::withAlpha(LedgioTheme::rgb(ColourRole::Danger), 30));
        painter->drawRoundedRect(remove, 6, 6);
        painter->setPen(LedgioTheme::colour(ColourRole::Info));
        painter->drawText(edit, Qt::AlignCenter, QStringLiteral("✎"));
        painter->setPen(LedgioTheme::colour(ColourRole::Danger));
        painter->drawText(remove, Qt::AlignCenter, QStringLiteral("🗑"));
    } else {
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(cell, Qt::AlignCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, cell.width()));
    }
    painter->restore();
}

bool InventoryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    // Acts on release of the left button; other events and clicks beside the buttons go to the
    // base class.
    if (index.column() == InventoryListModel::ActionsColumn && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint at = mouse->position().toPoint();
            if (editRect(option.rect, option.direction).contains(at)) {
                // The number is the row in the view, which differs from the position in the
                // product list when rows are filtered out. The receiver has to translate it.
                Q_EMIT editRequested(index.row());
                return true;
            }
            if (deleteRect(option.rect, option.direction).contains(at)) {
                Q_EMIT deleteRequested(index.row());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool InventoryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (index.column() == InventoryListModel::ActionsColumn && event->type() == QEvent::ToolTip) {
        if (editRect(option.rect, option.direction).contains(event->pos())) {
            // The cell is matched in view coordinates, but QToolTip places its text in global
            // ones.
            QToolTip::showText(event->globalPos(), m_editText, view);
            return true;
        }
        if (deleteRect(option.rect, option.direction).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), m_deleteText, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace ledgio
