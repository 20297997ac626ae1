#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace ledgio {

// Runs an action when the left button is held down on a widget for a while
// without moving off it: the desktop form of a long press.
class PressAndHold : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 500;

    // Watches `target`; the watcher lives as long as it does.
    static PressAndHold* attach(QWidget* target, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PressAndHold(QWidget* target, std::function<void()> action);

    std::function<void()> m_action;
    QTimer m_timer;
};

}  // namespace ledgio
