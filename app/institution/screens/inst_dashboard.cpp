/*
 * Builds the institution's dashboard in its constructor from the lists it is handed: a top bar,
 * four figures for the month, the recent expenses and the quick actions. The figures and the
 * choice of rows come from InstitutionDashboardFigures, while this code gives them their texts,
 * colours and icons. No list is kept, so showing newer data takes a new dashboard. Afterwards
 * resizeEvent rearranges the two panels, and clicks leave through m_select with a module key.
 */
#include "institution/screens/inst_dashboard.h"

#include "core/date_time.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "institution/inst_dashboard_figures.h"
#include "kit/desktop_empty_hint.h"
#include "kit/desktop_kpi_row.h"
#include "kit/desktop_topbar.h"
#include "kit/elided_label.h"
#include "kit/glyph_icon.h"
#include "kit/recent_rows_table.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace ledgio {

namespace {

// The look of one module key. It is a lookup entry and differs from
// DashboardPanelRow::QuickAction, which carries the finished label and icon to the panel.
struct QuickAction
{
    const char* key;
    const char* glyph;
    ColourRole color;
};

// Returns the entry whose key matches exactly, or null for a key the table does not have; the
// caller then falls back on a bullet in the primary colour.
const QuickAction* quickActionOf(const QString& key)
{
    // The table is static because a pointer into it is returned; a plain local array would be gone
    // by the time the caller reads it.
    static const QuickAction actions[] = {
        {"inst_inventory", "📦", ColourRole::Primary}, {"inst_quotes", "📝", ColourRole::Primary},
        {"inst_invoices", "🧾", ColourRole::Primary},  {"employees", "🪪", ColourRole::Info},
        {"contracts", "📄", ColourRole::Accent},    {"expenses", "💸", ColourRole::Danger},
        {"banks", "🏦", ColourRole::Primary},          {"monthly_report", "📊", ColourRole::BlueGrey},
    };
    for (const QuickAction& action : actions) {
        if (key == QLatin1String(action.key))
            return &action;
    }
    return nullptr;
}

}  // namespace

// `lists` holds references that are read while the constructor runs and are not stored, so the
// caller's lists need to live just that long. `language`, `currency` and `select` are moved from,
// so the body has to use the members instead.
InstitutionDashboard::InstitutionDashboard(QString language, QString currency, const QString& orgName,
                                           const QString& logoPath, Lists lists, bool hasInventory,
                                           bool hasProjects, std::function<void(const QString&)> select,
                                           std::function<void()> onNotifications, std::function<void()> onSettings,
                                           QWidget* parent)
    : QWidget(parent),
      m_language(std::move(language)),
      m_currency(std::move(currency)),
      m_select(std::move(select))
{
    setObjectName(QStringLiteral("institutionDashboard"));
    // The clock is read once, so the top bar's day and the month's figures agree even when
    // midnight at the end of a month passes during construction.
    const DateTime now = Clock::now();

    QVBoxLayout* column = DashboardPanelRow::centredColumn(this, &m_column);

    // A name of spaces alone becomes empty here and gives way to the translated dashboard title.
    const QString name = orgName.trimmed();
    column->addWidget(new DesktopTopbar(GlyphIcon::make(QStringLiteral("🏢"), LedgioTheme::colour(ColourRole::Primary)),
                                        name.isEmpty() ? LedgioLocalizations::t(m_language, QStringLiteral("inst_dashboard"))
                                                       : isolatedText(name),
                                        LedgioLocalizations::t(m_language, QStringLiteral("period_summary")),
                                        localDay(now), std::move(onNotifications), std::move(onSettings),
                                        logoPath, m_column));

    using Figures = InstitutionDashboardFigures;
    const double revenue = Figures::monthRevenue(lists.contracts, now);
    const double spent = Figures::monthExpenses(lists.expenses, now);
    // Payroll lowers the net figure but is not part of the expenses card. With revenue 10000,
    // expenses 3000 and payroll 5000 the cards show 10000, 3000 and 2000, so the first two alone
    // do not explain the third.
    const double net = revenue - spent - Figures::monthPayroll(lists.employees);
    const int alerts = Figures::alertsCount(lists.employees, lists.contracts, lists.banks, now);
    const ColourRole green = ColourRole::SuccessText;
    const ColourRole red = ColourRole::DangerText;
    // A net of exactly zero counts as good: it gets the primary colour, the upward arrow and the
    // trend "up".
    const ColourRole netColor = net >= 0.0 ? ColourRole::Primary : red;
    const ColourRole alertColor = alerts > 0 ? ColourRole::Offline : ColourRole::Muted;
    const QList<DesktopKpi> kpis = {
        {LedgioLocalizations::t(m_language, QStringLiteral("kpi_revenue")), isolatedLtr(shownMoney(revenue, m_currency)),
         GlyphIcon::make(QStringLiteral("📈"), LedgioTheme::colour(green)), green, {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("kpi_expenses_month")), isolatedLtr(shownMoney(spent, m_currency)),
         GlyphIcon::make(QStringLiteral("📉"), LedgioTheme::colour(red)), red, {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("kpi_net_profit")), isolatedLtr(shownMoney(net, m_currency)),
         GlyphIcon::make(net >= 0.0 ? QStringLiteral("⬆") : QStringLiteral("⬇"), LedgioTheme::colour(netColor)), netColor, {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("kpi_alerts")), QString::number(alerts),
         GlyphIcon::make(QStringLiteral("🔔"), LedgioTheme::colour(alertColor)), alertColor, {}},
    };
    auto* kpiRow = new DesktopKpiRow(kpis, {}, m_column);
    kpiRow->setObjectName(QStringLiteral("institutionKpis"));
    // Which way the net card's arrow points, for assistive tools.
    const QList<QWidget*> cards = kpiRow->findChildren<QWidget*>(QStringLiteral("kpiCard"));
    // The net card is found by its place, third in `kpis`, so reordering or adding cards means
    // changing this check and the index too. With any other number of cards the property stays
    // unset.
    if (cards.size() == 4)
        cards.at(2)->setProperty("trend", net >= 0.0 ? QStringLiteral("up") : QStringLiteral("down"));
    column->addWidget(kpiRow);

    m_panels.build(column, recentExpensesPanel(lists.expenses), 3, quickActionsPanel(hasInventory, hasProjects));
    column->addStretch(1);
    // Sets the first arrangement from the width at hand; resizeEvent does the same for later
    // sizes.
    m_panels.arrange(width());
}

