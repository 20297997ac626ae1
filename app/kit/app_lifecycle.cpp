/*
 * Reduces Qt's application state and the windows' minimised flags to one shared state. Application
 * state changes and window state events both lead to follow(), which works out the state afresh
 * and passes it to set(), where listeners are told only of real changes.
 */
#include "kit/app_lifecycle.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ledgio {

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle* lifecycle = new AppLifecycle;
    return *lifecycle;
}

AppLifecycle::AppLifecycle()
{
    // The first call of instance() has to come after the application object exists; otherwise
    // nothing is connected and the state moves only through set().
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] { follow(); });
        app->installEventFilter(this);
    }
}

void AppLifecycle::set(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

// The application's state, with a minimised main window counting as paused.
void AppLifecycle::follow()
{
    if (!m_follows)
        return;
    bool minimised = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Window && window->isMinimized())
            minimised = true;
    }
    const Qt::ApplicationState app = QGuiApplication::applicationState();
    // Minimised is tested first, so one minimised main window means paused even while the
    // application is still reported as active.
    if (minimised || app == Qt::ApplicationHidden || app == Qt::ApplicationSuspended)
        set(State::Paused);
    else if (app == Qt::ApplicationActive)
        set(State::Resumed);
    else
        set(State::Inactive);
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget->windowType() == Qt::Window)
            follow();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ledgio
