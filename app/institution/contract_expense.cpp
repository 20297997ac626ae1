/*
 * Reads and writes one contract expense and decides when two are the same. An expense stored
 * without an id gets a new one at each reading, and idGiven records this so that sameAs() does not
 * rely on it.
 */
#include "institution/contract_expense.h"
#include "core/record_fields.h"

#include "core/audit.h"
#include "institution/contract_finance.h"
#include "institution/inst_fields.h"

#include <cmath>

namespace ledgio {

Record ContractExpense::toJson() const
{
    Record out = Json::object();
    out["id"] = toStd(id);
    out["contractId"] = toStd(contractId);
    out["description"] = toStd(description);
    out["amount"] = amount;
    // A readable date is written in ISO form; an unreadable one goes back as the stored text, so
    // saving does not lose it.
    out["expenseDate"] = expenseDate ? expenseDate->toIso() : toStd(storedDate);
    return out;
}

std::optional<ContractExpense> ContractExpense::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    ContractExpense expense;
    const FieldRead<double> amount = readNumberField(value, "amount");
    // Only a present amount of the wrong kind rejects the expense; a missing one becomes 0.
    if (amount.wrongKind())
        return std::nullopt;
    expense.amount = amount.valueOr(0.0);
    const auto id = value.find("id");
    expense.idGiven = id == value.end() || id->is_null();
    expense.id = expense.idGiven ? toQString(Audit::newId()) : fieldText(value, "id");
    expense.contractId = fieldText(value, "contractId");
    expense.description = fieldText(value, "description");
    expense.storedDate = fieldText(value, "expenseDate");
    expense.expenseDate = inst::readDate(expense.storedDate);
    return expense;
}

bool ContractExpense::sameAs(const ContractExpense& other) const
{
    // If either id is a stored one, both must be stored and equal. A stored id never matches a
    // given one.
    if (!idGiven || !other.idGiven)
        return !idGiven && !other.idGiven && id == other.id;
    // Both ids were made up on reading and differ between readings, so the fields decide. Two such
    // expenses with identical fields count as the same.
    return contractId == other.contractId && description == other.description && amount == other.amount
           && storedDate == other.storedDate;
}

QString ContractExpense::dateText() const
{
    return expenseDate ? ContractFinance::fmtDate(toQString(expenseDate->toIso())) : QString();
}

}  // namespace ledgio
