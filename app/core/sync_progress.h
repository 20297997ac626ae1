#pragma once

#include <QObject>
#include <QString>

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

    void setWaiting(int count);
    void failed(const QString& reason);
    void succeeded();
    void reset();

Q_SIGNALS:
    void changed();

private:
    SyncProgress() = default;

    int m_waiting = 0;
    int m_failures = 0;
    QString m_reason;
};

}  // namespace ledgio
