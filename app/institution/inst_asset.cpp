/*
 * Converts a fixed asset between its stored JSON map and a typed struct. fromMap() reads each
 * field separately, and toMap() builds a new map from the struct alone, so keys it does not know
 * are not carried over.
 */
#include "institution/inst_asset.h"

#include "institution/inst_fields.h"

#include <cmath>
#include <limits>

namespace ledgio {

InstAsset InstAsset::fromMap(const Record& map)
{
    InstAsset asset;
    asset.name = inst::text(map, "name");
    asset.category = inst::text(map, "category");  // as stored, "" when missing
    asset.cost = numberOf(map, "cost");
    // The range is tested while the value is still a double, because converting an out-of-range
    // double to int is undefined. 7.9 becomes 7, and 3000000000 falls back to 1.
    const double years = std::trunc(numberOf(map, "usefulLifeYears", 1.0));
    asset.usefulLifeYears = years > std::numeric_limits<int>::max() || years < std::numeric_limits<int>::min()
                                ? 1
                                : int(years);
    asset.purchaseDate = inst::text(map, "purchaseDate");
    asset.id = inst::text(map, "id");
    return asset;
}

Record InstAsset::toMap() const
{
    Record map = Json::object();
    map["name"] = toStd(name);
    map["category"] = toStd(category);
    map["cost"] = cost;
    map["usefulLifeYears"] = usefulLifeYears;
    map["purchaseDate"] = toStd(purchaseDate);
    if (!id.isEmpty())
        map["id"] = toStd(id);
    return map;
}

}  // namespace ledgio
