#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <optional>

namespace ledgio {

// One cashbox session of a seller: opened with a float, closed with the
// cash, card and debt the seller took meanwhile.
struct SellerCashSession
{
    QString id;  // microseconds since the epoch at opening
    QString sellerId;
    QString sellerName;
    DateTime openedAt;
    double openingFloat = 0.0;
    std::optional<DateTime> closedAt;  // none while open
    double cashTotal = 0.0;
    double cardTotal = 0.0;
    double debtTotal = 0.0;
    QString note;

    bool isOpen() const { return !closedAt.has_value(); }

    // "id", "sellerId", "sellerName", "openedAt", "openingFloat", "closedAt"
    // only when closed, "cashTotal", "cardTotal", "debtTotal", "note".
    Json toJson() const;
    // Texts in their text form; a missing or unreadable "openedAt" reads as
    // now; a missing, null or unreadable "closedAt" as open; numbers 0 when
    // missing. Nothing when a number is stored as anything else.
    static std::optional<SellerCashSession> fromJson(const Json& stored);
    // The same session closed at `closedAt` with those totals and no note.
    SellerCashSession copyWith(DateTime closedAt, double cardTotal, double cashTotal, double debtTotal) const;
};

}  // namespace ledgio
