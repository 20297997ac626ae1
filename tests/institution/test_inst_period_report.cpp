// The running expenses by month and the institution's period report: which
// records fall in a period, the steps between periods, and the figures over
// the employees, expenses, contracts, accounts and deal expenses.
#include "core/number_text.h"
#include "institution/inst_period_report.h"

#include <QTest>

using namespace ledgio;
using Report = InstPeriodReport;

namespace {

// JSON literals become record lists here and go straight into the functions of InstPeriodReport,
// whose results are compared with sums worked out by hand. No store or screen takes part, and
// where the current day or time matters it is passed as an argument. The text must be a valid JSON
// array, since the parse result is used unchecked.
RecordList listOf(const char* json)
{
    RecordList out;
    // Kept in a named value: before C++23, looping over *parseJson(json) directly would let the
    // temporary end before the loop does.
    const Json parsed = *parseJson(json);
    for (const Json& element : parsed)
        out.push_back(element);
    return out;
}

// An empty date makes an undated expense; fields not set here keep their defaults.
ContractExpense deal(double amount, std::optional<DateTime> date)
{
    ContractExpense e;
    e.amount = amount;
    e.expenseDate = date;
    return e;
}

// Each list mixes records that count in March 2025 with near misses. The misses have amounts of
// their own, so a wrong total tells which record slipped in.
struct Books
{
    // Payroll is 500 a month: a salary may be stored as a fraction or a whole number, and a
    // missing one adds 0.
    RecordList employees = listOf(R"([{"name":"A","salary":300.0},{"name":"B","salary":200},{"name":"C"}])");
    // March holds 200 + 50 = 250. The 70 falls in the last minute of February and counts only for
    // the year; a missing or unreadable date belongs to no period.
    RecordList expenses = listOf(R"([{"title":"a","amount":200.0,"date":"2025-03-02T09:00:00.000"},
        {"title":"undated","amount":999.0},
        {"title":"b","amount":50.0,"date":"2025-03-20"},
        {"title":"bad","amount":998.0,"date":"soon"},
        {"title":"c","amount":70.0,"date":"2025-02-28T23:59:00.000"}])");
    // Only the 1000 is revenue. The others are unpaid, have the text "yes" where true is needed,
    // or are paid but undated; a contract without invoices adds nothing.
    RecordList contracts = listOf(R"([{"title":"T","invoices":[
        {"amount":1000.0,"paid":true,"date":"2025-03-10T00:00:00.000"},
        {"amount":500.0,"paid":false,"date":"2025-03-12T00:00:00.000"},
        {"amount":40.0,"paid":"yes","date":"2025-03-12T00:00:00.000"},
        {"amount":7.0,"paid":true}]}, {"title":"none"}])");
    // March brings in 30 + 100 = 130 and takes out 100. The withdrawal is from March of the year
    // before, so it catches a check of the month alone.
    RecordList accounts = listOf(R"([{"name":"Cash","transactions":[
        {"type":"transfer_out","amount":100.0,"date":"2025-03-03T10:00:00.000"},
        {"type":"deposit","amount":30.0,"date":"2025-03-04T10:00:00.000"},
        {"type":"withdraw","amount":5.0,"date":"2024-03-04T10:00:00.000"}]},
        {"name":"Bank","transactions":[{"type":"transfer_in","amount":100.0,"date":"2025-03-03T10:00:00.000"}]}])");
    std::vector<ContractExpense> deals{deal(100, DateTime::fromLocalParts(2025, 3, 15)),
                                       deal(1000, std::nullopt)};
};

}  // namespace

class InstPeriodReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theMonthAndTheYearFigures()
    {
        const Books books;
        // The anchor is any day of the period: 7 March stands for the whole month, so the expense
        // of 20 March counts too.
        const Report::Figures month = Report::figures(books.employees, books.expenses, books.contracts, books.accounts,
                                                      books.deals, {Report::Kind::Month, QDate(2025, 3, 7)});
        QCOMPARE(month.revenue, 1000.0);
        QCOMPARE(month.expenses, 250.0);
        QCOMPARE(month.dealExpenses, 100.0);  // the undated one is in no period
        QCOMPARE(month.payroll, 500.0);
        // 1000 revenue - 250 expenses - 100 deal expenses - 500 payroll.
        QCOMPARE(month.net, 150.0);
        // A transfer between two accounts counts in and out.
        QCOMPARE(month.cashIn, 130.0);
        QCOMPARE(month.cashOut, 100.0);

        const Report::Figures year = Report::figures(books.employees, books.expenses, books.contracts, books.accounts,
                                                     books.deals, {Report::Kind::Year, QDate(2025, 3, 7)});
        // The February expense joins in: 250 + 70.
        QCOMPARE(year.expenses, 320.0);
        // The year takes twelve months of the current salaries, 12 times 500, so the net below is
        // 1000 - 320 - 100 - 6000 = -5420.
        QCOMPARE(year.payroll, 6000.0);
        QCOMPARE(year.net, -5420.0);
        QCOMPARE(Report::money(true, year.net, QStringLiteral("USD")), QStringLiteral("-5,420 USD"));

        // Before the deal expenses arrive: net = revenue - expenses - payroll.
        const Report::Figures early = Report::figures(books.employees, books.expenses, books.contracts, books.accounts,
                                                      {}, {Report::Kind::Month, QDate(2025, 3, 7)});
        QCOMPARE(early.net, 250.0);
    }

    void theTopFiveKeepsListOrderForEqualAmounts()
    {
        // The undated 500 is left out although it is the largest. Expense 5 has no amount, ranks
        // as 0 and falls off the end, while 1, 3 and 6 tie at 10 and must keep their order.
        const RecordList expenses = listOf(R"([{"title":"1","amount":10.0,"date":"2025-03-01"},
            {"title":"2","amount":30.0,"date":"2025-03-01"},{"title":"3","amount":10.0,"date":"2025-03-01"},
            {"title":"x","amount":500.0},{"title":"4","amount":20.0,"date":"2025-03-01"},
            {"title":"5","date":"2025-03-01"},{"title":"6","amount":10.0,"date":"2025-03-01"}])");
        const Report::Figures f = Report::figures({}, expenses, {}, {}, {}, {Report::Kind::Month, QDate(2025, 3, 1)});
        QStringList titles;
        for (const Record& expense : f.topExpenses)
            titles << toQString(textOf(expense, "title"));
        QCOMPARE(titles, (QStringList{"2", "4", "1", "3", "6"}));
    }

    void steps_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("label");  // "" when refused
        const int month = int(Report::Kind::Month);
        const int year = int(Report::Kind::Year);
        QTest::newRow("back from January") << month << QDate(2025, 1, 20) << -1 << QStringLiteral("2024-12");
        QTest::newRow("forward from December") << month << QDate(2024, 12, 1) << 1 << QStringLiteral("2025-01");
        // 14 March would be later than today, 7 March, yet the step is allowed, because months are
        // compared and not days.
        QTest::newRow("into the current month") << month << QDate(2025, 2, 14) << 1 << QStringLiteral("2025-03");
        QTest::newRow("past the current month") << month << QDate(2025, 3, 7) << 1 << QString();
        // Stepping may go below 2018, unlike the jump picker, which stops at 1 January of that
        // year.
        QTest::newRow("back before 2018") << month << QDate(2018, 1, 1) << -1 << QStringLiteral("2017-12");
        QTest::newRow("year back") << year << QDate(2025, 3, 7) << -1 << QStringLiteral("2024");
        // The same holds for years: November 2025 is still ahead, but its year is the current one.
        QTest::newRow("year forward to now") << year << QDate(2024, 11, 1) << 1 << QStringLiteral("2025");
        QTest::newRow("year past now") << year << QDate(2025, 1, 1) << 1 << QString();
    }
    void steps()
    {
        QFETCH(int, kind);
        QFETCH(QDate, anchor);
        QFETCH(int, step);
        QFETCH(QString, label);
        // Today is passed in as 7 March 2025. A refused step gives no period, which becomes the
        // empty label of the table.
        const auto moved = Report::shift({Report::Kind(kind), anchor}, step, QDate(2025, 3, 7));
        QCOMPARE(moved ? Report::periodLabel(*moved) : QString(), label);
    }

    void theJumpPickerStaysWithinItsDays()
    {
        // The picker opens on the anchor, held between 1 January 2018 and today: a later day gives
        // today, an earlier one gives the first day.
        QCOMPARE(Report::jumpOpensOn(QDate(2025, 11, 1), QDate(2025, 3, 7)), QDate(2025, 3, 7));
        QCOMPARE(Report::jumpOpensOn(QDate(2010, 1, 1), QDate(2025, 3, 7)), QDate(2018, 1, 1));
        QCOMPARE(Report::jumpOpensOn(QDate(2024, 5, 5), QDate(2025, 3, 7)), QDate(2024, 5, 5));
    }

    void aNewExpenseAndTheMonthFilter()
    {
        const DateTime now = DateTime::fromLocalParts(2025, 3, 7, 10, 20);
        QCOMPARE(dumpJson(Report::newExpense(QStringLiteral("Power"), QStringLiteral("12.5"), QStringLiteral("utilities"), now)),
                 std::string(R"({"title":"Power","amount":12.5,"category":"utilities","date":"2025-03-07T10:20:00.000"})"));
        // A blank title is kept as typed, and an amount that cannot be read becomes 0.0 instead of
        // stopping the record.
        QCOMPARE(dumpJson(Report::newExpense(QStringLiteral(" "), QStringLiteral("abc"), QStringLiteral("rent"), now)),
                 std::string(R"({"title":" ","amount":0.0,"category":"rent","date":"2025-03-07T10:20:00.000"})"));
        // Arabic digits with the Arabic decimal sign must give the same number as 12.5.
        QCOMPARE(Report::newExpense(QString(), QStringLiteral("١٢٫٥"), QStringLiteral("rent"), now)["amount"].get<double>(),
                 12.5);
        const Books books;
        const RecordList march = Report::expensesOfMonth(books.expenses, QDate(2025, 3, 1));
        // The two March expenses with readable dates; the undated, the unreadable and the February
        // one are left out.
        QCOMPARE(march.size(), std::size_t(2));
        QCOMPARE(shownMoney(Report::totalOf(march), QStringLiteral("USD"), QStringLiteral("en")), QStringLiteral("250 USD"));
        QCOMPARE(Report::monthLabel(QDate(2025, 1, 1)), QStringLiteral("2025-01"));
        // A record without a category is treated as "other".
        QCOMPARE(Report::categoryOf(*parseJson(R"({"title":"x"})")), QStringLiteral("other"));
    }
};

QTEST_MAIN(InstPeriodReportTest)
#include "test_inst_period_report.moc"
