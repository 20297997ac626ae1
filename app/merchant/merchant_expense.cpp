/*
 * Holds the reading, writing and totalling rules for shop expenses kept as JSON records. The
 * accessors turn a stored field into a value or a fallback, while make and apply write the four
 * keys those accessors read. There is no state beyond the fixed category table, so the methods may
 * be called in any order.
 */
#include "merchant/merchant_expense.h"
#include "core/local_day.h"
#include "core/shown_dates.h"
#include "core/record_fields.h"

#include "merchant/party_transaction.h"
#include "core/number_text.h"

#include <QDateTime>

namespace ledgio {

const QList<MerchantExpense::Category>& MerchantExpense::categories()
{
    // Built once, on first use. The stored key and the label key differ for one entry: "salaries"
    // takes its label from "salary".
    static const QList<Category> kCategories = {
        {QStringLiteral("rent"), QStringLiteral("rent")},
        {QStringLiteral("utilities"), QStringLiteral("utilities")},
        {QStringLiteral("maintenance"), QStringLiteral("maintenance")},
        {QStringLiteral("salaries"), QStringLiteral("salary")},
        {QStringLiteral("other"), QStringLiteral("other")},
    };
    return kCategories;
}

QString MerchantExpense::labelKeyOf(const Record& expense)
{
    // This read also tells whether a category was there at all, so absence can give "other" while
    // an unknown text is kept.
    const FieldRead<std::string> category = readTextField(expense, "category");
    if (!category.read())
        return QStringLiteral("other");
    const QString stored = toQString(category.value);
    for (const Category& category : categories()) {
        if (category.key == stored)
            return category.labelKey;
    }
    return stored;
}

QString MerchantExpense::editCategoryOf(const Record& expense)
{
    const QString stored = toQString(textOf(expense, "category"));
    for (const Category& category : categories()) {
        if (category.key == stored)
            return stored;
    }
    // A stored "fuel" gives "other" here, although labelKeyOf returns "fuel" itself.
    return QStringLiteral("other");
}

double MerchantExpense::readAmount(const QString& text)
{
    return readTypedNumber(text).value.value_or(0.0);
}

QString MerchantExpense::amountFieldText(const Record& expense)
{
    return editableNumber(amountOf(expense));
}

std::optional<DateTime> MerchantExpense::dateOf(const Record& expense)
{
    return PartyTransaction::dateOf(expense);
}

double MerchantExpense::amountOf(const Record& expense)
{
    return numberOf(expense, "amount");
}

QString MerchantExpense::titleOf(const Record& expense)
{
    return toQString(textOf(expense, "title"));
}

Record MerchantExpense::make(const QString& title, double amount, const QString& category, const DateTime& date)
{
    Record expense = Json::object();
    apply(expense, title, amount, category, date);
    return expense;
}

void MerchantExpense::apply(Record& expense, const QString& title, double amount, const QString& category,
                            const DateTime& date)
{
    // A record that is no object, null included, is replaced whole, since the keyed writes below
    // need an object.
    if (!expense.is_object())
        expense = Json::object();
    expense["title"] = toStd(title);
    expense["amount"] = amount;
    expense["category"] = toStd(category);
    // Turned to local time first, so that the written text carries the local day.
    expense["date"] = date.toLocal().toIso();
}

double MerchantExpense::total(const RecordList& expenses)
{
    CentSum sum;
    for (const Record& expense : expenses)
        sum.add(amountOf(expense));
    return sum.value();
}

QDate MerchantExpense::lastPickableDay(const DateTime& now)
{
    return localDay(now);
}

QString MerchantExpense::fmtDate(const DateTime& date)
{
    return shownDay(date);
}

QString MerchantExpense::listDate(const Record& expense)
{
    const auto date = dateOf(expense);
    return date ? fmtDate(*date) : QStringLiteral("—");
}

}  // namespace ledgio
