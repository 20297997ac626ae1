#include "seller/seller_records.h"

#include "core/record_fields.h"

#include "core/number_text.h"

#include <algorithm>
#include <cstdint>

namespace ledgio::SellerRecords {

QString textForm(const Json& record, const char* key)
{
    return toQString(textFormOf(record, key));
}

bool validAmount(double value)
{
    return withinNumberLimit(value) && value >= 0.0;
}

void checkLines(const std::vector<SellerSaleLine>& lines)
{
    if (lines.empty())
        throw SellerDataError(SellerDataError::kInvalidLine);
    for (const SellerSaleLine& line : lines) {
        if (!validAmount(line.qty) || !validAmount(line.unitPrice) || !validAmount(line.total()))
            throw SellerDataError(SellerDataError::kInvalidLine);
    }
}

double leftToReturn(double qty, double& returned)
{
    const double taken = std::clamp(returned, 0.0, std::max(0.0, qty));
    returned -= taken;
    return std::max(0.0, qty - taken);
}

std::string newMicrosId(const DateTime& now)
{
    static std::int64_t last = 0;
    last = std::max(now.microsSinceEpoch(), last + 1);
    return std::to_string(last);
}

}  // namespace ledgio::SellerRecords
