#pragma once

#include "seller/seller_data_source.h"

namespace ledgio {

// The cash register over the merchant lists of the main store: products
// ("ledgio_inventory"), sales ("ledgio_sales"), customers
// ("ledgio_customers") and the shop profile, with the seller's returns in
// "seller_returns" beside them.
//
// A sale or return checks that every list it reads and writes can be read
// before it changes any, and writes its lists in one store transaction: the
// stock never moves without its record. A sale is stored by the shop's own
// sale service (InvoiceSaveService::storeSale), which joins a list a pull
// changed meanwhile; a return that meets such a list starts again over the
// new lists.
class MerchantSellerDataSource : public SellerDataSource
{
public:
    static constexpr char kReturnsKey[] = "seller_returns";

    QString dbName() const override;
    QCoro::Task<ServiceOutcome<SellerBrand>> brand() override;
    // Every product that is not deleted whose name or code contains the
    // query, trimmed, in any letter case; all of them for an empty query.
    QCoro::Task<ServiceOutcome<std::vector<SellerProduct>>> searchProducts(QString query) override;
    QCoro::Task<ServiceOutcome<std::vector<SellerCustomerLite>>> customers() override;
    // The first customer whose name (trimmed, any letter case) or phone
    // (trimmed) matches.
    QCoro::Task<ServiceOutcome<double>> oldCreditFor(QString customerName, QString customerPhone) override;
    // Puts the sale at the head of the sales and raises `sold` of the first
    // product of each line's name by the line's whole units (a fraction of
    // a unit is dropped, as on the stored line).
    QCoro::Task<ServiceOutcome<>> recordSale(SellerSale sale) override;
    // Puts the return at the head of "seller_returns" and lowers `sold`
    // (never below 0). Refused with "already_returned" when any item would
    // come back more than was sold less the earlier returns of that sale.
    QCoro::Task<ServiceOutcome<>> recordReturn(SellerReturn entry) override;
    // The seller's sales, trashed ones included; a line's maxQty is what is
    // left to return of it.
    QCoro::Task<ServiceOutcome<std::vector<SellerInvoiceLite>>> recentSellerInvoices(QString sellerId) override;
    QCoro::Task<ServiceOutcome<SellerDayTotals>> totalsForSeller(QString sellerId, DateTime since) override;
};

}  // namespace ledgio
