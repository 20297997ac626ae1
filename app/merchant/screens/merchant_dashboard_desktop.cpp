/*
 * Builds the merchant's home page once and then keeps it current in place where it can. Both
 * constructors end in the one that stacks the top bar, the row of figure cards and the two panels
 * in a column. Later figures come in through showFigures, which compares them with what is on
 * screen, answers false when the page cannot follow, and swaps the recent invoices' panel only
 * when its rows read differently. The stored shop name, logo, day and rows are the basis of that
 * comparison, so they must match what was last drawn. Clicks leave as keys through the navigate
 * callback, and each resize arranges the panels again.
 */
#include "merchant/screens/merchant_dashboard_desktop.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/inventory_item.h"
#include "merchant/merchant_dashboard_figures.h"
#include "kit/desktop_empty_hint.h"
#include "kit/desktop_kpi_row.h"
#include "kit/desktop_topbar.h"
#include "core/date_time.h"
#include "kit/glyph_icon.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "kit/elided_label.h"
#include "kit/recent_rows_table.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace ledgio {

// Works out the two figures from the raw lists and delegates the rest. Both lists are read during
// construction only and no reference to them is kept.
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

// The shop's name and logo are copied into the members, not moved, because the body still reads
// the parameters for the top bar. The copies stay untrimmed, since showFigures compares them with
// untrimmed values.
MerchantDashboardDesktop::MerchantDashboardDesktop(QString language, QString currency, QString shopName,
                                                   QString shopLogo, double todaySales, int lowStock,
                                                   const RecordList& sales, double cashBalance,
                                                   std::function<void(const QString&)> navigate,
                                                   std::function<void()> onNotifications,
                                                   std::function<void()> onSettings, QWidget* parent)
    : QWidget(parent),
      m_language(std::move(language)),
      m_currency(std::move(currency)),
      m_shopName(shopName),
      m_shopLogo(shopLogo),
      m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("merchantDashboard"));
    const DateTime now = Clock::now();

    // Also hands back m_column through its second argument; the top bar and the cards take it as
    // their parent, so this has to come first.
    QVBoxLayout* column = DashboardPanelRow::centredColumn(this, &m_column);

    // A name of spaces alone trims to nothing, and the bar then shows the translated dashboard
    // title in its place.
    const QString trimmedName = shopName.trimmed();
    const QDate today = localDay(now);
    // The same day the bar is given, kept so that showFigures notices midnight: the bar's date
    // goes stale even when no figure has changed.
    m_day = today;
    column->addWidget(new DesktopTopbar(GlyphIcon::make(QStringLiteral("🏪"), LedgioTheme::colour(ColourRole::Primary)),
                                       trimmedName.isEmpty() ? LedgioLocalizations::t(m_language, QStringLiteral("dashboard.dashboard")) : trimmedName, LedgioLocalizations::t(m_language, QStringLiteral("dashboard.dashboard")),
                                       today, std::move(onNotifications), std::move(onSettings), shopLogo.trimmed(),
                                       m_column));

    // A copy, so the lambda needs no `this`. The callback may be empty and is tested before the
    // call, as calling an empty std::function throws.
    const auto onTap = m_navigate;
    m_kpiRow = new DesktopKpiRow(kpisOf(todaySales, lowStock, cashBalance), [onTap](const QString& key) {
        if (onTap)
            onTap(key);
    }, m_column);
    column->addWidget(m_kpiRow);

    m_panels.build(column, recentInvoicesPanel(recentRowsOf(sales)), 1, quickActionsPanel());
    column->addStretch(1);
    // A first arrangement from the present width, possible only after build has made the panels;
    // resizeEvent repeats it for later sizes.
    m_panels.arrange(width());
}

// Used for the first cards and for every update, so the number and order of cards stay the same
// and old and new can be matched one to one. Only the low-stock card changes its look and target:
// a count of 3 shows "3" in the danger colour with the key "inventory:low", while 0 shows "0"
// muted with an empty key.
QList<DesktopKpi> MerchantDashboardDesktop::kpisOf(double todaySales, int lowStock, double cashBalance) const
{
    return {
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.today_sales")), shownMoney(todaySales, m_currency),
         GlyphIcon::make(QStringLiteral("📈"), LedgioTheme::colour(ColourRole::SuccessText)), ColourRole::SuccessText, {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.cash")), shownMoney(cashBalance, m_currency), GlyphIcon::make(QStringLiteral("💰"), LedgioTheme::colour(ColourRole::Info)), ColourRole::Info, {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.new_sale")), LedgioLocalizations::t(m_language, QStringLiteral("dashboard.start_now")), GlyphIcon::make(QStringLiteral("🛒"), LedgioTheme::colour(ColourRole::Primary)), ColourRole::Primary,
         QStringLiteral("sales")},
        {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.low_stock")), QString::number(lowStock), GlyphIcon::make(QStringLiteral("⚠"), lowStock > 0 ? LedgioTheme::colour(ColourRole::DangerText) : LedgioTheme::colour(ColourRole::Muted)),
         lowStock > 0 ? ColourRole::DangerText : ColourRole::Muted, lowStock > 0 ? QStringLiteral("inventory:low") : QString()},
    };
}

