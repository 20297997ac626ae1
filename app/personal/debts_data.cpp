#include "personal/debts_data.h"
#include "core/local_day.h"

#include <algorithm>

namespace ledgio {

DebtsData::DebtsData()
{
    static const std::shared_ptr<const Book> empty = [] {
        auto book = std::make_shared<Book>();
        book->debts = std::make_shared<const std::vector<Debt>>();
        book->payments = std::make_shared<const std::vector<DebtPayment>>();
        book->persons = std::make_shared<const std::vector<Person>>();
        return book;
    }();
    m_book = empty;
}

DebtsData::DebtsData(std::vector<Debt> debts, std::vector<DebtPayment> payments, std::vector<Person> persons)
    : DebtsData(std::make_shared<const std::vector<Debt>>(std::move(debts)),
                std::make_shared<const std::vector<DebtPayment>>(std::move(payments)),
                std::make_shared<const std::vector<Person>>(std::move(persons)))
{
}

DebtsData::DebtsData(Shared<Debt> debts, Shared<DebtPayment> payments, Shared<Person> persons)
{
    auto book = std::make_shared<Book>();
    book->debts = std::move(debts);
    book->payments = std::move(payments);
    book->persons = std::move(persons);
    book->paidByDebt.reserve(book->debts->size());
    for (const DebtPayment& payment : *book->payments)
        book->paidByDebt[payment.debtId].add(payment.amount);
    book->personAt.reserve(book->persons->size());
    for (std::size_t i = 0; i < book->persons->size(); ++i)
        book->personAt.try_emplace((*book->persons)[i].id, i);
    m_book = std::move(book);
}

std::optional<DebtsData> DebtsData::Weak::lock() const
{
    std::shared_ptr<const void> held = m_book.lock();
    if (!held)
        return std::nullopt;
    return DebtsData(std::static_pointer_cast<const Book>(held));
}

int DebtsData::daysUntilDue(const Debt& debt)
{
    // Calendar days: a day of 23 or 25 hours is still one day.
    return static_cast<int>(localDay(Clock::now()).daysTo(localDay(debt.dueDate)));
}

int DebtsData::reminderWindow(const std::string& offset)
{
    if (offset == "3d")
        return 3;
    if (offset == "1w")
        return 7;
    return 1;
}

std::string DebtsData::dueState(const Debt& debt)
{
    if (debt.isDone())
        return "done";
    const int days = daysUntilDue(debt);
    if (days < 0)
        return "overdue";
    return days > reminderWindow(debt.reminderOffset) ? "upcoming" : "urgent";
}

double DebtsData::totalPaid(const Debt& debt) const
{
    const auto it = m_book->paidByDebt.find(debt.id);
    return it == m_book->paidByDebt.end() ? 0.0 : it->second.value();
}

double DebtsData::remaining(const Debt& debt) const
{
    return std::max(0.0, CentSum().add(debt.amount).subtract(totalPaid(debt)).value());
}

double DebtsData::progressPercent(const Debt& debt) const
{
    if (!(debt.amount > 0))
        return 0;
    return std::clamp(totalPaid(debt) / debt.amount * 100.0, 0.0, 100.0);
}

int DebtsData::urgentCount() const
{
    return static_cast<int>(std::count_if(m_book->debts->begin(), m_book->debts->end(), [](const Debt& debt) {
        if (!debt.isActive())
            return false;
        const std::string state = dueState(debt);
        return state == "overdue" || state == "urgent";
    }));
}

std::vector<Debt> DebtsData::visibleDebts() const
{
    std::vector<Debt> shown;
    std::copy_if(m_book->debts->begin(), m_book->debts->end(), std::back_inserter(shown),
                 [](const Debt& debt) { return !debt.isTrashed(); });
    return shown;
}

int DebtsData::countOwe() const
{
    return static_cast<int>(std::count_if(m_book->debts->begin(), m_book->debts->end(),
                                          [](const Debt& debt) { return debt.isActive() && debt.type == "owe"; }));
}

int DebtsData::countLend() const
{
    return static_cast<int>(std::count_if(m_book->debts->begin(), m_book->debts->end(),
                                          [](const Debt& debt) { return debt.isActive() && debt.type == "lend"; }));
}

double DebtsData::activeRemaining(const std::string& type, const std::string* personId) const
{
    CentSum sum;
    for (const Debt& debt : *m_book->debts) {
        if (debt.isActive() && debt.type == type && (!personId || debt.personId == *personId))
            sum.add(remaining(debt));
    }
    return sum.value();
}

double DebtsData::totalOwe() const
{
    return activeRemaining("owe");
}

double DebtsData::totalLend() const
{
    return activeRemaining("lend");
}

int DebtsData::trashedCount() const
{
    return static_cast<int>(
        std::count_if(m_book->debts->begin(), m_book->debts->end(), [](const Debt& debt) { return debt.isTrashed(); }));
}

std::vector<Debt> DebtsData::trashedDebts() const
{
    std::vector<Debt> trashed;
    std::copy_if(m_book->debts->begin(), m_book->debts->end(), std::back_inserter(trashed),
                 [](const Debt& debt) { return debt.isTrashed(); });
    std::stable_sort(trashed.begin(), trashed.end(), [](const Debt& a, const Debt& b) {
        return a.trashedAt.value_or(a.updatedAt) > b.trashedAt.value_or(b.updatedAt);
    });
    return trashed;
}

const Debt* DebtsData::debtById(const std::string& id) const
{
    const auto it = std::find_if(m_book->debts->begin(), m_book->debts->end(), [&id](const Debt& debt) { return debt.id == id; });
    return it == m_book->debts->end() ? nullptr : &*it;
}

const Person* DebtsData::personById(const std::string& id) const
{
    const auto it = m_book->personAt.find(id);
    return it == m_book->personAt.end() ? nullptr : &(*m_book->persons)[it->second];
}

std::string DebtsData::personName(const std::string& id) const
{
    const Person* person = personById(id);
    return person ? person->name : std::string();
}

std::vector<DebtPayment> DebtsData::paymentsFor(const std::string& debtId) const
{
    std::vector<DebtPayment> found;
    std::copy_if(m_book->payments->begin(), m_book->payments->end(), std::back_inserter(found),
                 [&debtId](const DebtPayment& payment) { return payment.debtId == debtId; });
    std::stable_sort(found.begin(), found.end(),
                     [](const DebtPayment& a, const DebtPayment& b) { return a.paymentDate < b.paymentDate; });
    return found;
}

std::vector<Debt> DebtsData::debtsWith(const std::string& personId) const
{
    std::vector<Debt> found;
    std::copy_if(m_book->debts->begin(), m_book->debts->end(), std::back_inserter(found),
                 [&personId](const Debt& debt) { return !debt.isTrashed() && debt.personId == personId; });
    return found;
}

double DebtsData::netWithPerson(const std::string& personId) const
{
    return CentSum().add(activeRemaining("lend", &personId)).subtract(activeRemaining("owe", &personId)).value();
}

}  // namespace ledgio
