#pragma once

#include "kit/desktop_kpi_cards.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ledgio {

class AppState;
class MerchantLists;
class PurchaseListModel;

// The shop's purchase orders with their pending and received totals. A row
// opens its order in the order editor, receives it into stock, shares it
// as text, through WhatsApp or as a PDF, or deletes it. It changes the
// frame's own lists in place and then asks them to save what it changed.
class PurchasesScreen : public QWidget
{
    Q_OBJECT

public:
    // Changes the orders, the suppliers and the products of the lists in
    // place and asks the lists to save the three.
    PurchasesScreen(AppState& state, MerchantLists& lists, QWidget* parent = nullptr);

    // The lists a change of an order writes, in this order.
    static const QStringList& saveWords();

    void refresh();
    // The order editor as a page, for a new order or the order at a position.
    void openOrderEditor(std::optional<std::size_t> editIndex = std::nullopt);
    // Receives the order at a position into stock; nothing for a received one.
    void addToInventory(std::size_t position);
    void confirmDelete(std::size_t position);
    QCoro::Task<> showShareOptions(std::size_t position);
    QCoro::Task<> shareViaWhatsApp(std::size_t position);
    QCoro::Task<> shareAsPdf(std::size_t position);
    QCoro::Task<> shareAsText(std::size_t position);

    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    QStringList cardTexts() const { return m_cards ? m_cards->texts() : QStringList(); }
    QString emptyText() const;

private:
    void changed();
    void err(const QString& message);
    void runAction(const QString& key, int row);

    AppState& m_state;
    RecordList& m_purchases;
    RecordList& m_suppliers;
    RecordList& m_inventory;
    std::function<void()> m_onSave;  // asks the lists to save the three
    QString m_language;
    QString m_currency;

    PurchaseListModel* m_model = nullptr;
    std::optional<DesktopKpiCards> m_cards;
    QPushButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
};

}  // namespace ledgio
