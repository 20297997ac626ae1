#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ledgio {

// What the synchronisation has not sent yet, for the screens that show it:
// how many changes wait, how many sends failed in a row and why the last
// one failed. Changed only on the interface thread.
class SyncProgress : public QObject
{
    Q_OBJECT

public:
    static SyncProgress& instance();

    int waiting() const { return m_waiting; }
    int failuresInARow() const { return m_failures; }
    // The reason of the last failure, "" after a success.
    const QString& reason() const { return m_reason; }
    // Shown as a fault from this many failures in a row.
    static constexpr int kRepeatedFailures = 3;
    bool failing() const { return m_failures >= kRepeatedFailures; }

    // How far the service's clock is ahead of this computer's (negative:
    // behind); more than a minute either way is told.
    std::int64_t clockOffset() const { return m_clockOffset; }
    static constexpr std::int64_t kToldClockOffset = 60'000'000;
    bool clockOff() const { return m_clockOffset > kToldClockOffset || m_clockOffset < -kToldClockOffset; }
    void setClockOffset(std::int64_t micros);
    // The lists of the last pull that were refused (not readable as what
    // their key holds): "store/key" each; left here as they were.
    const QStringList& refused() const { return m_refused; }
    void setRefused(QStringList keys);

    void setWaiting(int count);
    void failed(const QString& reason);
    void succeeded();
    void reset();

Q_SIGNALS:
    void changed();

private:
    SyncProgress() = default;

    int m_waiting = 0;
    std::int64_t m_clockOffset = 0;
    QStringList m_refused;
    int m_failures = 0;
    QString m_reason;
};

}  // namespace ledgio
