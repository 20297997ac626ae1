/*
 * Holds the payroll rules that the employee screens share: reading typed amounts, building the
 * stored record, recording entries and telling who is due. The functions keep no state; all of it
 * lives in the employee record. "paid" and "salaryDate" work together: isDue() reads both, and
 * addEntry() moves them on when a salary is paid. Entries are only appended, and what is owed is
 * summed from them by employeeOutstanding() instead of being stored.
 */
#include "institution/employee_payroll.h"
#include "core/local_day.h"
#include "core/record_fields.h"

#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "institution/derived_values.h"
#include "institution/employee_transaction.h"
#include "institution/inst_employee.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace ledgio {

namespace {

}  // namespace

bool EmployeePayroll::isDue(const Record& employee, const DateTime& now)
{
    if (booleanOf(employee, "paid"))
        return false;
    const std::optional<DateTime> due = dateOf(employee, "salaryDate");
    // The moment itself counts as due, since the comparison includes equality.
    return due && *due <= now;
}

int EmployeePayroll::dueCount(const RecordList& employees, const DateTime& now)
{
    return static_cast<int>(
            std::count_if(employees.begin(), employees.end(), [&now](const Record& e) { return isDue(e, now); }));
}

int EmployeePayroll::owedCount(const RecordList& employees)
{
    // An employee who was overpaid has a negative balance and is not counted, nor does it offset
    // what others are owed.
    return static_cast<int>(std::count_if(employees.begin(), employees.end(),
                                          [](const Record& e) { return employeeOutstanding(e) > 0.0; }));
}

double EmployeePayroll::totalSalaries(const RecordList& employees)
{
    CentSum total;
    for (const Record& employee : employees)
        total.add(numberOf(employee, "salary"));
    return total.value();
}

std::optional<double> EmployeePayroll::readSalary(const QString& text)
{
    // A blank salary is none; anything typed is taken whole or refused.
    const TypedNumber typed = readTypedNumber(text, NumberField::NonNegative);
    // Blank is singled out by its problem code before the value is returned, so that an empty
    // field can mean 0 while refused text gives nothing.
    if (typed.problem == NumberProblem::Blank)
        return 0.0;
    return typed.value;
}

QString EmployeePayroll::salaryFieldText(const Record& employee)
{
    const std::optional<double> salary = readNumberField(employee, "salary").optional();
    // An absent salary gives an empty field, whereas a stored 0 is shown as a number.
    return salary ? editableNumber(*salary) : QString();
}

std::optional<double> EmployeePayroll::readEntryAmount(const QString& text)
{
    const std::optional<double> value = readTypedNumber(text).value;
    // Written as "not above zero" so that a NaN, which fails every comparison, would be refused
    // too.
    if (!value || !(*value > 0.0))
        return std::nullopt;
    return value;
}

Record EmployeePayroll::make(const Form& form, const Record* edited)
{
    InstEmployee employee;
    employee.name = form.name;
    employee.position = form.position;
    employee.phone = form.phone;
    employee.salary = form.salary;
    employee.hireDate = form.hireDate ? toQString(form.hireDate->toIso()) : QString();
    employee.salaryDate = form.salaryDate ? toQString(form.salaryDate->toIso()) : QString();
    // The form carries none of these, so without this copy saving an edit would wipe the
    // employee's entries and paid mark.
    if (edited) {
        employee.paid = booleanOf(*edited, "paid");
        employee.transactions = inst::list(*edited, "transactions");
        employee.id = inst::text(*edited, "id");
    }
    return employee.toMap();
}

void EmployeePayroll::addEntry(Record& employee, const QString& type, double amount, const QString& note,
                               const DateTime& now)
{
    if (!employee.is_object())
        employee = Json::object();
    // A missing or malformed list is replaced by an empty one first, because push_back() below
    // needs an array.
    if (!employee.contains("transactions") || !employee["transactions"].is_array())
        employee["transactions"] = Json::array();
    EmployeeTransaction entry;
    entry.type = type;
    entry.amount = amount;
    entry.note = note;
    entry.date = toQString(now.toIso());
    employee["transactions"].push_back(entry.toMap());
    if (type != QLatin1String(EmployeeTransaction::kPay))
        return;
    // This mark stands only when no salary date can be read. With one, the block below clears it
    // again, so that the next salary can fall due.
    employee["paid"] = true;
    if (const std::optional<DateTime> due = dateOf(employee, "salaryDate")) {
        // The step starts from the stored due date, not from `now`. Due on 10 January and paid on
        // 15 March, the date becomes 10 February and the employee is still due for that month.
        employee["salaryDate"] = nextSalaryDate(*due).toIso();
        employee["paid"] = false;
    }
}

DateTime EmployeePayroll::nextSalaryDate(const DateTime& salaryDate)
{
    const QDate day = localDay(salaryDate);
    // Counting from the first of the month gives a day that exists in every month, and carries
    // December into January of the next year.
    const QDate firstOfNext = QDate(day.year(), day.month(), 1).addMonths(1);
    // For 31 January 2025 this is min(31, 28), giving 28 February. A later call starts from that
    // 28 and gives 28 March.
    const int dayOfMonth = std::min(day.day(), firstOfNext.daysInMonth());
    return DateTime::fromLocalParts(firstOfNext.year(), firstOfNext.month(), dayOfMonth);
}

QString EmployeePayroll::entryLabelKey(const QString& type)
{
    if (type == QLatin1String(EmployeeTransaction::kPay))
        return QStringLiteral("salary");
    return type;
}

QString EmployeePayroll::entryTitleKey(const QString& type)
{
    if (type == QLatin1String(EmployeeTransaction::kPay))
        return QStringLiteral("pay_salary");
    if (type == QLatin1String(EmployeeTransaction::kAdvance))
        return QStringLiteral("give_advance");
    if (type == QLatin1String(EmployeeTransaction::kDeduction))
        return QStringLiteral("apply_deduction");
    if (type == QLatin1String(EmployeeTransaction::kBonus))
        return QStringLiteral("give_bonus");
    // An unknown type gets a general title instead of an empty one.
    return QStringLiteral("add");
}

QString EmployeePayroll::dateText(const QString& stored)
{
    return inst::fmtDateOpt(stored);
}

}  // namespace ledgio
