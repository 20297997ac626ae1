/*
 * Reads and writes the sellers' cashbox sessions as one list in a store chosen by name. An
 * operation loads the list into a new SessionLists; a change then parses it with sessionsOf(),
 * checks it, edits the raw records and saves once. outcomeOf() translates a failed save into the
 * reasons of CashboxRefusal. No list is kept between calls, so the next call sees what the store
 * holds by then.
 */
#include "seller/seller_cashbox_service.h"

#include "core/audit.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "seller/seller_records.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace ledgio {

namespace {

const QString kSessions = QStringLiteral("sessions");

LocalDb& storeOf(const QString& dbName)
{
    // The main store has an instance of its own; any other name goes to named().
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
    // open() and close() come here only after sessionsOf() has read the whole list.
    RecordList& edit() { return *listToEdit(kSessions); }
};

// The sessions' list, or none when the store failed to read it.
QCoro::Task<std::unique_ptr<SessionLists>> tryRead(QString dbName)
{
    auto lists = std::make_unique<SessionLists>(storeOf(dbName));
    co_await lists->load();
    // Lists still loading after the awaited load mean the read failed; callers turn the null
    // pointer into kStoreFailed.
    if (lists->loading())
        co_return std::unique_ptr<SessionLists>();
    co_return lists;
}

template <typename T = void>
ServiceOutcome<T> refused(const char* reason, QString detail = {})
{
    // string_view compares the characters, where comparing the char pointers would compare
    // addresses. Reasons not named here, such as kAlreadyOpen, become plain Refused.
    const std::string_view why(reason);
    const ServiceFailure failure = why == CashboxRefusal::kUnreadable         ? ServiceFailure::Unreadable
                                   : why == CashboxRefusal::kChangedElsewhere ? ServiceFailure::ChangedElsewhere
                                   : why == CashboxRefusal::kStoreFailed      ? ServiceFailure::StoreFailed
                                                                              : ServiceFailure::Refused;
    return ServiceOutcome<T>::failed(failure, QString::fromLatin1(reason), std::move(detail));
}

// The sessions of a readable list; nothing when the list or a session in it
// cannot be read.
std::optional<std::vector<SellerCashSession>> sessionsOf(const SessionLists& lists)
{
    if (lists.unreadableKeys().contains(kSessions))
        return std::nullopt;
    std::vector<SellerCashSession> sessions;
    for (const Record& stored : lists.list(kSessions)) {
        // One bad session spoils the whole list: skipping it would shift later positions, which
        // close() uses as indexes into the stored records.
        auto session = SellerCashSession::fromJson(stored);
        if (!session)
            return std::nullopt;
        sessions.push_back(std::move(*session));
    }
    return sessions;
}

// What the one save of a change answers: done, or the refusal its failure
// names, with the store's detail. A save that failed wrote nothing.
ServiceOutcome<> outcomeOf(const ListsSaveOutcome& save)
{
    const ServiceOutcome<> written = outcomeOfSave(save);
    if (written.ok())
        return written;
    // A failure of a kind not named here counts as kStoreFailed.
    const char* reason = written.failure == ServiceFailure::Unreadable         ? CashboxRefusal::kUnreadable
                         : written.failure == ServiceFailure::ChangedElsewhere ? CashboxRefusal::kChangedElsewhere
                                                                               : CashboxRefusal::kStoreFailed;
    return refused(reason, written.detail);
}

}  // namespace

SellerCashboxService::SellerCashboxService(QString dbName)
    : m_dbName(std::move(dbName))
{
}

QCoro::Task<ServiceOutcome<std::vector<SellerCashSession>>> SellerCashboxService::all()
{
    const auto lists = co_await tryRead(m_dbName);
    if (!lists)
        co_return refused<std::vector<SellerCashSession>>(CashboxRefusal::kStoreFailed);
    // An unreadable list answers done with no sessions, so openSessionFor() reports no open one,
    // while open() and close() refuse the same list.
    co_return ServiceOutcome<std::vector<SellerCashSession>>::done(
        sessionsOf(*lists).value_or(std::vector<SellerCashSession>{}));
}

QCoro::Task<ServiceOutcome<std::optional<SellerCashSession>>> SellerCashboxService::openSessionFor(QString sellerId)
{
    using Outcome = ServiceOutcome<std::optional<SellerCashSession>>;
    auto sessions = co_await all();
    if (!sessions.ok())
        co_return Outcome::failedAs(sessions);
    // Stored order decides: if a seller has two open sessions, the one nearer the head is
    // returned.
    for (SellerCashSession& session : *sessions.value) {
        if (session.sellerId == sellerId && session.isOpen())
            co_return Outcome::done(std::move(session));
    }
    co_return Outcome::done(std::nullopt);
}

QCoro::Task<ServiceOutcome<SellerCashSession>> SellerCashboxService::open(QString sellerId, QString sellerName,
                                                                          double openingFloat)
{
    if (!SellerRecords::validAmount(openingFloat))
        co_return refused<SellerCashSession>(CashboxRefusal::kInvalidAmount);
    const auto lists = co_await tryRead(m_dbName);
    if (!lists)
        co_return refused<SellerCashSession>(CashboxRefusal::kStoreFailed);
    const auto sessions = sessionsOf(*lists);
    if (!sessions)
        co_return refused<SellerCashSession>(CashboxRefusal::kUnreadable);
    // Sessions of other sellers and closed ones of this seller do not stand in the way.
    for (const SellerCashSession& session : *sessions) {
        if (session.sellerId == sellerId && session.isOpen())
            co_return refused<SellerCashSession>(CashboxRefusal::kAlreadyOpen);
    }
    SellerCashSession session;
    // One reading of the clock serves both the id and the opening time, so the two agree.
    const DateTime now = Clock::now();
    session.id = toQString(Audit::newMicrosId(now));
    session.sellerId = std::move(sellerId);
    session.sellerName = std::move(sellerName);
    session.openedAt = now;
    session.openingFloat = openingFloat;
    RecordList& list = lists->edit();
    // Inserting at the front keeps the list newest first; the JSON form goes in, and `session`
    // stays intact for the answer.
    list.insert(list.begin(), session.toJson());
    const ServiceOutcome<> written = outcomeOf(co_await lists->save({kSessions}));
    if (!written.ok())
        co_return ServiceOutcome<SellerCashSession>::failedAs(written);
    co_return ServiceOutcome<SellerCashSession>::done(std::move(session));
}

QCoro::Task<ServiceOutcome<>> SellerCashboxService::close(QString sessionId, double cardTotal, double cashTotal,
                                                          double debtTotal)
{
    const auto lists = co_await tryRead(m_dbName);
    if (!lists)
        co_return refused(CashboxRefusal::kStoreFailed);
    const auto sessions = sessionsOf(*lists);
    if (!sessions)
        co_return refused(CashboxRefusal::kUnreadable);
    const auto found = std::find_if(sessions->begin(), sessions->end(),
                                    [&sessionId](const SellerCashSession& s) { return s.id == sessionId; });
    // An unknown id answers done, so the caller cannot tell it from a session that was closed.
    if (found == sessions->end())
        co_return ServiceOutcome<>::done();
    RecordList& list = lists->edit();
    // The position found in the parsed sessions is also the record's position, as sessionsOf()
    // keeps one session per record in order: the third session is list[2].
    list[static_cast<std::size_t>(found - sessions->begin())] =
            found->copyWith(Clock::now(), cardTotal, cashTotal, debtTotal).toJson();
    co_return outcomeOf(co_await lists->save({kSessions}));
}

}  // namespace ledgio
