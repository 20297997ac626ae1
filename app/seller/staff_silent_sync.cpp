#include "seller/staff_silent_sync.h"

#include "core/server_sync_service.h"
#include "kit/app_lifecycle.h"
#include "core/turns.h"

#include <QPointer>
#include <QTimer>

namespace ledgio {

std::chrono::milliseconds& StaffSilentSync::interval()
{
    static std::chrono::milliseconds every{120'000};
    return every;
}

StaffSilentSync::StaffSilentSync(Turns* turns, QObject* parent)
    : QObject(parent), m_turns(turns ? turns : new Turns(this))
{
    m_timer = new QTimer(this);
    m_timer->setInterval(interval());
    connect(m_timer, &QTimer::timeout, this, [this] { run(); });
    m_timer->start();
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        if (state == AppLifecycle::State::Resumed)
            run();
    });
}

QCoro::Task<> StaffSilentSync::run()
{
    if (m_heldBack && m_heldBack())
        co_return;
    const DateTime now = Clock::now();
    if (m_lastAttempt && now.microsSinceEpoch() - m_lastAttempt->microsSinceEpoch() < kGapMicros)
        co_return;
    m_lastAttempt = now;
    QPointer<StaffSilentSync> self(this);
    QPointer<Turns> turns(m_turns);
    if (!turns)
        co_return;
    // A sale or return that runs ends before the pull merges anything.
    auto turn = co_await turns->take();
    if (!self)
        co_return;  // the home closed while the pull waited
    // The pull answers whether it worked; it never throws what failed.
    const bool pulled = co_await ServerSyncService::pullAndMerge();
    if (self)
        Q_EMIT self->pullEnded(pulled);
}

}  // namespace ledgio
