// The deal expenses of contracts in the institution store, and the two deal
// reports: what is stored on an add or a remove, what an unreadable stored
// value refuses, the shared texts and the printed pages.
#include "core/local_db.h"
#include "core/number_text.h"
#include "institution/contract_finance_service.h"
#include "institution/deal_report.h"
#include "support/pdf_text.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The helpers below reach the database through this one accessor, so values planted by a test and
// values read back come from the same named store.
LocalDb& institutionStore()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

// Reads the raw text under the service's key, so a test can check what was really written and not
// the service's view of it. A key that was never written comes back as an empty string.
std::string storedText()
{
    return await(institutionStore().getString(ContractFinanceService::kKey)).value_or(std::string());
}

// Writes under the service's key without going through addExpense, which lets a test plant
// malformed lists or entries without an id. The write is awaited so that it is finished before the
// service is called.
void store(const std::string& text)
{
    await(institutionStore().setString(ContractFinanceService::kKey, text));
}

// Leaves contractId unset. That suits the report tests, which hand their list straight to
// DealReport, but such an expense would not match a contract in expensesFor.
ContractExpense expense(const char* description, double amount, DateTime day)
{
    ContractExpense e;
    e.id = QString::fromLatin1(description);
    e.description = QString::fromUtf8(description);
    e.amount = amount;
    e.expenseDate = day;
    return e;
}


// The value of 10000 is the base of the expected figures: with 4000 of expenses the net profit is
// 6000. The result is dereferenced unchecked, so the literal has to stay valid JSON.
Record villa()
{
    return *parseJson(R"({"client":"Omar","title":"Villa","value":10000.0,"id":"c"})");
}

}  // namespace

