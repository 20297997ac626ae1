#include "institution/contract_finance_service.h"

#include "core/audit.h"
#include "core/local_db.h"
#include "core/store_events.h"

#include <algorithm>

namespace ledgio {

ContractFinanceService::ContractFinanceService(QObject* parent) : QObject(parent)
{
    // A pull or a restore that writes the expenses is a change too.
    const QString storeName = QString::fromLatin1(LocalDb::kInstitutionStore);
    connect(&StoreEvents::instance(), &StoreEvents::serverWrote, this,
            [this, storeName](const QString& dbName, const QString& key) {
                if (dbName == storeName && key == QLatin1String(kKey))
                    Q_EMIT changed();
            });
    connect(&StoreEvents::instance(), &StoreEvents::storeReplaced, this, [this, storeName](const QString& dbName) {
        if (dbName == storeName)
            Q_EMIT changed();
    });
}

ContractFinanceService& ContractFinanceService::instance()
{
    static ContractFinanceService* service = new ContractFinanceService();
    return *service;
}

LocalDb& ContractFinanceService::store()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

ContractFinanceService::Expenses ContractFinanceService::parse(const std::optional<std::string>& text)
{
    Expenses out;
    if (!text || text->empty())
        return out;
    const std::optional<Json> json = parseJson(*text);
    if (!json || !json->is_array()) {
        out.readable = false;
        return out;
    }
    for (const Json& element : *json) {
        std::optional<ContractExpense> expense = ContractExpense::fromJson(element);
        if (!expense) {
            out.items.clear();
            out.readable = false;
            return out;
        }
        out.items.push_back(std::move(*expense));
    }
    return out;
}

void ContractFinanceService::sortNewestFirst(std::vector<ContractExpense>& expenses)
{
    std::stable_sort(expenses.begin(), expenses.end(), [](const ContractExpense& a, const ContractExpense& b) {
        if (!a.expenseDate || !b.expenseDate)
            return a.expenseDate.has_value() && !b.expenseDate.has_value();
        return *a.expenseDate > *b.expenseDate;
    });
}

QCoro::Task<ContractFinanceService::Expenses> ContractFinanceService::read()
{
    co_return parse(co_await store().getString(kKey));
}

QCoro::Task<ContractFinanceService::Expenses> ContractFinanceService::allExpenses()
{
    Turns::Turn turn = co_await m_turns.take();
    co_return co_await read();
}

QCoro::Task<ContractFinanceService::Expenses> ContractFinanceService::expensesFor(QString contractId)
{
    Expenses all = co_await allExpenses();
    Expenses mine;
    mine.readable = all.readable;
    for (ContractExpense& expense : all.items) {
        if (expense.contractId == contractId)
            mine.items.push_back(std::move(expense));
    }
    sortNewestFirst(mine.items);
    co_return mine;
}

QCoro::Task<ContractFinanceService::Outcome> ContractFinanceService::addExpense(QString contractId,
                                                                                QString description, DateTime date,
                                                                                double amount)
{
    Turns::Turn turn = co_await m_turns.take();
    Expenses all = co_await read();
    if (!all.readable)
        co_return Outcome::Unreadable;
    ContractExpense added;
    added.id = toQString(Audit::newId());
    added.contractId = std::move(contractId);
    added.description = std::move(description);
    added.amount = amount;
    added.expenseDate = date;
    all.items.push_back(std::move(added));
    co_await saveExpenses(std::move(all.items));
    Q_EMIT changed();
    co_return Outcome::Done;
}

QCoro::Task<ContractFinanceService::Outcome> ContractFinanceService::removeExpense(QString expenseId)
{
    ContractExpense asked;
    asked.id = std::move(expenseId);
    co_return co_await removeExpense(std::move(asked));
}

QCoro::Task<ContractFinanceService::Outcome> ContractFinanceService::removeExpense(ContractExpense asked)
{
    Turns::Turn turn = co_await m_turns.take();
    Expenses all = co_await read();
    if (!all.readable)
        co_return Outcome::Unreadable;
    if (asked.idGiven) {
        const auto found = std::find_if(all.items.begin(), all.items.end(),
                                        [&](const ContractExpense& expense) { return expense.sameAs(asked); });
        if (found != all.items.end())
            all.items.erase(found);
    } else {
        std::erase_if(all.items, [&](const ContractExpense& expense) { return expense.sameAs(asked); });
    }
    co_await saveExpenses(std::move(all.items));
    Q_EMIT changed();
    co_return Outcome::Done;
}

QCoro::Task<> ContractFinanceService::saveExpenses(std::vector<ContractExpense> expenses)
{
    Json array = Json::array();
    for (const ContractExpense& expense : expenses)
        array.push_back(expense.toJson());
    co_await store().setString(kKey, dumpJson(array));
}

}  // namespace ledgio
