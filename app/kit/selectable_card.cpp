/*
 * Paints a push button as a card, upright or as a wide row, that fades between an unselected and a
 * selected look. setSelected() records the choice and starts an animation, whose steps move
 * m_progress between 0 and 1 and ask for a repaint; paintEvent() derives nearly all colours and
 * the border width from that number. A click does not select the card by itself: the owner calls
 * setSelected().
 */
#include "kit/selectable_card.h"

#include "kit/glyph_icon.h"
#include "kit/selected_button_accessible.h"
#include "kit/theme.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

namespace ledgio {

namespace {

// Mixes each channel in a straight line, alpha included: from alpha 38 to 255, t = 0.5 gives about
// 146.
QColor blend(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

// Draws text in at most `maxLines` lines inside `box`, the last one cut with an ellipsis.
void drawLines(QPainter& painter, const QString& text, const QRectF& box, int maxLines, Qt::Alignment align)
{
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // The last line allowed takes all the text that is left and shortens it to the width; text
        // that fits is returned whole. With maxLines 2, the first line breaks at a word and the
        // second ends in an ellipsis if more remains.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    qreal y = box.top();
    for (const QString& line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), int(align | Qt::AlignTop), line);
        y += metrics.height();
    }
}

}  // namespace

SelectableCard::SelectableCard(Shape shape, const QString& glyph, const QString& title, const QString& description,
                               const QColor& accent, QWidget* parent)
    : QPushButton(parent),
      m_shape(shape),
      m_glyph(glyph),
      m_title(title),
      m_description(description),
      m_accent(accent),
      m_animation(new QVariantAnimation(this))
{
    installSelectedButtonAccessible();
    setObjectName(QStringLiteral("selectableCard"));
    setCursor(Qt::PointingHandCursor);
    setTexts(title, description);
    setFlat(true);
    // The Column size must agree with sizeHint(), and the fixed positions in paintEvent() are laid
    // out for it.
    if (shape == Shape::Column)
        setFixedSize(200, 220);
    else
        setMinimumHeight(80);
    m_animation->setDuration(180);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void SelectableCard::setTexts(const QString& title, const QString& description)
{
    m_title = title;
    m_description = description;
    setAccessibleName(title);
    setAccessibleDescription(description);
    setToolTip(description.isEmpty() ? title : title + QStringLiteral(" — ") + description);
    update();
}

// Does nothing when the state is already as asked, so repeated calls neither restart the fade nor
// announce a change to screen readers.
void SelectableCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    QAccessible::State selection;
    // The event names the state that changed, not its new value, so this is true for deselecting
    // as well.
    selection.selected = true;
    QAccessibleStateChangeEvent changed(this, selection);
    QAccessible::updateAccessibility(&changed);
    m_animation->stop();
    // Starts from the progress reached so far: a card deselected at 0.6 fades from 0.6 to 0
    // without a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

// The button has no text of its own, so the default hint would be far too small for what
// paintEvent() draws.
QSize SelectableCard::sizeHint() const
{
    return m_shape == Shape::Column ? QSize(200, 220) : QSize(520, 80);
}

void SelectableCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    const double t = m_progress;
    const QColor white(Qt::white);
    const QColor faint(255, 255, 255, 38);
    const QColor background = blend(faint, white, t);
    // A focused card gets a brighter border only in the first half of the fade; from 0.5 on, the
    // blend towards the accent shows with or without focus.
    const QColor borderColour = hasFocus() && t < 0.5 ? QColor(255, 255, 255, 200)
                                                      : blend(QColor(255, 255, 255, 90), m_accent, t);
    const double borderWidth = 1.0 + 1.5 * t;  // 2.5 when selected
    const QColor letters = blend(white, m_accent, t);
    const QColor detail = blend(QColor(255, 255, 255, 210), LedgioTheme::colour(ColourRole::TextSecondary), t);

    // A pen is centred on its path, so the frame moves in by half the border, 1.25 at the full
    // 2.5; otherwise the outer half would be cut off at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(frame, 18, 18);
    painter.fillPath(path, background);
    painter.setPen(QPen(borderColour, borderWidth));
    painter.drawPath(path);

    QFont glyphFont = font();
    QFont titleFont = font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    QFont detailFont = font();
    detailFont.setPointSize(10);

    if (m_shape == Shape::Column) {
        glyphFont.setPointSize(34);
        painter.setFont(glyphFont);
        painter.setPen(letters);
        painter.drawText(QRectF(0, 22, width(), 60), Qt::AlignCenter, m_glyph);
        painter.setFont(titleFont);
        painter.drawText(QRectF(12, 92, width() - 24, 32), Qt::AlignCenter, m_title);
        painter.setFont(detailFont);
        painter.setPen(detail);
        drawLines(painter, m_description, QRectF(14, 128, width() - 28, 44), 2, Qt::AlignHCenter);
        // The tick fades in with the progress, unlike the mark of the wide shape, which switches
        // at once.
        if (t > 0) {
            QColor check = m_accent;
            check.setAlphaF(t);
            GlyphIcon::paint(painter, QRectF(0, 178, width(), 26), QStringLiteral("✓"), check);
        }
        return;
    }

    // The rectangles are mirrored by hand, as a painter's layout direction affects text alignment
    // and not coordinates. At a width of 520 from left to right, the icon spans 18 to 62, the mark
    // 474 to 502 and the text 76 to 460.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal pad = 18;
    const qreal iconWidth = 44;
    const qreal markWidth = 28;
    const QRectF icon(rtl ? width() - pad - iconWidth : pad, 0, iconWidth, height());
    const QRectF mark(rtl ? pad : width() - pad - markWidth, (height() - markWidth) / 2, markWidth, markWidth);
    const qreal textLeft = rtl ? mark.right() + 14 : icon.right() + 14;
    const qreal textRight = rtl ? icon.left() - 14 : mark.left() - 14;
    glyphFont.setPointSize(24);
    painter.setFont(glyphFont);
    painter.setPen(letters);
    painter.drawText(icon, Qt::AlignCenter, m_glyph);
    // The painter follows the layout direction: "left" is the leading side.
    const Qt::Alignment leading = Qt::AlignLeft;
    painter.setFont(titleFont);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    painter.drawText(QRectF(textLeft, 14, textRight - textLeft, titleHeight), int(leading | Qt::AlignVCenter), m_title);
    painter.setFont(detailFont);
    painter.setPen(detail);
    // The box ends 4 pixels above the card's lower edge, but drawLines() ignores its height: the
    // limit of two lines is what bounds the text.
    drawLines(painter, m_description, QRectF(textLeft, 16 + titleHeight, textRight - textLeft, height() - titleHeight - 20),
              2, leading);
    // Follows m_selected and not the progress, so the mark shows the new state from the first
    // repaint.
    if (m_selected) {
        painter.setBrush(m_accent);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(mark);
        GlyphIcon::paint(painter, mark.adjusted(6, 6, -6, -6), QStringLiteral("✓"), Qt::white);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.drawEllipse(mark.adjusted(2, 2, -2, -2));
    }
}

}  // namespace ledgio
