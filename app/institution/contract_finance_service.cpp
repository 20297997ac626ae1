/*
 * Deal expenses live as one JSON array under a single store key. Reads go through read() into
 * parse(); a change loads the whole array, runs an edit function on it and saves the whole array
 * back. allExpenses() and change() each take a turn from m_turns first, so a read never falls
 * between another operation's load and save. After a successful save, or when m_news reports a
 * change from elsewhere, changed() tells listeners to read again.
 */
#include "institution/contract_finance_service.h"

#include "core/audit.h"
#include "core/local_db.h"
#include "core/record_lists.h"

#include <algorithm>

namespace ledgio {

ContractFinanceService::ContractFinanceService(QObject* parent)
    : QObject(parent), m_news(std::make_unique<RecordLists>(store(), std::vector<RecordLists::Entry>{}))
{
    // A pull or a restore that writes the expenses is a change too. The
    // expenses are read whole by this service; the holder only tells it.
    m_news->watch({QString::fromLatin1(kKey)});
    // Both signals end in the same changed(), which carries no data: a listener has to ask for the
    // expenses again.
    connect(m_news.get(), &RecordLists::changedElsewhere, this, &ContractFinanceService::changed);
    connect(m_news.get(), &RecordLists::replacedElsewhere, this, &ContractFinanceService::changed);
}

// Defaulted here because the header only forward-declares RecordLists, and the unique_ptr needs
// the complete type to delete it.
ContractFinanceService::~ContractFinanceService() = default;

ContractFinanceService& ContractFinanceService::instance()
{
    // Made on first use and never deleted, so its destructor does not run while other statics are
    // being torn down at exit.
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
    // A missing or empty value counts as a readable empty list, which is what lets the first
    // expense be added.
    if (!text || text->empty())
        return out;
    const std::optional<Json> json = parseJson(*text);
    if (!json || !json->is_array()) {
        out.readable = false;
        return out;
    }
    for (const Json& element : *json) {
        std::optional<ContractExpense> expense = ContractExpense::fromJson(element);
        // One bad element makes the whole value unreadable. Keeping the good ones would let the
        // next save drop the rest for good.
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
        // A dated expense goes before an undated one. Two undated ones compare as equal, so the
        // stable sort keeps their stored order.
        if (!a.expenseDate || !b.expenseDate)
            return a.expenseDate.has_value() && !b.expenseDate.has_value();
        return *a.expenseDate > *b.expenseDate;
    });
}

QCoro::Task<ContractFinanceService::Expenses> ContractFinanceService::read()
{
    co_return parse(co_await store().getString(kKey));
}

QCoro::Task<ServiceOutcome<ContractFinanceService::Expenses>> ContractFinanceService::allExpenses()
{
    Turns::Turn turn = co_await m_turns.take();
    co_return co_await outcomeOfRead(read());
}

QCoro::Task<ServiceOutcome<ContractFinanceService::Expenses>> ContractFinanceService::expensesFor(QString contractId)
{
    // The turn is taken inside allExpenses() and is over once it returns; the filtering below
    // works on this call's own list.
    ServiceOutcome<Expenses> all = co_await allExpenses();
    if (!all.ok())
        co_return all;
    Expenses mine;
    mine.readable = all.value->readable;
    for (ContractExpense& expense : all.value->items) {
        if (expense.contractId == contractId)
            mine.items.push_back(std::move(expense));
    }
    sortNewestFirst(mine.items);
    co_return ServiceOutcome<Expenses>::done(std::move(mine));
}

QCoro::Task<ServiceOutcome<>> ContractFinanceService::change(std::function<void(std::vector<ContractExpense>&)> edit)
{
    // Held until the coroutine ends, so it spans both the load and the save. It calls read()
    // directly because allExpenses() would wait for the turn held here.
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Expenses> all = co_await outcomeOfRead(read());
    if (!all.ok())
        co_return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, all.detail);
    // parse() hands back no items in this case, so going on would replace the stored text with the
    // edit's result alone.
    if (!all.value->readable)
        co_return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, QString::fromLatin1(kKey));
    edit(all.value->items);
    const ServiceOutcome<> saved = co_await outcomeOfWrite(saveExpenses(std::move(all.value->items)));
    if (!saved.ok())
        co_return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, saved.detail);
    Q_EMIT changed();
    co_return ServiceOutcome<>::done();
}

QCoro::Task<ServiceOutcome<>> ContractFinanceService::addExpense(QString contractId, QString description, DateTime date,
                                                                 double amount)
{
    ContractExpense added;
    added.id = toQString(Audit::newId());
    added.contractId = std::move(contractId);
    added.description = std::move(description);
    added.amount = amount;
    added.expenseDate = date;
    // Capturing by reference works because this frame, which owns added, stays alive until
    // change() finishes. The edit runs at most once, so moving out of it is fine.
    co_return co_await change([&added](std::vector<ContractExpense>& items) { items.push_back(std::move(added)); });
}

QCoro::Task<ServiceOutcome<>> ContractFinanceService::removeExpense(QString expenseId)
{
    ContractExpense asked;
    asked.id = std::move(expenseId);
    co_return co_await removeExpense(std::move(asked));
}

QCoro::Task<ServiceOutcome<>> ContractFinanceService::removeExpense(ContractExpense asked)
{
    co_return co_await change([&asked](std::vector<ContractExpense>& items) {
        if (asked.idGiven) {
            const auto found = std::find_if(items.begin(), items.end(),
                                            [&](const ContractExpense& expense) { return expense.sameAs(asked); });
            if (found != items.end())
                items.erase(found);
        } else {
            std::erase_if(items, [&](const ContractExpense& expense) { return expense.sameAs(asked); });
        }
    });
}

QCoro::Task<> ContractFinanceService::saveExpenses(std::vector<ContractExpense> expenses)
{
    Json array = Json::array();
    for (const ContractExpense& expense : expenses)
        array.push_back(expense.toJson());
    co_await store().setString(kKey, dumpJson(array));
}

}  // namespace ledgio
