/*
 * Converts a payment to and from its stored map, rejecting the whole entry when one field does not
 * read.
 */
#include "documents/inst_payment.h"

#include "core/audit.h"
#include "core/record_fields.h"

namespace ledgio {

Record InstPayment::toMap() const
{
    Record map = Json::object();
    map["id"] = id;
    map["label"] = label;
    map["amount"] = amount;
    // An unset date leaves its key out, so it reads back as unset.
    if (dueDate)
        map["dueDate"] = *dueDate;
    if (paidDate)
        map["paidDate"] = *paidDate;
    map["note"] = note;
    return map;
}

std::optional<InstPayment> InstPayment::fromMap(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    InstPayment payment;
    if (!readField(map, "id", payment.id) || !readField(map, "label", payment.label)
        || !readField(map, "amount", payment.amount) || !readField(map, "dueDate", payment.dueDate)
        || !readField(map, "paidDate", payment.paidDate) || !readField(map, "note", payment.note))
        return std::nullopt;
    // The new id exists only in this object until the payment is stored again.
    if (payment.id.empty())
        payment.id = Audit::newId();
    return payment;
}

}  // namespace ledgio
