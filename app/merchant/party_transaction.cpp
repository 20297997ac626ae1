/*
 * Reads and extends the "transactions" list that a party record carries. The readings share one
 * lookup of that list, which yields null for a record without a proper one, so they then answer
 * with nothing or zero. The sign of an amount decides what an entry counts as, and a zero amount
 * is neither a payment nor a charge. Recording appends an entry and moves a separately stored
 * total in the same call, so the two change together.
 */
#include "merchant/party_transaction.h"
#include "core/local_day.h"
#include "core/record_fields.h"

#include "core/number_text.h"

#include <QDateTime>

#include <cmath>

namespace ledgio {

double PartyTransaction::amountOf(const Json& entry)
{
    return numberOf(entry, "amount");
}

std::optional<DateTime> PartyTransaction::dateOf(const Json& entry)
{
    return ledgio::dateOf(entry, "date");
}

const Json* PartyTransaction::entriesOf(const Record& record)
{
    if (!record.is_object())
        return nullptr;
    const auto it = record.find("transactions");
    if (it == record.end() || !it->is_array())
        return nullptr;
    return &*it;
}

std::optional<DateTime> PartyTransaction::lastPaymentAt(const Record& record)
{
    // The whole list is scanned rather than its last entry taken, so the result does not depend on
    // the order of the entries.
    std::optional<DateTime> latest;
    if (const Json* entries = entriesOf(record)) {
        for (const Json& entry : *entries) {
            if (amountOf(entry) >= 0)
                continue;
            const auto date = dateOf(entry);
            if (date && (!latest || *date > *latest))
                latest = date;
        }
    }
    return latest;
}

std::optional<DateTime> PartyTransaction::earliestChargeAt(const Record& record)
{
    std::optional<DateTime> earliest;
    if (const Json* entries = entriesOf(record)) {
        for (const Json& entry : *entries) {
            if (amountOf(entry) <= 0)
                continue;
            const auto date = dateOf(entry);
            if (date && (!earliest || *date < *earliest))
                earliest = date;
        }
    }
    return earliest;
}

double PartyTransaction::paidLifetime(const Record& record)
{
    CentSum paid;
    if (const Json* entries = entriesOf(record)) {
        for (const Json& entry : *entries) {
            const double amount = amountOf(entry);
            // Subtracting a negative amount adds its size: entries of -20, 50 and -5.5 give 25.5.
            if (amount < 0)
                paid.subtract(amount);
        }
    }
    return paid.value();
}

std::optional<double> PartyTransaction::readEntryAmount(const QString& text)
{
    const auto value = readTypedNumber(text).value;
    // The negated comparison also turns away NaN, for which "greater than" is false.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

void PartyTransaction::record(Record& party, const char* totalKey, double signedAmount, const QString& note,
                              const DateTime& now)
{
    if (!party.is_object())
        party = Json::object();
    // A "transactions" value that is not a list is overwritten here too, because entriesOf gives
    // null for it just as for a missing one.
    if (!entriesOf(party))
        party["transactions"] = Json::array();
    Json entry = Json::object();
    entry["amount"] = signedAmount;
    entry["note"] = toStd(note);
    entry["date"] = now.toLocal().toIso();
    // Kept in whole cents, as the entries it sums show.
    const double total = CentSum().add(numberOf(party, totalKey)).add(signedAmount).value();
    // The total was worked out from the old one before anything is appended: 30 with a signed
    // amount of -12.5 becomes 17.5.
    party["transactions"].push_back(std::move(entry));
    party[totalKey] = total;
}

QString PartyTransaction::isoDay(const DateTime& date)
{
    const QDate day = localDay(date);
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString PartyTransaction::historyDate(const Json& entry)
{
    const auto date = dateOf(entry);
    if (!date)
        return QStringLiteral("—");
    const QDate day = localDay(*date);
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

}  // namespace ledgio
