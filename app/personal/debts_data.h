#pragma once

#include "core/json.h"
#include "core/number_text.h"
#include "personal/debt.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ledgio {

// The records of one list of the book, as stored: each is read as a `T`
// (a Debt, a payment, a person) when it is asked for, so that the book is
// held once, as its records, however many pages show it.
template <typename T>
class BookRecords
{
public:
    BookRecords() = default;
    explicit BookRecords(RecordList records) : m_records(std::move(records)) {}

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    T at(std::size_t index) const { return T::fromMap(m_records.at(index)); }
    T operator[](std::size_t index) const { return T::fromMap(m_records[index]); }
    T front() const { return at(0); }
    T back() const { return at(size() - 1); }
    // The stored record at `index`.
    const Record& record(std::size_t index) const { return m_records[index]; }

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T;

        const_iterator() = default;
        const_iterator(const RecordList* records, std::size_t at) : m_records(records), m_at(at) {}
        T operator*() const { return T::fromMap((*m_records)[m_at]); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        const RecordList* m_records = nullptr;
        std::size_t m_at = 0;
    };
    const_iterator begin() const { return const_iterator(&m_records, 0); }
    const_iterator end() const { return const_iterator(&m_records, m_records.size()); }

private:
    RecordList m_records;
};

// What the figures and the list's order need of one debt, worked out once
// per snapshot off the interface thread: a few numbers, not its texts.
struct DebtFacts
{
    double amount = 0;
    double remaining = 0;  // what is left to pay, never below 0
    DateTime dueDate;
    std::int64_t dueDay = 0;  // the local calendar day of the due date, as a Julian day
    std::uint8_t window = 1;  // the reminder window in days: 1, 3 or 7
    bool owe = false;   // type "owe"
    bool lend = false;  // type "lend"
    bool active = false;   // status "active", trashed or not
    bool done = false;     // status "done", trashed or not
    bool trashed = false;

    bool isActive() const { return active && !trashed; }
    bool isDone() const { return done && !trashed; }
    // What a debt is, without its payments (remaining is its amount).
    static DebtFacts of(const Debt& debt);
};

// The debts, payments and persons of the book as one load read them, in
// stored order, and every figure the screens show, computed when asked.
// Done and trashed debts count in no total, count or net. A snapshot never
// changes: its copies share one book, however many debts it holds, and the
// book shares its records with the store's list holder.
class DebtsData
{
public:
    DebtsData();
    // Over the lists as stored; each record must be readable as its kind.
    // Touches every record: made off the interface thread for a long book.
    DebtsData(RecordList debts, RecordList payments, RecordList persons);

    const BookRecords<Debt>& debts() const { return m_book->debts; }
    const BookRecords<DebtPayment>& payments() const { return m_book->payments; }
    const BookRecords<Person>& persons() const { return m_book->persons; }
    // The figures of the debt at `index` in debts().
    const DebtFacts& factsAt(std::size_t index) const { return m_book->facts[index]; }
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
    // The same from today's day (a Julian day, as today() answers), for a
    // long run of debts.
    static int daysUntilDue(const DebtFacts& debt, std::int64_t today);
    static std::int64_t today();
    // "done", "overdue", "urgent" or "upcoming".
    static std::string dueState(const Debt& debt);
    static std::string dueState(const DebtFacts& debt, std::int64_t today);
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

    std::optional<Debt> debtById(const std::string& id) const;
    std::optional<Person> personById(const std::string& id) const;
    std::string personName(const std::string& id) const;
    // The payments of a debt, the earliest first.
    std::vector<DebtPayment> paymentsFor(const std::string& debtId) const;
    std::vector<Debt> debtsWith(const std::string& personId) const;
    double netWithPerson(const std::string& personId) const;

private:
    double activeRemaining(bool lend, std::string_view personId = {}, bool anyPerson = true) const;

    struct Book
    {
        BookRecords<Debt> debts;
        BookRecords<DebtPayment> payments;
        BookRecords<Person> persons;
        // What was paid on each debt, where each person stands, and each
        // debt's figures, worked out once per snapshot so that a book of
        // thousands of debts sums at once.
        std::unordered_map<std::string, CentSum> paidByDebt;
        std::unordered_map<std::string, std::size_t> personAt;
        std::vector<DebtFacts> facts;
    };
    explicit DebtsData(std::shared_ptr<const Book> book) : m_book(std::move(book)) {}

    std::shared_ptr<const Book> m_book;
};

}  // namespace ledgio
