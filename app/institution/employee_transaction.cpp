/*
 * Carries a payroll entry between its typed form and the stored record under the same keys both
 * ways. The type passes through unchecked, so readers must cope with unknown ones.
 */
#include "institution/employee_transaction.h"

#include "institution/inst_fields.h"

namespace ledgio {

EmployeeTransaction EmployeeTransaction::fromMap(const Record& map)
{
    EmployeeTransaction entry;
    entry.type = inst::text(map, "type");
    entry.amount = numberOf(map, "amount");
    entry.note = inst::text(map, "note");
    entry.date = inst::text(map, "date");
    return entry;
}

Record EmployeeTransaction::toMap() const
{
    Record map = Json::object();
    map["type"] = toStd(type);
    map["amount"] = amount;
    map["note"] = toStd(note);
    map["date"] = toStd(date);
    return map;
}

}  // namespace ledgio
