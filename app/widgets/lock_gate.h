#pragma once

#include "widgets/app_lifecycle.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ledgio {

class AppState;

// Puts the computer user's authentication in front of the screen it guards
// while the app lock is on: locked at start, when the application is paused
// and when the lock is switched on; asks after start, on resume and on the
// lock screen's button. While locked the guarded screen does not exist, so
// unlocking builds a new one.
class LockGate : public QWidget
{
    Q_OBJECT

public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    LockGate(AppState& state, Builder buildChild, QWidget* parent = nullptr);

    bool isLocked() const { return m_locked; }
    bool isAuthenticating() const { return m_authenticating; }
    // The guarded screen, or null while the lock screen shows.
    QWidget* child() const { return m_child; }
    bool showsLockScreen() const;

    // One request to the user; does nothing while another is open.
    QCoro::Task<> authenticate();

private:
    QCoro::Task<> checkOnStart();
    void onStateChanged();
    void onLifecycle(AppLifecycle::State state);
    void refresh();
    QWidget* buildLockScreen();

    AppState& m_state;
    Builder m_build;
    bool m_locked = true;
    bool m_authenticating = false;
    bool m_lastSeenLock = false;
    QPointer<QWidget> m_child;
    QWidget* m_lockScreen = nullptr;
    QPushButton* m_unlock = nullptr;
    QProgressBar* m_busy = nullptr;
};

}  // namespace ledgio
