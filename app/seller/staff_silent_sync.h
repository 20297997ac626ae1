#pragma once

#include "core/date_time.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace ledgio {

class Turns;

// The quiet pull of a staff home: every tick of its timer and whenever the
// application comes back to the front, the owner's data is pulled from the
// service, never when the home opens. A pull is skipped when the last one
// began less than 30 seconds earlier (the time is taken before the pull, so
// failed pulls count too). While the home holds something open (a popup, a
// sheet, a dialog) no pull starts: that turn is skipped and not counted.
// A pull takes its turn among the home's store changes (a sale, a return)
// and waits for one that runs, so that it never lands inside one.
class StaffSilentSync : public QObject
{
    Q_OBJECT

public:
    static constexpr std::int64_t kGapMicros = 30'000'000;
    // Between two ticks; read when a sync is made (tests shorten or lengthen it).
    static std::chrono::milliseconds& interval();

    // Without `turns` the pull keeps turns of its own.
    explicit StaffSilentSync(Turns* turns, QObject* parent = nullptr);

    // Asked before every pull: true holds it back.
    void setHeldBack(std::function<bool()> heldBack) { m_heldBack = std::move(heldBack); }

    // One turn, as a tick or a resume runs it.
    QCoro::Task<> run();

    std::optional<DateTime> lastAttempt() const { return m_lastAttempt; }

Q_SIGNALS:
    // A pull ended: whether it succeeded.
    void pullEnded(bool succeeded);

private:
    Turns* m_turns = nullptr;
    QTimer* m_timer = nullptr;
    std::function<bool()> m_heldBack;
    std::optional<DateTime> m_lastAttempt;
};

}  // namespace ledgio
