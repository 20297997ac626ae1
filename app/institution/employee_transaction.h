#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One payroll entry of an employee, appended at the end of the employee's
// "transactions" (oldest first); never edited or removed.
struct EmployeeTransaction
{
    static constexpr char kPay[] = "pay";
    static constexpr char kAdvance[] = "advance";
    static constexpr char kBonus[] = "bonus";
    static constexpr char kDeduction[] = "deduction";

    QString type;     // "pay", "advance", "bonus" or "deduction"
    double amount = 0.0;
    QString note;
    QString date;     // ISO date and time of the moment it was recorded

    static EmployeeTransaction fromMap(const Record& map);
    // "type", "amount", "note", "date".
    Record toMap() const;
};

}  // namespace ledgio
