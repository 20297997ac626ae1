#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace ledgio {

// The figures of the institution dashboard, worked out from the frame's
// lists against one reading of the clock. "This month" is the local year and
// month of `now`; a date that does not read counts in no month.
class InstitutionDashboardFigures
{
public:
    static constexpr std::size_t kRecentCount = 4;

    // Paid contract payments dated this month.
    static double monthRevenue(const RecordList& contracts, const DateTime& now);
    // Expenses dated this month.
    static double monthExpenses(const RecordList& expenses, const DateTime& now);
    // Every employee's salary, whatever the dates and payments.
    static double monthPayroll(const RecordList& employees);
    static double monthNet(const RecordList& contracts, const RecordList& expenses, const RecordList& employees,
                           const DateTime& now);
    // Unpaid employees whose salary date has come, contracts expiring or
    // expired, and accounts below zero.
    static int alertsCount(const RecordList& employees, const RecordList& contracts, const RecordList& banks,
                           const DateTime& now);

    // Positions of the expenses with the greatest date texts (compared as
    // text, a missing date as ""), at most kRecentCount, greatest first.
    static std::vector<std::size_t> recentExpenses(const RecordList& expenses);
    // What the recent expenses panel shows for an expense: its title when
    // it holds more than blanks; otherwise `translated` is set and the text
    // is the key of its category's label ("other" when it has none).
    static QString description(const Record& expense, bool& translated);

    // The quick actions of the dashboard, in their order.
    static QStringList quickActionKeys(bool hasInventory, bool hasProjects);
};

}  // namespace ledgio
