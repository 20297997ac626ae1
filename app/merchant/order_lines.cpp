/*
 * Adds up and checks order lines in cents, keeping no state of its own. The place that named()
 * finds can be given to totalProblem() as the line to be replaced.
 */
#include "merchant/order_lines.h"

#include "core/record_fields.h"

namespace ledgio::OrderLines {

double total(const RecordList& lines)
{
    CentSum sum;
    for (const Record& line : lines)
        sum.add(numberOf(line, "total"));
    return sum.value();
}

double lineTotal(std::int64_t qty, double price)
{
    return centsExact(double(qty) * price);
}

std::optional<std::size_t> named(const RecordList& lines, const std::string& name)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (textOf(lines[i], "name") == name)
            return i;
    }
    return std::nullopt;
}

NumberProblem totalProblem(const RecordList& lines, std::optional<std::size_t> replaced, double lineTotal)
{
    CentSum sum;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty `replaced` equals no index, so every existing line counts when a line is being
        // added.
        if (i != replaced)
            sum.add(numberOf(lines[i], "total"));
    }
    sum.add(lineTotal);
    // The line is also tested alone, since negative totals elsewhere could bring an oversized
    // line's sum back within the limit.
    return withinNumberLimit(centsExact(lineTotal)) && withinNumberLimit(sum.value()) ? NumberProblem::None
                                                                                       : NumberProblem::TooLarge;
}

}  // namespace ledgio::OrderLines
