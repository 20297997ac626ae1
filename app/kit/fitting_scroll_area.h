#pragma once

#include <QScrollArea>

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

}  // namespace ledgio
