#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include "kit/choice_button.h"

class QButtonGroup;
class QWidget;

namespace ledgio {

// A row of chips of which exactly one is chosen: the kit's choice buttons
// drawn as rounded chips, the chosen one filled in its colour and the others
// outlined, so that the choice reads at a glance and a screen reader hears
// one single-choice group whose press chooses as a click does.
class ChoiceChips
{
public:
    // An exclusive group owned by `parent`; add each chip to it.
    static QButtonGroup* group(QWidget* parent);
    // One chip in `colour`, with `glyph` before its text when given.
    static ChoiceButton* make(const QString& text, const QColor& colour, QButtonGroup* group, QWidget* parent,
                              const QString& glyph = QString());
};

}  // namespace ledgio
