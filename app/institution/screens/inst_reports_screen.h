#pragma once

#include "institution/contract_expense.h"
#include "institution/inst_period_report.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace ledgio {

class ChoiceButton;

class AppState;
class PageTitleBar;
class RecordLists;

// The institution's report of one month or one year (the current month when
// it opens): revenue collected under contracts, running expenses, deal
// expenses, payroll, the net result, the cash in and out of the accounts,
// and the five largest expenses. Figures are shown to the owner only; the
// five largest expenses show their amounts to everyone. It reads the held
// lists and changes nothing. The deal expenses are read once, without
// holding the screen up: until they arrive they count as none.
class InstReportsScreen : public QWidget
{
    Q_OBJECT

public:
    InstReportsScreen(RecordLists& lists, AppState& state, QWidget* parent = nullptr);

    void refresh();
    void setKind(InstPeriodReport::Kind kind);
    // A step back or forward; a step past the current period does nothing.
    void shiftPeriod(int step);
    // Opens the day picker (1 January 2018 to today); a picked day becomes
    // the anchor of the period.
    QWidget* jumpToMonth();

    const InstPeriodReport::Period& period() const { return m_period; }
    QString periodLabel() const { return InstPeriodReport::periodLabel(m_period); }
    InstPeriodReport::Figures figures() const;
    bool dealExpensesLoaded() const { return m_dealsLoaded; }
    // "label|value" of the seven figure cards, in order.
    QStringList cardTexts() const;
    // "title|category|amount" of the rows of the five largest expenses.
    QStringList topTexts() const;

    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QPushButton* periodButton() const { return m_periodButton; }
    ChoiceButton* monthChip() const { return m_monthChip; }
    ChoiceButton* yearChip() const { return m_yearChip; }

Q_SIGNALS:
    void dealExpensesArrived();

private:
    void build();
    QCoro::Task<> loadDealExpenses();

    RecordLists& m_lists;
    AppState& m_state;
    QString m_language;
    QString m_currency;
    InstPeriodReport::Period m_period;
    std::vector<ContractExpense> m_deals;
    bool m_dealsLoaded = false;
    QWidget* m_content = nullptr;
    QWidget* m_cards = nullptr;
    QWidget* m_top = nullptr;
    PageTitleBar* m_bar = nullptr;
    QLabel* m_bannerPeriod = nullptr;
    QLabel* m_bannerTitle = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QPushButton* m_periodButton = nullptr;
    ChoiceButton* m_monthChip = nullptr;
    ChoiceButton* m_yearChip = nullptr;
};

}  // namespace ledgio
