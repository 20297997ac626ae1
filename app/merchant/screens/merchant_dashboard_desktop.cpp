#include "merchant/screens/merchant_dashboard_desktop.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/inventory_item.h"
#include "merchant/merchant_dashboard_figures.h"
#include "kit/desktop_action_button.h"
#include "kit/desktop_empty_hint.h"
#include "kit/desktop_kpi_row.h"
#include "kit/desktop_panel.h"
#include "kit/desktop_topbar.h"
#include "core/date_time.h"
#include "kit/glyph_icon.h"
#include "core/number_text.h"
#include "kit/elided_label.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace ledgio {

namespace {


QLabel* cell(const QString& text, QWidget* parent, bool header = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setStyleSheet(header ? QStringLiteral("color: #757575; border: none; background: transparent;")
                                : QStringLiteral("color: #212121; border: none; background: transparent;"));
    return label;
}

}  // namespace

MerchantDashboardDesktop::MerchantDashboardDesktop(QString language, QString currency, QString shopName,
                                                   QString shopLogo, const RecordList& inventory,
                                                   const RecordList& sales, double cashBalance,
                                                   std::function<void(const QString&)> navigate,
                                                   std::function<void()> onNotifications,
                                                   std::function<void()> onSettings, QWidget* parent)
    : MerchantDashboardDesktop(std::move(language), std::move(currency), std::move(shopName), std::move(shopLogo),
                               MerchantDashboardFigures::todaySales(sales, Clock::now()),
                               MerchantDashboardFigures::lowStockCount(inventory), sales, cashBalance,
                               std::move(navigate), std::move(onNotifications), std::move(onSettings), parent)
{
}

MerchantDashboardDesktop::MerchantDashboardDesktop(QString language, QString currency, QString shopName,
                                                   QString shopLogo, double todaySales, int lowStock,
                                                   const RecordList& sales, double cashBalance,
                                                   std::function<void(const QString&)> navigate,
                                                   std::function<void()> onNotifications,
                                                   std::function<void()> onSettings, QWidget* parent)
    : QWidget(parent), m_language(std::move(language)), m_currency(std::move(currency)), m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("merchantDashboard"));
    const DateTime now = Clock::now();

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(kMaxWidth);
    // At most kMaxWidth wide, centred.
    outer->addStretch(0);
    outer->addWidget(m_column, 1);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const QString trimmedName = shopName.trimmed();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now.millisSinceEpoch()).date();
    column->addWidget(new DesktopTopbar(GlyphIcon::make(QStringLiteral("🏪"), QColor(LedgioTheme::kTeal)),
                                       trimmedName.isEmpty() ? LedgioLocalizations::t(m_language, QStringLiteral("dashboard.dashboard")) : trimmedName, LedgioLocalizations::t(m_language, QStringLiteral("dashboard.dashboard")),
                                       today, std::move(onNotifications), std::move(onSettings), shopLogo.trimmed(),
                                       m_column));

    const QList<DesktopKpi> kpis = {
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.today_sales")), formatMoney(todaySales, 0, m_currency),
         GlyphIcon::make(QStringLiteral("📈"), QColor(LedgioTheme::kGreenText)), QColor(LedgioTheme::kGreenText), {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.cash")), formatMoney(cashBalance, 0, m_currency), GlyphIcon::make(QStringLiteral("💰"), QColor(LedgioTheme::kBlue)), QColor(LedgioTheme::kBlue), {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.new_sale")), LedgioLocalizations::t(m_language, QStringLiteral("dashboard.start_now")), GlyphIcon::make(QStringLiteral("🛒"), QColor(LedgioTheme::kTeal)), QColor(LedgioTheme::kTeal),
         QStringLiteral("sales")},
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.low_stock")), QString::number(lowStock), GlyphIcon::make(QStringLiteral("⚠"), lowStock > 0 ? QColor(LedgioTheme::kRedText) : QColor(LedgioTheme::kGrey)),
         lowStock > 0 ? QColor(LedgioTheme::kRedText) : QColor(LedgioTheme::kGrey), lowStock > 0 ? QStringLiteral("inventory:low") : QString()},
    };
    const auto onTap = m_navigate;
    column->addWidget(new DesktopKpiRow(kpis, [onTap](const QString& key) {
        if (onTap)
            onTap(key);
    }, m_column));

    m_panels = new QBoxLayout(QBoxLayout::LeftToRight);
    m_panels->setSpacing(16);
    m_panels->addWidget(recentInvoicesPanel(sales), 1, Qt::AlignTop);
    m_quickActions = quickActionsPanel();
    m_panels->addWidget(m_quickActions, 0, Qt::AlignTop);
    column->addLayout(m_panels);
    column->addStretch(1);
    arrangePanels();
}

