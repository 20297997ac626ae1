/*
 * Works out what a sale's payment status means in money, checks the payment before the sale is
 * recorded, and prepares the lines of a return. The typed amount counts only for a partial
 * payment; the other statuses fix it at the total or at 0. For a return, invoice lines are first
 * copied with quantity 0, and those given a quantity are picked out afterwards.
 */
#include "seller/seller_sale_payment.h"

#include "core/number_text.h"

#include <algorithm>

namespace ledgio {

double SellerSalePayment::paidShown(SellerPayStatus status, const QString& paidText, double total)
{
    switch (status) {
    case SellerPayStatus::Paid:
        return total;
    case SellerPayStatus::Debt:
        return 0.0;
    case SellerPayStatus::Partial:
        break;
    }
    // Text that is no valid amount shows as 0 here, whereas check refuses it.
    return readTypedNumber(paidText, NumberField::NonNegative).value.value_or(0.0);
}

double SellerSalePayment::remaining(SellerPayStatus status, const QString& paidText, double total)
{
    // Paying 20 of 50 leaves 30; a typed 60 leaves 0 rather than a negative rest.
    return std::max(0.0, CentSum().add(total).subtract(paidShown(status, paidText, total)).value());
}

QString SellerSalePayment::paidTextFor(SellerPayStatus status, double total, const QString& current)
{
    switch (status) {
    case SellerPayStatus::Paid:
        return formatAmount(total, 0);
    case SellerPayStatus::Debt:
        return QStringLiteral("0");
    case SellerPayStatus::Partial:
        break;
    }
    return current;
}

SellerSalePayment::Check SellerSalePayment::check(bool cartEmpty, SellerPayStatus status, const QString& paidText,
                                                  double total, const QString& customerName)
{
    Check result;
    if (cartEmpty) {
        result.errorKey = QStringLiteral("empty_err");
        return result;
    }
    switch (status) {
    case SellerPayStatus::Paid:
        result.paidAmount = total;
        break;
    case SellerPayStatus::Debt:
        result.paidAmount = 0.0;
        break;
    case SellerPayStatus::Partial: {
        // Compared as they are shown, in whole cents.
        const double paid = readTypedNumber(paidText, NumberField::NonNegative).value.value_or(-1.0);
        // Both ends are excluded, since paying nothing is a debt and paying everything is a full
        // payment: of a total of 50, 20 passes while 0 and 50 are refused. The -1 for unreadable
        // text fails here too.
        if (!(moneyCents(paid) > 0.0 && moneyCents(paid) < moneyCents(total))) {
            result.errorKey = QStringLiteral("paid_invalid");
            return result;
        }
        result.paidAmount = centsExact(paid);
        break;
    }
    }
    // Money still owed needs a customer to owe it. The paid amount is already set by now, so the
    // error key alone tells that the check failed.
    if (status != SellerPayStatus::Paid && customerName.trimmed().isEmpty())
        result.errorKey = QStringLiteral("cust_required");
    return result;
}

std::vector<SellerSaleLine> SellerSalePayment::returnLines(const SellerInvoiceLite& invoice)
{
    std::vector<SellerSaleLine> lines;
    lines.reserve(invoice.items.size());
    for (const SellerSaleLine& item : invoice.items) {
        SellerSaleLine line = item;
        // On the invoice this was the quantity sold; from here on it is the quantity coming back.
        line.qty = 0.0;
        line.maxQty = std::max(0.0, item.maxQty);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<SellerSaleLine> SellerSalePayment::takenBack(const std::vector<SellerSaleLine>& lines)
{
    std::vector<SellerSaleLine> taken;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(taken),
                 [](const SellerSaleLine& line) { return line.qty > 0.0; });
    return taken;
}

QString SellerSalePayment::invoiceTitle(const SellerInvoiceLite& invoice)
{
    return invoice.invoiceName.isEmpty() ? QStringLiteral("#") + invoice.id : invoice.invoiceName;
}

QString SellerSalePayment::invoiceDay(const QString& date)
{
    const qsizetype t = date.indexOf(QLatin1Char('T'));
    // A date without a "T" is returned whole.
    return t < 0 ? date : date.left(t);
}

QString SellerSalePayment::failureKey(const ServiceOutcome<>& outcome)
{
    using namespace SellerRefusal;
    // The reason serves as a text key, so only the known ones pass; any other falls back to the
    // store failure's key.
    for (const char* known :
         {kUnreadable, kChangedElsewhere, kAlreadyReturned, kSaleNotFound, kInvalidLine, kStoreFailed}) {
        if (outcome.reason == QLatin1String(known))
            return outcome.reason;
    }
    return QString::fromLatin1(kStoreFailed);
}

}  // namespace ledgio
