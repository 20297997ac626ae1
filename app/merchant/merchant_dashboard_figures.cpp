/*
 * Works out single dashboard figures and the texts for a sale's row straight from records. The
 * sums and the stock count are left to MerchantFigures and InventoryItem; a sale without a
 * readable date or a customer name shows a dash.
 */
#include "merchant/merchant_dashboard_figures.h"

#include "core/audit.h"
#include "core/local_day.h"
#include "core/shown_dates.h"
#include "merchant/inventory_item.h"
#include "merchant/merchant_figures.h"

#include <QDateTime>

#include <optional>

namespace ledgio {

namespace {

std::optional<QDate> localDayOf(const Record& sale)
{
    const auto when = DateTime::parse(textOf(sale, "date"));
    if (!when)
        return std::nullopt;
    return localDay(*when);
}

bool isActive(const Record& sale)
{
    return sale.is_object() && !Audit::isTrashed(sale);
}

}  // namespace

double MerchantDashboardFigures::todaySales(const RecordList& sales, const DateTime& now)
{
    // Starts from empty figures on each call, so nothing from an earlier count is mixed in.
    MerchantFigures figures;
    figures.recountDay(sales, localDay(now));
    return figures.todaySales();
}

int MerchantDashboardFigures::lowStockCount(const RecordList& inventory)
{
    return InventoryItem::lowStockCount(inventory);
}

// Gives positions in list order without sorting, so the list must already be newest first. They
// hold only while the list stays unchanged.
std::vector<std::size_t> MerchantDashboardFigures::recentInvoices(const RecordList& sales)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < sales.size() && positions.size() < kRecentCount; ++i) {
        if (isActive(sales[i]))
            positions.push_back(i);
    }
    return positions;
}

QString MerchantDashboardFigures::dateText(const Record& sale)
{
    const auto day = localDayOf(sale);
    return day ? shownDay(*day) : QStringLiteral("—");
}

QString MerchantDashboardFigures::customerText(const Record& sale)
{
    const QString name = toQString(textOf(sale, "customerName")).trimmed();
    return name.isEmpty() ? QStringLiteral("—") : name;
}

}  // namespace ledgio
