#include "kit/choice_chips.h"

#include "kit/glyph_icon.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace ledgio {

QButtonGroup* ChoiceChips::group(QWidget* parent)
{
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    return group;
}

QRadioButton* ChoiceChips::make(const QString& text, const QColor& colour, QButtonGroup* group, QWidget* parent,
                                const QString& glyph)
{
    auto* chip = new QRadioButton(text, parent);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QRadioButton { background: white; color: #37474F; border: 1px solid #B0BEC5;"
                                       " border-radius: 8px; padding: 7px 10px; spacing: 0px; }"
                                       "QRadioButton::indicator { width: 0px; height: 0px; border: none; background: transparent; image: none; }"
                                       "QRadioButton:focus { border: 2px solid %1; }"
                                       "QRadioButton:checked { background: %1; color: white; border: 2px solid %1;"
                                       " font-weight: bold; }")
                                .arg(colour.name()));
    if (!glyph.isEmpty()) {
        // The glyph in the chip's colour on the outline, white on the fill.
        const QIcon outlined = GlyphIcon::make(glyph, colour);
        const QIcon filled = GlyphIcon::make(glyph, Qt::white);
        chip->setIcon(outlined);
        QObject::connect(chip, &QRadioButton::toggled, chip,
                         [chip, outlined, filled](bool on) { chip->setIcon(on ? filled : outlined); });
    }
    group->addButton(chip);
    return chip;
}

}  // namespace ledgio
