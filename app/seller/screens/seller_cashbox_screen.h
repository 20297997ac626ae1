#pragma once

#include "seller/seller_cash_session.h"
#include "seller/seller_cashbox_service.h"
#include "seller/seller_data_source.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ledgio {

// The seller's cashbox page: whether the box is open and, while it is, the
// cash, card, debt and returns taken since it opened (the float counts
// nowhere); the box opens with a float and closes with the totals shown.
// Without an open box only the open button shows.
class SellerCashboxScreen : public QWidget
{
    Q_OBJECT

public:
    SellerCashboxScreen(SellerDataSource& source, QString sellerId, QString sellerName, QString language,
                       QString currency, QWidget* parent = nullptr);

    // Reads the open session and the totals again.
    QCoro::Task<> refresh();

Q_SIGNALS:
    // A refresh ended and the page shows what it read.
    void refreshed();

private:
    QString t(const char* key) const;
    QString money(double amount) const;
    void showFigures();
    QCoro::Task<> openBox();
    QCoro::Task<> closeBox();

    SellerDataSource& m_source;
    SellerCashboxService m_service;
    QString m_sellerId;
    QString m_sellerName;
    QString m_language;
    QString m_currency;
    std::optional<SellerCashSession> m_session;
    SellerDayTotals m_totals;
    int m_reads = 0;  // a newer refresh drops the answer of an older one

    QProgressBar* m_loading = nullptr;
    QWidget* m_content = nullptr;
    QFrame* m_status = nullptr;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_figures = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_invoices = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace ledgio
