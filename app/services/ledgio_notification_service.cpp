#include "services/ledgio_notification_service.h"

namespace ledgio {

std::function<void()>& LedgioNotificationService::inventoryChangeHook()
{
    static std::function<void()> hook;
    return hook;
}

QCoro::Task<> LedgioNotificationService::init()
{
    if (!inventoryChangeHook())
        inventoryChangeHook() = [] {};
    co_return;
}

}  // namespace ledgio
