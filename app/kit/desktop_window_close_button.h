#pragma once

#include <QTimer>
#include <QWidget>

namespace ledgio {

// The red round close button of popups and sheets, drawn like a window's
// close button: a cross shows while the mouse is over it. A click closes the
// route that holds it, when that route allows it and after asking about
// unsaved input (Navigator::dismissRoute).
class DesktopWindowCloseButton : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopWindowCloseButton(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void activate();

    bool m_hovered = false;
    QTimer m_tipTimer;
};

}  // namespace ledgio
