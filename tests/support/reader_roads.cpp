#include "support/reader_roads.h"

#include "core/server_sync_service.h"
#include "kit/app_lifecycle.h"
#include "kit/navigator.h"
#include "seller/staff_silent_sync.h"
#include "support/screen_test_kit.h"

#include <QDebug>
#include <QLayout>

namespace ledgio::test {

const DateTime ReaderRoads::kNow = DateTime::fromLocalParts(2026, 3, 10, 9, 30);

bool ReaderRoads::startRoads()
{
    m_platform = std::make_unique<TestPlatform>();
    if (!startStandin(m_standin, {.openStore = false})) {
        qWarning() << "the stand-in of the service did not start";
        return false;
    }
    m_state = startEnglishState();
    AppLifecycle::instance().setFollowsSystem(false);
    // interval() gives a reference, so this changes the setting itself; an hour keeps the sync
    // from coming due during a road.
    StaffSilentSync::interval() = std::chrono::hours(1);
    return true;
}

void ReaderRoads::stopRoads()
{
    m_window.reset();
    m_state.reset();
    m_platform.reset();
}

bool ReaderRoads::beginRoad()
{
    Clock::setFixed(kNow);
    if (!m_standin.reset()) {
        qWarning() << "the stand-in of the service was not emptied";
        return false;
    }
    ServerSyncService::setIdentity(QStringLiteral("LDG-00AB-12CD"), QStringLiteral("dev-1"));
    return true;
}

void ReaderRoads::showWindowOf(QWidget* screen)
{
    // Replacing the window also deletes the previous screen, which the layout made its child.
    m_window = screenWindow({1280, 800});
    // The screen inherits this direction unless it sets its own.
    m_window->setLayoutDirection(m_state->isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    m_window->layout()->addWidget(screen);
    Navigator::attach(m_window.get());
    showExposed(m_window.get());
}

}  // namespace ledgio::test
