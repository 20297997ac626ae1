/*
 * Builds and edits supplier records as JSON objects, and sums their debts and payments for the
 * list's summary.
 */
#include "models/supplier_record.h"

#include "models/party_transaction.h"

namespace ledgio {

Record SupplierRecord::make(const QString& name, const QString& phone)
{
    Record supplier = Json::object();
    supplier["name"] = toStd(name);
    supplier["phone"] = toStd(phone);
    supplier["debt"] = 0.0;
    supplier["transactions"] = Json::array();
    return supplier;
}

// Writes just the two contact fields, so the debt and the transactions of an existing record
// survive. A value that is not an object is replaced by a new one, which then has neither.
void SupplierRecord::rename(Record& supplier, const QString& name, const QString& phone)
{
    if (!supplier.is_object())
        supplier = Json::object();
    supplier["name"] = toStd(name);
    supplier["phone"] = toStd(phone);
}

QString SupplierRecord::nameOf(const Record& supplier)
{
    return toQString(textOf(supplier, "name"));
}

QString SupplierRecord::phoneOf(const Record& supplier)
{
    return toQString(textOf(supplier, "phone"));
}

double SupplierRecord::debtOf(const Record& supplier)
{
    return PartyTransaction::numberOf(supplier, "debt");
}

void SupplierRecord::addEntry(Record& supplier, bool paid, double amount, const QString& note, const DateTime& now)
{
    // The sign carries the direction: a payment of 40 is passed on as -40, a new debt of 40 as 40.
    PartyTransaction::record(supplier, "debt", paid ? -amount : amount, note, now);
}

SupplierRecord::Summary SupplierRecord::summarize(const RecordList& suppliers)
{
    Summary summary;
    for (const Record& supplier : suppliers) {
        const double debt = debtOf(supplier);
        // A negative debt does not reduce what is owed to others: 100 and -30 total 100.
        if (debt > 0)
            summary.totalDebts += debt;
        summary.totalPaid += PartyTransaction::paidLifetime(supplier);
    }
    summary.remaining = summary.totalDebts;
    return summary;
}

}  // namespace ledgio
