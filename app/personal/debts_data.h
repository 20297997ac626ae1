#pragma once

#include "personal/debt.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ledgio {

// The debts, payments and persons of the book as one load read them, in
// stored order, and every figure the screens show, computed when asked.
// Done and trashed debts count in no total, count or net.
class DebtsData
{
public:
    DebtsData() = default;
    DebtsData(std::vector<Debt> debts, std::vector<DebtPayment> payments, std::vector<Person> persons);

    const std::vector<Debt>& debts() const { return m_debts; }
    const std::vector<DebtPayment>& payments() const { return m_payments; }
    const std::vector<Person>& persons() const { return m_persons; }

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
    double netTotal() const { return totalLend() - totalOwe(); }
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

    std::vector<Debt> m_debts;
    std::vector<DebtPayment> m_payments;
    std::vector<Person> m_persons;
    // What was paid on each debt and where each person stands, worked out
    // once per snapshot so that a book of thousands of debts sums at once.
    std::unordered_map<std::string, double> m_paidByDebt;
    std::unordered_map<std::string, std::size_t> m_personAt;
};

}  // namespace ledgio
