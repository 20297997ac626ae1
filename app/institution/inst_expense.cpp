/*
 * Converts an expense between its stored map and a typed struct, leaving the date as unparsed
 * text.
 */
#include "institution/inst_expense.h"

#include "institution/inst_fields.h"

namespace ledgio {

InstExpense InstExpense::fromMap(const Record& map)
{
    InstExpense expense;
    expense.title = inst::text(map, "title");
    expense.amount = numberOf(map, "amount");
    // This overwrites the struct's default of "rent", which therefore applies only to an expense
    // not built from a map.
    expense.category = inst::text(map, "category");  // as stored, "" when missing
    expense.date = inst::text(map, "date");
    expense.id = inst::text(map, "id");
    return expense;
}

Record InstExpense::toMap() const
{
    Record map = Json::object();
    map["title"] = toStd(title);
    map["amount"] = amount;
    map["category"] = toStd(category);
    map["date"] = toStd(date);
    if (!id.isEmpty())
        map["id"] = toStd(id);
    return map;
}

}  // namespace ledgio
