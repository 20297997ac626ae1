/*
 * Builds the owner's cashbox list one account at a time: a lookup says when the open session
 * began, and the data source then totals the takings from that time. storedSessions() supplies a
 * lookup backed by the stored sessions. Either step's failure ends the whole load without partial
 * rows.
 */
#include "seller/seller_cashbox_rows.h"

#include "core/local_day.h"
#include "seller/seller_cashbox_service.h"

namespace ledgio {

QCoro::Task<ServiceOutcome<std::vector<SellerCashboxRow>>> SellerCashboxRows::load(
    std::vector<SellerAccount> accounts, std::shared_ptr<SellerDataSource> source, OpenSessionLookup openSession,
    DateTime now)
{
    using Outcome = ServiceOutcome<std::vector<SellerCashboxRow>>;
    std::vector<SellerCashboxRow> rows;
    rows.reserve(accounts.size());
    // At 01:00, a box opened at 22:00 the evening before counts from 22:00, and an account with no
    // open box counts from 00:00.
    const DateTime today = localMidnight(now);
    for (SellerAccount& account : accounts) {
        SellerCashboxRow row;
        const auto openedAt = co_await openSession(account.id);
        if (!openedAt.ok())
            co_return Outcome::failedAs(openedAt);
        row.open = openedAt.value->has_value();
        // An open box counts from its opening, also across midnight.
        const auto totals = co_await source->totalsForSeller(account.id, openedAt.value->value_or(today));
        if (!totals.ok())
            co_return Outcome::failedAs(totals);
        row.totals = *totals.value;
        // The account is moved last, since both awaited calls above need its id.
        row.account = std::move(account);
        rows.push_back(std::move(row));
    }
    co_return Outcome::done(std::move(rows));
}

SellerCashboxRows::OpenSessionLookup SellerCashboxRows::storedSessions(QString dbName)
{
    return [dbName](QString sellerId) -> QCoro::Task<ServiceOutcome<std::optional<DateTime>>> {
        using Outcome = ServiceOutcome<std::optional<DateTime>>;
        // The captured name belongs to the lambda object, not to the running coroutine; it is used
        // here before the first co_await.
        SellerCashboxService sessions(dbName);
        const auto open = co_await sessions.openSessionFor(sellerId);
        if (!open.ok())
            co_return Outcome::failedAs(open);
        co_return Outcome::done(*open.value ? std::optional<DateTime>((*open.value)->openedAt) : std::nullopt);
    };
}

}  // namespace ledgio
