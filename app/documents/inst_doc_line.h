#pragma once

#include "core/json.h"

#include <optional>
#include <string>

namespace ledgio {

// One line of an institution quote or invoice: a service or a product, so
// many units at one price. A line has no tax or discount of its own.
class InstDocLine
{
public:
    std::string kind = "service";  // "service" or "product"
    std::string description;
    std::optional<std::string> productId;  // the product sold, when picked from the stock
    double qty = 1;
    std::string unit;
    double unitPrice = 0;

    // The line's total in whole cents, rounded half away from zero on its
    // decimal value, and the same in the currency: every screen and paper
    // shows this figure and the document adds these.
    double amountCents() const;
    double amount() const { return amountCents() / 100; }

    // kind, description, productId (when set), qty, unit, unitPrice; the
    // figures as reals.
    Record toMap() const;
    // Nothing when a member holds a value of another kind. A missing or empty
    // kind reads "service", a missing or null qty 1.
    static std::optional<InstDocLine> fromMap(const Json& map);

    bool operator==(const InstDocLine&) const = default;
};

}  // namespace ledgio
