#pragma once

#include "kit/dashboard_panel_row.h"
#include "kit/desktop_kpi_row.h"
#include "kit/recent_rows_table.h"
#include "core/json.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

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

    // Shows other figures on the dashboard as it stands: false, and nothing
    // changed, when the shop or the figures' cards differ from those shown.
    bool showFigures(const QString& shopName, const QString& shopLogo, double todaySales, int lowStock,
                     const RecordList& sales, double cashBalance);

    // True when the two panels stand side by side.
    bool panelsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<DesktopKpi> kpisOf(double todaySales, int lowStock, double cashBalance) const;
    std::vector<RecentRow> recentRowsOf(const RecordList& sales) const;
    QWidget* recentInvoicesPanel(std::vector<RecentRow> rows);
    QWidget* quickActionsPanel();

    QString m_language;
    QString m_currency;
    QString m_shopName;
    QString m_shopLogo;
    QDate m_day;  // as the top bar shows it
    DesktopKpiRow* m_kpiRow = nullptr;
    std::vector<RecentRow> m_recentRows;  // as the recent invoices' panel shows them
    std::function<void(const QString&)> m_navigate;
    DashboardPanelRow m_panels;
    QWidget* m_column = nullptr;
};

}  // namespace ledgio
