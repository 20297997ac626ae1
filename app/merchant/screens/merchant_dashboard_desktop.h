#pragma once

#include "kit/dashboard_panel_row.h"
#include "core/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QWidget;

namespace ledgio {

// The home page of the merchant module on a wide area: the shop's top bar,
// today's sales, the cash balance, a new-sale link and the low-stock count,
// the most recent invoices and the quick actions. It changes no data: every
// action goes back to the frame through `navigate` with a module key.
class MerchantDashboardDesktop : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = DashboardPanelRow::kMaxWidth;
    static constexpr int kSideBySideWidth = DashboardPanelRow::kSideBySideWidth;
    static constexpr int kQuickActionsWidth = DashboardPanelRow::kQuickActionsWidth;

    MerchantDashboardDesktop(QString language, QString currency, QString shopName, QString shopLogo,
                             const RecordList& inventory, const RecordList& sales, double cashBalance,
                             std::function<void(const QString& key)> navigate, std::function<void()> onNotifications,
                             std::function<void()> onSettings, QWidget* parent = nullptr);
    // With today's sales and the low-stock count worked out already (the
    // frame keeps them up to date); `sales` gives the most recent invoices.
    MerchantDashboardDesktop(QString language, QString currency, QString shopName, QString shopLogo,
                             double todaySales, int lowStock, const RecordList& sales, double cashBalance,
                             std::function<void(const QString& key)> navigate, std::function<void()> onNotifications,
                             std::function<void()> onSettings, QWidget* parent = nullptr);

    // True when the two panels stand side by side.
    bool panelsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* recentInvoicesPanel(const RecordList& sales);
    QWidget* quickActionsPanel();

    QString m_language;
    QString m_currency;
    std::function<void(const QString&)> m_navigate;
    DashboardPanelRow m_panels;
    QWidget* m_column = nullptr;
};

}  // namespace ledgio
