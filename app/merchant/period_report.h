#pragma once

#include "core/app_user.h"
#include "core/date_time.h"
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// The shop's figures over a period: sales, what was paid and what is still
// owed, profit, expenses and net profit. It only reads the lists.
class PeriodReport
{
public:
    // "daily", "weekly", "monthly", "yearly", "all", in the order offered.
    static const QStringList& periodKeys();

    // Where the period starts, from the local clock; nothing for "all" and
    // any unknown key. "weekly" is today's midnight less 6 x 24 hours.
    static std::optional<DateTime> periodStart(const QString& period, const DateTime& now);
    // Whether a record's `date` lies in a period starting at `start`: with
    // no start every record does; otherwise a readable date not before it.
    static bool inPeriod(const Record& record, const std::optional<DateTime>& start);
    static RecordList filterPeriod(const RecordList& records, const std::optional<DateTime>& start);

    struct Figures
    {
        double totalSales = 0.0;
        double debts = 0.0;
        double totalPaid = 0.0;
        double profit = 0.0;
        double expenses = 0.0;
        double netProfit = 0.0;
        int products = 0;   // products not deleted, whatever the period
        int invoices = 0;   // sales of the period
    };
    static Figures compute(const RecordList& sales, const RecordList& expenses, const RecordList& products,
                           const QString& period, const DateTime& now);

    // What each role may see: the owner everything, a supervisor expenses
    // but not profit, anyone else neither.
    static bool showsProfit(UserRole role) { return role == UserRole::Owner; }
    static bool showsExpenses(UserRole role) { return role == UserRole::Owner || role == UserRole::Supervisor; }

    // The text shown in place of a figure the role may not see.
    static QString lockedText();
};

}  // namespace ledgio