QWidget* MerchantDashboardDesktop::recentInvoicesPanel(const RecordList& sales)
{
    const auto recent = MerchantDashboardFigures::recentInvoices(sales);
    QWidget* content = nullptr;
    if (recent.empty()) {
        content = new DesktopEmptyHint(LedgioLocalizations::t(m_language, QStringLiteral("dashboard.no_invoices")));
    } else {
        content = new QWidget;
        content->setObjectName(QStringLiteral("recentInvoices"));
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        // Each value sits on its heading's side whatever its own script: a
        // date or an amount, left to right, under an Arabic heading too.
        const bool rightToLeft = m_language == QLatin1String("ar");
        const Qt::Alignment start = Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment end = Qt::AlignAbsolute | (rightToLeft ? Qt::AlignLeft : Qt::AlignRight);
        auto addColumns = [start, end](QHBoxLayout* row, QLabel* date, QWidget* customer, QLabel* total) {
            date->setAlignment(start | Qt::AlignVCenter);
            row->addWidget(date, 2);
            row->addWidget(customer, 3);
            total->setAlignment(end | Qt::AlignVCenter);
            row->addWidget(total, 2);
        };
        auto* header = new QHBoxLayout;
        header->setContentsMargins(8, 0, 8, 0);
        addColumns(header, cell(LedgioLocalizations::t(m_language, QStringLiteral("dashboard.date")), content, true),
                   cell(LedgioLocalizations::t(m_language, QStringLiteral("dashboard.customer")), content, true),
                   cell(LedgioLocalizations::t(m_language, QStringLiteral("dashboard.total")), content, true));
        rows->addLayout(header);
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #ECEFF1;"));
        rows->addWidget(divider);
        const auto navigate = m_navigate;
        for (const std::size_t position : recent) {
            const Record& sale = sales[position];
            // The date and the total are isolated: each keeps its own order
            // ("150 USD") in Arabic and, with no letter of their own to set
            // the line's direction, sits on the same side as its header.
            const QString dateText = MerchantDashboardFigures::dateText(sale);
            const QString date = dateText == QStringLiteral("—") ? dateText : isolatedLtr(dateText);
            const QString customer = MerchantDashboardFigures::customerText(sale);
            const QString total = isolatedLtr(formatMoney(InventoryItem::numberOf(sale, "total"), 0, m_currency));
            auto* row = new QPushButton(content);
            row->setObjectName(QStringLiteral("recentInvoiceRow"));
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(40);
            row->setAccessibleName(date + QStringLiteral(", ") + customer + QStringLiteral(", ") + total);
            row->setStyleSheet(QStringLiteral("QPushButton#recentInvoiceRow { background: transparent; border: none; "
                                              "border-radius: 8px; text-align: left; }"
                                              "QPushButton#recentInvoiceRow:hover, QPushButton#recentInvoiceRow:focus "
                                              "{ background: #E0F2F1; }"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 4, 8, 4);
            // One line, cut with an ellipsis where the column ends.
            const bool named = customer != QStringLiteral("—");
            auto* customerLabel = new ElidedLabel(named ? isolatedText(customer) : customer, row);
            customerLabel->setObjectName(QStringLiteral("recentCustomer"));
            customerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
            customerLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            customerLabel->setStyleSheet(QStringLiteral("color: #212121; border: none; background: transparent;"));
            auto* dateLabel = cell(date, row);
            dateLabel->setObjectName(QStringLiteral("recentDate"));
            auto* totalLabel = cell(total, row);
            totalLabel->setObjectName(QStringLiteral("recentTotal"));
            totalLabel->setStyleSheet(QStringLiteral("color: #00897B; font-weight: bold; border: none; "
                                                     "background: transparent;"));
            addColumns(line, dateLabel, customerLabel, totalLabel);
            connect(row, &QPushButton::clicked, this, [navigate] {
                if (navigate)
                    navigate(QStringLiteral("invoices"));
            });
            rows->addWidget(row);
        }
    }
    const auto navigate = m_navigate;
    auto* panel = new DesktopPanel(LedgioLocalizations::t(m_language, QStringLiteral("dashboard.recent_invoices")), GlyphIcon::make(QStringLiteral("🧾"), QColor(LedgioTheme::kTeal)), content,
                                   LedgioLocalizations::t(m_language, QStringLiteral("dashboard.view_all")), [navigate] {
                                       if (navigate)
                                           navigate(QStringLiteral("invoices"));
                                   });
    panel->setObjectName(QStringLiteral("recentInvoicesPanel"));
    return panel;
}

QWidget* MerchantDashboardDesktop::quickActionsPanel()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    struct QuickAction
    {
        const char* label;
        const char* glyph;
        QColor color;
        const char* key;
    };
    const QuickAction actions[] = {
        {"new_sale", "🛒", QColor(LedgioTheme::kTeal), "sales"},         {"add_product", "📦", QColor(LedgioTheme::kBlue), "inventory"},
        {"add_customer", "👤", QColor(LedgioTheme::kPurple), "customers"}, {"add_expense", "💸", QColor(LedgioTheme::kOrange), "expenses"},
        {"reports", "📊", QColor(LedgioTheme::kGreenText), "reports"},
    };
    const auto navigate = m_navigate;
    for (const QuickAction& action : actions) {
        const QString key = QString::fromLatin1(action.key);
        auto* button = new DesktopActionButton(
                LedgioLocalizations::t(m_language, QStringLiteral("dashboard"), action.label),
                GlyphIcon::make(QString::fromUtf8(action.glyph), action.color), action.color,
                [navigate, key] {
                    if (navigate)
                        navigate(key);
                },
                content);
        button->setProperty("moduleKey", key);
        column->addWidget(button);
    }
    auto* panel = new DesktopPanel(LedgioLocalizations::t(m_language, QStringLiteral("dashboard.quick_actions")), GlyphIcon::make(QStringLiteral("⚡"), QColor(LedgioTheme::kOrange)), content);
    panel->setObjectName(QStringLiteral("quickActionsPanel"));
    return panel;
}

bool MerchantDashboardDesktop::panelsSideBySide() const
{
    return m_panels->direction() == QBoxLayout::LeftToRight || m_panels->direction() == QBoxLayout::RightToLeft;
}

void MerchantDashboardDesktop::arrangePanels()
{
    const int available = std::min(width(), kMaxWidth);
    const bool side = available >= kSideBySideWidth;
    if (side == panelsSideBySide() && m_quickActions->maximumWidth() == (side ? kQuickActionsWidth : QWIDGETSIZE_MAX))
        return;
    m_panels->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (side)
        m_quickActions->setFixedWidth(kQuickActionsWidth);
    else {
        m_quickActions->setMinimumWidth(0);
        m_quickActions->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void MerchantDashboardDesktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangePanels();
}

}  // namespace ledgio
