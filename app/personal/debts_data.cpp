/*
 * Holds debts, payments and persons as one snapshot and answers the lists' questions about it. The
 * constructor sums payments per debt, indexes persons by id, then reduces each debt to a few
 * facts, including what remains, which needs the sums to be ready. Counts, totals and due states
 * work from those facts, while whole debts are read from their records when a caller wants them.
 * The finished Book is held through a shared pointer to const, so it isn't changed after
 * construction.
 */
#include "personal/debts_data.h"
#include "core/local_day.h"

#include <algorithm>

namespace ledgio {

std::int64_t DebtsData::today()
{
    // As a Julian day number, the distance between two days is a plain subtraction.
    return localDay(Clock::now()).toJulianDay();
}

DebtFacts DebtFacts::of(const Debt& debt)
{
    DebtFacts facts;
    facts.amount = debt.amount;
    // Payments aren't known here, so this is the whole amount, or 0 for a negative one. The
    // DebtsData constructor replaces it for debts that have payments.
    facts.remaining = std::max(0.0, CentSum().add(debt.amount).value());
    facts.dueDate = debt.dueDate;
    facts.dueDay = localDay(debt.dueDate).toJulianDay();
    facts.window = static_cast<std::uint8_t>(DebtsData::reminderWindow(debt.reminderOffset));
    facts.owe = debt.type == "owe";
    facts.lend = debt.isLend();
    // Taken from the status alone, whereas Debt::isActive() also rules out the trash; that part is
    // carried by the trashed flag.
    facts.active = debt.status == "active";
    facts.done = debt.status == "done";
    facts.trashed = debt.isTrashed();
    return facts;
}

DebtsData::DebtsData()
{
    // Default snapshots share one empty Book, so the methods can use m_book without a null check.
    static const std::shared_ptr<const Book> empty = std::make_shared<const Book>();
    m_book = empty;
}

DebtsData::DebtsData(RecordList debts, RecordList payments, RecordList persons)
{
    auto book = std::make_shared<Book>();
    book->debts = BookRecords<Debt>(std::move(debts));
    book->payments = BookRecords<DebtPayment>(std::move(payments));
    book->persons = BookRecords<Person>(std::move(persons));
    book->paidByDebt.reserve(book->payments.size());
    for (std::size_t i = 0; i < book->payments.size(); ++i) {
        const DebtPayment payment = book->payments[i];
        book->paidByDebt[payment.debtId].add(payment.amount);
    }
    book->personAt.reserve(book->persons.size());
    // try_emplace keeps the first person when an id is repeated, and personById() then finds that
    // one.
    for (std::size_t i = 0; i < book->persons.size(); ++i)
        book->personAt.try_emplace(book->persons[i].id, i);
    book->facts.reserve(book->debts.size());
    for (std::size_t i = 0; i < book->debts.size(); ++i) {
        const Debt debt = book->debts[i];
        DebtFacts facts = DebtFacts::of(debt);
        // Overpaying stops at zero: 100 with payments of 30 and 80 gives -10, kept as 0.
        if (const auto paid = book->paidByDebt.find(debt.id); paid != book->paidByDebt.end())
            facts.remaining = std::max(0.0, CentSum().add(debt.amount).subtract(paid->second.value()).value());
        // One entry per debt in the same order, so facts[i] describes debts[i]. The methods below
        // rely on that shared index.
        book->facts.push_back(facts);
    }
    m_book = std::move(book);
}

std::optional<DebtsData> DebtsData::Weak::lock() const
{
    // The weak pointer is untyped, so the cast gives Book back while ownership stays shared. Once
    // the last owner has gone, the caller gets nullopt.
    std::shared_ptr<const void> held = m_book.lock();
    if (!held)
        return std::nullopt;
    return DebtsData(std::static_pointer_cast<const Book>(held));
}

int DebtsData::daysUntilDue(const Debt& debt)
{
    return daysUntilDue(DebtFacts::of(debt), today());
}

// Zero on the due day itself and negative after it. The caller passes today in, so a loop can
// measure its debts against one day.
int DebtsData::daysUntilDue(const DebtFacts& debt, std::int64_t today)
{
    // Calendar days: a day of 23 or 25 hours is still one day.
    return static_cast<int>(debt.dueDay - today);
}

// How many days ahead a debt turns urgent; "1d" and any unlisted text both give 1.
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
    return dueState(DebtFacts::of(debt), today());
}

std::string DebtsData::dueState(const DebtFacts& debt, std::int64_t today)
{
    if (debt.isDone())
        return "done";
    const int days = daysUntilDue(debt, today);
    if (days < 0)
        return "overdue";
    // The window's last day counts as urgent: with "3d", 3 days left is urgent and 4 is upcoming.
    // Due today is 0 days, so urgent rather than overdue.
    return days > debt.window ? "upcoming" : "urgent";
}

double DebtsData::totalPaid(const Debt& debt) const
{
    const auto it = m_book->paidByDebt.find(debt.id);
    return it == m_book->paidByDebt.end() ? 0.0 : it->second.value();
}

