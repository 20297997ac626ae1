/*
 * Builds single-choice chips: each one is a choice button styled in its own colour, with an icon
 * that follows its checked state, and it joins the group handed in. The group comes first, since a
 * chip is added to it without a null check.
 */
#include "kit/choice_chips.h"

#include "kit/glyph_icon.h"
#include "kit/theme.h"

#include <QButtonGroup>

namespace ledgio {

QButtonGroup* ChoiceChips::group(QWidget* parent)
{
    return ChoiceButton::exclusiveGroup(parent);
}

ChoiceButton* ChoiceChips::make(const QString& text, const QColor& colour, QButtonGroup* group, QWidget* parent,
                                const QString& glyph)
{
    auto* chip = new ChoiceButton(text, parent, ChoiceButton::Kind::Chip);
    // Each %1 becomes the colour as #rrggbb, so an alpha value is dropped; the @ names are left in
    // the text for setSheet.
    LedgioTheme::setSheet(chip, QStringLiteral("QPushButton { background: @card; color: @ink; border: 1px solid @fieldBorder;"
                                       " border-radius: 8px; padding: 7px 10px; }"
                                       "QPushButton:focus { border: 2px solid %1; }"
                                       "QPushButton:checked { background: %1; color: white; border: 2px solid %1;"
                                       " font-weight: bold; }")
                                .arg(colour.name()));
    if (!glyph.isEmpty()) {
        // The glyph in the chip's colour on the outline, white on the fill.
        const QIcon outlined = GlyphIcon::make(glyph, colour);
        const QIcon filled = GlyphIcon::make(glyph, Qt::white);
        chip->setIcon(outlined);
        // Both icons are made once and captured by the handler, so a toggle only swaps them. The
        // outlined one is set beforehand because an unchecked chip has sent no signal yet.
        QObject::connect(chip, &QAbstractButton::toggled, chip,
                         [chip, outlined, filled](bool on) { chip->setIcon(on ? filled : outlined); });
    }
    group->addButton(chip);
    return chip;
}

}  // namespace ledgio
