#pragma once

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
class QVBoxLayout;
class QStackedWidget;
class QFrame;
class QPlainTextEdit;

namespace ledgio {

class BarcodeWedgeListener;
class SellerProductResultsModel;
class Turns;

// The seller's cash register for one new sale: the products are searched,
// scanned and put in the cart on the details tab, the payment is chosen on
// the payment tab, goods come back from a recent invoice on the return tab,
// and the sale is recorded through the cash register's sale service. It
// reads and writes no store itself. Every opening starts with an empty cart; closing it asks
// nothing and stores nothing.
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

    const SellerSaleCart& cart() const { return m_cart; }
    BarcodeWedgeListener* wedge() const { return m_wedge; }
    QLineEdit* searchField() const { return m_search; }
    QListView* resultsView() const { return m_resultsView; }

    // A code from a scanner: the product whose code is exactly that text
    // (blanks and letter case aside) gets its add sheet. While a sheet is
    // open no other opens: the same code again counts one more on the open
    // add sheet, anything else is refused with a short message.
    QCoro::Task<> handleScannedCode(QString code);

private:
    // The quantity of the open add sheet as it was before the keys of a
    // scan reached it: the scanner types into the focused field.
    struct SheetQuantity
    {
        QPointer<QLineEdit> field;
        QString code;
        QString beforeBurst;
        QString current;
        qint64 changedAt = -1'000'000;
    };
    // Counts the sheets open over the dialog while it lives.
    class SheetOpen;

    bool takeScanIntoOpenSheet(const QString& code);
    QWidget* buildDetailsTab();
    QWidget* buildPayTab();
    QWidget* buildReturnTab();
    QWidget* buildNoteTab();
    QWidget* buildBottomBar();

    QCoro::Task<> runSearch(QString text);
    void applyResults();
    QCoro::Task<> scanCode();
    QCoro::Task<> showAddSheet(SellerProduct product);
    QCoro::Task<> confirmRemoveLine(std::size_t position);
    void refreshCart();
    void refreshPayment();
    void choosePayStatus(SellerPayStatus status);
    QCoro::Task<> refreshOldCredit();
    QCoro::Task<> loadInvoices();
    QCoro::Task<> openReturnSheet(SellerInvoiceLite invoice);
    QCoro::Task<> recordReturnFrom(QString invoiceId, std::vector<SellerSaleLine> lines, QPointer<QWidget> sheet,
                                   QPointer<QPushButton> confirm);
    void showAppSnackGreen(const QString& text);
    QCoro::Task<> save();
    void showError(const QString& text);
    void showRed(const QString& text);

    std::shared_ptr<SellerDataSource> m_source;
    QString m_sellerId;
    QString m_sellerName;
    QString m_language;
    QString m_currency;
    Changed m_onChange;
    SellerSaleService m_sales;

    SellerSaleCart m_cart;
    QString m_latestQuery;
    bool m_hasResults = false;
    SellerPayStatus m_status = SellerPayStatus::Paid;
    SellerPayMethod m_method = SellerPayMethod::Cash;
    double m_oldCredit = 0.0;
    int m_creditAsked = 0;
    int m_invoicesAsked = 0;
    bool m_saving = false;
    int m_sheetsOpen = 0;
    std::shared_ptr<SheetQuantity> m_sheetQuantity;

    BarcodeWedgeListener* m_wedge = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QFrame* m_resultsBox = nullptr;
    QLabel* m_noProducts = nullptr;
    QListView* m_resultsView = nullptr;
    SellerProductResultsModel* m_results = nullptr;
    QStackedWidget* m_cartStack = nullptr;
    QVBoxLayout* m_cartRows = nullptr;
    QLabel* m_totalLabel = nullptr;
    QPushButton* m_saveButton = nullptr;

    // The payment tab.
    QList<QPushButton*> m_statusChips;
    QList<QPushButton*> m_methodChips;
    QWidget* m_paidRow = nullptr;
    QLineEdit* m_paidField = nullptr;
    QLabel* m_sumTotal = nullptr;
    QLabel* m_sumPaid = nullptr;
    QLabel* m_sumRemaining = nullptr;
    QWidget* m_creditRow = nullptr;
    QLabel* m_sumCredit = nullptr;
    QWidget* m_customerBox = nullptr;
    QLineEdit* m_customerName = nullptr;
    QLineEdit* m_customerPhone = nullptr;

    // The return tab and the note tab.
    QStackedWidget* m_returnStack = nullptr;
    QVBoxLayout* m_invoiceRows = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

}  // namespace ledgio
