#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One running expense, an element of "expenses" (newest first); never
// edited. The list holder gives every record an "id", written last.
struct InstExpense
{
    QString title;     // as typed; the form labels it as a note
    double amount = 0.0;
    QString category = QStringLiteral("rent");  // rent, utilities, maintenance, other
    QString date;      // ISO date and time of the moment of saving
    QString id;

    static InstExpense fromMap(const Record& map);
    // "title", "amount", "category", "date", then "id" when there is one.
    Record toMap() const;
};

}  // namespace ledgio
