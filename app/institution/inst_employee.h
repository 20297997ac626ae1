#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One employee of the institution, an element of "employees". The list
// holder gives every record an "id", written after the eight fields.
struct InstEmployee
{
    QString name;        // as typed, not trimmed
    QString position;
    QString phone;
    double salary = 0.0; // monthly
    QString hireDate;    // ISO date, or "" when none was picked
    QString salaryDate;  // ISO date the next salary is due, or ""
    bool paid = false;
    Json transactions = Json::array();  // EmployeeTransaction maps, oldest first
    QString id;

    // Missing or bad fields read as their defaults.
    static InstEmployee fromMap(const Record& map);
    // "name", "position", "phone", "salary", "hireDate", "salaryDate",
    // "paid", "transactions", then "id" when there is one. An edit stores
    // this map in place of the old one, so other keys are dropped.
    Record toMap() const;
};

}  // namespace ledgio
