#pragma once

#include "core/json.h"
#include "institution/contract_expense.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <vector>

namespace ledgio {

// The figures and the reports of one deal: the contract's value, what the
// client paid and what is still to come, the deal expenses and the net
// profit (the value less the expenses, whether or not it was collected).
// The reports are plain text for sharing and HTML laid out on A4 pages for
// printing; expenses that do not fit on one page run on to the next.
class DealReport
{
public:
    struct Figures
    {
        double dealValue = 0.0;
        double collected = 0.0;      // paid payments
        double remaining = 0.0;      // value less collected
        double totalExpenses = 0.0;
        double netProfit = 0.0;      // value less expenses
    };
    // What the two reports read: the contract, its expenses (newest first),
    // the language of the labels and the currency of the amounts.
    struct Input
    {
        Record contract = Json::object();
        std::vector<ContractExpense> expenses;
        QString language;
        QString currency;
    };

    static Figures figures(const Record& contract, const std::vector<ContractExpense>& expenses);
    // An amount as every screen shows it, with the currency.
    static QString money(double amount, const QString& currency);
    // "description: amount (DD/MM/YYYY)"
    static QString expenseLine(const ContractExpense& expense, const QString& currency);

    // The deal expenses summary: title, client, the three figures, then one
    // bullet line per expense.
    static QString expensesText(const Input& input);
    // The full deal report: revenue, costs with their expenses, net profit.
    static QString reportText(const Input& input);

    static QString expensesHtml(const Input& input);
    static QString reportHtml(const Input& input);
    // The HTML as PDF bytes: A4, 2 cm margins, right to left for Arabic,
    // laid out off the interface thread.
    static QCoro::Task<QByteArray> pdf(QString html, QString language, QString title);

    // The net profit's colour in the printed reports.
    static QString profitColour(double net);
};

}  // namespace ledgio
