/*
 * Totals the income and expense entries once, in the constructor, so that the budget answers
 * compare ready sums with the budget. The slices are worked out afresh on each call by a second
 * walk over the kept entries. Both walks add through CentSum, and an entry that is neither income
 * nor expense counts in neither.
 */
#include "personal/personal_figures.h"

#include "core/number_text.h"
#include "personal/personal_entry.h"
#include "kit/theme.h"

#include <algorithm>
#include <cmath>

namespace ledgio {

// A NaN or infinite budget is kept as 0, which hasBudget() reads as none set.
PersonalFigures::PersonalFigures(const RecordList& entries, double budget)
    : m_entries(entries), m_budget(std::isfinite(budget) ? budget : 0)
{
    CentSum income;
    CentSum expense;
    for (const Record& entry : m_entries) {
        if (PersonalEntry::isIncome(entry)) {
            income.add(PersonalEntry::amountOf(entry));
        } else if (PersonalEntry::isExpense(entry)) {
            expense.add(PersonalEntry::amountOf(entry));
            m_hasExpenses = true;
        }
    }
    m_income = income.value();
    m_expense = expense.value();
}

double PersonalFigures::budgetRatio() const
{
    if (!hasBudget())
        return 0;
    // Capped for the bar: 1200 spent of 1000 gives 1, and a negative expense total gives 0.
    return std::clamp(m_expense / m_budget, 0.0, 1.0);
}

QString PersonalFigures::budgetFigure() const
{
    if (!hasBudget())
        return QStringLiteral("—");
    return shownAmount(m_expense) + QStringLiteral(" / ") + shownAmount(m_budget);
}

QString PersonalFigures::budgetBarText(const QString& currency) const
{
    return shownAmount(m_expense) + QStringLiteral(" / ") + shownMoney(m_budget, currency);
}

std::vector<std::size_t> PersonalFigures::recent() const
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < m_entries.size() && i < kRecentCount; ++i)
        positions.push_back(i);
    return positions;
}

std::vector<PersonalFigures::Slice> PersonalFigures::expenseSlices() const
{
    std::vector<Slice> slices;
    std::vector<CentSum> sums;
    for (const Record& entry : m_entries) {
        if (!PersonalEntry::isExpense(entry))
            continue;
        const QString category = PersonalEntry::categoryOf(entry);
        auto it = std::find_if(slices.begin(), slices.end(),
                               [&category](const Slice& slice) { return slice.category == category; });
        if (it == slices.end()) {
            slices.push_back(Slice{category, 0, sliceColour(slices.size())});
            // sums runs parallel to slices, so a slice's position finds its running sum; both must
            // grow together.
            sums.emplace_back();
            // push_back may have moved the slices, so the iterator is taken again.
            it = slices.end() - 1;
        }
        it->total = sums[static_cast<std::size_t>(it - slices.begin())].add(PersonalEntry::amountOf(entry)).value();
    }
    return slices;
}

QColor PersonalFigures::sliceColour(std::size_t position)
{
    static const ColourRole colours[] = {ColourRole::Primary, ColourRole::Danger, ColourRole::Warning,
                                         ColourRole::Purple,  ColourRole::Blue,   ColourRole::Warning};
    // Position 6 starts over at the first colour.
    return LedgioTheme::colour(colours[position % 6]);
}

}  // namespace ledgio
