/*
 * Gives the notification service one shared, read-only checker for each of the two modules, and
 * the low-stock check separately as a plain function.
 */
#include "shell/module_alerts.h"

#include "institution/inst_alerts.h"
#include "core/ledgio_notification_service.h"
#include "merchant/merchant_alerts.h"

#include <memory>
#include <vector>

namespace ledgio {

void registerModuleAlerts()
{
    LedgioNotificationService::setChecks(
        {std::make_shared<const MerchantAlerts>(), std::make_shared<const InstitutionAlerts>()});
    LedgioNotificationService::setStockChangeCheck(&MerchantAlerts::checkItemLowStock);
}

}  // namespace ledgio
