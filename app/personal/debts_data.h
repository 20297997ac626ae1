#pragma once

#include "core/number_text.h"
#include "personal/debt.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ledgio {

// The debts, payments and persons of the book as one load read them, in
// stored order, and every figure the screens show, computed when asked.
// Done and trashed debts count in no total, count or net. A snapshot never
// changes: its copies share one book, however many debts it holds.
class DebtsData
{
public:
    // A list of the book, shared by every snapshot made over it.
    template <typename T>
    using Shared = std::shared_ptr<const std::vector<T>>;

    DebtsData();
    DebtsData(std::vector<Debt> debts, std::vector<DebtPayment> payments, std::vector<Person> persons);
    // Over lists that other snapshots may share; none is null.
    DebtsData(Shared<Debt> debts, Shared<DebtPayment> payments, Shared<Person> persons);

    const std::vector<Debt>& debts() const { return *m_book->debts; }
    const std::vector<DebtPayment>& payments() const { return *m_book->payments; }
    const std::vector<Person>& persons() const { return *m_book->persons; }
    const Shared<Debt>& sharedDebts() const { return m_book->debts; }
    const Shared<DebtPayment>& sharedPayments() const { return m_book->payments; }
    const Shared<Person>& sharedPersons() const { return m_book->persons; }
    // Whether `other` is a copy of this snapshot, sharing its book.
    bool sharesBookWith(const DebtsData& other) const { return m_book == other.m_book; }

    // A snapshot held without keeping its book: lock() gives a copy of it
    // back while any copy lives, nothing once the last one is gone.
    class Weak
    {
    public:
        Weak() = default;
        explicit Weak(const DebtsData& data) : m_book(data.m_book) {}
        std::optional<DebtsData> lock() const;

    private:
        std::weak_ptr<const void> m_book;
    };

    // Calendar days from today to the due day, negative when it is past.
    static int daysUntilDue(const Debt& debt);
    // "done", "overdue", "urgent" or "upcoming".
    static std::string dueState(const Debt& debt);
    // The days before the due day in which a debt counts as urgent: 1, 3 or 7.
    static int reminderWindow(const std::string& offset);

    double totalPaid(const Debt& debt) const;
    double remaining(const Debt& debt) const;
    double progressPercent(const Debt& debt) const;

    int urgentCount() const;
    std::vector<Debt> visibleDebts() const;
    int countOwe() const;
    int countLend() const;
    double totalOwe() const;
    double totalLend() const;
    double netTotal() const { return CentSum().add(totalLend()).subtract(totalOwe()).value(); }
    int trashedCount() const;
    // The trashed debts, the most recently trashed first.
    std::vector<Debt> trashedDebts() const;

    const Debt* debtById(const std::string& id) const;
    const Person* personById(const std::string& id) const;
    std::string personName(const std::string& id) const;
    // The payments of a debt, the earliest first.
    std::vector<DebtPayment> paymentsFor(const std::string& debtId) const;
    std::vector<Debt> debtsWith(const std::string& personId) const;
    double netWithPerson(const std::string& personId) const;

private:
    double activeRemaining(const std::string& type, const std::string* personId = nullptr) const;

    struct Book
    {
        Shared<Debt> debts;
        Shared<DebtPayment> payments;
        Shared<Person> persons;
        // What was paid on each debt and where each person stands, worked out
        // once per snapshot so that a book of thousands of debts sums at once.
        std::unordered_map<std::string, CentSum> paidByDebt;
        std::unordered_map<std::string, std::size_t> personAt;
    };
    explicit DebtsData(std::shared_ptr<const Book> book) : m_book(std::move(book)) {}

    std::shared_ptr<const Book> m_book;
};

}  // namespace ledgio
