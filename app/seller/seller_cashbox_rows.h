#pragma once

#include "core/date_time.h"
#include "seller/seller_account.h"
#include "seller/seller_data_source.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ledgio {

// One account's cashbox as the owner sees it: whether a session is open and
// the takings of its current period (the open session, else today).
struct SellerCashboxRow
{
    SellerAccount account;
    bool open = false;
    SellerDayTotals totals;

    // What the customers paid and still owe.
    double todaySales() const { return totals.sales(); }
    // Cash in the box less what went back; the opening float is not in it.
    double boxNet() const { return totals.boxNet(); }
};

class SellerCashboxRows
{
public:
    // When the account's open cash session was opened; nothing when none is open.
    using OpenSessionLookup = std::function<QCoro::Task<ServiceOutcome<std::optional<DateTime>>>(QString sellerId)>;

    // The rows of `accounts`, in their order, one after the other; the
    // first failure of the source or the lookup is the outcome.
    static QCoro::Task<ServiceOutcome<std::vector<SellerCashboxRow>>> load(std::vector<SellerAccount> accounts,
                                                                           std::shared_ptr<SellerDataSource> source,
                                                                           OpenSessionLookup openSession, DateTime now);

    // The open session of a seller as the cashbox service of the store
    // `dbName` ("ledgio" the main store) finds it: opened now when its
    // opening time cannot be read.
    static OpenSessionLookup storedSessions(QString dbName);
};

}  // namespace ledgio
