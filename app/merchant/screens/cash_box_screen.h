#pragma once

#include "core/json.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class AppState;
class CashTransactionListModel;

// The shop's cash box: the balance, the totals of the sales and of the
// expenses beside it for reference, the buttons that put money in and take
// money out, and the history of those movements, newest first, each of which
// can be deleted. It changes the frame's own cash list in place and then
// calls the frame's save callback; the sales and expenses are only read.
// The texts follow the language of the application state.
class CashBoxScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPanelWidth = 300;

    CashBoxScreen(AppState& state, RecordList& cash, const RecordList& sales, const RecordList& expenses,
                  std::function<void()> onSave, QString currency, QWidget* parent = nullptr);

    // Recomputes the figures and redraws the history from the lists.
    void refresh();

    QPushButton* cashInButton() const { return m_cashIn; }
    QPushButton* cashOutButton() const { return m_cashOut; }
    QTableView* view() const { return m_view; }
    QString balanceText() const;
    QString salesText() const;
    QString expensesText() const;
    QString countText() const;
    // The empty-history hint when it is shown, "" otherwise.
    QString emptyText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDesktopCashBox();
    // A card of `color` with `label` over `value`, a plain label it takes in.
    QWidget* boxCard(const QString& label, QLabel* value, const QColor& color);
    void sizeColumns(bool keepWider = false);
    double balance() const;
    void showAdd(bool isIn);
    void confirmDelete(int position);
    void changed();

    AppState& m_state;
    RecordList& m_cash;
    const RecordList& m_sales;
    const RecordList& m_expenses;
    std::function<void()> m_onSave;
    QString m_currency;
    QString m_language;

    QWidget* m_content = nullptr;
    CashTransactionListModel* m_model = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_salesTotal = nullptr;
    QLabel* m_expensesTotal = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_cashIn = nullptr;
    QPushButton* m_cashOut = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
