#pragma once

#include "core/json.h"
#include "core/number_text.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ledgio {

// The lines of a sale or a purchase being put together: records with a
// product's "name" and the line's "total".
namespace OrderLines {

// The sum of the lines' totals.
double total(const RecordList& lines);

// The place of the line of the product named `name`, if there is one.
std::optional<std::size_t> named(const RecordList& lines, const std::string& name);

// Whether a line of `lineTotal`, in place of the line at `replaced` (or
// added, without one), keeps the line and the whole within the figures a
// number may take.
NumberProblem totalProblem(const RecordList& lines, std::optional<std::size_t> replaced, double lineTotal);

}  // namespace OrderLines

}  // namespace ledgio
