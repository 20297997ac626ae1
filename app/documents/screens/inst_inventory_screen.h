#pragma once

#include "documents/inst_product.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class AppState;
class InstProductListModel;

// The institution's products and stock: four figures over every product
// (the buy value and the expected profit for the owner and the supervisor
// only), a search, the products with their stock badges, and the sheet that
// adds or edits one. Reads and writes "inst_products" of the store
// "institution" itself; follows the language and currency of `state`.
class InstInventoryScreen : public QWidget
{
    Q_OBJECT

public:
    explicit InstInventoryScreen(AppState& state, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The text of a figure tile: "count", "sell", "buy" or "profit".
    QString figureText(const QString& which) const;
    QString emptyText() const;
    QTableView* view() const;

    // Opens the sheet for a new product, or for the product shown at `row`.
    void showAdd();
    void showEdit(int row);
    void confirmDelete(int row);

Q_SIGNALS:
    // A load ended and the list shows it.
    void loaded();
    // A deletion ended; `ok` false when nothing was changed.
    void deleteFinished(bool ok);

private:
    void build();
    void refresh();
    QCoro::Task<> load();
    QCoro::Task<> remove(std::string id);

    AppState& m_state;
    QString m_language;
    QString m_currency;
    bool m_seesBuyValues = false;
    bool m_loading = true;
    QWidget* m_content = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStackedWidget* m_body = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_sell = nullptr;
    QLabel* m_buy = nullptr;
    QLabel* m_profit = nullptr;
    InstProductListModel* m_model = nullptr;
    quint64 m_loadRun = 0;
};

}  // namespace ledgio
