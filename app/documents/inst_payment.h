#pragma once

#include "core/json.h"

#include <optional>
#include <string>

namespace ledgio {

// One entry of a document's payment schedule: planned while it has no paid
// date, paid once it has one.
class InstPayment
{
public:
    std::string id;
    std::string label;
    double amount = 0;
    std::optional<std::string> dueDate;   // ISO-8601, the planned date
    std::optional<std::string> paidDate;  // ISO-8601, the day it was paid
    std::string note;

    bool isPaid() const { return paidDate && !paidDate->empty(); }

    // id, label, amount (a real), dueDate and paidDate when set, note.
    Record toMap() const;
    // Nothing when a member holds a value of another kind; a missing or
    // empty id is given a new one.
    static std::optional<InstPayment> fromMap(const Json& map);

    bool operator==(const InstPayment&) const = default;
};

}  // namespace ledgio
