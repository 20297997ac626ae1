#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

namespace ledgio {

// The record that customers and suppliers share: {name, phone, <running
// total>, transactions}. A customer keeps the total under "balance" (above
// 0: the customer owes the shop), a supplier under "debt" (above 0: the shop
// owes the supplier). Besides that key the two kinds differ only in the way
// their entries move the total and in which side of zero is good for the
// shop. Parties carry no identifier; they are addressed by their position
// in the list.
class PartyRecord
{
public:
    enum class Kind { Customer, Supplier };

    // "balance" or "debt".
    static const char* totalKey(Kind kind);

    // {"name", "phone", <total>: 0.0, "transactions": []}, texts as typed.
    static Record make(Kind kind, const QString& name, const QString& phone);
    // Sets name and phone; the total and the entries stay.
    static void rename(Record& party, const QString& name, const QString& phone);

    static QString nameOf(const Record& party);
    static QString phoneOf(const Record& party);
    static double totalOf(Kind kind, const Record& party);

    // Whether a total stands the shop's way: a customer who owes the shop or
    // is even, a supplier the shop owes nothing.
    static bool inShopsFavour(Kind kind, double total);
    // Whether an entry's signed amount moved the total the shop's way: a
    // charge to a customer, a payment to a supplier.
    static bool entryInShopsFavour(Kind kind, double amount);

    // Records an entry of `amount` (above 0) that moves the total the shop's
    // way (they owe me; a payment to the supplier) or the other way (I owe
    // them; an amount owed to the supplier).
    static void addEntry(Kind kind, Record& party, bool inShopsFavour, double amount, const QString& note,
                         const DateTime& now);
};

}  // namespace ledgio
