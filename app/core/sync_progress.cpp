/*
 * Holds the state of the synchronisation in one shared object and emits changed() after the new
 * values are in place, so a listener may read the getters from the signal. The setters stay silent
 * when nothing differs, while failed() and reset() emit at each call.
 */
#include "core/sync_progress.h"

namespace ledgio {

SyncProgress& SyncProgress::instance()
{
    // Made on first use and never deleted, so its destructor does not run at exit.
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

void SyncProgress::setClockOffset(std::int64_t micros)
{
    if (micros == m_clockOffset)
        return;
    m_clockOffset = micros;
    Q_EMIT changed();
}

void SyncProgress::setRefused(QStringList keys)
{
    if (keys == m_refused)
        return;
    m_refused = std::move(keys);
    Q_EMIT changed();
}

void SyncProgress::reset()
{
    m_waiting = 0;
    m_clockOffset = 0;
    m_refused.clear();
    m_failures = 0;
    m_reason.clear();
    Q_EMIT changed();
}

}  // namespace ledgio
