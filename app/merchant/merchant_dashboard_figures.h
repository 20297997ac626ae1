#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace ledgio {

// The figures of the merchant dashboard, worked out from the frame's lists
// against one reading of the clock.
class MerchantDashboardFigures
{
public:
    static constexpr std::size_t kRecentCount = 4;

    // The sum of "total" over the sales not in the trash dated on the same
    // local day as `now`; a sale whose date does not read is not counted.
    static double todaySales(const RecordList& sales, const DateTime& now);
    // Products, deleted ones included, at or below their low-stock threshold.
    static int lowStockCount(const RecordList& inventory);
    // Positions of the first sales of the list (newest first) that are not
    // in the trash, at most kRecentCount.
    static std::vector<std::size_t> recentInvoices(const RecordList& sales);
    // The sale's date as 2024-03-07, "—" when it does not read.
    static QString dateText(const Record& sale);
    // "customerName" trimmed, "—" when empty.
    static QString customerText(const Record& sale);
};

}  // namespace ledgio
