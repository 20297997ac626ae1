#pragma once

#include "merchant/sales_cart.h"

#include <QCoroTask>
#include <QWidget>

#include <cstddef>

class QAction;
class QLabel;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ledgio {

class AppState;
class InvoiceListModel;
class InvoiceRowDelegate;
class MerchantLists;

// The saved invoices: the sales not in the trash, newest first, under the
// shop's letterhead. From a row the user edits the invoice in the
// point-of-sale editor, marks it paid, saves and shares its PDF, prints it
// or moves it to the trash. Works on the frame's lists in place and calls
// the frame's save run after each change, without waiting for it.
class InvoicesScreen : public QWidget
{
    Q_OBJECT

public:
    InvoicesScreen(AppState& state, MerchantLists& lists, QString language,
                   QString currency, QWidget* parent = nullptr);

    InvoiceListModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    // Reads the lists again.
    void refresh();

    // The row actions, by the sale's position in the whole sales list.
    void markAsPaid(std::size_t position);
    QCoro::Task<> printInvoice(std::size_t position);
    QCoro::Task<> savePdf(std::size_t position);
    QCoro::Task<> deleteInvoice(std::size_t position);
    QCoro::Task<> editInvoice(std::size_t position);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool canSeeAudit() const;
    void changed();
    void snack(const QString& text, QRgb color);
    void layoutColumns();
    void updateActions();

    AppState& m_state;
    MerchantLists& m_lists;
    QString m_language;
    QString m_currency;
    InvoiceListModel* m_model = nullptr;
    InvoiceRowDelegate* m_delegate = nullptr;
    QStackedWidget* m_body = nullptr;
    QVBoxLayout* m_headerSlot = nullptr;
    QWidget* m_header = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
    QAction* m_markPaid = nullptr;
};

}  // namespace ledgio
