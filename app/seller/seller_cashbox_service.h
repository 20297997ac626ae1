#pragma once

#include "core/service_outcome.h"
#include "seller/seller_cash_session.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// Why the cashbox refused an opening or a closing: the `reason` of its
// outcome. Nothing was written.
namespace CashboxRefusal {
// The seller has a session open already (perhaps opened on another computer).
inline constexpr char kAlreadyOpen[] = "already_open";
// The stored sessions cannot be read; they are never written over.
inline constexpr char kUnreadable[] = "unreadable";
// The float is negative, not finite or beyond the number limit.
inline constexpr char kInvalidAmount[] = "invalid_amount";
// The sessions changed elsewhere since they were read, in a way the write
// cannot join.
inline constexpr char kChangedElsewhere[] = "changed_elsewhere";
// The store failed to read or write.
inline constexpr char kStoreFailed[] = "store_failed";
}  // namespace CashboxRefusal

// The sellers' cashbox sessions, one list "seller_cash_sessions" (newest
// first) in the store of the data source: the main store for "ledgio",
// the named store otherwise. Every call reads the list afresh; a change
// reads it once and writes it once, in one store transaction (a session a
// pull wrote meanwhile is joined by the write, as a sale's list is), and
// answers its outcome. A read answers its outcome too: what it read, or
// kStoreFailed when the store failed.
class SellerCashboxService
{
public:
    static constexpr char kSessionsKey[] = "seller_cash_sessions";

    explicit SellerCashboxService(QString dbName);

    // Every session in stored order; none when the list cannot be read.
    QCoro::Task<ServiceOutcome<std::vector<SellerCashSession>>> all();
    // The first session of the seller that is not closed.
    QCoro::Task<ServiceOutcome<std::optional<SellerCashSession>>> openSessionFor(QString sellerId);
    // A new session at the head of the list, or the refusal (its reason
    // one of CashboxRefusal's).
    QCoro::Task<ServiceOutcome<SellerCashSession>> open(QString sellerId, QString sellerName, double openingFloat);
    // Closes the session now with those totals; an unknown id writes nothing.
    QCoro::Task<ServiceOutcome<>> close(QString sessionId, double cardTotal, double cashTotal, double debtTotal);

private:
    QString m_dbName;
};

}  // namespace ledgio
