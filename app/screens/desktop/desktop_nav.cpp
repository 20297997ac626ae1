/*
 * Hands out process-wide notifiers, each created on its first call and never deleted, so
 * references to them stay valid until the process ends.
 */
#include "screens/desktop/desktop_nav.h"

namespace ledgio {

ValueNotifier& DesktopNav::merchantModule()
{
    static auto* value = new ValueNotifier(QStringLiteral("home"));
    return *value;
}

ValueNotifier& DesktopNav::institutionModule()
{
    static auto* value = new ValueNotifier(QStringLiteral("home"));
    return *value;
}

ValueNotifier& DesktopNav::inventoryLowStockOnly()
{
    static auto* value = new ValueNotifier(false);
    return *value;
}

}  // namespace ledgio
