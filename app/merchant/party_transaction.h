#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/record_fields.h"

#include <QString>

#include <optional>

namespace ledgio {

// One entry {amount, note, date} of a customer's or a supplier's
// "transactions", and the readings of those entries that both kinds of
// party share. A negative amount is a payment; the latest one is the last
// payment.
class PartyTransaction
{
public:
    // The entry's signed amount; 0 when missing.
    static double amountOf(const Json& entry);
    // The entry's date, when it reads as an ISO-8601 date.
    static std::optional<DateTime> dateOf(const Json& entry);
    // The record's entries, oldest first; null when it has no list of them.
    static const Json* entriesOf(const Record& record);

    // The latest date among the payments (negative entries) whose date reads.
    static std::optional<DateTime> lastPaymentAt(const Record& record);
    // The earliest date among the charges (positive entries) whose date reads.
    static std::optional<DateTime> earliestChargeAt(const Record& record);
    // Every payment of the record taken without its sign, added up.
    static double paidLifetime(const Record& record);

    // An amount typed into an entry sheet: a decimal number with a point,
    // an optional sign and exponent, blanks around it ignored. Nothing
    // unless it is a finite number above 0.
    static std::optional<double> readEntryAmount(const QString& text);

    // Appends {amount, note, date} to the record's entries (setting an empty
    // list first when it has none) and adds the amount to `totalKey`.
    static void record(Record& party, const char* totalKey, double signedAmount, const QString& note,
                       const DateTime& now);

    // 2025-01-05.
    static QString isoDay(const DateTime& date);
    // 5/1/2025 for an entry's date; "—" when the date does not read.
    static QString historyDate(const Json& entry);
};

}  // namespace ledgio
