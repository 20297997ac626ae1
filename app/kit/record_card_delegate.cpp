/*
 * Draws a model's rows as cards or headings, and turns clicks and hovers on a card's round buttons
 * into signals and tooltips. Painting, clicks and tooltips all take the buttons from
 * shownActions() and their places from actionRect(), so a button answers exactly where it is
 * drawn. Positions are worked out left to right and mirrored by place() as the last step. Texts,
 * colours and flags are read from the index's roles at each call.
 */
#include "kit/record_card_delegate.h"

#include "kit/chevron_label.h"
#include "kit/glyph_icon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

namespace ledgio {

namespace {

// Sizes in pixels. A row of 76 leaves a card of 76 - 2 * 4 = 68, whose two text lines get (68 -
// 24) / 2 = 22 each.
constexpr int kRowHeight = 76;
constexpr int kOuterX = 8;
constexpr int kOuterY = 4;
constexpr int kPadding = 12;
constexpr int kBadge = 40;
constexpr int kButton = 34;
constexpr int kGap = 10;
constexpr int kChevron = 14;
constexpr int kHeadingHeight = 40;

// The card inside the row, and the rectangle a logical (left-to-right)
// rectangle takes on screen in the row's direction.
QRect cardRect(const QRect& row)
{
    return row.adjusted(kOuterX, kOuterY, -kOuterX, -kOuterY);
}

// Mirrors within the whole row, not the card; since the card's side margins are equal, the result
// still lies inside it. Call it once per rectangle, as a second call would mirror it back.
QRect place(Qt::LayoutDirection direction, const QRect& row, const QRect& logical)
{
    return QStyle::visualRect(direction, row, logical);
}

}  // namespace

RecordCardDelegate::RecordCardDelegate(QList<Action> actions, QObject* parent)
    : QStyledItemDelegate(parent), m_actions(std::move(actions))
{
}

QRect RecordCardDelegate::slotRect(const QRect& rowRect, Qt::LayoutDirection direction, int slot, int count,
                                   bool chevron) const
{
    const QRect card = cardRect(rowRect);
    // Buttons sit at the end of the card, in list order, before the chevron.
    const int end = card.right() - kPadding - (chevron ? kChevron + kGap / 2 : 0);
    // QRect::right() is the last pixel inside, hence the + 1 below. In a row from 0 to 399 without
    // a chevron, `end` is 379: of two buttons, slot 1 takes 346 to 379 and slot 0 takes 308 to
    // 341. Right to left, slot 1 lands at 20 to 53.
    const int right = end - (count - 1 - slot) * (kButton + 4);
    const QRect logical(right - kButton + 1, card.center().y() - kButton / 2, kButton, kButton);
    return place(direction, rowRect, logical);
}

// Takes the action's index as its slot among all actions and leaves no room for a chevron, so it
// fits only cards that show the full list without one. For other rows use the overload that takes
// the index.
QRect RecordCardDelegate::actionRect(const QRect& rowRect, Qt::LayoutDirection direction, int action) const
{
    return slotRect(rowRect, direction, action, static_cast<int>(m_actions.size()), false);
}

// Lists the actions a row offers, in the order of their slots. Without the role it is all of them;
// an empty list in the role means no buttons. Indexes out of range are dropped: with three
// actions, {2, 7, 0} gives {2, 0}. An action should be listed once, because its slot is looked up
// by its first place in the list.
QList<int> RecordCardDelegate::shownActions(const QModelIndex& index) const
{
    const QVariant shown = index.data(ShownActionsRole);
    if (!shown.isValid()) {
        QList<int> all;
        for (int i = 0; i < m_actions.size(); ++i)
            all << i;
        return all;
    }
    QList<int> offered;
    for (int action : shown.value<QList<int>>()) {
        if (action >= 0 && action < m_actions.size())
            offered << action;
    }
    return offered;
}

QRect RecordCardDelegate::actionRect(const QRect& rowRect, Qt::LayoutDirection direction, const QModelIndex& index,
                                     int action) const
{
    // Headings and actions that aren't shown get an empty rectangle, which contains no point, so
    // they can't be hit.
    if (index.data(HeadingRole).toBool())
        return {};
    const QList<int> shown = shownActions(index);
    // From action to slot: when {2, 0} is shown, action 2 sits in slot 0.
    const int slot = static_cast<int>(shown.indexOf(action));
    if (slot < 0)
        return {};
    return slotRect(rowRect, direction, slot, static_cast<int>(shown.size()), index.data(ChevronRole).toBool());
}

QRect RecordCardDelegate::actionRect(const QStyleOptionViewItem& option, int action) const
{
    return actionRect(option.rect, option.direction, action);
}

QSize RecordCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A list stretches each row to its width; asking for more would push
    // the buttons at the end out of sight.
    Q_UNUSED(option);
    return QSize(kBadge + 2 * kPadding, index.data(HeadingRole).toBool() ? kHeadingHeight : kRowHeight);
}

