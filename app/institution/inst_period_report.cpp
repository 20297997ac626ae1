/*
 * Decides which dated records belong to a month or year and adds them up for the expenses screen
 * and the period report. Stored dates pass through dayOf() to become calendar days, and inPeriod()
 * compares those with the period's anchor. figures() builds on both, summing amounts through
 * CentSum. shift() and jumpOpensOn() work on the anchor that these tests use.
 */
#include "institution/inst_period_report.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/bank_movement.h"
#include "institution/inst_fields.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace ledgio {

std::optional<QDate> InstPeriodReport::dayOf(const std::optional<DateTime>& moment)
{
    if (!moment)
        return std::nullopt;
    // A UTC moment is read in UTC, not converted: 2025-03-31T23:30Z stays on 31 March even where
    // the local date is already 1 April. Any other moment goes by its local day.
    if (moment->isUtc())
        return QDateTime::fromMSecsSinceEpoch(moment->millisSinceEpoch(), QTimeZone::utc()).date();
    return localDay(*moment);
}

std::optional<QDate> InstPeriodReport::dayOf(const Record& record, const char* key)
{
    return dayOf(dateOf(record, key));
}

bool InstPeriodReport::inPeriod(const std::optional<QDate>& day, const Period& period)
{
    if (!day)
        return false;
    // The year is compared for both kinds, so March 2024 does not fall in March 2025; the anchor's
    // day of the month plays no part.
    if (day->year() != period.anchor.year())
        return false;
    return period.kind == Kind::Year || day->month() == period.anchor.month();
}

QString InstPeriodReport::monthLabel(const QDate& day)
{
    return QStringLiteral("%1-%2").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
}

RecordList InstPeriodReport::expensesOfMonth(const RecordList& expenses, const QDate& month)
{
    RecordList out;
    const Period period{Kind::Month, month};
    for (const Record& expense : expenses) {
        if (inPeriod(dayOf(expense, "date"), period))
            out.push_back(expense);
    }
    return out;
}

double InstPeriodReport::totalOf(const RecordList& expenses)
{
    CentSum total;
    for (const Record& expense : expenses)
        total.add(numberOf(expense, "amount"));
    return total.value();
}

const QStringList& InstPeriodReport::categories()
{
    static const QStringList all{QStringLiteral("rent"), QStringLiteral("utilities"), QStringLiteral("maintenance"),
                                 QStringLiteral("other")};
    return all;
}

QString InstPeriodReport::categoryOf(const Record& expense)
{
    const QString category = inst::text(expense, "category");
    return category.isEmpty() ? QStringLiteral("other") : category;
}

Record InstPeriodReport::newExpense(const QString& title, const QString& amountText, const QString& category,
                                    const DateTime& now)
{
    const TypedNumber typed = readTypedNumber(amountText);
    Record out = Json::object();
    out["title"] = toStd(title);
    out["amount"] = typed.value.value_or(0.0);
    out["category"] = toStd(category);
    out["date"] = now.toLocal().toIso();
    return out;
}

QString InstPeriodReport::periodLabel(const Period& period)
{
    return period.kind == Kind::Year ? QString::number(period.anchor.year()) : monthLabel(period.anchor);
}

std::optional<InstPeriodReport::Period> InstPeriodReport::shift(const Period& period, int step, const QDate& today)
{
    // The first of the month exists in every month, so no step is cut back to a shorter month's
    // end.
    const QDate first = firstOfMonth(period.anchor);
    const QDate candidate = period.kind == Kind::Year ? first.addYears(step) : first.addMonths(step);
    if (step > 0) {
        // Only forward steps are limited. With today 2025-03-07, a month step from 2025-03 gives
        // 2025-04-01, later than 2025-03-01, and is turned down. A year step from 2024-11 gives
        // 2025-11-01 and passes, so a year's anchor may lie after today.
        if (period.kind == Kind::Year ? candidate.year() > today.year() : candidate > firstOfMonth(today))
            return std::nullopt;
    }
    return Period{period.kind, candidate};
}

