/*
 * Draws the cells of a purchase table and reports clicks on the glyph buttons inside them. A cell
 * whose index carries action keys is painted as a strip of buttons; one without keys is left to
 * RecordRowDelegate, and both kinds then get their part of the row's status frame. The buttons are
 * not widgets: painting, clicks and tooltips each work out the same rectangles from the cell, the
 * key list and the layout direction. These inputs must stay the same in all three, or a click
 * lands on a different button from the one drawn.
 */
#include "merchant/screens/purchase_row_delegate.h"
#include "kit/theme.h"

#include "merchant/purchase_list_model.h"
#include "kit/row_roles.h"
#include "kit/row_painting.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ledgio {

namespace {

constexpr int kButton = 30;
constexpr int kGap = 6;
constexpr int kPad = 8;

struct ActionLook
{
    const char* glyph;
    QColor color;
};

// Any key not matched here gets the bin glyph in the danger colour, so a new action needs its own
// branch.
ActionLook lookOf(const QString& key)
{
    if (key == QLatin1String("edit"))
        return {"✎", LedgioTheme::colour(ColourRole::InfoText)};
    if (key == QLatin1String("add_to_inventory"))
        return {"⬇", LedgioTheme::colour(ColourRole::SuccessText)};
    if (key == QLatin1String("share"))
        return {"⤴", LedgioTheme::colour(ColourRole::Accent)};
    return {"🗑", LedgioTheme::colour(ColourRole::DangerText)};
}

QStringList keysOf(const QModelIndex& index)
{
    // An index with no such data yields an empty list, which the callers take to mean an ordinary
    // cell.
    return index.data(PurchaseListModel::ActionKeysRole).toStringList();
}

}  // namespace

// The base class is initialised before the member, so both lookups read the hash before it is
// moved from.
PurchaseRowDelegate::PurchaseRowDelegate(QHash<QString, QString> tooltips, QObject* parent)
    : RecordRowDelegate(tooltips.value(QStringLiteral("edit")), tooltips.value(QStringLiteral("delete")), parent),
      m_tooltips(std::move(tooltips))
{
}

QRect PurchaseRowDelegate::buttonRect(const QRect& cell, int position, int count, Qt::LayoutDirection direction)
{
    return RowPainting::buttonRect(cell, position, count, kButton, kGap, direction);
}

QString PurchaseRowDelegate::keyAt(const QRect& cell, const QPoint& point, const QStringList& keys,
                                   Qt::LayoutDirection direction)
{
    // A point in a gap or beside the strip matches no button and gives an empty key, which sends
    // the event on to the base class.
    for (int i = 0; i < keys.size(); ++i) {
        if (buttonRect(cell, i, int(keys.size()), direction).contains(point))
            return keys.at(i);
    }
    return {};
}

void PurchaseRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStringList keys = keysOf(index);
    if (keys.isEmpty()) {
        RecordRowDelegate::paint(painter, option, index);
    } else {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The restore() after the loop has no save() in this function; it relies on beginCell
        // having saved the painter's state.
        RowPainting::beginCell(painter, base);
        for (int i = 0; i < keys.size(); ++i) {
            const QRect r = buttonRect(option.rect, i, int(keys.size()), option.direction);
            const ActionLook look = lookOf(keys.at(i));
            RowPainting::drawGlyphButton(painter, r, QString::fromUtf8(look.glyph), look.color);
        }
        painter->restore();
    }
    // Comes last so that the frame lies over the cell's content.
    paintStatusFrame(painter, option, index);
}

void PurchaseRowDelegate::paintStatusFrame(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Each row is framed in the colour of its status: every cell draws its
    // top and bottom edge, the outer cells their outer side too.
    const QColor colour = index.siblingAtColumn(PurchaseListModel::StatusColumn).data(RowRoles::TagColor).value<QColor>();
    if (!colour.isValid())
        return;
    // A 100 by 40 cell at the origin gives lines at y = 1 and y = 37, which keeps the frames of
    // adjacent rows apart.
    const QRect r = option.rect.adjusted(0, 1, -1, -2);
    const bool first = index.column() == 0;
    const bool last = index.column() == index.model()->columnCount(index.parent()) - 1;
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    painter->save();
    painter->setPen(QPen(colour, 1));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // Right to left, column 0 sits at the right edge, so first and last swap sides.
    if ((first && !rightToLeft) || (last && rightToLeft))
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if ((last && !rightToLeft) || (first && rightToLeft))
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

QSize PurchaseRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStringList keys = keysOf(index);
    if (keys.isEmpty())
        return RecordRowDelegate::sizeHint(option, index);
    const QSize base = RecordRowDelegate::sizeHint(option, index);
    // Three keys need 3 * (30 + 6) + 2 * 8 = 124 pixels; the height stays that of an ordinary
    // cell.
    return QSize(int(keys.size()) * (kButton + kGap) + 2 * kPad, base.height());
}

bool PurchaseRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    const QStringList keys = keysOf(index);
    if (!keys.isEmpty() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QString key = keyAt(option.rect, mouse->position().toPoint(), keys, option.direction);
            if (!key.isEmpty()) {
                Q_EMIT actionRequested(index, key);
                // Returning true marks the release as handled, so the base class does not act on
                // it too.
                return true;
            }
        }
    }
    return RecordRowDelegate::editorEvent(event, model, option, index);
}

bool PurchaseRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    const QStringList keys = keysOf(index);
    if (event && !keys.isEmpty()) {
        const QString key = keyAt(option.rect, event->pos(), keys, option.direction);
        if (!key.isEmpty()) {
            // A key without a tooltip gives empty text, with which showText hides any tip still
            // showing.
            QToolTip::showText(event->globalPos(), m_tooltips.value(key), view);
            return true;
        }
    }
    return RecordRowDelegate::helpEvent(event, view, option, index);
}

}  // namespace ledgio
