#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "institution/contract_expense.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// The rules of the institution's running expenses by month and of its period
// report (one month or one year): which records fall in a period, the month
// and period steps, and the report's figures over the employees, the
// expenses, the contracts with their payments, the accounts with their
// movements and the deal expenses. A record whose date is missing or cannot
// be read is in no period.
class InstPeriodReport
{
public:
    enum class Kind { Month, Year };
    struct Period
    {
        Kind kind = Kind::Month;
        QDate anchor;  // any day inside the period
    };

    // The calendar day of a stored date as it is written (a UTC text keeps
    // its UTC day); nothing when missing or unreadable.
    static std::optional<QDate> dayOf(const Record& record, const char* key);
    static std::optional<QDate> dayOf(const std::optional<DateTime>& moment);
    static bool inPeriod(const std::optional<QDate>& day, const Period& period);

    // --- the expenses screen ----------------------------------------------

    static QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }
    // "2025-03"
    static QString monthLabel(const QDate& day);
    // The expenses dated in the month of `month`, in list order.
    static RecordList expensesOfMonth(const RecordList& expenses, const QDate& month);
    // The amounts added; a missing amount counts 0.
    static double totalOf(const RecordList& expenses);
    // The map a new expense is stored as: "title" as typed, "amount" (a
    // typed number, 0 when it is not one), "category", "date" (`now`).
    static Record newExpense(const QString& title, const QString& amountText, const QString& category,
                             const DateTime& now);
    static const QStringList& categories();
    // The category key shown for an expense: its own, or "other".
    static QString categoryOf(const Record& expense);

    // --- the period report ------------------------------------------------

    // "2025" or "2025-03".
    static QString periodLabel(const Period& period);
    // The period one step back or forward; nothing when a forward step would
    // pass the period of `today`.
    static std::optional<Period> shift(const Period& period, int step, const QDate& today);
    // The days the jump picker offers, and the day it opens on.
    static QDate firstJumpDay() { return QDate(2018, 1, 1); }
    static QDate jumpOpensOn(const QDate& anchor, const QDate& today);

    struct Figures
    {
        double revenue = 0.0;        // paid contract payments of the period
        double expenses = 0.0;       // running expenses of the period
        double dealExpenses = 0.0;   // deal expenses of the period
        double payroll = 0.0;        // monthly salaries, twelve times for a year
        double net = 0.0;            // revenue - expenses - payroll - deal expenses
        double cashIn = 0.0;         // deposits and incoming transfers
        double cashOut = 0.0;        // withdrawals and outgoing transfers
        RecordList topExpenses;      // the five largest expenses of the period
    };
    static Figures figures(const RecordList& employees, const RecordList& expenses, const RecordList& contracts,
                           const RecordList& accounts, const std::vector<ContractExpense>& dealExpenses,
                           const Period& period);

    // A figure for people allowed to see it (0 decimals and the currency),
    // otherwise the masked text.
    static QString money(bool visible, double amount, const QString& currency);
    static const QString& masked();
};

}  // namespace ledgio
