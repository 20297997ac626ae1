/*
 * Draws and answers for two kinds of cell, told apart by RowRoles::Actions: cells of buttons and
 * cells of text. Painting, clicks and tooltips all take the buttons' places from actionRect(),
 * directly or through actionAt(), so a button is hit where it is drawn. For text cells,
 * wholeWidth() repeats the sums of paint() without drawing; sizeHint() uses it to ask for a width
 * and helpEvent() to tell whether the text was cut. A change to the layout in paint() therefore
 * has to be made in wholeWidth() as well.
 */
#include "kit/record_row_delegate.h"

#include "kit/glyph_icon.h"
#include "kit/theme.h"

#include "kit/row_roles.h"
#include "kit/row_painting.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace ledgio {

namespace {

constexpr int kButton = 30;
constexpr int kGap = 6;
constexpr int kBadge = 32;
constexpr int kPad = 8;
const QColor kDeleteColor(LedgioTheme::rgb(ColourRole::DangerText));

}  // namespace

RecordRowDelegate::RecordRowDelegate(QString editText, QString deleteText, QObject* parent)
    : QStyledItemDelegate(parent), m_editText(std::move(editText)), m_deleteText(std::move(deleteText))
{
}

// The edit text can stay empty: with m_withEdit false, actionAt() never answers Edit, so its
// tooltip is never shown.
RecordRowDelegate* RecordRowDelegate::deleteOnly(QString deleteText, QObject* parent)
{
    auto* delegate = new RecordRowDelegate(QString(), std::move(deleteText), parent);
    delegate->m_withEdit = false;
    return delegate;
}

// Places a button by its slot: edit is 0 and delete 1 of two, or delete is 0 of one. Without edit,
// asking for the edit button gives an empty rectangle, which contains no point.
QRect RecordRowDelegate::actionRect(const QRect& cell, Action action, Qt::LayoutDirection direction, bool withEdit)
{
    if (!withEdit) {
        if (action != Action::Delete)
            return {};
        return RowPainting::buttonRect(cell, 0, 1, kButton, kGap, direction);
    }
    return RowPainting::buttonRect(cell, action == Action::Edit ? 0 : 1, 2, kButton, kGap, direction);
}

