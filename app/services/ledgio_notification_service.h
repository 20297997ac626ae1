#pragma once

#include <QCoroTask>

#include <functional>

namespace ledgio {

// Local alerts. At start-up it gets the platform's notifications ready and
// installs the check that runs after each sale.
class LedgioNotificationService
{
public:
    static QCoro::Task<> init();

    // Runs after a sale has changed the stock; empty until the alerts are installed.
    static std::function<void()>& inventoryChangeHook();
};

}  // namespace ledgio
