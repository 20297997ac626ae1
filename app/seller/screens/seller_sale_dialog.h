#pragma once

#include "seller/screens/seller_sale_parts.h"
#include "seller/seller_data_source.h"
#include "seller/seller_sale_cart.h"
#include "seller/seller_sale_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;

namespace ledgio {

class BarcodeWedgeListener;
class SellerSaleDetailsTab;
class SellerSaleNoteTab;
class SellerSalePayTab;
class SellerSaleReturnsTab;
class Turns;

// The seller's cash register for one new sale: the products are searched,
// scanned and put in the cart on the details tab, the payment is chosen on
// the payment tab, goods come back from a recent invoice on the return tab,
// and the sale is recorded through the cash register's sale service. It
// reads and writes no store itself. Every opening starts with an empty cart;
// closing it asks nothing and stores nothing.
class SellerSaleDialog : public QWidget
{
    Q_OBJECT

public:
    using Changed = std::function<void()>;

    // `onChange` runs after each recorded sale and each recorded return.
    // `turns`, when given, is shared with the staff home's quiet pull: a
    // sale or return waits for a pull that runs, and a pull for them.
    SellerSaleDialog(std::shared_ptr<SellerDataSource> source, QString sellerId, QString sellerName, QString language,
                     QString currency, Changed onChange, Turns* turns = nullptr, QWidget* parent = nullptr);
    ~SellerSaleDialog() override;

    // Opens the dialog in a module popup over the window of `context`;
    // completes when it closes.
    static QCoro::Task<> show(QWidget* context, QString currency, std::shared_ptr<SellerDataSource> source,
                              QString language, Changed onChange, QString sellerId, QString sellerName,
                              Turns* turns = nullptr);

    // The dialog's own text of `key`, in its language.
    QString t(const QString& key) const;

    const SellerSaleCart& cart() const;
    BarcodeWedgeListener* wedge() const { return m_wedge; }
    QLineEdit* searchField() const;
    QListView* resultsView() const;

    // A code from a scanner, taken by the details tab.
    QCoro::Task<> handleScannedCode(QString code);

private:
    QWidget* buildBottomBar();
    void refreshTotal();
    QCoro::Task<> save();
    // A short message of the dialog: neutral when `colour` is none.
    void say(const QString& text, std::optional<QRgb> colour = std::nullopt);

    std::shared_ptr<SellerDataSource> m_source;
    QString m_sellerId;
    QString m_sellerName;
    QString m_language;
    QString m_currency;
    Changed m_onChange;
    SellerSaleService m_sales;
    SellerSaleSheets m_sheets;
    bool m_saving = false;

    BarcodeWedgeListener* m_wedge = nullptr;
    QTabWidget* m_tabs = nullptr;
    SellerSaleDetailsTab* m_details = nullptr;
    SellerSalePayTab* m_pay = nullptr;
    SellerSaleReturnsTab* m_returns = nullptr;
    SellerSaleNoteTab* m_note = nullptr;
    QLabel* m_totalLabel = nullptr;
    QPushButton* m_saveButton = nullptr;
};

}  // namespace ledgio
