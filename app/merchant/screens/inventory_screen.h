#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

enum class ColourRole;

class AppState;
class InventoryListModel;

// The merchant module's products screen: three stock figures, a search on
// names, the low-stock filter, the hide-prices switch and the list of live
// products, with add, scan, edit and delete each behind the inventory
// password. It changes the frame's product list in place and calls
// `onSave` after each change; the frame stores the list.
class InventoryScreen : public QWidget
{
    Q_OBJECT

public:
    // `lowStockOnly`: opened from the dashboard's low-stock figure.
    // `checkReset` false skips the check of a support reset (tests).
    InventoryScreen(RecordList& items, std::function<void()> onSave, AppState& state, bool lowStockOnly = false,
                    bool checkReset = true, QWidget* parent = nullptr);

    InventoryListModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }

    // The row's actions, each after the password: edit opens the form with
    // the product, delete asks and moves it to the trash.
    QCoro::Task<> editAt(std::size_t position);
    QCoro::Task<> deleteAt(std::size_t position);
    QCoro::Task<> addProduct();
    QCoro::Task<> scanForInventory();

private:
    void rebuildTexts();
    void refreshFigures();
    void refreshList();
    QCoro::Task<> showAdd(std::optional<std::size_t> index, QString prefilledBarcode);
    QCoro::Task<> confirmDelete(std::size_t position);
    void afterChange();
    QWidget* statCard(const QString& name, QLabel** value, QLabel** label, ColourRole colour);

    RecordList& m_items;
    std::function<void()> m_onSave;
    AppState& m_state;
    bool m_canSeeCost = true;

    InventoryListModel* m_model = nullptr;
    QLabel* m_title = nullptr;
    QCheckBox* m_hidePrices = nullptr;
    QPushButton* m_scanButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QLabel* m_totalValue = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_buyValue = nullptr;
    QLabel* m_buyLabel = nullptr;
    QLabel* m_sellValue = nullptr;
    QLabel* m_sellLabel = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_lowStockChip = nullptr;
    QStackedWidget* m_listArea = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
