/*
 * Starts a single-shot timer at a left press on the watched widget and runs the action unless a
 * move outside, a release, a leave or a hide stops it first.
 */
#include "kit/press_and_hold.h"

#include <QMouseEvent>
#include <QWidget>

namespace ledgio {

PressAndHold::PressAndHold(QWidget* target, std::function<void()> action)
    : QObject(target), m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kHoldMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_action)
            m_action();
    });
    target->installEventFilter(this);
}

PressAndHold* PressAndHold::attach(QWidget* target, std::function<void()> action)
{
    return new PressAndHold(target, std::move(action));
}

bool PressAndHold::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_timer.start();
        break;
    case QEvent::MouseMove:
        // Both position and rect() are in the widget's own coordinates. Moving back inside doesn't
        // restart the timer; that takes a new press.
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget && !widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            m_timer.stop();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
    case QEvent::Hide:
        m_timer.stop();
        break;
    default:
        break;
    }
    // The base returns false, so the target still handles its events itself.
    return QObject::eventFilter(watched, event);
}

}  // namespace ledgio
