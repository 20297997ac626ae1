#pragma once

#include "core/platform/local_auth.h"
#include "kit/app_lifecycle.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ledgio {

class AppState;
class Navigator;

// Puts the computer user's authentication in front of the screen it guards
// while the app lock is on: locked at start, when the application is paused
// and when the lock is switched on; asks after start, on resume and on the
// lock screen's button. The guarded screen is built at the first unlock;
// while locked it is hidden and disabled, not destroyed, so what the user
// was typing is still there afterwards. Nothing else in the window shows or
// takes input: the routes over the window are hidden and new ones wait
// (Navigator::setBlocked), message bars go, and the window's dialogs are
// hidden; all but the message bars come back once the user is.
class LockGate : public QWidget
{
    Q_OBJECT

public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    LockGate(AppState& state, Builder buildChild, QWidget* parent = nullptr);
    ~LockGate() override;

    // How one request to the user ended for the lock: `opens` when the
    // user proved who they are, and on a computer without any means of
    // authentication (which is never locked out); `outcome` is none when
    // the computer has no means at all and nobody was asked.
    struct Proof
    {
        bool opens = false;
        std::optional<LocalAuthOutcome> outcome;
    };
    // Asks the computer's user, as the lock screen does.
    static QCoro::Task<Proof> proveUser(QString reason);

    bool isLocked() const { return m_locked; }
    bool isAuthenticating() const { return m_authenticating; }
    // The guarded screen (hidden while the lock screen shows), or null
    // before the first unlock.
    QWidget* child() const { return m_child; }
    bool showsLockScreen() const;

    // One request to the user; does nothing while another is open.
    QCoro::Task<> authenticate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> checkOnStart();
    void onStateChanged();
    void onLifecycle(AppLifecycle::State state);
    void refresh();
    void retext();
    QWidget* buildLockScreen();
    // Hides what lies over the window while the lock screen shows, and
    // brings back its dialogs afterwards.
    void coverWindow();
    void uncoverWindow();
    void removeMessageBars();

    AppState& m_state;
    Builder m_build;
    bool m_locked = true;
    bool m_authenticating = false;
    bool m_lastSeenLock = false;
    QPointer<QWidget> m_child;
    QWidget* m_lockScreen = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_unlock = nullptr;
    QProgressBar* m_busy = nullptr;
    QString m_builtLanguage;
    bool m_covering = false;
    bool m_sweepQueued = false;
    QPointer<QWidget> m_coveredWindow;
    QPointer<Navigator> m_blockedNavigator;
    QList<QPointer<QDialog>> m_hiddenDialogs;
};

}  // namespace ledgio
