#pragma once

#include <QLabel>

namespace ledgio {

// The "go on" chevron at the end of a row: it points to the end side, to the
// left in right-to-left layout, and turns when the layout direction changes.
class ChevronLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ChevronLabel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pointToEnd();
};

}  // namespace ledgio
