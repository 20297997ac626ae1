#pragma once

#include "core/service_outcome.h"
#include "core/turns.h"
#include "institution/contract_expense.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace ledgio {

class LocalDb;
class RecordLists;

// Reads and writes the deal expenses of every contract, the JSON array under
// "inst_contract_expenses" in the institution store (oldest first). Nothing
// is cached: every operation reads the key anew. Operations run one after
// another, so two adds or removes that overlap never lose each other's
// change. A stored value that cannot be read is never overwritten: adds and
// removes fail as Unreadable and the stored text stays as it is; a store
// that fails makes them fail as StoreFailed.
class ContractFinanceService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kKey[] = "inst_contract_expenses";

    struct Expenses
    {
        std::vector<ContractExpense> items;
        bool readable = true;  // false: the stored value is not a list of expenses
    };

    static ContractFinanceService& instance();
    ~ContractFinanceService() override;

    // Every stored expense in stored order; none when the value cannot be
    // read. A store that fails answers its failure.
    QCoro::Task<ServiceOutcome<Expenses>> allExpenses();
    // The expenses of one contract, newest first; those whose date cannot be
    // read come last.
    QCoro::Task<ServiceOutcome<Expenses>> expensesFor(QString contractId);
    // Appends a new expense.
    QCoro::Task<ServiceOutcome<>> addExpense(QString contractId, QString description, DateTime date, double amount);
    // Removes every expense with that id.
    QCoro::Task<ServiceOutcome<>> removeExpense(QString expenseId);
    // Removes the expense as it was read: by its id, or, when it was read
    // without one, the first stored expense without an id equal to it.
    QCoro::Task<ServiceOutcome<>> removeExpense(ContractExpense expense);

    // Reads a stored text: nothing when it cannot be read as expenses.
    static Expenses parse(const std::optional<std::string>& text);
    // Newest first, undated last; a stable order otherwise.
    static void sortNewestFirst(std::vector<ContractExpense>& expenses);

Q_SIGNALS:
    // The stored expenses changed: through this service, a pull or a restore.
    void changed();

private:
    explicit ContractFinanceService(QObject* parent = nullptr);
    static LocalDb& store();
    QCoro::Task<Expenses> read();
    QCoro::Task<> saveExpenses(std::vector<ContractExpense> expenses);
    // Reads the expenses, changes them and writes them back; a store error
    // comes back as StoreFailed.
    QCoro::Task<ServiceOutcome<>> change(std::function<void(std::vector<ContractExpense>&)> edit);

    Turns m_turns;  // its changes, one after another
    std::unique_ptr<RecordLists> m_news;  // tells the pulls and restores of the expenses
};

}  // namespace ledgio
