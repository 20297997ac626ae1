#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ledgio {

// The rules of one shop expense {title, amount, category, date}. Expenses
// carry no identifier; they are addressed by their position in the list.
class MerchantExpense
{
public:
    struct Category
    {
        QString key;       // stored
        QString labelKey;  // text-table key of its label
    };
    // "rent", "utilities", "maintenance", "salaries", "other", in that order.
    static const QList<Category>& categories();
    static QString defaultCategory() { return QStringLiteral("rent"); }

    // The text-table key of a stored category's label: the label key of one
    // of the five, "other" when absent, otherwise the stored text itself.
    static QString labelKeyOf(const Record& expense);
    // The category an edit starts from: the stored one when it is one of the
    // five, otherwise "other".
    static QString editCategoryOf(const Record& expense);

    // The typed amount; 0 when it does not read as a number.
    static double readAmount(const QString& text);
    // The amount as the edit field shows it: 25 is "25.0"; "0.0" when absent.
    static QString amountFieldText(const Record& expense);
    // The stored date; nothing when absent or unreadable.
    static std::optional<DateTime> dateOf(const Record& expense);
    static double amountOf(const Record& expense);
    static QString titleOf(const Record& expense);

    // A new record, or the four fields written over an existing one (its
    // other keys and their order stay).
    static Record make(const QString& title, double amount, const QString& category, const DateTime& date);
    static void apply(Record& expense, const QString& title, double amount, const QString& category,
                      const DateTime& date);

    static double total(const RecordList& expenses);

    // The days the date picker offers: 1 January 2020 to today.
    static QDate firstPickableDay() { return QDate(2020, 1, 1); }
    static QDate lastPickableDay(const DateTime& now);

    // 5/3/2024.
    static QString fmtDate(const DateTime& date);
    // The list's date text: fmtDate, or "—" when the stored date does not read.
    static QString listDate(const Record& expense);
};

}  // namespace ledgio
