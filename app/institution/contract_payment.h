#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One payment expected or received under a contract, an element of the
// contract's "invoices" (newest first).
struct ContractPayment
{
    double amount = 0.0;
    QString note;
    bool paid = false;  // the money has been received
    QString date;       // ISO date of the payment
    QString serial;     // the invoice number once an invoice was issued; "" before

    static ContractPayment fromMap(const Record& map);
    // "amount", "note", "paid", "date", then "serial" when there is one.
    Record toMap() const;
    // An edit: "amount", "note", "date" and "paid" written over the stored
    // map, whose other keys ("serial", "dueDate", ...) stay.
    void writeOver(Record& map) const;
};

}  // namespace ledgio
