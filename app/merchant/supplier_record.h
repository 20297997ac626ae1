#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

namespace ledgio {

// The rules of a shop's supplier: {name, phone, debt, transactions}. A debt
// above 0 means the shop owes the supplier. Suppliers carry no identifier;
// they are addressed by their position in the list.
class SupplierRecord
{
public:
    // {"name", "phone", "debt": 0.0, "transactions": []}, texts as typed.
    static Record make(const QString& name, const QString& phone);
    // Sets name and phone; the debt and the entries stay.
    static void rename(Record& supplier, const QString& name, const QString& phone);

    static QString nameOf(const Record& supplier);
    static QString phoneOf(const Record& supplier);
    static double debtOf(const Record& supplier);

    // Records an entry of `amount` (above 0): a payment takes it off the
    // debt, an amount owed adds it.
    static void addEntry(Record& supplier, bool paid, double amount, const QString& note, const DateTime& now);

    struct Summary
    {
        double totalDebts = 0.0;  // debts above 0 added up
        double totalPaid = 0.0;   // every payment ever made
        double remaining = 0.0;   // the same figure as the total debts
    };
    static Summary summarize(const RecordList& suppliers);
};

}  // namespace ledgio
