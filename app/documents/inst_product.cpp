#include "documents/inst_product.h"

#include "core/audit.h"
#include "documents/map_reading.h"

#include <utility>

namespace ledgio {

Record InstProduct::toMap() const
{
    Record map = Json::object();
    map["id"] = id;
    map["name"] = name;
    map["code"] = code;
    map["category"] = category;
    map["unit"] = unit;
    map["buyPrice"] = buyPrice;
    map["sellPrice"] = sellPrice;
    map["qty"] = qty;
    map["minQty"] = minQty;
    map["notes"] = notes;
    map["status"] = status;
    for (const auto& [key, value] : {std::pair{"createdAt", &createdAt}, std::pair{"modifiedBy", &modifiedBy},
                                     std::pair{"modifiedAt", &modifiedAt}, std::pair{"deletedBy", &deletedBy},
                                     std::pair{"deletedAt", &deletedAt}}) {
        if (*value)
            map[key] = **value;
    }
    return map;
}

std::optional<InstProduct> InstProduct::fromMap(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    InstProduct product;
    std::string status;
    const bool ok = readTextMember(map, "id", product.id) && readTextMember(map, "name", product.name)
                    && readTextMember(map, "code", product.code) && readTextMember(map, "category", product.category)
                    && readTextMember(map, "unit", product.unit) && readRealMember(map, "buyPrice", product.buyPrice)
                    && readRealMember(map, "sellPrice", product.sellPrice) && readRealMember(map, "qty", product.qty)
                    && readRealMember(map, "minQty", product.minQty) && readTextMember(map, "notes", product.notes)
                    && readTextMember(map, "status", status)
                    && readOptionalTextMember(map, "createdAt", product.createdAt)
                    && readOptionalTextMember(map, "modifiedBy", product.modifiedBy)
                    && readOptionalTextMember(map, "modifiedAt", product.modifiedAt)
                    && readOptionalTextMember(map, "deletedBy", product.deletedBy)
                    && readOptionalTextMember(map, "deletedAt", product.deletedAt);
    if (!ok)
        return std::nullopt;
    if (product.id.empty())
        product.id = Audit::newId();
    if (!status.empty())
        product.status = status;
    return product;
}

}  // namespace ledgio