// Tests the same rectangles paint() uses, so `withEdit` must be the value the cell was painted
// with; otherwise a lone delete button would be looked for at the second of two places. A point in
// the gap between the buttons gives None.
RecordRowDelegate::Action RecordRowDelegate::actionAt(const QRect& cell, const QPoint& point,
                                                      Qt::LayoutDirection direction, bool withEdit)
{
    if (withEdit && actionRect(cell, Action::Edit, direction).contains(point))
        return Action::Edit;
    if (actionRect(cell, Action::Delete, direction, withEdit).contains(point))
        return Action::Delete;
    return Action::None;
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only this copy carries the model's font; `option` keeps the view's own, used below for the
    // badge, the tag and the grey line.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    RowPainting::beginCell(painter, base);
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    QRect area = option.rect.adjusted(kPad, 2, -kPad, -2);

    if (index.data(RowRoles::Actions).toBool()) {
        for (const Action action : {Action::Edit, Action::Delete}) {
            if (action == Action::Edit && !m_withEdit)
                continue;
            const QRect r = actionRect(option.rect, action, direction, m_withEdit);
            RowPainting::drawGlyphButton(painter, r,
                                         action == Action::Edit ? QStringLiteral("✎") : QStringLiteral("🗑"),
                                         action == Action::Edit ? LedgioTheme::colour(ColourRole::InfoText) : kDeleteColor);
        }
        // Both ways out of paint() end in restore(). A new early return needs it too, or this
        // cell's pen, brush and font would carry over to the next.
        painter->restore();
        return;
    }

    const QVariant badge = index.data(RowRoles::Badge);
    if (badge.isValid()) {
        // QRect::right() is the last column inside the rectangle, hence the + 1: with area.right()
        // at 199 the circle starts at 168 and covers 168 to 199.
        QRect circle(rtl ? area.right() - kBadge + 1 : area.left(), area.center().y() - kBadge / 2 + 1, kBadge,
                     kBadge);
        QColor color = index.data(RowRoles::BadgeColor).value<QColor>();
        if (!color.isValid())
            color = option.palette.color(QPalette::Highlight);
        QColor tint = color;
        tint.setAlpha(36);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawEllipse(circle);
        painter->setPen(color);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        const QString glyph = badge.toString();
        // An arrow or a tick is drawn: the bundled fonts have none.
        if (GlyphIcon::isDrawn(glyph)) {
            GlyphIcon::paint(*painter, QRectF(circle).adjusted(8, 8, -8, -8), glyph, color);
        } else if (!glyph.isEmpty() && glyph.at(0).isHighSurrogate()) {
            // A pictograph, as an icon of the text's size drawn once: a
            // colour emoji is decoded from its font at every drawing, for
            // every row in sight.
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            // The side is in logical pixels and the icon is made in device pixels: a side of 20 at
            // a ratio of 1.5 is made 30 wide and still drawn 20 wide, which keeps it sharp.
            const int side = qRound(QFontInfo(bold).pixelSize() / GlyphIcon::kGlyphShare);
            const QPixmap drawn =
                    GlyphIcon::make(glyph, color, qRound(side * ratio)).pixmap(QSize(side, side), ratio);
            painter->drawPixmap(QRectF(QPointF(circle.center()) - QPointF(side, side) / 2.0 + QPointF(0.5, 0.5),
                                       QSizeF(side, side)),
                                drawn, QRectF(drawn.rect()));
        } else {
            painter->drawText(circle, Qt::AlignCenter, glyph);
        }
        if (rtl)
            area.setRight(circle.left() - kPad);
        else
            area.setLeft(circle.right() + kPad);
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    const QString sub = index.data(RowRoles::SubText).toString();
    const QString tag = index.data(RowRoles::Tag).toString();
    QColor color = index.data(Qt::ForegroundRole).value<QColor>();
    if (!color.isValid())
        color = option.palette.color(QPalette::Text);
    const QVariant alignValue = index.data(Qt::TextAlignmentRole);
    // Only the horizontal part of the model's alignment is kept, as y places the lines vertically.
    // With none given, the text starts at the reading side: visualAlignment() swaps left and right
    // in a right-to-left layout.
    const Qt::Alignment horizontal =
        alignValue.isValid() ? Qt::Alignment(alignValue.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeading;

    const QFont font = base.font;
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const int lines = sub.isEmpty() ? 1 : 2;
    // The lines are centred as one block: with a line height of 16, the value starts 16 above the
    // centre when there is a grey line and 8 above it when there is none.
    int y = area.center().y() - (lines * lineHeight) / 2;
    QRect mainLine(area.left(), y, area.width(), lineHeight);

    QRect tagRect;
    QString tagShown;
    if (!tag.isEmpty()) {
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        const QFontMetrics tagMetrics(small);
        // The tag takes its width first and the value gives way: in an area 200 wide, a tag with
        // an advance of 40 takes 54, which leaves the value at most 140 after the gap of 6.
        const int tagWidth = std::min(tagMetrics.horizontalAdvance(tag) + 14, area.width());
        // Whole advances are rounded down: a little slack keeps a tag that
        // fits from being cut.
        tagShown = tagMetrics.elidedText(tag, Qt::ElideRight, tagWidth - 12);
        // The same slack as the tag: a name that fits is not cut.
        const int textWidth =
            std::min(metrics.horizontalAdvance(text) + 2, std::max(0, area.width() - tagWidth - kGap));
        if (text.isEmpty()) {
            tagRect = QRect(rtl ? area.right() - tagWidth + 1 : area.left(), y, tagWidth, lineHeight);
        } else {
            tagRect = QRect(rtl ? area.right() - textWidth - kGap - tagWidth + 1 : area.left() + textWidth + kGap, y,
                            tagWidth, lineHeight);
            // setWidth() keeps the left edge, so in a right-to-left layout the line is then moved
            // back against the right edge of the area.
            mainLine.setWidth(textWidth);
            if (rtl)
                mainLine.moveRight(area.right());
        }
        QColor tagColor = index.data(RowRoles::TagColor).value<QColor>();
        if (!tagColor.isValid())
            tagColor = LedgioTheme::colour(ColourRole::DangerText);
        QColor tint = tagColor;
        tint.setAlpha(30);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(tagRect, 6, 6);
        painter->setPen(tagColor);
        painter->setFont(small);
        RowPainting::drawLine(painter, tagRect, tagShown, Qt::AlignCenter);
        painter->setFont(option.font);
    }

    if (!text.isEmpty()) {
        painter->setPen(color);
        painter->setFont(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, mainLine.width());
        RowPainting::drawLine(painter, mainLine, shown,
                              QStyle::visualAlignment(direction, horizontal | Qt::AlignVCenter));
    }
    if (!sub.isEmpty()) {
        QRect subLine(area.left(), y + lineHeight, area.width(), lineHeight);
        const QFontMetrics subMetrics(option.font);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        RowPainting::drawLine(painter, subLine, subMetrics.elidedText(sub, Qt::ElideRight, subLine.width()),
                              QStyle::visualAlignment(direction, horizontal | Qt::AlignVCenter));
    }
    painter->restore();
}

// A value of 100 and a tag of 40 make 160 with the tag's 14 and the gap of 6; the padding brings
// that to 176 and a badge to 216. The grey line runs under both value and tag, so the wider of the
// two lines counts. The sum is rounded up, since a lost fraction could cut the text.
int RecordRowDelegate::wholeWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Measured in the font the cell is drawn in, to the fraction of a pixel:
    // a text measured in whole pixels comes out a little short and is cut.
    QStyleOptionViewItem drawn = option;
    initStyleOption(&drawn, index);
    const QFontMetricsF metrics(drawn.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString tag = index.data(RowRoles::Tag).toString();
    qreal width = metrics.horizontalAdvance(text);
    if (!tag.isEmpty())
        width += metrics.horizontalAdvance(tag) + 14 + kGap;
    const QString sub = index.data(RowRoles::SubText).toString();
    if (!sub.isEmpty())
        width = std::max(width, QFontMetricsF(option.font).horizontalAdvance(sub));
    width += 2 * kPad;
    if (index.data(RowRoles::Badge).isValid())
        width += kBadge + kPad;
    return static_cast<int>(std::ceil(width));
}

// The height is at least 44, the badge plus 12, and grows with the view's font: a line height of
// 16 gives 46. An actions cell asks for a width of 82 with both buttons and 46 with one. A text
// cell asks for no more than 320, however long its text.
QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    const int height = std::max(kBadge + 12, metrics.height() * 2 + 14);
    if (index.data(RowRoles::Actions).toBool())
        return QSize(m_withEdit ? 2 * kButton + kGap + 2 * kPad : kButton + 2 * kPad, height);
    return QSize(std::min(wholeWidth(option, index), 320), height);
}

bool RecordRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // The mouse position and option.rect are in the same coordinates, so actionAt() can compare
    // them directly. Returning true marks the release as handled; one that falls between the
    // buttons goes on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && index.data(RowRoles::Actions).toBool()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            switch (actionAt(option.rect, mouse->position().toPoint(), option.direction, m_withEdit)) {
            case Action::Edit:
                Q_EMIT editRequested(index);
                return true;
            case Action::Delete:
                Q_EMIT deleteRequested(index);
                return true;
            case Action::None:
                break;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RecordRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event && index.data(RowRoles::Actions).toBool()) {
        switch (actionAt(option.rect, event->pos(), option.direction, m_withEdit)) {
        case Action::Edit:
            QToolTip::showText(event->globalPos(), m_editText, view);
            return true;
        case Action::Delete:
            QToolTip::showText(event->globalPos(), m_deleteText, view);
            return true;
        case Action::None:
            break;
        }
    }
    // A tooltip given by the model comes first: such a cell goes to the base class, as does a cell
    // whose texts fit.
    if (event && event->type() == QEvent::ToolTip && !index.data(RowRoles::Actions).toBool()
        && !index.data(Qt::ToolTipRole).isValid() && wholeWidth(option, index) > option.rect.width()) {
        // A cell too narrow for its text shows it whole under the pointer.
        QString whole = index.data(Qt::DisplayRole).toString();
        const QString sub = index.data(RowRoles::SubText).toString();
        if (!sub.isEmpty())
            whole += QLatin1Char('\n') + sub;
        if (!whole.isEmpty()) {
            // Passing the cell's rectangle makes the tooltip go away once the pointer leaves it.
            QToolTip::showText(event->globalPos(), whole, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace ledgio
