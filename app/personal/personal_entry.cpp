/*
 * Builds a personal entry as a JSON record and turns its fields back into values and display
 * texts. make() and the readers share the field names, so a renamed field must change in both.
 * Stored records may lack fields or hold odd values, so the text readers fall back to an empty
 * string, no date or a dash.
 */
#include "personal/personal_entry.h"
#include "core/local_day.h"
#include "core/shown_dates.h"
#include "core/record_fields.h"

#include "core/number_text.h"
#include "personal/debt_format.h"

#include <QDateTime>

#include <cmath>

namespace ledgio {

QStringList PersonalEntry::categoriesOf(const QString& type)
{
    if (type == QLatin1String(kIncome))
        return {QStringLiteral("salary"), QStringLiteral("other")};
    // Any type other than income gets this list, an unknown or empty one included.
    return {QStringLiteral("food"),      QStringLiteral("rent"),          QStringLiteral("health"),
            QStringLiteral("transport"), QStringLiteral("entertainment"), QStringLiteral("other")};
}

QString PersonalEntry::defaultCategory(const QString& type)
{
    // The order in categoriesOf() matters: its first item is the default, "salary" for income and
    // "food" otherwise. Neither list may become empty.
    return categoriesOf(type).first();
}

Record PersonalEntry::make(const QString& type, double amount, const QString& description, const QString& category,
                           const QString& reminder, const DateTime& date)
{
    Record entry = Json::object();
    entry["type"] = toStd(type);
    entry["amount"] = amount;
    entry["description"] = toStd(description);
    entry["category"] = toStd(category);
    entry["reminder"] = toStd(reminder);
    // Written as local time, whatever zone the given date carries.
    entry["date"] = date.toLocal().toIso();
    return entry;
}

QString PersonalEntry::typeOf(const Record& entry)
{
    return entry.is_object() ? toQString(textOf(entry, "type")) : QString();
}

double PersonalEntry::amountOf(const Record& entry)
{
    return numberOf(entry, "amount");
}

QString PersonalEntry::categoryOf(const Record& entry)
{
    return entry.is_object() ? toQString(textOf(entry, "category")) : QString();
}

std::optional<DateTime> PersonalEntry::dateOf(const Record& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const std::string text = textOf(entry, "date");
    // A missing date and an empty one both end as no date, which dateText() shows as a dash.
    if (text.empty())
        return std::nullopt;
    return DateTime::parse(text);
}

QString PersonalEntry::dateText(const Record& entry)
{
    const auto date = dateOf(entry);
    if (!date)
        return QStringLiteral("—");
    return shownDay(*date);
}

QString PersonalEntry::descriptionText(const Record& entry, const QString& lang)
{
    // Trimmed first, so a description of spaces alone gives way to the translated category, and
    // that to a dash.
    const QString description = entry.is_object() ? toQString(textOf(entry, "description")).trimmed() : QString();
    if (!description.isEmpty())
        return description;
    const QString category = categoryOf(entry);
    return category.isEmpty() ? QStringLiteral("—") : ptr(lang, category);
}

QString PersonalEntry::amountText(const Record& entry, const QString& currency)
{
    // A negative amount (stored by an older version or another device)
    // counts against its type in the totals, so it shows with the other
    // sign: one sign, then the size of the amount.
    // An amount of 0 to the cent shows no sign: "-0" reads as money spent.
    const double amount = amountOf(entry);
    const QString size = shownMoney(std::fabs(amount), currency);
    // An amount that cannot be turned into cents counts as 1 here, so it keeps its sign; -0.001
    // comes to 0 cents and shows none.
    if (toCents(amount).value_or(1) == 0)
        return size;
    // Income of -5 gives true != true, so "-"; an expense of -5 gives false != true, so "+".
    const bool adds = isIncome(entry) != (amount < 0);
    return (adds ? QStringLiteral("+") : QStringLiteral("-")) + size;
}

QDate PersonalEntry::lastPickableDay(const DateTime& now)
{
    return localDay(now);
}

QString PersonalEntry::pickedDateText(const DateTime& date)
{
    const QDate day = localDay(date);
    // Day, month, year without padding: 5 March 2024 reads 5/3/2024.
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

}  // namespace ledgio
