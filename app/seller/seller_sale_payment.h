#pragma once

#include "seller/seller_data_source.h"

#include <QString>

#include <vector>

namespace ledgio {

// How a sale at the cash register is paid, and the checks before it is
// recorded; the lines a return starts from; the text of a refused record.
class SellerSalePayment
{
public:
    // The paid figure the payment tab shows: the total when paid, 0 for a
    // debt, the typed amount for a partial payment (0 when it is no number).
    static double paidShown(SellerPayStatus status, const QString& paidText, double total);
    // What is left to pay, never below 0.
    static double remaining(SellerPayStatus status, const QString& paidText, double total);
    // The paid field after the status was chosen: the total (0 decimals)
    // for paid, "0" for a debt, the text as it was for partial.
    static QString paidTextFor(SellerPayStatus status, double total, const QString& current);

    struct Check
    {
        QString errorKey;  // "" when the sale may be recorded
        double paidAmount = 0.0;
        bool ok() const { return errorKey.isEmpty(); }
    };
    // The checks of a save in their order: an empty cart ("empty_err"), a
    // partial amount not strictly between 0 and the total ("paid_invalid"),
    // a partial or debt sale without a customer name ("cust_required").
    static Check check(bool cartEmpty, SellerPayStatus status, const QString& paidText, double total,
                       const QString& customerName);

    // The lines of a return from one invoice: nothing taken back yet, each
    // bounded by what is left to return of its item.
    static std::vector<SellerSaleLine> returnLines(const SellerInvoiceLite& invoice);
    // The lines with a quantity above 0, in item order.
    static std::vector<SellerSaleLine> takenBack(const std::vector<SellerSaleLine>& lines);
    // An invoice's name, or "#" and its id when it has none.
    static QString invoiceTitle(const SellerInvoiceLite& invoice);
    // The date part of a stored date text: everything before its first "T".
    static QString invoiceDay(const QString& date);

    // The key of the dialog's text for a failed sale or return: the reason
    // of the refusal, "store_failed" for any other failure.
    static QString failureKey(const ServiceOutcome<>& outcome);
};

}  // namespace ledgio
