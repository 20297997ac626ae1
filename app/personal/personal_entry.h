#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// One income or expense entry of the personal accounts, kept as the map it
// is stored as: type, amount, description, category, reminder and date, in
// that order. Entries carry no id: they are only ever added, at the head of
// the list, and never changed afterwards.
class PersonalEntry
{
public:
    static constexpr char kIncome[] = "income";
    static constexpr char kExpense[] = "expense";

    // The category keys offered for a type, in their order; the first is
    // the one a new entry starts with.
    static QStringList categoriesOf(const QString& type);
    static QString defaultCategory(const QString& type);

    // The stored map of a new entry; the amount is written as a real.
    static Record make(const QString& type, double amount, const QString& description, const QString& category,
                       const QString& reminder, const DateTime& date);

    static QString typeOf(const Record& entry);
    static bool isIncome(const Record& entry) { return typeOf(entry) == QLatin1String(kIncome); }
    static bool isExpense(const Record& entry) { return typeOf(entry) == QLatin1String(kExpense); }
    // The stored amount when it is a finite number, else 0.
    static double amountOf(const Record& entry);
    static QString categoryOf(const Record& entry);
    static std::optional<DateTime> dateOf(const Record& entry);

    // "2025-03-07"; "—" when the date is missing or does not read.
    static QString dateText(const Record& entry);
    // The trimmed description, or the category's name when it is blank.
    static QString descriptionText(const Record& entry, const QString& lang);
    // "+" for income, "-" for anything else, then the rounded amount and the
    // currency; a negative amount turns the sign over and shows one sign.
    static QString amountText(const Record& entry, const QString& currency);

    // The date picker's range: from 1 January 2020 to today.
    static QDate firstPickableDay() { return QDate(2020, 1, 1); }
    static QDate lastPickableDay(const DateTime& now);
    // The entry date on the sheet's button: "7/3/2025".
    static QString pickedDateText(const DateTime& date);
};

}  // namespace ledgio
