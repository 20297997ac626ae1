#pragma once

#include "personal/debts_service.h"

#include <QString>

#include <optional>
#include <string>

namespace ledgio::test {

// A debt as the add-debt form hands it to the book: `person` picked by id
// when such a person is known, else found by that name, else a new person
// of that name.
inline NewDebt formDebt(const char* type, const std::string& person, double amount, const DateTime& start,
                        const DateTime& due, const char* offset = "1d", std::optional<std::string> note = std::nullopt,
                        std::optional<std::string> attachment = std::nullopt)
{
    NewDebt debt;
    debt.name = QString::fromStdString(person);
    debt.personId = person;
    debt.type = type;
    debt.amount = amount;
    debt.borrowOrLendDate = start;
    debt.dueDate = due;
    debt.reminderOffset = offset;
    debt.note = std::move(note);
    debt.attachmentPath = std::move(attachment);
    return debt;
}

}  // namespace ledgio::test
