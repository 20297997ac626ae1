/*
 * Builds a tinted card with an icon, a caption and a figure, where one colour gives the fill, the
 * edge, the icon and the figure. The card is returned, and its still empty figure label is handed
 * out through a pointer for the caller to fill.
 */
#include "institution/screens/figure_card.h"

#include "kit/elided_label.h"
#include "kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ledgio {

// Both `value` and `parent` must be non-null, as they are used without a check. `name` also serves
// as the style selector.
QWidget* figureCard(const QString& name, const QString& label, const QColor& color, const QString& icon,
                     QLabel** value, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    QColor fill = color;
    fill.setAlphaF(0.08);
    QColor edge = color;
    edge.setAlphaF(0.2);
    // The selector keeps the frame off the labels inside. HexArgb is needed to carry the
    // transparency: pure red gives #14ff0000 for the fill and #33ff0000 for the edge.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                .arg(name, fill.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto* glyph = new QLabel(icon, card);
    QFont big = glyph->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    glyph->setFont(big);
    glyph->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    row->addWidget(glyph);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* caption = new ElidedLabel(label, card);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(LedgioTheme::kGreyText).name()));
    *value = new QLabel(card);
    (*value)->setObjectName(name + QStringLiteral("Value"));
    QFont bold = (*value)->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    (*value)->setFont(bold);
    (*value)->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    (*value)->setTextFormat(Qt::PlainText);
    // Figures read left to right: the start side is set, not taken from them.
    (*value)->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                           | (parent->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    column->addWidget(caption);
    column->addWidget(*value);
    // The stretch gives the texts all the width the icon leaves.
    row->addLayout(column, 1);
    return card;
}

}  // namespace ledgio
