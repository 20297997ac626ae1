#pragma once

#include "utils/value_notifier.h"

namespace ledgio {

// The process-wide navigation values of the desktop home window: the module
// chosen in the sidebar for the merchant and institution frames ("home" when
// none), and whether the products screen opens with its low-stock filter on.
class DesktopNav
{
public:
    static ValueNotifier& merchantModule();
    static ValueNotifier& institutionModule();
    static ValueNotifier& inventoryLowStockOnly();
};

}  // namespace ledgio
