/*
 * Converts a cashbox session to and from its stored JSON and makes a closed copy of a session.
 * Reading forgives missing texts and dates but gives up the whole session when an amount is of the
 * wrong kind, so that damaged money is not taken for zero.
 */
#include "seller/seller_cash_session.h"
#include "core/record_fields.h"

#include "seller/seller_records.h"

#include <cmath>

namespace ledgio {

namespace {


// False for a number stored as another kind of value.
bool readNumber(const Json& record, const char* key, double& out)
{
    // A missing number leaves 0.0 in `out` and still answers true.
    const FieldRead<double> read = readNumberField(record, key);
    out = read.valueOr(0.0);
    return !read.wrongKind();
}

}  // namespace

Json SellerCashSession::toJson() const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["sellerId"] = toStd(sellerId);
    json["sellerName"] = toStd(sellerName);
    json["openedAt"] = openedAt.toLocal().toIso();
    json["openingFloat"] = openingFloat;
    // The missing key is what marks a session as open when it is read back.
    if (closedAt)
        json["closedAt"] = closedAt->toLocal().toIso();
    json["cashTotal"] = cashTotal;
    json["cardTotal"] = cardTotal;
    json["debtTotal"] = debtTotal;
    json["note"] = toStd(note);
    return json;
}

std::optional<SellerCashSession> SellerCashSession::fromJson(const Json& stored)
{
    if (!stored.is_object())
        return std::nullopt;
    SellerCashSession session;
    session.id = fieldText(stored, "id");
    session.sellerId = fieldText(stored, "sellerId");
    session.sellerName = fieldText(stored, "sellerName");
    session.openedAt = dateOf(stored, "openedAt").value_or(Clock::now());
    session.closedAt = dateOf(stored, "closedAt");
    session.note = fieldText(stored, "note");
    if (!readNumber(stored, "openingFloat", session.openingFloat) || !readNumber(stored, "cashTotal", session.cashTotal)
        || !readNumber(stored, "cardTotal", session.cardTotal) || !readNumber(stored, "debtTotal", session.debtTotal))
        return std::nullopt;
    return session;
}

SellerCashSession SellerCashSession::copyWith(DateTime closed, double card, double cash, double debt) const
{
    // Card comes before cash here, unlike in the stored form; all three totals are doubles, so
    // swapped arguments would still compile. The id, seller, opening time and float carry over.
    SellerCashSession copy = *this;
    copy.closedAt = closed;
    copy.cardTotal = card;
    copy.cashTotal = cash;
    copy.debtTotal = debt;
    copy.note.clear();
    return copy;
}

}  // namespace ledgio
