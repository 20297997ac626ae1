#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace ledgio {

// The alert rules of one module. The shell gives each module's rules to
// LedgioNotificationService, which runs them on every check.
class AlertCheck
{
public:
    // Raises the alerts of what was read, in the given language.
    using Raise = std::function<QCoro::Task<>(QString language)>;

    virtual ~AlertCheck() = default;
    // Reads the records the rules watch and gives the step that raises their
    // alerts. A read that fails ends the run before any alert is raised.
    virtual QCoro::Task<Raise> load() const = 0;
};

}  // namespace ledgio
