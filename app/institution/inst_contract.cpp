/*
 * Converts a contract between its stored map and a typed struct. The invoices stay as raw JSON and
 * pass through unparsed, while toMap() starts from an empty object, so keys outside the struct are
 * lost in a round trip.
 */
#include "institution/inst_contract.h"

#include "institution/inst_fields.h"

namespace ledgio {

InstContract InstContract::fromMap(const Record& map)
{
    InstContract contract;
    contract.client = inst::text(map, "client");
    contract.phone = inst::text(map, "phone");
    contract.title = inst::text(map, "title");
    contract.value = numberOf(map, "value");
    contract.startDate = inst::text(map, "startDate");
    contract.endDate = inst::text(map, "endDate");
    contract.monthlyRecurring = booleanOf(map, "monthlyRecurring");
    contract.invoices = inst::list(map, "invoices");
    contract.id = inst::text(map, "id");
    return contract;
}

Record InstContract::toMap() const
{
    Record map = Json::object();
    map["client"] = toStd(client);
    map["phone"] = toStd(phone);
    map["title"] = toStd(title);
    map["value"] = value;
    map["startDate"] = toStd(startDate);
    map["endDate"] = toStd(endDate);
    map["monthlyRecurring"] = monthlyRecurring;
    map["invoices"] = invoices.is_array() ? invoices : Json::array();
    // A contract without an id is written with no "id" key at all, rather than with an empty one
    // that references could match.
    if (!id.isEmpty())
        map["id"] = toStd(id);
    return map;
}

}  // namespace ledgio
