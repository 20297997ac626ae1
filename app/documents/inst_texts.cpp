#include "documents/inst_texts.h"

#include "core/date_time.h"
#include "core/number_text.h"
#include "l10n/app_localizations.h"

#include <cmath>

namespace ledgio {

namespace {

const QString kDash = QStringLiteral("—");

}  // namespace

QString itr(const QString& language, const QString& key)
{
    return LedgioLocalizations::t(language, QStringLiteral("inst"), key);
}

QString instLineFigures(const QString& quantity, const QString& unit, const QString& currency, double unitPrice)
{
    QString text = isolatedLtr(quantity);
    if (!unit.trimmed().isEmpty())
        text += QLatin1Char(' ') + isolatedText(unit);
    return text + QStringLiteral(" × ") + isolatedLtr(instMoney(currency, unitPrice));
}

QString instMoney(const QString& currency, double amount)
{
    if (!std::isfinite(amount))
        return kDash + QLatin1Char(' ') + currency;
    return formatAmountGrouped(amount, 0) + QLatin1Char(' ') + currency;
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
