#pragma once

#include "institution/screens/deal_page.h"

class QPushButton;

namespace ledgio {

// The owner's page of what carrying out one contract cost: the deal amount,
// the total of its expenses and the net profit, its expenses newest first,
// each deleted by its button at once, the add sheet, and the summary shared
// as text or printed. Expenses are added and removed, never edited.
class ContractDealExpensesScreen : public DealPage
{
    Q_OBJECT

public:
    ContractDealExpensesScreen(RecordLists& lists, std::string contractId, QString language, QString currency,
                               std::function<void()> onChanged = {}, QWidget* parent = nullptr);

    QString reportText() const override;
    QString reportHtml() const override;

    double dealValue() const;
    double totalExpenses() const;
    double netProfit() const;

    // Opens the add sheet.
    void addExpense();
    // Deletes the expense shown at `index`, without a question.
    QCoro::Task<> removeExpense(int index);

    QPushButton* addButton() const { return m_add; }
    QWidget* expensesArea() const { return m_rows; }

protected:
    void rebuild() override;

private:
    QWidget* expenseCard(const ContractExpense& expense, int index);
    QCoro::Task<bool> add(QString description, DateTime date, double amount);
    void refused(bool unreadable);

    QWidget* m_stats = nullptr;
    QWidget* m_rows = nullptr;
    QPushButton* m_add = nullptr;
};

}  // namespace ledgio
