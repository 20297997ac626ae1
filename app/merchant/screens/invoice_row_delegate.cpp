/*
 * Paints, measures and hit-tests the cells of a table whose action buttons are drawn by hand
 * instead of being real widgets. actionsOf() decides from the model which buttons a row has, and
 * actionRect() turns a button's place in that list into a rectangle. Painting, clicks and tooltips
 * all go through these two functions, so what is drawn and what answers the mouse stay aligned in
 * both layout directions. A click leaves as a signal; the delegate changes no data itself.
 */
#include "merchant/screens/invoice_row_delegate.h"
#include "kit/theme.h"

#include "merchant/invoice_list_model.h"
#include "kit/glyph_icon.h"
#include "kit/row_painting.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ledgio {

namespace {

// These sizes feed both the button rectangles and the width that sizeHint() asks for, so changing
// one moves the drawing and the hint together.
constexpr int kButton = 32;
constexpr int kGap = 6;
constexpr int kPad = 8;

struct ActionLook
{
    // UTF-8 bytes of a string literal: paint() has to decode them with fromUtf8, and nobody frees
    // them.
    const char* glyph;
    QRgb color;
};

// The switch has no default, so a compiler can warn when a new Action lacks a look; the return
// after it gives a value outside the enum an empty glyph.
ActionLook lookOf(InvoiceRowDelegate::Action action)
{
    switch (action) {
    case InvoiceRowDelegate::Action::Edit:
        return {"✎", LedgioTheme::rgb(ColourRole::InfoText)};
    case InvoiceRowDelegate::Action::MarkPaid:
        return {"✔", LedgioTheme::rgb(ColourRole::Success)};
    case InvoiceRowDelegate::Action::SavePdf:
        return {"📄", LedgioTheme::rgb(ColourRole::Primary)};
    case InvoiceRowDelegate::Action::Print:
        return {"🖨", LedgioTheme::rgb(ColourRole::InkSoft)};
    case InvoiceRowDelegate::Action::Delete:
        return {"🗑", LedgioTheme::rgb(ColourRole::Danger)};
    }
    return {"", LedgioTheme::rgb(ColourRole::Text)};
}

}  // namespace

InvoiceRowDelegate::InvoiceRowDelegate(QStringList tooltips, QObject* parent)
    : QStyledItemDelegate(parent), m_tooltips(std::move(tooltips))
{
}

// The enum value is the index into the list, so reordering Action means reordering the tooltips.
// With a shorter list, value() gives an empty string instead of failing.
QString InvoiceRowDelegate::tooltipOf(Action action) const
{
    return m_tooltips.value(static_cast<int>(action));
}

// The order here is the order on screen, and the length sets how many slots are laid out. A row
// that cannot be marked paid has four buttons, and SavePdf moves from slot 2 to slot 1.
QList<InvoiceRowDelegate::Action> InvoiceRowDelegate::actionsOf(const QModelIndex& index)
{
    QList<Action> actions{Action::Edit};
    if (index.data(InvoiceListModel::CanMarkPaidRole).toBool())
        actions << Action::MarkPaid;
    actions << Action::SavePdf << Action::Print << Action::Delete;
    return actions;
}

QRect InvoiceRowDelegate::actionRect(const QRect& cell, const QModelIndex& index, Action action,
                                     Qt::LayoutDirection direction)
{
    const QList<Action> actions = actionsOf(index);
    const auto at = actions.indexOf(action);
    // indexOf() gives -1 for a button the row lacks; the null rectangle returned then contains no
    // point, so it cannot be hit.
    if (at < 0)
        return {};
    return RowPainting::buttonRect(cell, static_cast<int>(at), static_cast<int>(actions.size()), kButton, kGap,
                                   direction);
}

// Tests the point against each offered button. A point in the gap between two buttons, or beside
// them, gives nullopt, and the callers then fall back to the base class.
std::optional<InvoiceRowDelegate::Action> InvoiceRowDelegate::actionAt(const QRect& cell, const QModelIndex& index,
                                                                       const QPoint& point,
                                                                       Qt::LayoutDirection direction) const
{
    for (const Action action : actionsOf(index)) {
        if (actionRect(cell, index, action, direction).contains(point))
            return action;
    }
    return std::nullopt;
}

void InvoiceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // paint() calls no save() of its own, so the restore() at the end relies on one made here. The
    // cases below therefore leave with break; an early return would skip the restore.
    RowPainting::beginCell(painter, base);
    const Qt::LayoutDirection direction = option.direction;
    const QRect area = option.rect.adjusted(kPad, 2, -kPad, -2);
    // Painter alignment is absolute, so the leading edge is resolved first: left in a
    // left-to-right layout, right in a right-to-left one.
    const Qt::Alignment leading = QStyle::visualAlignment(direction, Qt::AlignLeading | Qt::AlignVCenter);
    const QFontMetrics metrics(option.font);
    const int lineHeight = metrics.height();

    switch (index.column()) {
    case InvoiceListModel::ActionsColumn:
        for (const Action action : actionsOf(index)) {
            // Uses the full option.rect, not the padded area, because editorEvent() and
            // helpEvent() pass the full cell too; a different rectangle here would shift the
            // buttons away from their click targets.
            const QRect r = actionRect(option.rect, index, action, direction);
            const ActionLook look = lookOf(action);
            RowPainting::drawButtonPlate(painter, r, QColor::fromRgba(look.color));
            // The 6 pixel inset on each side of a 32 pixel button leaves 20, the icon size asked
            // for.
            GlyphIcon::make(QString::fromUtf8(look.glyph), QColor::fromRgba(look.color), 20)
                .paint(painter, r.adjusted(6, 6, -6, -6));
        }
        break;
    case InvoiceListModel::InvoiceColumn: {
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString count = index.data(InvoiceListModel::LineCountRole).toString();
        const QString modified = index.data(InvoiceListModel::ModifiedLineRole).toString();
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        const QFontMetrics smallMetrics(small);
        const int lines = modified.isEmpty() ? 2 : 3;
        // Centres the block of two or three lines vertically. With a line height of 20, a small
        // one of 17 and the centre at 36, two lines start at 36 - 37 / 2 = 18 and three at 36 - 54
        // / 2 = 9.
        int y = area.center().y() - (lineHeight + (lines - 1) * smallMetrics.height()) / 2;
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        RowPainting::drawLine(painter, QRect(area.left(), y, area.width(), lineHeight),
                              QFontMetrics(bold).elidedText(name, Qt::ElideRight, area.width()), leading);
        y += lineHeight;
        painter->setFont(small);
        painter->setPen(LedgioTheme::colour(ColourRole::MutedText));
        RowPainting::drawLine(painter, QRect(area.left(), y, area.width(), smallMetrics.height()),
                              smallMetrics.elidedText(count, Qt::ElideRight, area.width()), leading);
        if (!modified.isEmpty()) {
            y += smallMetrics.height();
            painter->setPen(QColor::fromRgba(InvoiceListModel::modifiedLineColor()));
            RowPainting::drawLine(painter, QRect(area.left(), y, area.width(), smallMetrics.height()),
                                  smallMetrics.elidedText(modified, Qt::ElideRight, area.width()), leading);
        }
        break;
    }
    case InvoiceListModel::StatusColumn: {
        const QString label = index.data(Qt::DisplayRole).toString();
        const QColor color = index.data(InvoiceListModel::StatusColorRole).value<QColor>();
        // The label is measured in the regular font but drawn bold. Of the 20 extra pixels the
        // text may use 12, since eliding below keeps back 8, which leaves room for the wider
        // letters.
        const int width = std::min(metrics.horizontalAdvance(label) + 20, area.width());
        QRect chip(0, area.center().y() - lineHeight / 2 - 3, width, lineHeight + 6);
        // The chip is built at x = 0 and then moved to the leading edge; moving keeps its width.
        if (direction == Qt::RightToLeft)
            chip.moveRight(area.right());
        else
            chip.moveLeft(area.left());
        QColor tint = color;
        tint.setAlphaF(0.12);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(chip, 8, 8);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(color);
        RowPainting::drawLine(painter, chip, QFontMetrics(bold).elidedText(label, Qt::ElideRight, chip.width() - 8),
                              Qt::AlignCenter);
        break;
    }
    default: {
        QColor color = index.data(Qt::ForegroundRole).value<QColor>();
        // A model that gives no foreground colour yields an invalid QColor, and the palette's text
        // colour takes its place.
        if (!color.isValid())
            color = option.palette.color(QPalette::Text);
        painter->setPen(color);
        painter->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        RowPainting::drawLine(painter, area, metrics.elidedText(text, Qt::ElideRight, area.width()), leading);
        break;
    }
    }
    painter->restore();
}

// The height fits the buttons or three text lines, whichever is taller: a line height of 20 gives
// max(44, 72) = 72. The actions width allows for all five buttons, 160 + 24 + 16 = 200, even on a
// row that offers four. Text columns ask for at most 320.
QSize InvoiceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    const int height = std::max(kButton + 12, metrics.height() * 3 + 12);
    if (index.column() == InvoiceListModel::ActionsColumn)
        return QSize(5 * kButton + 4 * kGap + 2 * kPad, height);
    return QSize(std::min(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kPad, 320), height);
}

bool InvoiceRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // Acts on release, not on press. Returning true marks the event as handled; other buttons,
    // columns and misses go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && index.column() == InvoiceListModel::ActionsColumn) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (const auto action = actionAt(option.rect, index, mouse->position().toPoint(), option.direction)) {
                Q_EMIT actionTriggered(index, *action);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool InvoiceRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Qt may pass a null event, so it is tested before its position is read.
    if (event && index.column() == InvoiceListModel::ActionsColumn) {
        if (const auto action = actionAt(option.rect, index, event->pos(), option.direction)) {
            QToolTip::showText(event->globalPos(), tooltipOf(*action), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace ledgio
