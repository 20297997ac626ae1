#pragma once

#include "seller/seller_data_source.h"

namespace ledgio {

// The cash register over an institution's documents and products: a sale
// becomes a sent, numbered invoice among the owner's invoices and takes its
// products out of stock; the customers are gathered from the invoices; the
// returns ("seller_returns") live in the store "institution".
//
// A sale is stored through the institution's documents service
// (InstDocsService::upsertNumbered): its invoice, the invoice counter of the
// header and the stock in one store transaction. A return writes its record
// and the stock the same way. Every list is checked readable first and
// nothing moves without its record. A return that meets a list a pull
// changed meanwhile starts again over the new lists.
class InstitutionSellerDataSource : public SellerDataSource
{
public:
    static constexpr char kReturnsKey[] = "seller_returns";
    // The label of the payment a sale records.
    static constexpr char kSalePaymentLabel[] = "بيع";

    QString dbName() const override;
    // The header's logo and name.
    QCoro::Task<ServiceOutcome<SellerBrand>> brand() override;
    // The products not deleted, by name, whose name or code contains the
    // query, trimmed, in any letter case; the three tiers are the sell price.
    QCoro::Task<ServiceOutcome<std::vector<SellerProduct>>> searchProducts(QString query) override;
    // One customer per phone (or name, without a phone), in the order of
    // their newest invoice, owing what is left on all their invoices, shown
    // under the name and phone of their oldest one.
    QCoro::Task<ServiceOutcome<std::vector<SellerCustomerLite>>> customers() override;
    QCoro::Task<ServiceOutcome<double>> oldCreditFor(QString customerName, QString customerPhone) override;
    // Stores a sent invoice with the next serial and lowers the stock of
    // each product by what its lines sold together, never below 0.
    QCoro::Task<ServiceOutcome<>> recordSale(SellerSale sale) override;
    // Puts the return at the head of "seller_returns" and raises the stock.
    // Refused with "already_returned" when any product would come back more
    // than its lines on the invoice hold less the earlier returns of it.
    QCoro::Task<ServiceOutcome<>> recordReturn(SellerReturn entry) override;
    // The seller's invoices; a line's maxQty is what is left to return of it.
    QCoro::Task<ServiceOutcome<std::vector<SellerInvoiceLite>>> recentSellerInvoices(QString sellerId) override;
    QCoro::Task<ServiceOutcome<SellerDayTotals>> totalsForSeller(QString sellerId, DateTime since) override;
};

}  // namespace ledgio
