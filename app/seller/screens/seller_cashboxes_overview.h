#pragma once

#include "seller/seller_cashbox_rows.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QStackedWidget;
class QVBoxLayout;

namespace ledgio {

class AppState;

// The owner's view of every seller's cashbox: one card per account with its
// state and the takings of its current period. It changes nothing.
class SellerCashboxesOverview : public QWidget
{
    Q_OBJECT

public:
    // Without `source` (no cash register for this account) every card shows 0.
    SellerCashboxesOverview(std::shared_ptr<SellerDataSource> source, SellerCashboxRows::OpenSessionLookup openSession,
                            QString language, QString currency, QWidget* parent = nullptr);
    // Over the source the state resolves and the sessions of its store.
    static SellerCashboxesOverview* forState(const AppState& state, QWidget* parent = nullptr);

    QString t(const QString& key) const;
    // Reads the accounts and their figures again (also F5 and the refresh button).
    QCoro::Task<> refresh();

private:
    void showRows(const std::vector<SellerCashboxRow>& rows);

    std::shared_ptr<SellerDataSource> m_source;
    SellerCashboxRows::OpenSessionLookup m_openSession;
    QString m_language;
    QString m_currency;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_cards = nullptr;
    bool m_loading = false;
};

}  // namespace ledgio