QDate InstPeriodReport::jumpOpensOn(const QDate& anchor, const QDate& today)
{
    // An anchor outside the range is pulled in: for a year it can be 2025-11-01 while today is
    // 2025-03-07, and the picker then opens on today. std::clamp needs today to be no earlier than
    // firstJumpDay().
    return std::clamp(anchor, firstJumpDay(), today);
}

InstPeriodReport::Figures InstPeriodReport::figures(const RecordList& employees, const RecordList& expenses,
                                                    const RecordList& contracts, const RecordList& accounts,
                                                    const std::vector<ContractExpense>& dealExpenses,
                                                    const Period& period)
{
    Figures f;
    CentSum revenue;
    for (const Record& contract : contracts) {
        const Json payments = inst::list(contract, "invoices");
        for (const Json& payment : payments) {
            // A payment counts by its own date and only when marked paid; the contract's own
            // fields are not looked at.
            if (payment.is_object() && booleanOf(payment, "paid") && inPeriod(dayOf(payment, "date"), period))
                revenue.add(numberOf(payment, "amount"));
        }
    }
    f.revenue = revenue.value();
    RecordList ofPeriod;
    for (const Record& expense : expenses) {
        if (inPeriod(dayOf(expense, "date"), period))
            ofPeriod.push_back(expense);
    }
    f.expenses = totalOf(ofPeriod);
    CentSum dealExpensesSum;
    for (const ContractExpense& expense : dealExpenses) {
        if (inPeriod(dayOf(expense.expenseDate), period))
            dealExpensesSum.add(expense.amount);
    }
    f.dealExpenses = dealExpensesSum.value();
    // Each employee in the list counts, whatever the period: salaries of 1000.50 and 2000.00 give
    // 3000.50 for a month and 36006.00 for a year.
    CentSum payroll;
    for (const Record& employee : employees)
        payroll.add(numberOf(employee, "salary"));
    // A year's payroll is twelve of the month's, in cents.
    f.payroll = CentSum().add(payroll.value() * (period.kind == Kind::Year ? 12 : 1)).value();
    // Cash movements stay out of the net figure; they are summed on their own below.
    f.net = CentSum().add(f.revenue).subtract(f.expenses).subtract(f.payroll).subtract(f.dealExpenses).value();
    CentSum cashIn;
    CentSum cashOut;
    for (const Record& account : accounts) {
        const Json movements = inst::list(account, "transactions");
        for (const Json& movement : movements) {
            if (!movement.is_object() || !inPeriod(dayOf(movement, "date"), period))
                continue;
            const QString type = inst::text(movement, "type");
            const double amount = numberOf(movement, "amount");
            // A movement of any other type, or with none, counts on neither side.
            if (type == QLatin1String(BankMovement::kDeposit) || type == QLatin1String(BankMovement::kTransferIn))
                cashIn.add(amount);
            else if (type == QLatin1String(BankMovement::kWithdraw) || type == QLatin1String(BankMovement::kTransferOut))
                cashOut.add(amount);
        }
    }
    f.cashIn = cashIn.value();
    f.cashOut = cashOut.value();
    // Sorted and cut only after f.expenses was totalled from the full set. The stable sort keeps
    // equal amounts in list order, which settles which of them make the first five.
    std::stable_sort(ofPeriod.begin(), ofPeriod.end(), [](const Record& a, const Record& b) {
        return numberOf(a, "amount") > numberOf(b, "amount");
    });
    if (ofPeriod.size() > 5)
        ofPeriod.resize(5);
    f.topExpenses = std::move(ofPeriod);
    return f;
}

const QString& InstPeriodReport::masked()
{
    static const QString text = QStringLiteral("•••••• 🔒");
    return text;
}

QString InstPeriodReport::money(bool visible, double amount, const QString& currency)
{
    return visible ? shownMoney(amount, currency) : masked();
}

}  // namespace ledgio
