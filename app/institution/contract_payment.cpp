/*
 * Converts a payment between its typed form and the JSON map held in the contract, either as a
 * fresh map or as an edit laid over a stored one.
 */
#include "institution/contract_payment.h"

#include "institution/inst_fields.h"

namespace ledgio {

ContractPayment ContractPayment::fromMap(const Record& map)
{
    ContractPayment payment;
    payment.amount = numberOf(map, "amount");
    payment.note = inst::text(map, "note");
    payment.paid = booleanOf(map, "paid");
    payment.date = inst::text(map, "date");
    payment.serial = inst::text(map, "serial");
    return payment;
}

Record ContractPayment::toMap() const
{
    Record map = Json::object();
    map["amount"] = amount;
    map["note"] = toStd(note);
    map["paid"] = paid;
    map["date"] = toStd(date);
    if (!serial.isEmpty())
        map["serial"] = toStd(serial);
    return map;
}

void ContractPayment::writeOver(Record& map) const
{
    // Anything but an object starts over as an empty one, since keys cannot be set on a string or
    // an array.
    if (!map.is_object())
        map = Json::object();
    map["amount"] = amount;
    map["note"] = toStd(note);
    map["date"] = toStd(date);
    map["paid"] = paid;
}

}  // namespace ledgio
