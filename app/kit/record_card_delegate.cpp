#include "kit/record_card_delegate.h"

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

constexpr int kRowHeight = 76;
constexpr int kOuterX = 8;
constexpr int kOuterY = 4;
constexpr int kPadding = 12;
constexpr int kBadge = 40;
constexpr int kButton = 34;
constexpr int kGap = 10;

// The card inside the row, and the rectangle a logical (left-to-right)
// rectangle takes on screen in the row's direction.
QRect cardRect(const QRect& row)
{
    return row.adjusted(kOuterX, kOuterY, -kOuterX, -kOuterY);
}

QRect place(Qt::LayoutDirection direction, const QRect& row, const QRect& logical)
{
    return QStyle::visualRect(direction, row, logical);
}

}  // namespace

RecordCardDelegate::RecordCardDelegate(QList<Action> actions, QObject* parent)
    : QStyledItemDelegate(parent), m_actions(std::move(actions))
{
}

QRect RecordCardDelegate::actionRect(const QRect& rowRect, Qt::LayoutDirection direction, int action) const
{
    const QRect card = cardRect(rowRect);
    const int count = static_cast<int>(m_actions.size());
    // Buttons sit at the end of the card, in list order.
    const int right = card.right() - kPadding - (count - 1 - action) * (kButton + 4);
    const QRect logical(right - kButton + 1, card.center().y() - kButton / 2, kButton, kButton);
    return place(direction, rowRect, logical);
}

QRect RecordCardDelegate::actionRect(const QStyleOptionViewItem& option, int action) const
{
    return actionRect(option.rect, option.direction, action);
}

QSize RecordCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, kRowHeight);
}

void RecordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);
    const Qt::LayoutDirection dir = option.direction;
    const QRect row = option.rect;
    const QRect card = cardRect(row);
    const QColor accent = index.data(AccentRole).value<QColor>().isValid()
                              ? index.data(AccentRole).value<QColor>()
                              : option.palette.color(QPalette::Highlight);

    QColor tint = accent;
    tint.setAlpha(option.state & QStyle::State_HasFocus ? 46 : 22);
    QColor rim = accent;
    rim.setAlpha(70);
    QPainterPath path;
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
    int textRight = card.right() - kPadding;
    if (!m_actions.isEmpty())
        textRight -= static_cast<int>(m_actions.size()) * (kButton + 4) + kGap;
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
        titleRight = logical.left() - kGap;
    }

    const QRect titleLogical(textLeft, firstTop, std::max(0, titleRight - textLeft), lineHeight);
    const QRect titleRect = place(dir, row, titleLogical);
    painter->setFont(titleFont);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString title = index.data(Qt::DisplayRole).toString();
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
    for (int i = 0; i < m_actions.size(); ++i) {
        const QRect button = actionRect(option, i);
        QColor fill = m_actions[i].color;
        fill.setAlpha(30);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawEllipse(button);
        GlyphIcon::make(m_actions[i].glyph, m_actions[i].color, 48).paint(painter, button.adjusted(7, 7, -7, -7));
    }
    painter->restore();
}

bool RecordCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            for (int i = 0; i < m_actions.size(); ++i) {
                if (actionRect(option, i).contains(mouse->position().toPoint())) {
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
        for (int i = 0; i < m_actions.size(); ++i) {
            if (actionRect(option, i).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), m_actions[i].tooltip, view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace ledgio
