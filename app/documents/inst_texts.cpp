#include "documents/inst_texts.h"

#include "core/date_time.h"
#include "l10n/app_localizations.h"

#include <cmath>

namespace ledgio {

namespace {

const QString kDash = QStringLiteral("—");

QString grouped(const QString& digits)
{
    QString out;
    const int length = digits.size();
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

}  // namespace

QString itr(const QString& language, const QString& key)
{
    return LedgioLocalizations::t(language, QStringLiteral("inst"), key);
}

QString instMoney(const QString& currency, double amount)
{
    if (!std::isfinite(amount))
        return kDash + QLatin1Char(' ') + currency;
    const double value = std::fabs(amount);
    double whole = std::trunc(value);
    const double fraction = value - whole;
    QString decimals;
    if (fraction > 0.0001) {
        double cents = std::floor(fraction * 100 + 0.5);
        if (cents >= 100) {
            whole += 1;
            cents = 0;
        }
        decimals = QStringLiteral(".%1").arg(static_cast<int>(cents), 2, 10, QLatin1Char('0'));
    }
    QString text = grouped(QString::number(whole, 'f', 0)) + decimals;
    if (amount < 0)
        text.prepend(QLatin1Char('-'));
    return text + QLatin1Char(' ') + currency;
}

QString instDate(const std::optional<std::string>& iso)
{
    if (!iso || iso->empty() || !DateTime::parse(*iso))
        return kDash;
    const std::string& text = *iso;
    return QString::fromStdString(text.substr(8, 2) + "/" + text.substr(5, 2) + "/" + text.substr(0, 4));
}

QString instDate(const QString& iso)
{
    return instDate(iso.isEmpty() ? std::nullopt : std::optional<std::string>(iso.toStdString()));
}

}  // namespace ledgio
