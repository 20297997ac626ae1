#pragma once

#include <QAbstractButton>
#include <QTimer>

namespace ledgio {

// The red round close button of popups and sheets, drawn like a window's
// close button: a cross shows while the mouse is over it. A click closes the
// route that holds it, when that route allows it and after asking about
// unsaved input (Navigator::dismissRoute). Screen readers see a button named
// "Close" in the application's language.
class DesktopWindowCloseButton : public QAbstractButton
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
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void activate();

    bool m_hovered = false;
    QTimer m_tipTimer;
};

}  // namespace ledgio
