#pragma once

#include "core/json.h"

#include <optional>
#include <string>

namespace ledgio {

// One product the institution keeps in stock.
class InstProduct
{
public:
    std::string id;
    std::string name;
    std::string code;
    std::string category;
    std::string unit;
    double buyPrice = 0;
    double sellPrice = 0;
    double qty = 0;
    double minQty = 0;  // low stock at or below it; 0 for no threshold
    std::string notes;
    std::string status = "active";  // "active" or "deleted"
    std::optional<std::string> createdAt;
    std::optional<std::string> modifiedBy;
    std::optional<std::string> modifiedAt;
    std::optional<std::string> deletedBy;
    std::optional<std::string> deletedAt;

    bool isDeleted() const { return status == "deleted"; }

    // id to status always, the four amounts as reals, then the audit
    // members that are set.
    Record toMap() const;
    // Nothing when a member holds a value of another kind; a missing or
    // empty id is given a new one, a missing or empty status reads "active".
    static std::optional<InstProduct> fromMap(const Json& map);

    bool operator==(const InstProduct&) const = default;
};

}  // namespace ledgio
