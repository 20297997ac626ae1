#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

namespace ledgio {

// The values several institution screens and reports work out from one
// record; none changes the record.

// What the institution owes the employee: "salary", plus bonuses, less
// deductions, advances and pays, whatever their dates; other types count
// nothing. Negative after more was paid out than was owed.
double employeeOutstanding(const Record& employee);

// "expired" when "endDate" is before the local day of `now`, "expiring"
// when it is at most 7 whole days away on the local wall clock (later today
// is 0 days), else "active"; "active" without a readable end date.
QString contractStatus(const Record& contract, const DateTime& now);

// "opening", plus deposits and incoming transfers, less withdrawals and
// outgoing transfers; other types count nothing.
double bankBalance(const Record& account);

// Straight-line depreciation of an asset.
struct AssetValues
{
    double accumulated = 0.0;
    double annual = 0.0;
    double cost = 0.0;
    double current = 0.0;
};
// annual = cost / years (0 below one year); accumulated = whole wall-clock
// days since "purchaseDate" / 365 × annual, held between 0 and the cost (0
// for a negative cost); current = cost − accumulated. A missing or
// unreadable purchase date counts as `now`.
AssetValues assetValues(const Record& asset, const DateTime& now);

}  // namespace ledgio
