#pragma once

#include <QScrollArea>

class QBoxLayout;

namespace ledgio {

// A frameless scrolling area that asks for the whole size of what it holds:
// it takes that size where the window has it, and scrolls where it has not,
// so that nothing in it is squeezed flat or cut.
class FittingScrollArea : public QScrollArea
{
public:
    FittingScrollArea(QWidget* inner, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The fields of `sheet` scroll on a short window while what stands around
// them (a heading, the buttons) stays in sight: the sheet is marked as
// scrolling itself, a scrolling area takes all the room it can get in
// `column`, and the widget the fields go in is given back.
QWidget* addScrollingFields(QWidget* sheet, QBoxLayout* column);

}  // namespace ledgio
