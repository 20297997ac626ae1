#pragma once

#include <QFrame>

namespace ledgio {

// A card that opens something: a frame of labels and pictures that acts as
// one button. A click, Space, Return and a screen reader's press all go
// through `click()` and emit `clicked`, so each does what the others do.
// It is reached by Tab and shows a ring while it has the focus; a reader
// hears it as a button named by its accessible name (set by the screen, in
// the screen's language), with a press action. Buttons inside the card keep
// their own clicks.
class PressableFrame : public QFrame
{
    Q_OBJECT

public:
    explicit PressableFrame(QWidget* parent = nullptr);

    // The corner radius of the focus ring, matching the card's own corners.
    void setFocusRingRadius(int radius);

public Q_SLOTS:
    // What a press by any road does; nothing while the card is disabled.
    void click();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_down = false;
    int m_ringRadius = 10;
};

}  // namespace ledgio
