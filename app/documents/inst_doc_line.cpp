/*
 * Works out a document line's total and turns the line into a record and back.
 */
#include "documents/inst_doc_line.h"

#include "core/number_text.h"
#include "core/record_fields.h"

namespace ledgio {

double InstDocLine::amountCents() const
{
    // The product is rounded once, after multiplying: 3 at 19.99 give 5997.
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
    // Read apart from the line, so that an empty kind does not replace the default.
    std::string kind;
    // Reading stops at the first field that fails, and the partly filled line is dropped.
    if (!readField(map, "kind", kind) || !readField(map, "description", line.description)
        || !readField(map, "productId", line.productId) || !readField(map, "qty", line.qty)
        || !readField(map, "unit", line.unit) || !readField(map, "unitPrice", line.unitPrice))
        return std::nullopt;
    if (!kind.empty())
        line.kind = kind;
    return line;
}

}  // namespace ledgio
