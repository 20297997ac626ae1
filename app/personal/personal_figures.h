#pragma once

#include "core/json.h"
#include "core/number_text.h"

#include <QColor>
#include <QString>

#include <vector>

namespace ledgio {

// The figures of the personal accounts, worked out from the entries (the
// newest first) and the monthly budget: the totals, the budget's share,
// the latest entries and the expense slices. They take entries of every
// date. A budget of 0 or less means none is set.
class PersonalFigures
{
public:
    struct Slice
    {
        QString category;
        double total = 0;
        QColor colour;
    };

    static constexpr std::size_t kRecentCount = 5;

    PersonalFigures(const RecordList& entries, double budget);

    double totalIncome() const { return m_income; }
    double totalExpense() const { return m_expense; }
    double balance() const { return CentSum().add(m_income).subtract(m_expense).value(); }
    double budget() const { return m_budget; }
    bool hasBudget() const { return m_budget > 0; }

    // The expense total over the budget, from 0 to 1; 0 without a budget.
    double budgetRatio() const;
    // The bar turns red once the expenses reach the budget...
    bool budgetBarFull() const { return hasBudget() && budgetRatio() >= 1; }
    // ...the figure only once they go over it.
    bool overBudget() const { return hasBudget() && m_expense > m_budget; }
    // "900 / 1000" (whole numbers, no currency), or "—" without a budget.
    QString budgetFigure() const;
    // "900 / 1000 USD".
    QString budgetBarText(const QString& currency) const;

    // The positions of the latest entries, at most kRecentCount.
    std::vector<std::size_t> recent() const;
    bool hasExpenses() const { return m_hasExpenses; }
    // The expense totals by category, in the order the categories first
    // appear in the list, so the newest expense's category comes first.
    std::vector<Slice> expenseSlices() const;
    // The colour of the slice at that position.
    static QColor sliceColour(std::size_t position);

private:
    RecordList m_entries;
    double m_budget = 0;
    double m_income = 0;
    double m_expense = 0;
    bool m_hasExpenses = false;
};

}  // namespace ledgio
