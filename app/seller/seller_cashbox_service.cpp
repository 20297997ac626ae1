#include "seller/seller_cashbox_service.h"

#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "seller/seller_records.h"

#include <algorithm>
#include <memory>

namespace ledgio {

namespace {

using SellerRecords::newMicrosId;

const QString kSessions = QStringLiteral("sessions");

// How many times a change starts again when a pull changed the list meanwhile.
constexpr int kAttempts = 3;

LocalDb& storeOf(const QString& dbName)
{
    if (dbName == QLatin1String(LocalDb::kMainStore))
        return LocalDb::instance();
    return LocalDb::named(toStd(dbName));
}

class SessionLists : public RecordLists
{
public:
    explicit SessionLists(LocalDb& store)
        : RecordLists(store, {{kSessions, QString::fromLatin1(SellerCashboxService::kSessionsKey), Kind::List, {}, {},
                               false}})
    {
    }
    RecordList& edit() { return *listToEdit(kSessions); }
};

QCoro::Task<std::unique_ptr<SessionLists>> read(QString dbName)
{
    auto lists = std::make_unique<SessionLists>(storeOf(dbName));
    co_await lists->load();
    if (lists->loading())
        throw CashboxError(CashboxError::kStoreFailed);
    co_return lists;
}

// The sessions of a readable list; nothing when the list or a session in it
// cannot be read.
std::optional<std::vector<SellerCashSession>> sessionsOf(const SessionLists& lists)
{
    if (lists.unreadableKeys().contains(kSessions))
        return std::nullopt;
    std::vector<SellerCashSession> sessions;
    for (const Record& stored : lists.list(kSessions)) {
        auto session = SellerCashSession::fromJson(stored);
        if (!session)
            return std::nullopt;
        sessions.push_back(std::move(*session));
    }
    return sessions;
}

// Throws for a save that wrote nothing; false when a pull changed the list
// meanwhile and the change may start again.
bool saved(const ListsSaveOutcome& outcome)
{
    if (!outcome.refused.isEmpty())
        throw CashboxError(CashboxError::kUnreadable);
    if (!outcome.failedKey.isEmpty())
        throw CashboxError(CashboxError::kStoreFailed);
    return outcome.outdated.isEmpty();
}

}  // namespace

SellerCashboxService::SellerCashboxService(QString dbName)
    : m_dbName(std::move(dbName))
{
}

QCoro::Task<std::vector<SellerCashSession>> SellerCashboxService::all()
{
    const auto lists = co_await read(m_dbName);
    co_return sessionsOf(*lists).value_or(std::vector<SellerCashSession>{});
}

QCoro::Task<std::optional<SellerCashSession>> SellerCashboxService::openSessionFor(QString sellerId)
{
    for (SellerCashSession& session : co_await all()) {
        if (session.sellerId == sellerId && session.isOpen())
            co_return std::move(session);
    }
    co_return std::nullopt;
}

QCoro::Task<SellerCashSession> SellerCashboxService::open(QString sellerId, QString sellerName, double openingFloat)
{
    if (!SellerRecords::validAmount(openingFloat))
        throw CashboxError(CashboxError::kInvalidAmount);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto lists = co_await read(m_dbName);
        const auto sessions = sessionsOf(*lists);
        if (!sessions)
            throw CashboxError(CashboxError::kUnreadable);
        for (const SellerCashSession& session : *sessions) {
            if (session.sellerId == sellerId && session.isOpen())
                throw CashboxError(CashboxError::kAlreadyOpen);
        }
        SellerCashSession session;
        const DateTime now = Clock::now();
        session.id = toQString(newMicrosId(now));
        session.sellerId = sellerId;
        session.sellerName = sellerName;
        session.openedAt = now;
        session.openingFloat = openingFloat;
        RecordList& list = lists->edit();
        list.insert(list.begin(), session.toJson());
        if (saved(co_await lists->save({kSessions})))
            co_return session;
    }
    throw CashboxError(CashboxError::kStoreFailed);
}

QCoro::Task<> SellerCashboxService::close(QString sessionId, double cardTotal, double cashTotal, double debtTotal)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto lists = co_await read(m_dbName);
        const auto sessions = sessionsOf(*lists);
        if (!sessions)
            throw CashboxError(CashboxError::kUnreadable);
        const auto found = std::find_if(sessions->begin(), sessions->end(),
                                        [&sessionId](const SellerCashSession& s) { return s.id == sessionId; });
        if (found == sessions->end())
            co_return;
        RecordList& list = lists->edit();
        list[static_cast<std::size_t>(found - sessions->begin())] =
                found->copyWith(Clock::now(), cardTotal, cashTotal, debtTotal).toJson();
        if (saved(co_await lists->save({kSessions})))
            co_return;
    }
    throw CashboxError(CashboxError::kStoreFailed);
}

}  // namespace ledgio
