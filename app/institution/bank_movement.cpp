/*
 * Converts one account movement between its stored form and the struct. Both directions use the
 * same keys, so a key renamed in one must be renamed in the other.
 */
#include "institution/bank_movement.h"

#include "institution/inst_fields.h"

namespace ledgio {

BankMovement BankMovement::fromMap(const Record& map)
{
    BankMovement movement;
    movement.type = inst::text(map, "type");
    movement.amount = numberOf(map, "amount");
    movement.note = inst::text(map, "note");
    movement.date = inst::text(map, "date");
    movement.linkedAccountId = inst::text(map, "linkedAccountId");
    return movement;
}

Record BankMovement::toMap() const
{
    Record map = Json::object();
    map["type"] = toStd(type);
    map["amount"] = amount;
    map["note"] = toStd(note);
    map["date"] = toStd(date);
    // A deposit or withdrawal is stored without this key, even if the field was filled.
    if (isTransfer())
        map["linkedAccountId"] = toStd(linkedAccountId);
    return map;
}

}  // namespace ledgio
