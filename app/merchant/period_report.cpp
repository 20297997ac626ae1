/*
 * Works out a shop's figures for a period from its sales, expenses and products. A period key
 * becomes a start moment, and a record belongs to the period when its date is not before that
 * moment; there is no upper bound. The computation first indexes product prices by name, then
 * walks the sales for totals, debts and profit, and last the expenses. The paid and net figures
 * are derived from the finished sums, so they agree with the figures they come from.
 */
#include "merchant/period_report.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "core/record_fields.h"

#include "core/audit.h"
#include "merchant/party_transaction.h"

#include <QDateTime>

#include <cmath>
#include <map>
#include <string>

namespace ledgio {

namespace {

constexpr std::int64_t kMicrosPerHour = 3'600'000'000LL;

// What is still owed on a sale. A missing status, or one that is not text, counts as paid. Any
// status other than "paid" and "debt" is taken as partly paid, so a total of 100 with a paidAmount
// of 30 leaves 70.
double saleDebt(const Record& sale, double total)
{
    const std::string status = sale.contains("paymentStatus") && sale["paymentStatus"].is_string()
                                   ? sale["paymentStatus"].get<std::string>()
                                   : std::string("paid");
    if (status == "paid")
        return 0.0;
    if (status == "debt")
        return total;
    return CentSum().add(total).subtract(numberOf(sale, "paidAmount")).value();
}

}  // namespace

const QStringList& PeriodReport::periodKeys()
{
    static const QStringList kKeys = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
                                      QStringLiteral("yearly"), QStringLiteral("all")};
    return kKeys;
}

std::optional<DateTime> PeriodReport::periodStart(const QString& period, const DateTime& now)
{
    const QDate today = localDay(now);
    if (period == QLatin1String("daily"))
        return localMidnight(today);
    // Six days before today's midnight, so that with today the period covers seven days: on the
    // 10th it starts on the 4th.
    if (period == QLatin1String("weekly"))
        return localMidnight(today).addMicros(-6 * 24 * kMicrosPerHour);
    if (period == QLatin1String("monthly"))
        return DateTime::fromLocalParts(today.year(), today.month(), 1);
    if (period == QLatin1String("yearly"))
        return DateTime::fromLocalParts(today.year(), 1, 1);
    return std::nullopt;
}

bool PeriodReport::inPeriod(const Record& record, const std::optional<DateTime>& start)
{
    if (!start)
        return true;
    // A record whose date does not read falls out of every period that has a start, yet still
    // counts when there is none.
    const auto date = PartyTransaction::dateOf(record);
    return date && *date >= *start;
}

RecordList PeriodReport::filterPeriod(const RecordList& records, const std::optional<DateTime>& start)
{
    RecordList kept;
    for (const Record& record : records) {
        if (inPeriod(record, start))
            kept.push_back(record);
    }
    return kept;
}

PeriodReport::Figures PeriodReport::compute(const RecordList& sales, const RecordList& expenses,
                                            const RecordList& products, const QString& period, const DateTime& now)
{
    const auto start = periodStart(period, now);
    Figures figures;

    // Later products of the same name win.
    std::map<std::string, double> buyPrices;
    std::map<std::string, double> sellPrices;
    // Deleted products still enter the price maps, so a past sale of one can find its cost; only
    // the product count leaves them out.
    for (const Record& product : products) {
        const std::string name = textOf(product, "name");
        buyPrices[name] = numberOf(product, "buyPrice");
        sellPrices[name] = numberOf(product, "sellPrice");
        if (!Audit::isDeleted(product))
            ++figures.products;
    }

    // Every figure is added in whole cents, as each sale and expense shows.
    CentSum totalSales, debts, profit, expensesSum;
    for (const Record& sale : sales) {
        if (Audit::isTrashed(sale) || !inPeriod(sale, start))
            continue;
        ++figures.invoices;
        const double total = numberOf(sale, "total");
        totalSales.add(total);
        debts.add(saleDebt(sale, total));

        // The end iterator stands in for a sale that is not an object, so one test covers both
        // cases. A sale without a list of items has already been counted in the invoices, total
        // and debts; it only brings no profit.
        const auto items = sale.is_object() ? sale.find("items") : sale.end();
        if (items == sale.end() || !items->is_array())
            continue;
        for (const Json& line : *items) {
            if (!line.is_object())
                continue;
            // Part units are cut toward zero: a qty of 2.9 counts as 2.
            const double quantity = std::trunc(numberOf(line, "qty"));
            const auto nameIt = line.find("name");
            const bool named = nameIt != line.end() && nameIt->is_string();
            const std::string name = named ? nameIt->get<std::string>() : std::string();
            double price = 0.0;
            // A price stored on the line comes first. The product list's sell price serves only
            // when the line has none that reads, and a name not found there leaves 0.
            if (const FieldRead<double> stored = readNumberField(line, "price"); stored.read()) {
                price = stored.value;
            } else if (named) {
                if (const auto found = sellPrices.find(name); found != sellPrices.end())
                    price = found->second;
            }
            double cost = 0.0;
            // The cost comes from the product list as passed in, not from the sale. For 3 units
            // sold at 10 with a buy price of 6, the profit grows by 30 - 18 = 12.
            if (named) {
                if (const auto found = buyPrices.find(name); found != buyPrices.end())
                    cost = found->second;
            }
            // The line's total as the sale shows it, less the cost of its
            // units as the buy price shows it, each in whole cents.
            profit.add(price * quantity).subtract(cost * quantity);
        }
    }
    figures.totalSales = totalSales.value();
    figures.debts = debts.value();
    figures.profit = profit.value();
    // The sum is copied before the subtraction, so totalSales itself stays as it was: sales of 140
    // with 25 owed give 115 paid.
    figures.totalPaid = CentSum(totalSales).subtract(figures.debts).value();

    for (const Record& expense : expenses) {
        if (inPeriod(expense, start))
            expensesSum.add(numberOf(expense, "amount"));
    }
    figures.expenses = expensesSum.value();
    // This can fall below zero: a profit of 50 with expenses of 80 gives -30.
    figures.netProfit = CentSum(profit).subtract(figures.expenses).value();
    return figures;
}

QString PeriodReport::lockedText()
{
    return QStringLiteral("•••••• 🔒");
}

}  // namespace ledgio
