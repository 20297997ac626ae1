#pragma once

#include "seller/seller_cash_session.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ledgio {

// An opening or closing the cashbox refused; what() is the code. Nothing was written.
class CashboxError : public std::runtime_error
{
public:
    // The seller has a session open already (perhaps opened on another computer).
    static constexpr char kAlreadyOpen[] = "already_open";
    // The stored sessions cannot be read; they are never written over.
    static constexpr char kUnreadable[] = "unreadable";
    // The float is negative, not finite or beyond the number limit.
    static constexpr char kInvalidAmount[] = "invalid_amount";
    // The store failed, or the sessions changed elsewhere again and again.
    static constexpr char kStoreFailed[] = "store_failed";

    explicit CashboxError(const char* code)
        : std::runtime_error(code)
    {
    }
    std::string code() const { return what(); }
};

// The sellers' cashbox sessions, one list "seller_cash_sessions" (newest
// first) in the store of the data source: the main store for "ledgio",
// the named store otherwise. Every call reads the list afresh; a change
// writes it in one store transaction.
class SellerCashboxService
{
public:
    static constexpr char kSessionsKey[] = "seller_cash_sessions";

    explicit SellerCashboxService(QString dbName);

    // Every session in stored order; none when the list cannot be read.
    QCoro::Task<std::vector<SellerCashSession>> all();
    // The first session of the seller that is not closed.
    QCoro::Task<std::optional<SellerCashSession>> openSessionFor(QString sellerId);
    // A new session at the head of the list (CashboxError otherwise).
    QCoro::Task<SellerCashSession> open(QString sellerId, QString sellerName, double openingFloat);
    // Closes the session now with those totals; an unknown id writes nothing.
    QCoro::Task<> close(QString sessionId, double cardTotal, double cashTotal, double debtTotal);

private:
    QString m_dbName;
};

}  // namespace ledgio
