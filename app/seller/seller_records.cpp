#include "seller/seller_records.h"

#include "core/number_text.h"

#include <algorithm>
#include <cstdint>

namespace ledgio::SellerRecords {

bool validAmount(double value)
{
    return withinNumberLimit(value) && value >= 0.0;
}

bool validLines(const std::vector<SellerSaleLine>& lines)
{
    return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const SellerSaleLine& line) {
        return validAmount(line.qty) && validAmount(line.unitPrice) && validAmount(line.total());
    });
}

std::optional<ServiceOutcome<>> endOfSave(const ListsSaveOutcome& save)
{
    if (!save.refused.isEmpty()) {
        auto refused = SellerRefusal::outcome(SellerRefusal::kUnreadable);
        refused.detail = save.refused.join(QStringLiteral(", "));
        return refused;
    }
    if (!save.failedKey.isEmpty()) {
        auto failed = SellerRefusal::outcome(SellerRefusal::kStoreFailed);
        failed.detail = save.error;
        return failed;
    }
    if (!save.outdated.isEmpty())
        return std::nullopt;
    return ServiceOutcome<>::done();
}

double leftToReturn(double qty, double& returned)
{
    const double taken = std::clamp(returned, 0.0, std::max(0.0, qty));
    returned -= taken;
    return std::max(0.0, qty - taken);
}

}  // namespace ledgio::SellerRecords
