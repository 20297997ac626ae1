#pragma once

#include "core/service_outcome.h"
#include "kit/theme.h"
#include "personal/debt.h"

#include <QColor>
#include <QString>


namespace ledgio {

// The texts of the debts book in `lang` ("ar", "en" or "fr"; any other
// code gives Arabic), from the module's text table; a key no language
// holds shows as itself.
QString dtr(const QString& lang, const QString& key);
// The texts of the personal portal, with the same fallbacks.
QString ptr(const QString& lang, const QString& key);

// The amount without its sign, with its cents when it has any, its digits
// grouped by three with ",", then the currency: 1234567.5 is
// "1,234,567.50 USD", 1000 is "1,000 USD". A value that is not a number
// shows "—".
QString fmtMoney(double amount, const QString& currency);
// "+ " and fmtMoney.
QString fmtSigned(double amount, const QString& currency);
// The local calendar date as dd/MM/yyyy.
QString fmtDate(const DateTime& when);
// The first user-perceived character of the trimmed name; "؟" when blank.
QString firstLetter(const QString& name);

// The state colours of a debt: red for what the user owes, green for what
// he is owed, grey for a finished debt.
class DebtPalette
{
public:
    static QColor owe() { return LedgioTheme::colour(ColourRole::Owe); }
    static QColor lend() { return LedgioTheme::colour(ColourRole::Lend); }
    static QColor done() { return LedgioTheme::colour(ColourRole::Muted); }
    static QColor soon() { return LedgioTheme::colour(ColourRole::DueSoon); }
    static QColor teal() { return LedgioTheme::colour(ColourRole::Primary); }

    static QColor forDebt(const Debt& debt);
    static QColor forType(const std::string& type);
};

}  // namespace ledgio

namespace ledgio {
// The red message of a refused or failed change: that nothing was
// changed, and why.
QString debtFailureText(const QString& lang, ServiceFailure failure);
// The red line of a load that failed, with its reason.
QString debtLoadFailureText(const QString& lang, const QString& reason);
}  // namespace ledgio
