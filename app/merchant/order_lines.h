#pragma once

#include "core/json.h"
#include "core/number_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ledgio {

// The lines of a sale or a purchase being put together: records with a
// product's "name" and the line's "total".
namespace OrderLines {

// The sum of the lines' totals as they are shown, added in whole cents.
double total(const RecordList& lines);

// A line's total as it is shown and stored: `qty` times `price`, rounded to
// whole cents.
double lineTotal(std::int64_t qty, double price);

// The place of the line of the product named `name`, if there is one.
std::optional<std::size_t> named(const RecordList& lines, const std::string& name);

// Whether a line of `lineTotal`, in place of the line at `replaced` (or
// added, without one), keeps the line and the whole within the figures a
// number may take.
NumberProblem totalProblem(const RecordList& lines, std::optional<std::size_t> replaced, double lineTotal);

}  // namespace OrderLines

}  // namespace ledgio
