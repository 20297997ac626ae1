/*
 * Builds and reads the record that customers and suppliers share, keeping each kind's total key
 * and sign rules together. Callers of addEntry() give a direction and an amount above 0, and it
 * passes the signed amount and the key on to PartyTransaction.
 */
#include "merchant/party_record.h"

#include "merchant/party_transaction.h"

namespace ledgio {

const char* PartyRecord::totalKey(Kind kind)
{
    return kind == Kind::Customer ? "balance" : "debt";
}

Record PartyRecord::make(Kind kind, const QString& name, const QString& phone)
{
    Record party = Json::object();
    party["name"] = toStd(name);
    party["phone"] = toStd(phone);
    party[totalKey(kind)] = 0.0;
    party["transactions"] = Json::array();
    return party;
}

void PartyRecord::rename(Record& party, const QString& name, const QString& phone)
{
    // Members can only be set on an object, so any other value is replaced; the new record then
    // has no total or transactions.
    if (!party.is_object())
        party = Json::object();
    party["name"] = toStd(name);
    party["phone"] = toStd(phone);
}

QString PartyRecord::nameOf(const Record& party)
{
    return toQString(textOf(party, "name"));
}

QString PartyRecord::phoneOf(const Record& party)
{
    return toQString(textOf(party, "phone"));
}

double PartyRecord::totalOf(Kind kind, const Record& party)
{
    return numberOf(party, totalKey(kind));
}

bool PartyRecord::inShopsFavour(Kind kind, double total)
{
    return kind == Kind::Customer ? total >= 0 : !(total > 0);
}

bool PartyRecord::entryInShopsFavour(Kind kind, double amount)
{
    // Unlike a total, an amount of 0 favours the shop for neither kind.
    return kind == Kind::Customer ? amount > 0 : amount < 0;
}

void PartyRecord::addEntry(Kind kind, Record& party, bool inShopsFavour, double amount, const QString& note,
                           const DateTime& now)
{
    // A customer's balance grows the shop's way, a supplier's debt shrinks.
    const bool adds = inShopsFavour == (kind == Kind::Customer);
    // A payment of 30 to a supplier is recorded as -30, a charge of 30 to a customer as +30.
    PartyTransaction::record(party, totalKey(kind), adds ? amount : -amount, note, now);
}

}  // namespace ledgio