// The tests share one platform and one database, opened once. A storage test plants raw text,
// calls the service and then inspects either the returned list or the raw text again; the report
// tests build their input in memory.
class DealExpensesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The same service instance serves every test, so only the stored data is reset in between.
    ContractFinanceService& service() { return ContractFinanceService::instance(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Held in a member so that it outlives initTestCase and stays up for all the tests; it is
        // created before the database is opened and migrated.
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // Qt Test runs this after each test function and each data row, also when a check has failed
    // and returned early. aMissingKeyIsAnEmptyList depends on it, because it expects no list left
    // over from an earlier test.
    void cleanup() { wipeStores(); }

    void anAddIsAppendedWithItsKeysInOrder()
    {
        store(R"([{"id":"old","contractId":"x","description":"Old","amount":5.0,"expenseDate":"2025-01-01T00:00:00.000"}])");
        const auto outcome = await(service().addExpense(QStringLiteral("c"), QStringLiteral("Cement"),
                                                        DateTime::fromLocalParts(2025, 3, 5), 2500));
        QVERIFY(outcome.ok());
        Json stored = *parseJson(storedText());
        QCOMPARE(stored.size(), std::size_t(2));
        const std::string id = stored[1]["id"].get<std::string>();
        // The id is generated and differs between runs, so only its shape is checked: digits, an
        // underscore, digits. It is then erased so the rest of the entry can be compared exactly.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+_\\d+$")).match(toQString(id)).hasMatch());
        stored[1].erase("id");
        // Comparing dumped text pins the key order as well as the values. The amount passed as
        // 2500 must be stored as 2500.0, and the date as local time with milliseconds and no zone
        // suffix.
        QCOMPARE(dumpJson(stored[1]),
                 std::string(R"({"contractId":"c","description":"Cement","amount":2500.0,"expenseDate":"2025-03-05T00:00:00.000"})"));
        // The entry already in the store must keep its place and its exact text when another is
        // appended.
        QCOMPARE(dumpJson(stored[0]),
                 std::string(R"({"id":"old","contractId":"x","description":"Old","amount":5.0,"expenseDate":"2025-01-01T00:00:00.000"})"));
    }

    void expensesOfAContractComeNewestFirst()
    {
        // Stored in the order a, b, u, d. Entry b has the latest date but belongs to another
        // contract, so it drops out; d (5 March) comes before a (1 March), and u, whose date
        // cannot be parsed, goes last.
        store(R"([{"id":"a","contractId":"c","description":"Sand","amount":1500,"expenseDate":"2025-03-01T00:00:00.000"},
                  {"id":"b","contractId":"other","description":"X","amount":1,"expenseDate":"2025-03-09T00:00:00.000"},
                  {"id":"u","contractId":"c","description":"Undated","amount":1,"expenseDate":"soon"},
                  {"id":"d","contractId":"c","description":"Cement","amount":2500.0,"expenseDate":"2025-03-05T00:00:00.000"}])");
        const auto mine = await(service().expensesFor(QStringLiteral("c"))).value.value();
        QVERIFY(mine.readable);
        QStringList order;
        for (const ContractExpense& e : mine.items)
            order << e.description;
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(order, (QStringList{QStringLiteral("Cement"), QStringLiteral("Sand"), QStringLiteral("Undated")}));
        // An integer amount reads as a number; a date that cannot be read
        // is written back as it was.
        QCOMPARE(mine.items[1].amount, 1500.0);
        QCOMPARE(dumpJson(mine.items[2].toJson()),
                 std::string(R"({"id":"u","contractId":"c","description":"Undated","amount":1.0,"expenseDate":"soon"})"));
    }

    void unreadableValuesRefuseChanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << QStringLiteral("[{");
        QTest::newRow("not an array") << QStringLiteral(R"({"id":"e1"})");
        // One bad element makes the whole list unreadable. Skipping the 3 and writing the rest
        // back would silently drop stored data.
        QTest::newRow("not an object") << QStringLiteral(R"([{"id":"e1","amount":1.0}, 3])");
        QTest::newRow("amount as text")
                << QStringLiteral(R"([{"id":"e1","contractId":"c","description":"d","amount":"100","expenseDate":""}])");
    }
    void unreadableValuesRefuseChanges()
    {
        QFETCH(QString, text);
        store(text.toStdString());
        // Reading still yields a value here; the trouble shows in its readable flag and the empty
        // list. Callers must look at readable before taking an empty list to mean no expenses.
        const auto all = await(service().allExpenses()).value.value();
        QVERIFY(!all.readable);
        QVERIFY(all.items.empty());
        QCOMPARE(await(service().addExpense(QStringLiteral("c"), QStringLiteral("x"), Clock::now(), 1)).failure,
                 ServiceFailure::Unreadable);
        QCOMPARE(await(service().removeExpense(QStringLiteral("e1"))).failure, ServiceFailure::Unreadable);
        // A refused change must leave the stored text exactly as it was, so that nothing is lost.
        QCOMPARE(storedText(), text.toStdString());
    }

    // An absent key counts as readable, unlike a value that cannot be parsed.
    void aMissingKeyIsAnEmptyList()
    {
        const auto all = await(service().allExpenses()).value.value();
        QVERIFY(all.readable);
        QVERIFY(all.items.empty());
    }

    // Each change reads the whole list and writes it back. If the three interleaved, the last
    // write would undo the others; run in turn, they take [G] to [G, A], [G, A, B] and finally [A,
    // B].
    void overlappingChangesLoseNothing()
    {
        store(R"([{"id":"gone","contractId":"c","description":"G","amount":1.0,"expenseDate":""}])");
        // Started together, before any of them has read the key.
        auto first = service().addExpense(QStringLiteral("c"), QStringLiteral("A"), Clock::now(), 1);
        auto second = service().addExpense(QStringLiteral("c"), QStringLiteral("B"), Clock::now(), 2);
        auto third = service().removeExpense(QStringLiteral("gone"));
        // Awaiting starts only once all three calls are made. Awaiting each one right after its
        // call would run them one by one and never let them overlap.
        succeeded(await(std::move(first)));
        succeeded(await(std::move(second)));
        succeeded(await(std::move(third)));
        const Json stored = *parseJson(storedText());
        QCOMPARE(stored.size(), std::size_t(2));
        QCOMPARE(stored[0]["description"].get<std::string>(), std::string("A"));
        QCOMPARE(stored[1]["description"].get<std::string>(), std::string("B"));
    }

    void anExpenseStoredWithoutIdCanBeRemoved()
    {
        // The two entries agree in every field and have no id, so nothing tells them apart.
        // Removing one must take away exactly one and not both.
        store(R"([{"contractId":"c","description":"A","amount":1.0,"expenseDate":""},
                  {"contractId":"c","description":"A","amount":1.0,"expenseDate":""}])");
        const auto mine = await(service().expensesFor(QStringLiteral("c"))).value.value();
        QCOMPARE(mine.items.size(), std::size_t(2));
        // Passes the whole expense as it was read, not an id, since the stored entry has none.
        succeeded(await(service().removeExpense(mine.items[0])));
        const Json stored = *parseJson(storedText());
        QCOMPARE(stored.size(), std::size_t(1));
        // The entry that stays behind is written back with an id of its own.
        QVERIFY(!stored[0]["id"].get<std::string>().empty());
    }

    void theExpensesTextAndFigures()
    {
        DealReport::Input input{villa(),
                                {expense("Cement", 2500, DateTime::fromLocalParts(2025, 3, 5)),
                                 expense("Sand", 1500, DateTime::fromLocalParts(2025, 3, 1))},
                                QStringLiteral("en"), QStringLiteral("USD")};
        // Expenses are 2500 + 1500 = 4000, and net profit is 10000 - 4000 = 6000.
        const DealReport::Figures f = DealReport::figures(input.contract, input.expenses);
        QCOMPARE(f.totalExpenses, 4000.0);
        QCOMPARE(f.netProfit, 6000.0);
        QCOMPARE(DealReport::expensesText(input),
                 QStringLiteral("📊 Deal Report: Villa\nClient: Omar\nDeal Amount: 10,000 USD\nTotal Expenses: 4,000 USD\n"
                                "Net Profit: 6,000 USD\n\nDeal Expenses:\n• Cement: 2,500 USD (05/03/2025)\n"
                                "• Sand: 1,500 USD (01/03/2025)\n"));
        // Expenses rise to 11000 against a value of 10000, so the net profit is -1000: a loss
        // stays negative and is not cut off at zero.
        input.expenses.push_back(expense("Steel", 7000, DateTime::fromLocalParts(2025, 2, 1)));
        QCOMPARE(DealReport::figures(input.contract, input.expenses).netProfit, -1000.0);
        // No title, no client and no expenses: the headings end with ": ".
        input = {*parseJson(R"({"value":5.0})"), {}, QStringLiteral("en"), QStringLiteral("USD")};
        QCOMPARE(DealReport::expensesText(input),
                 QStringLiteral("📊 Deal Report: \nClient: \nDeal Amount: 5 USD\nTotal Expenses: 0 USD\n"
                                "Net Profit: 5 USD\n\nDeal Expenses:\n"));
    }

    void theReportTextAndFigures()
    {
        Record contract = villa();
        contract["value"] = 12000.0;
        // Only paid invoices count as collected: 5000 + 2000 = 7000, with the unpaid 3000 left
        // out. The amounts mix integer and decimal forms, and both must be summed.
        contract["invoices"] = *parseJson(R"([{"amount":5000.0,"paid":true},{"amount":2000,"paid":true},
                                              {"amount":3000.0,"paid":false}])");
        const DealReport::Input input{contract,
                                      {expense("Cement", 4000, DateTime::fromLocalParts(2025, 3, 5)),
                                       expense("Sand", 1000, DateTime::fromLocalParts(2025, 3, 1))},
                                      QStringLiteral("en"), QStringLiteral("USD")};
        const DealReport::Figures f = DealReport::figures(contract, input.expenses);
        QCOMPARE(f.collected, 7000.0);
        // Remaining is the deal value less what was collected, 12000 - 7000 = 5000, and not the
        // 3000 of unpaid invoices.
        QCOMPARE(f.remaining, 5000.0);
        QCOMPARE(f.totalExpenses, 5000.0);
        // Net profit is taken from the deal value, 12000 - 5000 = 7000, whether or not the money
        // has come in.
        QCOMPARE(f.netProfit, 7000.0);
        const QString text = DealReport::reportText(input);
        QCOMPARE(text,
                 QStringLiteral("🧾 Deal Report: Villa\nClient: Omar\n\n— Deal Revenue —\nDeal Amount: 12,000 USD\n"
                                "Total Collected: 7,000 USD\nRemaining Amount: 5,000 USD\n\n— Deal Costs —\n"
                                "Total Expenses: 5,000 USD\n  • Cement: 4,000 USD (05/03/2025)\n"
                                "  • Sand: 1,000 USD (01/03/2025)\n\nNet Profit: 7,000 USD\n"));
    }

    void theArabicTextReadsRightToLeftWithWholeAmounts()
    {
        Record contract = villa();
        contract["value"] = 12000.0;
        const DealReport::Input input{contract, {expense("Cement", 4000, DateTime::fromLocalParts(2025, 3, 5))},
                                      QStringLiteral("ar"), QStringLiteral("SAR")};
        // Amount and currency sit together in one left-to-right isolate, so they keep their order
        // inside a right-to-left line. Blank separator lines are left out of the check on how
        // lines start.
        for (const QString& text : {DealReport::reportText(input), DealReport::expensesText(input)}) {
            QVERIFY(text.contains(isolatedLtr(QStringLiteral("12,000 SAR"))));
            QVERIFY(text.contains(isolatedText(QStringLiteral("Cement")) + QStringLiteral(": ")
                                  + isolatedLtr(QStringLiteral("4,000 SAR")) + QStringLiteral(" (")
                                  + isolatedLtr(QStringLiteral("05/03/2025")) + QLatin1Char(')')));
            // Every line, a bullet line with a Latin word first too, starts right to left.
            for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                QVERIFY2(line.startsWith(QChar(0x200F)), qPrintable(line));
        }
    }

    void printedReportsHoldEveryLine_data()
    {
        QTest::addColumn<bool>("report");
        QTest::addColumn<QString>("language");
        QTest::newRow("expenses en") << false << QStringLiteral("en");
        QTest::newRow("expenses ar") << false << QStringLiteral("ar");
        QTest::newRow("report en") << true << QStringLiteral("en");
        QTest::newRow("report ar") << true << QStringLiteral("ar");
    }
    void printedReportsHoldEveryLine()
    {
        // A missing pdftotext fails the test instead of skipping it, so the printed pages cannot
        // go unchecked unnoticed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is needed: run scripts/install-deps.sh");
        QFETCH(bool, report);
        QFETCH(QString, language);
        DealReport::Input input{villa(), {}, language, QStringLiteral("USD")};
        for (int i = 1; i <= 80; ++i) {
            // The day is 1 + i % 28, which stays within 1 to 28 and so is always a real March
            // date: i = 27 gives 28, i = 28 gives 1. Amounts run from 101 to 180.
            ContractExpense e = expense("", 100 + i, DateTime::fromLocalParts(2025, 3, 1 + i % 28));
            e.description = QStringLiteral("Item%1").arg(i);
            input.expenses.push_back(e);
        }
        const QString html = report ? DealReport::reportHtml(input) : DealReport::expensesHtml(input);
        QVERIFY(html.contains(language == QLatin1String("ar") ? QStringLiteral("dir=\"rtl\"") : QStringLiteral("Deal Report")));
        const QByteArray pdf = await(DealReport::pdf(html, language, QStringLiteral("Villa")));
        const QString text = pdfText(pdf, kPdfLayout);
        QVERIFY(text.contains(QStringLiteral("Villa")));
        QVERIFY(text.contains(QStringLiteral("Omar")));
        QVERIFY(text.contains(QStringLiteral("10,000")));
        for (int i = 1; i <= 80; ++i)
            QVERIFY2(text.contains(QStringLiteral("Item%1").arg(i)), qPrintable(QString::number(i)));
        QVERIFY(text.contains(QStringLiteral("\f")));  // more than one page
    }

    void userTextIsEscapedInThePrintedReport()
    {
        Record contract = villa();
        // Markup in a title has to show up as literal characters; unescaped, it would be read as
        // tags and change the layout of the page.
        contract["title"] = "<b>Villa</b>";
        const QString html = DealReport::expensesHtml({contract, {}, QStringLiteral("en"), QStringLiteral("USD")});
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Villa&lt;/b&gt;")));
    }
};

// The test class has Q_OBJECT inside a .cpp file, so its generated moc code has to be included
// after the class definition.
QTEST_MAIN(DealExpensesTest)
#include "test_deal_expenses.moc"