void RecordCardDelegate::paintHeading(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    painter->save();
    QFont bold = option.font;
    bold.setBold(true);
    // Scaling needs a font with a point size; pointSizeF() is -1 for one sized in pixels.
    bold.setPointSizeF(option.font.pointSizeF() * 1.1);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    // The 8 pixels come off the top only, which sets the heading nearer to the cards below it than
    // to those above.
    const QRect text = option.rect.adjusted(kOuterX + 4, 8, -kOuterX - 4, 0);
    const Qt::Alignment side = option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | side,
                      QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    // A heading has no card to tint, so a line under the text shows the focus.
    if (option.state & QStyle::State_HasFocus) {
        QColor line = option.palette.color(QPalette::Highlight);
        painter->setPen(QPen(line, 2));
        painter->drawLine(text.bottomLeft(), text.bottomRight());
    }
    painter->restore();
}

void RecordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (index.data(HeadingRole).toBool()) {
        paintHeading(painter, option, index);
        return;
    }
    // The view uses the same painter for its other rows, so pen, font and opacity must be restored
    // before returning.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);
    const bool enabled = option.state & QStyle::State_Enabled;
    // The opacity holds for all that is drawn after it. A disabled row that is also faded gets
    // 0.45, not both.
    if (!enabled)
        painter->setOpacity(0.45);
    else if (index.data(FadedRole).toBool())
        painter->setOpacity(0.7);
    const Qt::LayoutDirection dir = option.direction;
    const QRect row = option.rect;
    const QRect card = cardRect(row);
    // A missing or invalid accent falls back to the palette's highlight colour.
    const QColor accent = index.data(AccentRole).value<QColor>().isValid()
                              ? index.data(AccentRole).value<QColor>()
                              : option.palette.color(QPalette::Highlight);

    QColor tint = accent;
    // The stronger tint is a card's only sign of focus.
    tint.setAlpha(option.state & QStyle::State_HasFocus ? 46 : 22);
    QColor rim = accent;
    rim.setAlpha(70);
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel rim on whole pixels, so it stays sharp. The opaque
    // base goes under the tint to keep the view's background from showing through.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(path, option.palette.color(QPalette::Base));
    painter->fillPath(path, tint);
    painter->setPen(QPen(rim, 1));
    painter->drawPath(path);

    // Badge.
    const QRect badgeLogical(card.left() + kPadding, card.center().y() - kBadge / 2, kBadge, kBadge);
    const QRect badge = place(dir, row, badgeLogical);
    QColor badgeFill = accent;
    badgeFill.setAlpha(40);
    painter->setPen(Qt::NoPen);
    painter->setBrush(badgeFill);
    painter->drawEllipse(badge);
    const QString glyph = index.data(GlyphRole).toString();
    if (!glyph.isEmpty())
        GlyphIcon::make(glyph, accent, 48).paint(painter, badge.adjusted(8, 8, -8, -8));

    // Text area between the badge and the buttons.
    const int textLeft = badgeLogical.right() + 1 + kGap;
    const QList<int> shown = shownActions(index);
    const bool chevron = index.data(ChevronRole).toBool();
    // Must reserve the same room as slotRect(). In a row from 0 to 399 with a chevron and two
    // buttons, textRight goes from 379 to 360 and then to 360 - (2 * 38 + 10) = 274, while the
    // first button starts at 289.
    int textRight = card.right() - kPadding;
    if (chevron)
        textRight -= kChevron + kGap / 2;
    if (!shown.isEmpty())
        textRight -= static_cast<int>(shown.size()) * (kButton + 4) + kGap;
    const int firstTop = card.top() + 12;
    const int lineHeight = (card.height() - 24) / 2;

    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    QFont smallFont = option.font;
    smallFont.setPointSizeF(option.font.pointSizeF() * 0.85);

    // Trailing figure or pill at the end of the first line.
    int titleRight = textRight;
    const QString trailing = index.data(TrailingRole).toString();
    if (!trailing.isEmpty()) {
        const bool pill = index.data(TrailingPillRole).toBool();
        QFont trailingFont = pill ? smallFont : option.font;
        trailingFont.setBold(true);
        const QFontMetrics fm(trailingFont);
        // The trailing text is measured and drawn in full, never cut; the title gives way to it. A
        // pill adds 8 pixels on each side.
        const int width = fm.horizontalAdvance(trailing) + (pill ? 16 : 0);
        const QRect logical(textRight - width + 1, firstTop, width, lineHeight);
        const QRect onScreen = place(dir, row, logical);
        QColor color = index.data(TrailingColorRole).value<QColor>();
        if (!color.isValid())
            color = accent;
        if (pill) {
            QColor fill = color;
            fill.setAlpha(36);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(onScreen.adjusted(0, 3, 0, -3), 9, 9);
        }
        painter->setFont(trailingFont);
        painter->setPen(color);
        painter->drawText(onScreen, Qt::AlignCenter, trailing);
        // Only the title is shortened; the detail line below still runs to textRight.
        titleRight = logical.left() - kGap;
    }

    // In a narrow row the right edge can fall before the left, so the width is held at 0 or more.
    const QRect titleLogical(textLeft, firstTop, std::max(0, titleRight - textLeft), lineHeight);
    const QRect titleRect = place(dir, row, titleLogical);
    painter->setFont(titleFont);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString title = index.data(Qt::DisplayRole).toString();
    // The painter has the row's direction, so without AlignAbsolute the side picked here would be
    // mirrored once more.
    painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                      QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));

    const QRect detailLogical(textLeft, firstTop + lineHeight, std::max(0, textRight - textLeft), lineHeight);
    const QRect detailRect = place(dir, row, detailLogical);
    painter->setFont(smallFont);
    painter->setPen(accent);
    painter->drawText(detailRect, Qt::AlignVCenter | Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                      QFontMetrics(smallFont).elidedText(index.data(DetailRole).toString(), Qt::ElideRight,
                                                          detailRect.width()));

    // Buttons.
    for (int i : shown) {
        // Already mirrored by actionRect(), so it must not go through place() again.
        const QRect button = actionRect(row, dir, index, i);
        QColor fill = m_actions[i].color;
        fill.setAlpha(30);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawEllipse(button);
        GlyphIcon::make(m_actions[i].glyph, m_actions[i].color, 48).paint(painter, button.adjusted(7, 7, -7, -7));
    }

    // The chevron points the way the user reads.
    if (chevron) {
        const QRect logical(card.right() - kPadding - kChevron + 1, card.top(), kChevron, card.height());
        // Mirroring moves the rectangle to the other end but doesn't turn the shape, so the
        // direction is passed as well.
        paintChevron(*painter, QRectF(place(dir, row, logical)), dir, option.palette.color(QPalette::PlaceholderText));
    }
    painter->restore();
}

bool RecordCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // Both the view's state and the item's own flag must allow it; otherwise the event goes to the
    // base like one beside the buttons.
    const bool enabled = (option.state & QStyle::State_Enabled) && (index.flags() & Qt::ItemIsEnabled);
    if (event->type() == QEvent::MouseButtonRelease && enabled) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            for (int i : shownActions(index)) {
                if (actionRect(option.rect, option.direction, index, i).contains(mouse->position().toPoint())) {
                    // Sends the index into the action list, not the slot, so receivers needn't
                    // know which buttons the row shows.
                    Q_EMIT actionTriggered(index, i);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RecordCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip) {
        // Enabled or not isn't checked here, so the buttons of a disabled row still explain
        // themselves.
        for (int i : shownActions(index)) {
            if (actionRect(option.rect, option.direction, index, i).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), m_actions[i].tooltip, view);
                return true;
            }
        }
    }
    // Away from the buttons the base shows the tooltip the model gives for the row, if it has one.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace ledgio
