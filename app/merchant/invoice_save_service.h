#pragma once

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace ledgio {

// What the payment dialog holds when "save" is pressed, each input as typed.
struct PaymentForm
{
    QString invoiceName;
    QString customerName;
    QString customerPhone;
    QString paidAmount;               // read only for "partial"
    QString status = QStringLiteral("paid");  // "paid", "partial" or "debt"
};

// The rules of turning a point-of-sale cart into a stored sale: the payment
// checks, the record a save writes, and the stock it commits.
class InvoiceSaveService
{
public:
    // The dialog's inputs when it opens: from the sale under edit, else the
    // defaults ("paid", a paid amount of 0.00).
    static PaymentForm initialForm(const Record* saleUnderEdit);

    // The amount paid, or the table key of the first failed check
    // ("invoice_name_required", "customer_name_required", "paid_amount_invalid").
    static std::variant<double, QString> validate(const PaymentForm& form, double total);

    // The record of a save. A new sale gets the fields in their fixed order;
    // an edit is written over a copy of the sale under edit, so that what the
    // editor does not own (a cashier sale's seller, payment method and note)
    // stays, while a trash stamp is dropped and the date is kept.
    static Record buildRecord(const RecordList& cartLines, double total, const PaymentForm& form, double paid,
                              std::optional<std::int64_t> serial, const Record& shop, const Record* saleUnderEdit);

    // Raises `sold` of the first product of each line's name by the line's
    // quantity (stored as a whole number); lines without a product commit
    // nothing. `changed` runs after each product is updated.
    static void commitStock(RecordList& inventory, const RecordList& cartLines,
                            const std::function<void(const Record&)>& changed);

    // The sum of the lines' totals.
    static double totalOf(const RecordList& cartLines);
};

}  // namespace ledgio
