#include "seller/seller_cashbox_rows.h"

#include "seller/seller_cashbox_service.h"

#include <QDateTime>

namespace ledgio {

DateTime SellerCashboxRows::startOfDay(const DateTime& now)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(now.millisSinceEpoch()).date();
    return DateTime::fromLocalParts(day.year(), day.month(), day.day());
}

QCoro::Task<std::vector<SellerCashboxRow>> SellerCashboxRows::load(std::vector<SellerAccount> accounts,
                                                                    std::shared_ptr<SellerDataSource> source,
                                                                    OpenSessionLookup openSession, DateTime now)
{
    std::vector<SellerCashboxRow> rows;
    rows.reserve(accounts.size());
    const DateTime today = startOfDay(now);
    for (SellerAccount& account : accounts) {
        SellerCashboxRow row;
        const std::optional<DateTime> openedAt = co_await openSession(account.id);
        row.open = openedAt.has_value();
        // An open box counts from its opening, also across midnight.
        row.totals = co_await source->totalsForSeller(account.id, openedAt.value_or(today));
        row.account = std::move(account);
        rows.push_back(std::move(row));
    }
    co_return rows;
}

SellerCashboxRows::OpenSessionLookup SellerCashboxRows::storedSessions(QString dbName)
{
    return [dbName](QString sellerId) -> QCoro::Task<std::optional<DateTime>> {
        SellerCashboxService sessions(dbName);
        const std::optional<SellerCashSession> open = co_await sessions.openSessionFor(sellerId);
        co_return open ? std::optional<DateTime>(open->openedAt) : std::nullopt;
    };
}

}  // namespace ledgio
