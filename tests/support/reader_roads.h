#pragma once

#include "core/app_state.h"
#include "core/date_time.h"
#include "support/standin.h"
#include "support/test_platform.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace ledgio::test {

// What the tests of a screen reader's roads through the screens start
// from: the platform's stand-ins and the service's, a state in English,
// the program's life cycle held still and the staff's silent sync out of
// the way, and one window at a time in the language's direction. A test
// class derives from QObject and from this.
class ReaderRoads
{
protected:
    // The moment every road runs at.
    static const DateTime kNow;

    // From initTestCase; false, with a warning, when the stand-in of the
    // service did not start.
    bool startRoads();
    // From cleanupTestCase: the window first, the platform last.
    void stopRoads();
    // From init: the clock at kNow, the service emptied, this computer
    // signed in to it; false, with a warning, when the service did not answer.
    bool beginRoad();

    // A window of the language's direction holding `screen`, with a navigator.
    template <typename Screen>
    Screen* show(Screen* screen)
    {
        showWindowOf(screen);
        return screen;
    }
    QString language() const { return m_state->language(); }

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    Standin m_standin;

private:
    void showWindowOf(QWidget* screen);
};

}  // namespace ledgio::test
