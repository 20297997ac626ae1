/*
 * Works out each figure anew from one record on every call and stores nothing, so a caller sees a
 * changed record only by calling again. Both balances start from a stored base and walk
 * "transactions", where the entry's type decides whether its amount is added or taken away. The
 * contract status and the depreciation depend on the `now` passed in.
 */
#include "institution/derived_values.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/bank_movement.h"
#include "institution/employee_transaction.h"
#include "institution/inst_asset.h"
#include "institution/inst_fields.h"

#include <algorithm>

namespace ledgio {

double employeeOutstanding(const Record& employee)
{
    // For a salary of 1000, a bonus of 50 and an advance of 200 the sum is 1050, then 850.
    CentSum owed;
    owed.add(numberOf(employee, "salary"));
    for (const Json& entry : inst::list(employee, "transactions")) {
        const QString type = inst::text(entry, "type");
        const double amount = numberOf(entry, "amount");
        if (type == QLatin1String(EmployeeTransaction::kBonus))
            owed.add(amount);
        else if (type == QLatin1String(EmployeeTransaction::kDeduction)
                 || type == QLatin1String(EmployeeTransaction::kAdvance)
                 || type == QLatin1String(EmployeeTransaction::kPay))
            owed.subtract(amount);
    }
    return owed.value();
}

QString contractStatus(const Record& contract, const DateTime& now)
{
    const std::optional<DateTime> end = dateOf(contract, "endDate");
    if (!end)
        return QStringLiteral("active");
    // This test comes before the day count, which has no lower bound: an end long past would also
    // pass "at most 7". Measured from midnight, an end at 09:00 today is not yet expired at 15:00.
    if (*end < localMidnight(now))
        return QStringLiteral("expired");
    if (inst::wallClockDays(now, *end) <= 7)
        return QStringLiteral("expiring");
    return QStringLiteral("active");
}

double bankBalance(const Record& account)
{
    CentSum balance;
    balance.add(numberOf(account, "opening"));
    for (const Json& movement : inst::list(account, "transactions")) {
        const QString type = inst::text(movement, "type");
        const double amount = numberOf(movement, "amount");
        if (type == QLatin1String(BankMovement::kDeposit) || type == QLatin1String(BankMovement::kTransferIn))
            balance.add(amount);
        else if (type == QLatin1String(BankMovement::kWithdraw) || type == QLatin1String(BankMovement::kTransferOut))
            balance.subtract(amount);
    }
    return balance.value();
}

AssetValues assetValues(const Record& asset, const DateTime& now)
{
    const InstAsset read = InstAsset::fromMap(asset);
    AssetValues values;
    values.cost = read.cost;
    // The guard also keeps a life of zero years out of the division.
    values.annual = read.usefulLifeYears < 1 ? 0.0 : read.cost / read.usefulLifeYears;
    const DateTime purchase = inst::readDate(read.purchaseDate).value_or(now);
    const double days = double(inst::wallClockDays(purchase, now));
    // A cost of 1000 over 5 years gives 200 a year, so 73 days wear away 40 and leave 960. A
    // purchase date in the future gives negative days, which the clamp below lifts to 0.
    const double accumulated = days / 365.0 * values.annual;
    // Kept to the cent as they show, so that what is left is the cost less
    // what wore away, to the cent, on each row and in the register's totals.
    values.accumulated = values.cost <= 0.0 ? 0.0 : std::clamp(centsExact(accumulated), 0.0, centsExact(values.cost));
    values.current = CentSum().add(values.cost).subtract(values.accumulated).value();
    return values;
}

}  // namespace ledgio
