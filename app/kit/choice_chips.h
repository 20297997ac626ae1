#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QButtonGroup;
class QRadioButton;
class QWidget;

namespace ledgio {

// A row of chips of which exactly one is chosen: radio buttons drawn as
// rounded chips, the chosen one filled in its colour and the others
// outlined, so that the choice reads at a glance and a screen reader hears
// one single-choice group.
class ChoiceChips
{
public:
    // An exclusive group owned by `parent`; add each chip to it.
    static QButtonGroup* group(QWidget* parent);
    // One chip in `colour`, with `glyph` before its text when given.
    static QRadioButton* make(const QString& text, const QColor& colour, QButtonGroup* group, QWidget* parent,
                              const QString& glyph = QString());
};

}  // namespace ledgio
