/*
 * Converts an employee between its stored map and a typed struct. Dates stay as text and
 * transactions as raw JSON, so neither is validated here; toMap() writes only the struct's own
 * fields.
 */
#include "institution/inst_employee.h"

#include "institution/inst_fields.h"

namespace ledgio {

InstEmployee InstEmployee::fromMap(const Record& map)
{
    InstEmployee employee;
    employee.name = inst::text(map, "name");
    employee.position = inst::text(map, "position");
    employee.phone = inst::text(map, "phone");
    employee.salary = numberOf(map, "salary");
    employee.hireDate = inst::text(map, "hireDate");
    employee.salaryDate = inst::text(map, "salaryDate");
    employee.paid = booleanOf(map, "paid");
    // The transactions keep their stored order, which code appending to them has to respect.
    employee.transactions = inst::list(map, "transactions");
    employee.id = inst::text(map, "id");
    return employee;
}

Record InstEmployee::toMap() const
{
    Record map = Json::object();
    map["name"] = toStd(name);
    map["position"] = toStd(position);
    map["phone"] = toStd(phone);
    map["salary"] = salary;
    map["hireDate"] = toStd(hireDate);
    map["salaryDate"] = toStd(salaryDate);
    map["paid"] = paid;
    // Anything but an array is replaced by an empty one, so readers of the stored map find a list.
    map["transactions"] = transactions.is_array() ? transactions : Json::array();
    // An empty id is left out, so a record that had none gains no blank key.
    if (!id.isEmpty())
        map["id"] = toStd(id);
    return map;
}

}  // namespace ledgio