// recentExpenses returns positions in `expenses`, so each row is read from the original record and
// the list itself is neither copied nor reordered. The rows hold finished texts and keep no tie to
// the records.
QWidget* InstitutionDashboard::recentExpensesPanel(const RecordList& expenses)
{
    std::vector<RecentRow> rows;
    for (const std::size_t position : InstitutionDashboardFigures::recentExpenses(expenses)) {
        const Record& expense = expenses[position];
        const QString dateText = inst::fmtDateOpt(inst::text(expense, "date"));
        // description() sets this flag: when true, its result is a translation key to look up,
        // otherwise it is text to show as it stands, isolated so that its direction does not
        // disturb the row.
        bool translated = false;
        const QString described = InstitutionDashboardFigures::description(expense, translated);
        // The dash that stands in for a date has no digits to keep in order, so it is shown
        // without the left-to-right isolation.
        rows.push_back({dateText == QStringLiteral("—") ? dateText : isolatedLtr(dateText),
                        translated ? LedgioLocalizations::t(m_language, described) : isolatedText(described),
                        isolatedLtr(shownMoney(numberOf(expense, "amount"), m_currency))});
    }
    const RecentRowsTable table{m_language,
                                {LedgioLocalizations::t(m_language, QStringLiteral("date")),
                                 LedgioLocalizations::t(m_language, QStringLiteral("description")),
                                 LedgioLocalizations::t(m_language, QStringLiteral("amount"))},
                                QStringLiteral("recentExpenses"),
                                QStringLiteral("recentExpenseRow"),
                                QStringLiteral("recentExpenseDate"),
                                QStringLiteral("recentExpenseDescription"),
                                QStringLiteral("recentExpenseAmount"),
                                LedgioTheme::colour(ColourRole::DangerText),
                                4,
                                {}};
    // The click handler holds its own copy of the function and so does not depend on `this`.
    const auto select = m_select;
    return RecentRowsPanel{LedgioLocalizations::t(m_language, QStringLiteral("expenses")),
                           GlyphIcon::make(QStringLiteral("💵"), LedgioTheme::colour(ColourRole::DangerText)),
                           LedgioLocalizations::t(m_language, QStringLiteral("no_data")),
                           LedgioLocalizations::t(m_language, QStringLiteral("view_all")),
                           [select] {
                               // Calling an empty std::function throws, so without a `select` the
                               // click does nothing.
                               if (select)
                                   select(QStringLiteral("expenses"));
                           },
                           QStringLiteral("recentExpensesPanel")}
            .build(table, rows);
}

// quickActionKeys decides which actions appear and in what order; the table above supplies their
// look alone. A key added there but not here still gets a working button.
QWidget* InstitutionDashboard::quickActionsPanel(bool hasInventory, bool hasProjects)
{
    QList<DashboardPanelRow::QuickAction> actions;
    for (const QString& key : InstitutionDashboardFigures::quickActionKeys(hasInventory, hasProjects)) {
        const QuickAction* action = quickActionOf(key);
        const QColor color = LedgioTheme::colour(action ? action->color : ColourRole::Primary);
        // The key serves twice: as the translation key of the label and as the action's own key in
        // the panel.
        actions.push_back({key, LedgioLocalizations::t(m_language, key),
                           GlyphIcon::make(QString::fromUtf8(action ? action->glyph : "•"), color), color});
    }
    return DashboardPanelRow::quickActionsPanel(LedgioLocalizations::t(m_language, QStringLiteral("quick_actions")),
                                                actions, m_select);
}

bool InstitutionDashboard::panelsSideBySide() const
{
    return m_panels.sideBySide();
}

// Goes by the dashboard's own width, the same measure the constructor used, so both always apply
// one rule.
void InstitutionDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_panels.arrange(width());
}

}  // namespace ledgio
