#include "documents/inst_doc_line.h"

#include "core/number_text.h"
#include "documents/map_reading.h"

namespace ledgio {

double InstDocLine::amountCents() const
{
    return moneyCents(qty * unitPrice);
}

Record InstDocLine::toMap() const
{
    Record map = Json::object();
    map["kind"] = kind;
    map["description"] = description;
    if (productId)
        map["productId"] = *productId;
    map["qty"] = qty;
    map["unit"] = unit;
    map["unitPrice"] = unitPrice;
    return map;
}

std::optional<InstDocLine> InstDocLine::fromMap(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    InstDocLine line;
    std::string kind;
    if (!readTextMember(map, "kind", kind) || !readTextMember(map, "description", line.description)
        || !readOptionalTextMember(map, "productId", line.productId) || !readRealMember(map, "qty", line.qty)
        || !readTextMember(map, "unit", line.unit) || !readRealMember(map, "unitPrice", line.unitPrice))
        return std::nullopt;
    if (!kind.empty())
        line.kind = kind;
    return line;
}

}  // namespace ledgio
