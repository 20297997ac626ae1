/*
 * Gives a widget the shared card look through a style sheet, filling in the palette's or the
 * theme's colours where none are passed.
 */
#include "documents/screens/inst_card.h"
#include "kit/theme.h"

#include <QPalette>
#include <QWidget>

namespace ledgio {

void instCard(QWidget* card, std::optional<QColor> border, std::optional<QColor> color, int radius)
{
    if (!card)
        return;
    // The style is bound to this name so that widgets inside the card do not take it; a name
    // already set is kept.
    if (card->objectName().isEmpty())
        card->setObjectName(QStringLiteral("instCard"));
    const QColor fill = color.value_or(card->palette().color(QPalette::Base));
    const QColor edge = border.value_or(LedgioTheme::colour(ColourRole::Border));
    // A plain QWidget paints no style sheet background without this.
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-bottom: 2px solid %4;"
                                       " border-radius: %5px; }")
                                .arg(card->objectName(), fill.name(QColor::HexArgb), edge.name(QColor::HexArgb),
                                     QColor(0, 0, 0, 30).name(QColor::HexArgb))
                                .arg(radius));
}

}  // namespace ledgio
