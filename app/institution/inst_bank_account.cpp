/*
 * Converts a bank, cash or pocket account between its stored map and a struct, with the movements
 * kept as raw JSON.
 */
#include "institution/inst_bank_account.h"

#include "institution/inst_fields.h"

namespace ledgio {

InstBankAccount InstBankAccount::fromMap(const Record& map)
{
    InstBankAccount account;
    account.id = inst::text(map, "id");
    account.name = inst::text(map, "name");
    const QString type = inst::text(map, "type");
    // An empty type is replaced here, so it is written back as "bank" on the next toMap().
    account.type = type.isEmpty() ? QString::fromLatin1(kBank) : type;
    account.opening = numberOf(map, "opening");
    account.transactions = inst::list(map, "transactions");
    return account;
}

Record InstBankAccount::toMap() const
{
    Record map = Json::object();
    map["id"] = toStd(id);
    map["name"] = toStd(name);
    map["type"] = toStd(type);
    map["opening"] = opening;
    // The field is public JSON and could hold something else; the stored value is an array in
    // either case.
    map["transactions"] = transactions.is_array() ? transactions : Json::array();
    return map;
}

}  // namespace ledgio
