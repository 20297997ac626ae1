#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace ledgio {

class AppState;

// The root screen: follows the application state and shows the first screen
// for who is signed in and in which role, with the theme, language and
// direction of the state.
class LedgioApp : public QWidget
{
    Q_OBJECT

public:
    explicit LedgioApp(AppState& state, QWidget* parent = nullptr);

    AppState& state() const { return m_state; }
    // The name of the screen now shown.
    QString currentScreen() const { return m_screenName; }
    QWidget* currentPage() const { return m_page; }

    // Which first screen the state calls for.
    static QString screenFor(const AppState& state);

    // The home window opened right after the first choice of an account type
    // comes without the lock gate; the gate applies from the next start.
    void openNextHomeWithoutLockGate() { m_homeWithoutGate = true; }
    // The root screen that holds `widget`, or nullptr.
    static LedgioApp* of(const QWidget* widget);

private:
    void rebuild();
    QWidget* buildPage(const QString& screen);

    AppState& m_state;
    QPointer<QWidget> m_page;
    QString m_screenName;
    QString m_builtFor;  // language and theme the page was built with
    bool m_darkMode = false;
    bool m_homeWithoutGate = false;
};

}  // namespace ledgio
