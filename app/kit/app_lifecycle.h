#pragma once

#include <QObject>

namespace ledgio {

// Where the application stands with the user: in front (resumed), behind
// another application (inactive), or minimised or hidden (paused). Screens
// listen to changes; tests set the state themselves.
class AppLifecycle : public QObject
{
    Q_OBJECT

public:
    enum class State { Resumed, Inactive, Paused };
    Q_ENUM(State)

    static AppLifecycle& instance();

    State state() const { return m_state; }
    // Announces the state when it differs from the present one.
    void set(State state);
    // Whether the state follows the system's (on by default); tests turn it
    // off and set the state themselves.
    void setFollowsSystem(bool follows) { m_follows = follows; }

Q_SIGNALS:
    void stateChanged(ledgio::AppLifecycle::State state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppLifecycle();
    void follow();

    State m_state = State::Resumed;
    bool m_follows = true;
};

}  // namespace ledgio
