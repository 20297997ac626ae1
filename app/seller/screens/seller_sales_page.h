#pragma once

#include "seller/seller_data_source.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace ledgio {

// The seller's sales page: the new-sale button over the seller's recent
// invoices, newest first, each with its name (or "#" and its id), its day
// and its amount.
class SellerSalesPage : public QWidget
{
    Q_OBJECT

public:
    SellerSalesPage(SellerDataSource& source, QString sellerId, QString language, QString currency,
                    std::function<void()> newSale, QWidget* parent = nullptr);

    QCoro::Task<> refresh();
    // "#" and the id for an invoice without a name.
    static QString nameOf(const SellerInvoiceLite& invoice);

Q_SIGNALS:
    void refreshed();

private:
    SellerDataSource& m_source;
    QString m_sellerId;
    QString m_language;
    QString m_currency;
    QProgressBar* m_loading = nullptr;
    QTableWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
