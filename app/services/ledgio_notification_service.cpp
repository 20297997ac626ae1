/*
 * Holds the process-wide sale hook and unread counter, which starts at 0; init() installs a hook
 * that does nothing, and only when none is set yet.
 */
#include "services/ledgio_notification_service.h"

#include "utils/value_notifier.h"

namespace ledgio {

std::function<void(const Record&)>& LedgioNotificationService::inventoryChangeHook()
{
    static std::function<void(const Record&)> hook;
    return hook;
}

ValueNotifier& LedgioNotificationService::unreadCount()
{
    static ValueNotifier* count = new ValueNotifier(0);
    return *count;
}

QCoro::Task<> LedgioNotificationService::init()
{
    if (!inventoryChangeHook())
        inventoryChangeHook() = [](const Record&) {};
    co_return;
}

}  // namespace ledgio