double DebtsData::remaining(const Debt& debt) const
{
    // Combines the amount of the debt passed in with the payments this snapshot holds for its id.
    return std::max(0.0, CentSum().add(debt.amount).subtract(totalPaid(debt)).value());
}

double DebtsData::progressPercent(const Debt& debt) const
{
    // Written as a negation so that NaN is caught too; amount <= 0 would let it through to the
    // division.
    if (!(debt.amount > 0))
        return 0;
    return std::clamp(totalPaid(debt) / debt.amount * 100.0, 0.0, 100.0);
}

int DebtsData::urgentCount() const
{
    const std::int64_t day = today();
    return static_cast<int>(std::count_if(m_book->facts.begin(), m_book->facts.end(), [day](const DebtFacts& debt) {
        // Overdue or within its reminder window.
        return debt.isActive() && debt.dueDay - day <= debt.window;
    }));
}

std::vector<Debt> DebtsData::visibleDebts() const
{
    std::vector<Debt> shown;
    for (std::size_t i = 0; i < m_book->facts.size(); ++i) {
        // Done debts stay in; the trash alone is left out.
        if (!m_book->facts[i].trashed)
            shown.push_back(m_book->debts[i]);
    }
    return shown;
}

int DebtsData::countOwe() const
{
    return static_cast<int>(std::count_if(m_book->facts.begin(), m_book->facts.end(),
                                          [](const DebtFacts& debt) { return debt.isActive() && debt.owe; }));
}

int DebtsData::countLend() const
{
    return static_cast<int>(std::count_if(m_book->facts.begin(), m_book->facts.end(),
                                          [](const DebtFacts& debt) { return debt.isActive() && debt.lend; }));
}

double DebtsData::activeRemaining(bool lend, std::string_view personId, bool anyPerson) const
{
    CentSum sum;
    for (std::size_t i = 0; i < m_book->facts.size(); ++i) {
        const DebtFacts& debt = m_book->facts[i];
        // The flags are tested first, so a stored record is looked into just for debts that could
        // count.
        if (debt.isActive() && (lend ? debt.lend : debt.owe) && (anyPerson || memberReads(m_book->debts.record(i), "personId", personId)))
            sum.add(debt.remaining);
    }
    return sum.value();
}

double DebtsData::totalOwe() const
{
    return activeRemaining(false);
}

double DebtsData::totalLend() const
{
    return activeRemaining(true);
}

int DebtsData::trashedCount() const
{
    return static_cast<int>(std::count_if(m_book->facts.begin(), m_book->facts.end(),
                                          [](const DebtFacts& debt) { return debt.trashed; }));
}

std::vector<Debt> DebtsData::trashedDebts() const
{
    std::vector<Debt> trashed;
    for (std::size_t i = 0; i < m_book->facts.size(); ++i) {
        if (m_book->facts[i].trashed)
            trashed.push_back(m_book->debts[i]);
    }
    std::stable_sort(trashed.begin(), trashed.end(), [](const Debt& a, const Debt& b) {
        return a.trashedAt.value_or(a.updatedAt) > b.trashedAt.value_or(b.updatedAt);
    });
    return trashed;
}

std::optional<Debt> DebtsData::debtById(const std::string& id) const
{
    for (std::size_t i = 0; i < m_book->debts.size(); ++i) {
        // Ids are compared on the stored records, so just the matching debt is read whole. Trashed
        // debts are found as well.
        if (memberReads(m_book->debts.record(i), "id", id))
            return m_book->debts[i];
    }
    return std::nullopt;
}

std::optional<Person> DebtsData::personById(const std::string& id) const
{
    const auto it = m_book->personAt.find(id);
    if (it == m_book->personAt.end())
        return std::nullopt;
    return m_book->persons[it->second];
}

std::string DebtsData::personName(const std::string& id) const
{
    // An unknown person gives an empty name, which firstLetter() shows as "؟".
    const std::optional<Person> person = personById(id);
    return person ? person->name : std::string();
}

std::vector<DebtPayment> DebtsData::paymentsFor(const std::string& debtId) const
{
    std::vector<DebtPayment> found;
    for (std::size_t i = 0; i < m_book->payments.size(); ++i) {
        if (memberReads(m_book->payments.record(i), "debtId", debtId))
            found.push_back(m_book->payments[i]);
    }
    // Payments come earliest first, and those with equal times keep their stored order.
    std::stable_sort(found.begin(), found.end(),
                     [](const DebtPayment& a, const DebtPayment& b) { return a.paymentDate < b.paymentDate; });
    return found;
}

std::vector<Debt> DebtsData::debtsWith(const std::string& personId) const
{
    std::vector<Debt> found;
    for (std::size_t i = 0; i < m_book->debts.size(); ++i) {
        if (!m_book->facts[i].trashed && memberReads(m_book->debts.record(i), "personId", personId))
            found.push_back(m_book->debts[i]);
    }
    return found;
}

double DebtsData::netWithPerson(const std::string& personId) const
{
    // Positive when the person owes the user more: 50 left on lent debts and 80 on owed ones gives
    // -30. Done and trashed debts don't count.
    return CentSum()
        .add(activeRemaining(true, personId, false))
        .subtract(activeRemaining(false, personId, false))
        .value();
}

}  // namespace ledgio
