#pragma once

#include "seller/screens/seller_sale_parts.h"
#include "seller/seller_data_source.h"
#include "seller/seller_sale_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QStackedWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace ledgio {

// The return tab of the sale dialog: the seller's recent invoices, and a
// sheet per invoice in which goods that come back are counted and recorded
// through the sale service, never more than is left to return of a line.
class SellerSaleReturnsTab : public QStackedWidget
{
    Q_OBJECT

public:
    struct Context
    {
        std::shared_ptr<SellerDataSource> source;
        SellerSaleService sales;
        QString sellerId;
        QString sellerName;
        QString language;
        std::function<QString()> note;                  // the dialog's note, at the moment of the return
        std::function<void()> onChange;                 // after each recorded return
        std::function<void(const QString&, QRgb)> say;  // a short message in that colour
        SellerSaleSheets sheets;
    };

    explicit SellerSaleReturnsTab(Context context, QWidget* parent = nullptr);

    // Reads the recent invoices afresh; the ring shows meanwhile.
    QCoro::Task<> load();

private:
    QString t(const QString& key) const;
    QCoro::Task<> openReturnSheet(SellerInvoiceLite invoice);
    QCoro::Task<> recordReturnFrom(QString invoiceId, std::vector<SellerSaleLine> lines, QPointer<QWidget> sheet,
                                   QPointer<QPushButton> confirm);

    Context m_context;
    int m_invoicesAsked = 0;
    QVBoxLayout* m_invoiceRows = nullptr;
};

}  // namespace ledgio
