/*
 * Checks amounts before they are recorded, builds the stored form of a return and spreads earlier
 * returns over invoice lines.
 */
#include "seller/seller_records.h"

#include "core/audit.h"
#include "core/number_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ledgio::SellerRecords {

bool validAmount(double value)
{
    return withinNumberLimit(value) && value >= 0.0;
}

bool validLines(const std::vector<SellerSaleLine>& lines)
{
    return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const SellerSaleLine& line) {
        // The total is checked too, since two allowed factors can multiply to more than the limit.
        return validAmount(line.qty) && validAmount(line.unitPrice) && validAmount(line.total());
    });
}

Record returnRecord(const SellerReturn& entry, Json items, double total)
{
    const DateTime now = Clock::now();
    Record record = Json::object();
    record["id"] = Audit::newMicrosId(now);
    record["invoiceId"] = toStd(entry.saleId);
    record["date"] = now.toIso();
    record["sellerId"] = toStd(entry.sellerId);
    record["seller"] = toStd(entry.sellerName);
    record["note"] = toStd(entry.note.trimmed());
    record["total"] = total;
    record["items"] = std::move(items);
    return record;
}

double leftToReturn(double qty, double& returned)
{
    // With 7 returned, a line of 5 takes 5 and has 0 left; the next, of 3, takes 2 and has 1 left.
    // The inner max keeps the clamp's bounds in order for a negative quantity.
    const double taken = std::clamp(returned, 0.0, std::max(0.0, qty));
    returned -= taken;
    return std::max(0.0, qty - taken);
}

}  // namespace ledgio::SellerRecords
