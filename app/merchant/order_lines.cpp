#include "merchant/order_lines.h"

#include "core/record_fields.h"

namespace ledgio::OrderLines {

double total(const RecordList& lines)
{
    double sum = 0.0;
    for (const Record& line : lines)
        sum += numberOf(line, "total");
    return sum;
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
    double others = 0.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != replaced)
            others += numberOf(lines[i], "total");
    }
    return withinNumberLimit(lineTotal) && withinNumberLimit(others + lineTotal) ? NumberProblem::None
                                                                                 : NumberProblem::TooLarge;
}

}  // namespace ledgio::OrderLines
