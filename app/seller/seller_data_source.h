#pragma once

#include "core/date_time.h"
#include "core/number_text.h"
#include "core/service_outcome.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace ledgio {

// A product as the cash register offers it.
struct SellerProduct
{
    QString id;    // the identity stock changes are made by
    QString code;  // empty when none
    QString name;
    double price1 = 0.0;  // the three price tiers
    double price2 = 0.0;
    double price3 = 0.0;
    double available = 0.0;  // on hand; may be below 0
    // Sold in fractions of its unit (2.5 kg); otherwise in whole units.
    bool fractional = false;
};

// One line of a cart, of a past invoice or of a return. A line's total is
// qty × unitPrice rounded to whole cents, as it is shown and stored.
struct SellerSaleLine
{
    QString productId;
    QString code;
    QString name;
    double qty = 0.0;
    double unitPrice = 0.0;
    // The most that may be entered on the line: what is on hand for a cart
    // line, what is left to return for a line of a past invoice.
    double maxQty = 0.0;

    double total() const { return centsExact(qty * unitPrice); }
};

// The sum of the lines' totals, added in whole cents: the total of a sale,
// an invoice or a return as every screen and paper shows it.
double linesTotal(const std::vector<SellerSaleLine>& lines);

struct SellerInvoiceLite
{
    QString id;
    QString invoiceName;
    QString date;  // as stored
    std::vector<SellerSaleLine> items;
};

struct SellerCustomerLite
{
    QString name;
    QString phone;
    double balance = 0.0;  // what the customer owes
};

// A seller's figures since a moment.
struct SellerDayTotals
{
    double cash = 0.0;
    double card = 0.0;
    double debt = 0.0;
    double returns = 0.0;
    int invoiceCount = 0;

    // What was sold (cash, card and debt) and what the box holds (cash less
    // returns), added in whole cents as the figures are shown.
    double sales() const { return CentSum().add(cash).add(card).add(debt).value(); }
    double boxNet() const { return CentSum().add(cash).subtract(returns).value(); }
};

struct SellerBrand
{
    QString logo;  // a file path; may be empty
    QString name;  // may be empty
};

enum class SellerPayStatus { Paid, Partial, Debt };
enum class SellerPayMethod { Cash, Card };

// "paid", "partial", "debt"; "cash", "card".
QString payStatusName(SellerPayStatus status);
QString payMethodName(SellerPayMethod method);

// Why the source refused a sale or a return: the `reason` of its outcome,
// which is also the key of the sale dialog's text for it. Nothing was written.
namespace SellerRefusal {
// A list the operation writes (or must read to check it) is stored but
// cannot be read (ServiceFailure::Unreadable).
inline constexpr char kUnreadable[] = "unreadable";
// A list changed on another device while the operation ran, in a way its
// save cannot join (ServiceFailure::ChangedElsewhere).
inline constexpr char kChangedElsewhere[] = "changed_elsewhere";
// More would come back than is left on the sale (ServiceFailure::Refused).
inline constexpr char kAlreadyReturned[] = "already_returned";
// The sale of a return is no longer in the sales (ServiceFailure::Refused).
inline constexpr char kSaleNotFound[] = "sale_not_found";
// A line or amount that is negative, not finite or beyond the number
// limit, or a sale or return with nothing on it (ServiceFailure::Refused).
inline constexpr char kInvalidLine[] = "invalid_line";
// The store failed (ServiceFailure::StoreFailed).
inline constexpr char kStoreFailed[] = "store_failed";

// The outcome of a refusal with that reason, of the failure its reason names.
ServiceOutcome<> outcome(const char* reason);

// What a read answers when the store failed to read what it needs.
template <typename T>
ServiceOutcome<T> storeFailed(QString detail = {})
{
    return ServiceOutcome<T>::failed(ServiceFailure::StoreFailed, QString::fromLatin1(kStoreFailed), std::move(detail));
}
}  // namespace SellerRefusal

// A sale as the seller records it.
struct SellerSale
{
    QString customerName;
    QString customerPhone;
    std::vector<SellerSaleLine> lines;
    SellerPayMethod method = SellerPayMethod::Cash;
    QString note;
    double paidAmount = 0.0;  // what a partial payment paid; the total or 0 follow from the status otherwise
    SellerPayStatus status = SellerPayStatus::Paid;
    QString sellerId;
    QString sellerName;
};

// Goods that come back from one of the seller's sales.
struct SellerReturn
{
    QString saleId;
    std::vector<SellerSaleLine> lines;
    QString note;
    QString sellerId;
    QString sellerName;
};

// What the cash register reads and writes of the owner's data, over a
// merchant's lists or an institution's documents and products. A source
// holds no data: every call reads the stores afresh, so a screen may keep
// one for its life. Every call answers its outcome: a read is done with
// what it read, or StoreFailed (reason kStoreFailed) when the store failed.
class SellerDataSource
{
public:
    virtual ~SellerDataSource() = default;

    // The store holding this source's cash sessions and returns: "ledgio" or "institution".
    virtual QString dbName() const = 0;
    virtual QCoro::Task<ServiceOutcome<SellerBrand>> brand() = 0;
    virtual QCoro::Task<ServiceOutcome<std::vector<SellerProduct>>> searchProducts(QString query) = 0;
    virtual QCoro::Task<ServiceOutcome<std::vector<SellerCustomerLite>>> customers() = 0;
    // What the customer already owes; 0 when not found.
    virtual QCoro::Task<ServiceOutcome<double>> oldCreditFor(QString customerName, QString customerPhone) = 0;
    // Writes the sale and its stock change together, or nothing and the
    // refusal (its reason one of SellerRefusal's). Never throws.
    virtual QCoro::Task<ServiceOutcome<>> recordSale(SellerSale sale) = 0;
    // Writes the return and its stock change together, or nothing and the refusal.
    virtual QCoro::Task<ServiceOutcome<>> recordReturn(SellerReturn entry) = 0;
    // At most kRecentInvoices of the seller's sales, newest first.
    virtual QCoro::Task<ServiceOutcome<std::vector<SellerInvoiceLite>>> recentSellerInvoices(QString sellerId) = 0;
    // The seller's sales and returns dated at or after `since` (compared as instants).
    virtual QCoro::Task<ServiceOutcome<SellerDayTotals>> totalsForSeller(QString sellerId, DateTime since) = 0;

    static constexpr int kRecentInvoices = 30;
};

}  // namespace ledgio
