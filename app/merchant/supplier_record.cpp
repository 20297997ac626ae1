/*
 * Applies the shared party rules to suppliers: most methods hand over to PartyRecord, with the
 * supplier kind where it matters. Only summarize() calculates here, going once through the list.
 */
#include "merchant/supplier_record.h"

#include "core/number_text.h"
#include "merchant/party_record.h"
#include "merchant/party_transaction.h"

namespace ledgio {

Record SupplierRecord::make(const QString& name, const QString& phone)
{
    return PartyRecord::make(PartyRecord::Kind::Supplier, name, phone);
}

void SupplierRecord::rename(Record& supplier, const QString& name, const QString& phone)
{
    PartyRecord::rename(supplier, name, phone);
}

QString SupplierRecord::nameOf(const Record& supplier)
{
    return PartyRecord::nameOf(supplier);
}

QString SupplierRecord::phoneOf(const Record& supplier)
{
    return PartyRecord::phoneOf(supplier);
}

double SupplierRecord::debtOf(const Record& supplier)
{
    return PartyRecord::totalOf(PartyRecord::Kind::Supplier, supplier);
}

void SupplierRecord::addEntry(Record& supplier, bool paid, double amount, const QString& note, const DateTime& now)
{
    PartyRecord::addEntry(PartyRecord::Kind::Supplier, supplier, paid, amount, note, now);
}

SupplierRecord::Summary SupplierRecord::summarize(const RecordList& suppliers)
{
    Summary summary;
    CentSum debts;
    CentSum paid;
    for (const Record& supplier : suppliers) {
        const double debt = debtOf(supplier);
        // A debt below 0 is left out, so it cannot hide what is owed to others: debts of 300, -50
        // and 120 give 420, not 370.
        if (debt > 0)
            debts.add(debt);
        // Outside the condition, so payments to suppliers with no debt left count too.
        paid.add(PartyTransaction::paidLifetime(supplier));
    }
    summary.totalDebts = debts.value();
    summary.totalPaid = paid.value();
    summary.remaining = summary.totalDebts;
    return summary;
}

}  // namespace ledgio