std::vector<RecentRow> MerchantDashboardDesktop::recentRowsOf(const RecordList& sales) const
{
    std::vector<RecentRow> rows;
    // These are positions in `sales`, not copies of records, so they hold only for the list they
    // were worked out from.
    for (const std::size_t position : MerchantDashboardFigures::recentInvoices(sales)) {
        const Record& sale = sales[position];
        // The date and the total are isolated: each keeps its own order
        // ("150 USD") in Arabic.
        const QString dateText = MerchantDashboardFigures::dateText(sale);
        const QString customer = MerchantDashboardFigures::customerText(sale);
        // A lone "—" passes through bare, so these comparisons depend on the exact dash that
        // dateText and customerText give. The total has no such case and is isolated every time.
        rows.push_back({dateText == QStringLiteral("—") ? dateText : isolatedLtr(dateText),
                        customer == QStringLiteral("—") ? customer : isolatedText(customer),
                        isolatedLtr(shownMoney(numberOf(sale, "total"), m_currency))});
    }
    return rows;
}

// The checks run from the shop and day to the cards and then the rows, so both false answers come
// before the invoices' panel is touched. Language and currency are not among the arguments; a
// change of either needs a new widget.
bool MerchantDashboardDesktop::showFigures(const QString& shopName, const QString& shopLogo, double todaySales,
                                           int lowStock, const RecordList& sales, double cashBalance)
{
    // The top bar shows the shop and the day.
    if (shopName != m_shopName || shopLogo != m_shopLogo || localDay(Clock::now()) != m_day)
        return false;
    if (!m_kpiRow->showValues(kpisOf(todaySales, lowStock, cashBalance)))
        return false;
    std::vector<RecentRow> rows = recentRowsOf(sales);
    const auto same = [](const RecentRow& a, const RecentRow& b) {
        return a.start == b.start && a.middle == b.middle && a.end == b.end;
    };
    // Compares the finished texts, so a change in a sale that does not show leaves the panel
    // alone. Passing both end iterators makes lists of different length unequal: two rows against
    // three is a difference, with no read past the shorter one.
    if (!std::equal(rows.begin(), rows.end(), m_recentRows.begin(), m_recentRows.end(), same))
        m_panels.replaceMain(recentInvoicesPanel(std::move(rows)));
    return true;
}

QWidget* MerchantDashboardDesktop::recentInvoicesPanel(std::vector<RecentRow> rows)
{
    // Every rebuild of the panel goes through here, which keeps the remembered rows equal to those
    // on screen. They are copied, not moved, because build below still reads `rows`.
    m_recentRows = rows;
    const auto navigate = m_navigate;
    // Handed to both the table and the panel around it, so either way leads to the same "invoices"
    // key.
    const auto openInvoices = [navigate] {
        if (navigate)
            navigate(QStringLiteral("invoices"));
    };
    // The values go in by position and many neighbours are plain strings, so a swapped pair would
    // still compile. The three headings must keep the order of a RecentRow's start, middle and
    // end: date, customer, total.
    const RecentRowsTable table{m_language,
                                {LedgioLocalizations::t(m_language, QStringLiteral("dashboard.date")),
                                 LedgioLocalizations::t(m_language, QStringLiteral("dashboard.customer")),
                                 LedgioLocalizations::t(m_language, QStringLiteral("dashboard.total"))},
                                QStringLiteral("recentInvoices"),
                                QStringLiteral("recentInvoiceRow"),
                                QStringLiteral("recentDate"),
                                QStringLiteral("recentCustomer"),
                                QStringLiteral("recentTotal"),
                                LedgioTheme::colour(ColourRole::Primary),
                                3,
                                openInvoices};
    return RecentRowsPanel{LedgioLocalizations::t(m_language, QStringLiteral("dashboard.recent_invoices")),
                           GlyphIcon::make(QStringLiteral("🧾"), LedgioTheme::colour(ColourRole::Primary)),
                           LedgioLocalizations::t(m_language, QStringLiteral("dashboard.no_invoices")),
                           LedgioLocalizations::t(m_language, QStringLiteral("dashboard.view_all")),
                           openInvoices,
                           QStringLiteral("recentInvoicesPanel")}
            .build(table, rows);
}

QWidget* MerchantDashboardDesktop::quickActionsPanel()
{
    struct QuickAction
    {
        // A translation key looked up under "dashboard" in the loop below, not the text shown.
        const char* label;
        const char* glyph;
        QColor color;
        // What the navigate callback gets. It names a module, not the action: "add_product"
        // carries "inventory" and "add_customer" carries "customers".
        const char* key;
    };
    const QuickAction actions[] = {
        {"new_sale", "🛒", LedgioTheme::colour(ColourRole::Primary), "sales"},         {"add_product", "📦", LedgioTheme::colour(ColourRole::Info), "inventory"},
        {"add_customer", "👤", LedgioTheme::colour(ColourRole::Accent), "customers"}, {"add_expense", "💸", LedgioTheme::colour(ColourRole::Warning), "expenses"},
        {"reports", "📊", LedgioTheme::colour(ColourRole::SuccessText), "reports"},
    };
    QList<DashboardPanelRow::QuickAction> shown;
    for (const QuickAction& action : actions) {
        // The keys are plain ASCII, so Latin-1 is enough for them. The glyphs need fromUtf8: read
        // as Latin-1, the four bytes of one emoji would become four wrong characters.
        shown.push_back({QString::fromLatin1(action.key),
                         LedgioLocalizations::t(m_language, QStringLiteral("dashboard"), action.label),
                         GlyphIcon::make(QString::fromUtf8(action.glyph), action.color), action.color});
    }
    return DashboardPanelRow::quickActionsPanel(LedgioLocalizations::t(m_language, QStringLiteral("dashboard.quick_actions")),
                                                shown, m_navigate);
}

bool MerchantDashboardDesktop::panelsSideBySide() const
{
    return m_panels.sideBySide();
}

void MerchantDashboardDesktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Uses the page's full width, as the constructor does, so both judge the arrangement by the
    // same measure.
    m_panels.arrange(width());
}

}  // namespace ledgio
