/*
 * Computes the dashboard's totals, alert count and recent expenses from lists the caller passes
 * in, keeping no state between calls. The dated totals build a MonthSpan from `now` and add up the
 * amounts it accepts; monthNet() then combines the three totals. Pass the same `now` to all the
 * figures shown together, or they may describe different months around midnight.
 */
#include "institution/inst_dashboard_figures.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/derived_values.h"
#include "institution/inst_fields.h"

#include <algorithm>
#include <numeric>

namespace ledgio {

namespace {

// The local month of `now`, from its first midnight to the next month's: a
// moment is in it when it lies between the two, which takes one comparison
// where working out each moment's local day takes a time-zone conversion.
struct MonthSpan
{
    explicit MonthSpan(const DateTime& now)
    {
        // For 15 December 2024 this gives 1 December as first, 1 January 2025 as next and 31
        // December as last. `end` is the first midnight outside the month, while the written span
        // takes the last day inside it.
        const QDate today = localDay(now);
        const QDate first(today.year(), today.month(), 1);
        const QDate next = first.addMonths(1);
        const QDate last = next.addDays(-1);
        start = DateTime::fromLocalParts(first.year(), first.month(), 1);
        end = DateTime::fromLocalParts(next.year(), next.month(), 1);
        written = WrittenDaySpan(first.year(), first.month(), first.day(), last.year(), last.month(), last.day());
    }
    // Whether the date under `key` of `record` lies in the month; most dates
    // of other months are told apart by their written day, unread.
    bool holds(const Json& record, const char* key) const
    {
        // find() is called on objects only; for anything else the end iterator skips the quick
        // test. A rejection by the written day is final, whereas a pass still has to be confirmed
        // by the parsed moment.
        const auto found = record.is_object() ? record.find(key) : record.end();
        if (found != record.end() && found->is_string() && !written.mayHold(found->str()))
            return false;
        const std::optional<DateTime> moment = dateOf(record, key);
        // The span is half open, so a payment at midnight on the 1st belongs to the month that
        // begins then and is not counted twice.
        return moment && start <= *moment && *moment < end;
    }

    DateTime start;
    DateTime end;
    WrittenDaySpan written;
};

}  // namespace

double InstitutionDashboardFigures::monthRevenue(const RecordList& contracts, const DateTime& now)
{
    const MonthSpan month(now);
    CentSum sum;
    for (const Record& contract : contracts) {
        for (const Json& payment : inst::list(contract, "invoices")) {
            // The paid flag is tested first, so the date of an unpaid invoice is never parsed.
            if (booleanOf(payment, "paid") && month.holds(payment, "date"))
                sum.add(numberOf(payment, "amount"));
        }
    }
    return sum.value();
}

double InstitutionDashboardFigures::monthExpenses(const RecordList& expenses, const DateTime& now)
{
    const MonthSpan month(now);
    CentSum sum;
    for (const Record& expense : expenses) {
        if (month.holds(expense, "date"))
            sum.add(numberOf(expense, "amount"));
    }
    return sum.value();
}

double InstitutionDashboardFigures::monthPayroll(const RecordList& employees)
{
    CentSum sum;
    for (const Record& employee : employees)
        sum.add(numberOf(employee, "salary"));
    return sum.value();
}

double InstitutionDashboardFigures::monthNet(const RecordList& contracts, const RecordList& expenses,
                                             const RecordList& employees, const DateTime& now)
{
    // Revenue of 1000, expenses of 300 and salaries of 500 give 200. Payroll counts in full even
    // before salaries are paid.
    return CentSum()
        .add(monthRevenue(contracts, now))
        .subtract(monthExpenses(expenses, now))
        .subtract(monthPayroll(employees))
        .value();
}

int InstitutionDashboardFigures::alertsCount(const RecordList& employees, const RecordList& contracts,
                                             const RecordList& banks, const DateTime& now)
{
    int count = 0;
    for (const Record& employee : employees) {
        const std::optional<DateTime> due = dateOf(employee, "salaryDate");
        // A salary due exactly at `now` counts; one without a readable date does not.
        if (!booleanOf(employee, "paid") && due && *due <= now)
            ++count;
    }
    for (const Record& contract : contracts) {
        // The status is a single value, so a contract adds at most one to the count.
        const QString status = contractStatus(contract, now);
        if (status == QLatin1String("expiring") || status == QLatin1String("expired"))
            ++count;
    }
    for (const Record& account : banks) {
        if (bankBalance(account) < 0.0)
            ++count;
    }
    return count;
}

std::vector<std::size_t> InstitutionDashboardFigures::recentExpenses(const RecordList& expenses)
{
    std::vector<std::size_t> positions(expenses.size());
    std::iota(positions.begin(), positions.end(), std::size_t(0));
    // The dates are copied out once, so the comparisons below need not look them up in the JSON
    // again.
    std::vector<std::string> dates;
    dates.reserve(expenses.size());
    for (const Record& expense : expenses)
        dates.push_back(textOf(expense, "date"));
    const std::size_t kept = std::min(kRecentCount, positions.size());
    // Only the first `kept` places are put in order. Dates "2024-03-01", "2024-05-02" and
    // "2024-04-09" give positions 1, 2, 0. Expenses with equal dates come in no fixed order. The
    // positions index the list passed in and go stale when it changes.
    std::partial_sort(positions.begin(), positions.begin() + std::ptrdiff_t(kept), positions.end(),
                      [&dates](std::size_t a, std::size_t b) { return dates[a] > dates[b]; });
    positions.resize(kept);
    return positions;
}

QString InstitutionDashboardFigures::description(const Record& expense, bool& translated)
{
    const QString title = inst::text(expense, "title");
    // Trimming serves the test only; a title with text is returned with its blanks intact.
    translated = title.trimmed().isEmpty();
    if (!translated)
        return title;
    const QString category = inst::text(expense, "category");
    return category.isEmpty() ? QStringLiteral("other") : category;
}

QStringList InstitutionDashboardFigures::quickActionKeys(bool hasInventory, bool hasProjects)
{
    // The optional actions come first, so the list has six to eight keys.
    QStringList keys;
    if (hasInventory)
        keys << QStringLiteral("inst_inventory");
    if (hasProjects)
        keys << QStringLiteral("inst_quotes");
    keys << QStringLiteral("inst_invoices") << QStringLiteral("employees") << QStringLiteral("contracts")
         << QStringLiteral("expenses") << QStringLiteral("banks") << QStringLiteral("monthly_report");
    return keys;
}

}  // namespace ledgio
