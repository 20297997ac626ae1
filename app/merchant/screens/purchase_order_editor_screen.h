#pragma once

#include "merchant/purchase_order_editor.h"
#include "core/json.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ledgio {

class AppState;
class ProductResultsModel;

// The purchase order editor page: supplier, cash or credit, the lines found
// by product search (or a new product made on the spot), a note and the
// total. It works on the frame's lists in place and calls `onSaved` after a
// new product and after a saved order. Every rule lives in
// PurchaseOrderEditor.
class PurchaseOrderEditorScreen : public QWidget
{
    Q_OBJECT

public:
    PurchaseOrderEditorScreen(AppState& state, RecordList& inventory, RecordList& suppliers, RecordList& orders,
                              std::optional<std::size_t> editIndex, std::function<void()> onSaved,
                              QWidget* parent = nullptr);

    PurchaseOrderEditor& editor() const { return *m_editor; }
    QLineEdit* searchInput() const { return m_search; }
    QListView* resultsView() const { return m_results; }
    QComboBox* supplierChoice() const { return m_supplier; }
    QLineEdit* noteInput() const { return m_note; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QString title() const;
    // A line's fields, when the line has them.
    QLineEdit* qtyField(const QString& name) const;
    QLineEdit* priceField(const QString& name) const;

    QCoro::Task<> showAddSheet(std::size_t productIndex);
    QCoro::Task<> showAddToInventorySheet(QString name);
    QCoro::Task<> removeItem(std::size_t position);
    void saveOrder();

private:
    void err(const QString& message);
    void buildToolbar();
    void refreshResults();
    void refreshLines();
    void refreshSupplierChoice();
    void dropFields(const std::string& name);
    void applyQtyField(const std::string& name);
    void applyPriceField(const std::string& name);
    // Tells why a number typed was refused (nothing for None).
    void refuse(NumberProblem problem);

    AppState& m_state;
    RecordList& m_inventory;
    PurchaseOrderEditor* m_editor = nullptr;
    std::function<void()> m_onSaved;
    QString m_language;
    QString m_currency;

    class PageTitleBar* m_title = nullptr;
    QHBoxLayout* m_frameLayout = nullptr;
    QWidget* m_toolbar = nullptr;
    QComboBox* m_supplier = nullptr;
    QAbstractButton* m_cash = nullptr;
    QAbstractButton* m_credit = nullptr;
    QLineEdit* m_search = nullptr;
    QListView* m_results = nullptr;
    ProductResultsModel* m_resultsModel = nullptr;
    QWidget* m_notice = nullptr;
    QStackedWidget* m_linesStack = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_totalLabel = nullptr;

    // One row per product name, with its quantity and price fields; the
    // fields live as long as the line.
    struct Row
    {
        QWidget* widget = nullptr;
        QLineEdit* qty = nullptr;
        QLineEdit* price = nullptr;
        QLabel* total = nullptr;
    };
    std::map<std::string, Row> m_rows;
};

}  // namespace ledgio
