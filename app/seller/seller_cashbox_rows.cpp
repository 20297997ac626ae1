#include "seller/seller_cashbox_rows.h"

#include "core/json.h"
#include "core/local_db.h"

#include <QDateTime>

namespace ledgio {

namespace {

QString textOfMember(const Record& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    return it->is_string() ? toQString(it->get<std::string>()) : toQString(dumpJson(*it));
}

std::optional<DateTime> timeOf(const Record& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    return DateTime::parse(it->get<std::string>());
}

}  // namespace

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
        LocalDb& db = dbName == QLatin1String("ledgio") ? LocalDb::instance() : LocalDb::named(toStd(dbName));
        const RecordList sessions = co_await db.loadList(kSessionsKey);
        for (const Record& session : sessions) {
            if (!session.is_object() || textOfMember(session, "sellerId") != sellerId)
                continue;
            if (timeOf(session, "closedAt"))
                continue;
            co_return timeOf(session, "openedAt").value_or(Clock::now());
        }
        co_return std::nullopt;
    };
}

}  // namespace ledgio
