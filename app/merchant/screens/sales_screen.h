#pragma once

#include "merchant/sales_cart.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;
class QModelIndex;
class QPushButton;

namespace ledgio {

class AppState;
class BarcodeWedgeListener;
struct PaymentForm;

struct PaymentDialogState;
struct SaleWriteStatus;
class MerchantLists;
class ProductResultsModel;

// The point-of-sale editor: find products by name or barcode, fill the cart,
// save it as a sale and print or share the invoice. Opened for a new invoice
// or on a saved sale to edit it. Every rule lives in SalesCart.
class SalesScreen : public QWidget
{
    Q_OBJECT

public:
    SalesScreen(AppState& state, MerchantLists& lists, std::optional<std::size_t> editIndex = {},
                QWidget* parent = nullptr);
    ~SalesScreen() override;

    SalesCart& cart() const { return *m_cart; }
    QLineEdit* searchInput() const { return m_search; }
    QListView* resultsView() const { return m_results; }

    // The dialogs and sheets of the editor; each completes when it closes.
    QCoro::Task<> showAddToInvoiceSheet(std::size_t productIndex);
    void addScannedCode(const QString& code);
    QCoro::Task<> scanForSale();
    QCoro::Task<> showStockWarning(QString name, std::int64_t available);
    QCoro::Task<> editPrice(std::size_t position);
    QCoro::Task<> confirmRemoveItem(std::size_t position);
    QCoro::Task<> saveInvoice();
    // Opens as soon as the sale is in the lists; it says the sale is being
    // saved until `writes` tells how its writes ended (no `writes`: saved).
    QCoro::Task<> showPostSaveActions(Record record, std::shared_ptr<SaleWriteStatus> writes = {});
    QCoro::Task<> showShopSettings();
    // The back guard: true when the editor may close (its cart is empty, or
    // the user chose to lose it). The module popup's close button and Escape
    // ask the same through UnsavedInput.
    QCoro::Task<bool> confirmLeave();

    // The shop header above the cart (empty when the shop has nothing to show).
    QWidget* shopHeader() const { return m_shopHeader; }
    QLabel* totalLabel() const { return m_totalLabel; }

private:
    QCoro::Task<> savePayment(std::shared_ptr<PaymentForm> form, std::shared_ptr<PaymentDialogState> dialog);
    void buildToolbar();
    void refreshResults();
    void refreshCart();
    void rebuildRows();
    void rebuildShopHeader();
    void applyQtyText(const std::string& name, const QString& text);
    // Shows what a line change did: the stock warning of a cut quantity, or
    // the reason of a refusal.
    void reportLineChange(const std::string& name, const SalesCart::LineChange& change);
    void showRefusal(NumberProblem problem);
    void refreshSaveAction();
    std::optional<std::size_t> positionOf(const std::string& name) const;

    AppState& m_state;
    QPointer<MerchantLists> m_lists;
    SalesCart* m_cart = nullptr;
    QString m_language;
    QString m_currency;

    BarcodeWedgeListener* m_wedge = nullptr;
    QHBoxLayout* m_frameLayout = nullptr;
    QWidget* m_toolbar = nullptr;
    QLineEdit* m_search = nullptr;
    QListView* m_results = nullptr;
    ProductResultsModel* m_resultsModel = nullptr;
    QStackedWidget* m_cartStack = nullptr;
    QWidget* m_shopHeader = nullptr;
    QVBoxLayout* m_shopHeaderSlot = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_totalLabel = nullptr;
    bool m_paymentOpen = false;
    struct Row
    {
        std::string name;
        QWidget* widget = nullptr;
        QLabel* price = nullptr;
        QLineEdit* qty = nullptr;
        QLabel* total = nullptr;
    };
    QList<Row> m_rows;
};

}  // namespace ledgio
