#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <optional>

namespace ledgio {

// One cost of carrying out a contract (a deal), an element of
// "inst_contract_expenses" in the institution store, tied to its contract by
// the contract's "id". Expenses are added and removed, never edited.
struct ContractExpense
{
    QString id;
    QString contractId;
    QString description;
    double amount = 0.0;
    // The day or moment of the expense; nothing when the stored text cannot
    // be read, in which case `storedDate` is written back as it was.
    std::optional<DateTime> expenseDate;
    QString storedDate;
    // The id was given when it was read: it is not stored yet.
    bool idGiven = false;

    // "id", "contractId", "description", "amount", "expenseDate".
    Record toJson() const;
    // Reads an element leniently: a missing id gets a new one, other values
    // are turned into text, a missing or null amount is 0. Nothing when the
    // element is not an object or its "amount" is present and not a number:
    // the list it belongs to cannot be read.
    static std::optional<ContractExpense> fromJson(const Json& value);

    // The same stored expense: the same id, or, for one read without an id,
    // the same fields.
    bool sameAs(const ContractExpense& other) const;

    // The date as it is shown, DD/MM/YYYY; "" when it cannot be read.
    QString dateText() const;
};

}  // namespace ledgio
