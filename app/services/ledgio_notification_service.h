#pragma once

#include "utils/json.h"

#include <QCoroTask>

#include <functional>

namespace ledgio {

class ValueNotifier;

// Local alerts. At start-up it gets the platform's notifications ready and
// installs the check that runs after each sale.
class LedgioNotificationService
{
public:
    static QCoro::Task<> init();

    // Runs after a sale has changed the stock of one product; empty until
    // the alerts are installed.
    static std::function<void(const Record&)>& inventoryChangeHook();

    // The number of unread stored notifications (an int), for the bell.
    static ValueNotifier& unreadCount();
};

}  // namespace ledgio
