/*
 * Looks up the texts of the institution's screens and formats line figures and dates for them,
 * with a dash in place of a date that cannot be read.
 */
#include "documents/inst_texts.h"

#include "core/date_time.h"
#include "core/number_text.h"
#include "core/shown_dates.h"
#include "l10n/app_localizations.h"

#include <string>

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
    return text + QStringLiteral(" × ") + isolatedLtr(shownMoney(unitPrice, currency));
}

QString instDate(const std::optional<std::string>& iso)
{
    if (!iso || iso->empty() || !DateTime::parse(*iso))
        return kDash;
    const std::string& text = *iso;
    // Reads year, month and day by position, so a time after them changes nothing. The parse above
    // has to come first, since stoi throws on text that is not a number.
    return shownDay(QDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))));
}

QString instDate(const QString& iso)
{
    return instDate(iso.isEmpty() ? std::nullopt : std::optional<std::string>(iso.toStdString()));
}

}  // namespace ledgio
