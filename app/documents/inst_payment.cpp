#include "documents/inst_payment.h"

#include "core/audit.h"
#include "documents/map_reading.h"

namespace ledgio {

Record InstPayment::toMap() const
{
    Record map = Json::object();
    map["id"] = id;
    map["label"] = label;
    map["amount"] = amount;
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
    if (!readTextMember(map, "id", payment.id) || !readTextMember(map, "label", payment.label)
        || !readRealMember(map, "amount", payment.amount) || !readOptionalTextMember(map, "dueDate", payment.dueDate)
        || !readOptionalTextMember(map, "paidDate", payment.paidDate) || !readTextMember(map, "note", payment.note))
        return std::nullopt;
    if (payment.id.empty())
        payment.id = Audit::newId();
    return payment;
}

}  // namespace ledgio
