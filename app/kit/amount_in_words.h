#pragma once

#include <QString>

#include <optional>

namespace ledgio {

// A money amount written out in words with the currency's name and the
// cents, for the total line of printed invoices and quotes: French for "fr",
// English for "en", Arabic for any other language. Every currency the
// settings offer has its name in each; French counts agree with its gender
// ("une livre", "vingt et une livres", "un dinar"). A currency outside the
// table is named by its code as given. The cents are those of the printed
// figure (formatAmount with 2 places), so words and figure always agree.
// Nothing for an amount that is not a
// finite number or whose whole part reaches one thousand billion.
std::optional<QString> amountInWords(const QString& language, const QString& currency, double amount);

}  // namespace ledgio
