#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <optional>

namespace ledgio {

// The rules of the institution's staff and payroll: when a salary is due,
// what the employee dialog stores, and what one payroll entry changes.
class EmployeePayroll
{
public:
    // What the employee dialog hands over when it saves.
    struct Form
    {
        QString name;         // as typed; must hold at least one character
        QString position;
        QString phone;
        double salary = 0.0;
        std::optional<DateTime> hireDate;
        std::optional<DateTime> salaryDate;
    };

    // Due: "salaryDate" reads as a date not after `now` and "paid" is not
    // true. A missing or unreadable salary date is never due.
    static bool isDue(const Record& employee, const DateTime& now);
    // How many employees are due.
    static int dueCount(const RecordList& employees, const DateTime& now);
    // How many employees the institution still owes something.
    static int owedCount(const RecordList& employees);
    static double totalSalaries(const RecordList& employees);

    // A typed salary: blank reads as 0; anything that is not a number of 0
    // or more below 10^12 is refused (nothing).
    static std::optional<double> readSalary(const QString& text);
    // The salary as the dialog shows it for an edit: "1200.0"; "" when the
    // employee has none stored.
    static QString salaryFieldText(const Record& employee);
    // A typed entry amount: a finite number above 0 within the number
    // limit, else nothing.
    static std::optional<double> readEntryAmount(const QString& text);

    // The employee the dialog stores: the eight fields in their order, then
    // the edited employee's "id" when it has one. An edit keeps "paid" and
    // "transactions" and drops any other key; a new employee is not paid
    // and has no entries.
    static Record make(const Form& form, const Record* edited = nullptr);

    // Records one payroll entry of `type` ("pay", "advance", "bonus" or
    // "deduction") at `now`. A "pay" moves "salaryDate" one month on and
    // clears "paid"; without a readable salary date it marks the employee
    // paid and sets no date. The other types change neither.
    static void addEntry(Record& employee, const QString& type, double amount, const QString& note,
                         const DateTime& now);

    // The next month's salary day, at local midnight: the same day of the
    // month, or the last day of the next month when it has fewer days
    // (31 January gives 28 or 29 February).
    static DateTime nextSalaryDate(const DateTime& salaryDate);

    // The text key of an entry's type: "salary" for a pay, else the type.
    static QString entryLabelKey(const QString& type);
    // The text key of the entry dialog's title for a type.
    static QString entryTitleKey(const QString& type);

    // A stored date as the lists show it, "2025-03-07"; "—" when it is
    // missing or unreadable.
    static QString dateText(const QString& stored);
};

}  // namespace ledgio
