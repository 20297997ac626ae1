#include "core/sync_progress.h"

namespace ledgio {

SyncProgress& SyncProgress::instance()
{
    static SyncProgress* progress = new SyncProgress;
    return *progress;
}

void SyncProgress::setWaiting(int count)
{
    if (count == m_waiting)
        return;
    m_waiting = count;
    Q_EMIT changed();
}

void SyncProgress::failed(const QString& reason)
{
    ++m_failures;
    m_reason = reason;
    Q_EMIT changed();
}

void SyncProgress::succeeded()
{
    if (m_failures == 0 && m_reason.isEmpty())
        return;
    m_failures = 0;
    m_reason.clear();
    Q_EMIT changed();
}

void SyncProgress::reset()
{
    m_waiting = 0;
    m_failures = 0;
    m_reason.clear();
    Q_EMIT changed();
}

}  // namespace ledgio
