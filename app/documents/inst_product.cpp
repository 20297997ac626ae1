/*
 * Turns a product into a JSON object and back. The two directions use the same keys, so a field
 * added to one must be added to the other or it is lost on a round trip. Reading is all or
 * nothing, and afterwards fills in an empty id and keeps the default status if none is given.
 */
#include "documents/inst_product.h"

#include "core/audit.h"
#include "core/record_fields.h"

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
    // These five are optional and are written only when set, so an unset one leaves no key rather
    // than a null.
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
    // Read apart from the product, so an empty status does not overwrite the default one.
    std::string status;
    // The chain stops at the first field that fails, and the half-filled product is then dropped.
    const bool ok = readField(map, "id", product.id) && readField(map, "name", product.name)
                    && readField(map, "code", product.code) && readField(map, "category", product.category)
                    && readField(map, "unit", product.unit) && readField(map, "buyPrice", product.buyPrice)
                    && readField(map, "sellPrice", product.sellPrice) && readField(map, "qty", product.qty)
                    && readField(map, "minQty", product.minQty) && readField(map, "notes", product.notes)
                    && readField(map, "status", status)
                    && readField(map, "createdAt", product.createdAt)
                    && readField(map, "modifiedBy", product.modifiedBy)
                    && readField(map, "modifiedAt", product.modifiedAt)
                    && readField(map, "deletedBy", product.deletedBy)
                    && readField(map, "deletedAt", product.deletedAt);
    if (!ok)
        return std::nullopt;
    // The new id is not written back to map, so reading the same record again gives another one.
    if (product.id.empty())
        product.id = Audit::newId();
    if (!status.empty())
        product.status = status;
    return product;
}

}  // namespace ledgio
