#pragma once

#include <QString>

#include <optional>

namespace ledgio {

// A money amount written out in words, with the currency's name and the
// cents, for the "amount in words" line of printed invoices and quotes.
// "fr" writes French, "en" English, any other language Arabic. A currency
// code outside the known ones is written as given.
//
// Amounts that are not finite numbers, or whose whole part reaches one
// thousand billion, are refused (nothing): the words stop at billions.
std::optional<QString> amountInWords(const QString& language, const QString& currency, double amount);

}  // namespace ledgio
