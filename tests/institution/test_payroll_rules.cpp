// The staff and payroll rules: what the employee dialog stores, when a
// salary is due, what a payroll entry changes, and the month step of the
// salary date, against a set clock.
#include "institution/employee_payroll.h"

#include <QTest>

// Runs the payroll rules on records parsed from JSON literals, with no store and no window. The
// records go through make(), addEntry() or isDue() and are then compared field by field or as
// dumped text. Where a rule depends on the present moment, the fixed m_now, 20 December 2025 at
// 10:00, is passed in, so results do not depend on the day of the run. Registering DateTime as a
// metatype lets it be a column of a test table.
Q_DECLARE_METATYPE(ledgio::DateTime)

using namespace ledgio;

namespace {

Json parsed(const char* text)
{
    // The result is dereferenced unchecked, so the literals passed in must be valid JSON.
    return *parseJson(text);
}

DateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return DateTime::fromLocalParts(year, month, day, hour, minute);
}

std::string iso(const DateTime& time)
{
    return time.toIso();
}

}  // namespace

class PayrollRulesTest : public QObject
{
    Q_OBJECT

    const DateTime m_now = at(2025, 12, 20, 10, 0);

private Q_SLOTS:
    void aNewEmployeeWithANameAloneIsStoredBare()
    {
        EmployeePayroll::Form form;
        form.name = QStringLiteral("X");
        const Record made = EmployeePayroll::make(form);
        // Fields left blank are still written, as "" or 0.0, and no id is made here. Both sides go
        // through dumpJson, so spacing in the literal does not matter but the order of the keys
        // does.
        QCOMPARE(dumpJson(made), dumpJson(parsed(R"({"name":"X","position":"","phone":"","salary":0.0,)"
                                                 R"("hireDate":"","salaryDate":"","paid":false,"transactions":[]})")));
        // paid is false, yet without a salary date there is nothing to be due.
        QVERIFY(!EmployeePayroll::isDue(made, m_now));
        QCOMPARE(EmployeePayroll::dateText(QString::fromStdString(made["salaryDate"].get<std::string>())),
                 QStringLiteral("—"));
    }

    void anEditKeepsPaidEntriesAndIdAndDropsOtherKeys()
    {
        // "extra" stands for a key the form does not know, and position and phone are missing to
        // show that the edit fills them in as "".
        const Record old = parsed(R"({"name":"A","extra":1,"paid":true,"salary":5.0,)"
                                  R"("transactions":[{"type":"bonus","amount":5.0,"note":"","date":"2025-01-01T00:00:00.000"}],"id":"e1"})");
        EmployeePayroll::Form form;
        form.name = QStringLiteral("B");
        form.salary = 1200.0;
        form.salaryDate = at(2026, 1, 15);
        // The old record supplies paid, transactions and id; name, salary and dates come from the
        // form. "extra" is in neither group and is lost.
        const Record made = EmployeePayroll::make(form, &old);
        QCOMPARE(dumpJson(made),
                 dumpJson(parsed(R"({"name":"B","position":"","phone":"","salary":1200.0,"hireDate":"",)"
                                 R"("salaryDate":"2026-01-15T00:00:00.000","paid":true,)"
                                 R"("transactions":[{"type":"bonus","amount":5.0,"note":"","date":"2025-01-01T00:00:00.000"}],"id":"e1"})")));
        // A whole salary is shown without decimals, and a record with no salary gives an empty
        // field instead of "0".
        QCOMPARE(EmployeePayroll::salaryFieldText(made), QStringLiteral("1200"));
        QCOMPARE(EmployeePayroll::salaryFieldText(parsed(R"({"name":"A"})")), QString());
    }

    void typedSalaries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::newRow("words refused") << "abc" << false << 0.0;
        // Blank is a valid salary of 0, whereas readEntryAmount() refuses a blank amount.
        QTest::newRow("blank reads as 0") << "" << true << 0.0;
        QTest::newRow("whole") << "1200" << true << 1200.0;
        QTest::newRow("decimal comma") << "1500,5" << true << 1500.5;
        QTest::newRow("arabic digits") << QStringLiteral("١٢٠٠") << true << 1200.0;
        QTest::newRow("negative refused") << "-5" << false << 0.0;
        // 1e400 is beyond the range of a double, whose largest value is about 1.8e308.
        QTest::newRow("too large refused") << "1e400" << false << 0.0;
    }

    void typedSalaries()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        const std::optional<double> read = EmployeePayroll::readSalary(typed);
        QCOMPARE(read.has_value(), accepted);
        // The stored column means nothing for refused rows, and reading an empty optional would be
        // undefined.
        if (accepted)
            QCOMPARE(*read, stored);
    }

    void entryAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("words") << "abc" << false;
        // An entry must be above zero, so 0 is refused here although a salary of 0 is accepted.
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
        // Some number parsers take "inf" as a value, so it has its own row.
        QTest::newRow("infinite") << "inf" << false;
        QTest::newRow("blank") << "" << false;
        QTest::newRow("amount") << "250" << true;
        QTest::newRow("decimal comma") << "0,5" << true;
    }

    void entryAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(EmployeePayroll::readEntryAmount(typed).has_value(), accepted);
    }

    void aPayMovesTheSalaryDateOneMonthAndClearsPaid()
    {
        Record employee = parsed(R"({"name":"A","salaryDate":"2025-12-15T00:00:00.000","paid":true,"transactions":[]})");
        // The date steps from the old salary date, not from the day of payment: 15 December
        // becomes 15 January, although the pay is made on the 20th. The entry itself carries the
        // time of payment.
        EmployeePayroll::addEntry(employee, QStringLiteral("pay"), 1000.0, QString(), m_now);
        QCOMPARE(dumpJson(employee["transactions"]),
                 dumpJson(parsed(R"([{"type":"pay","amount":1000.0,"note":"","date":"2025-12-20T10:00:00.000"}])")));
        QCOMPARE(employee["salaryDate"].get<std::string>(), std::string("2026-01-15T00:00:00.000"));
        // The new date opens a new period that has not been paid yet, so the earlier true is
        // cleared.
        QCOMPARE(employee["paid"].get<bool>(), false);
    }

    void aPayWithoutASalaryDateMarksPaid()
    {
        // Neither paid nor transactions exists in this record; addEntry() has to create both.
        Record employee = parsed(R"({"name":"A","salaryDate":""})");
        EmployeePayroll::addEntry(employee, QStringLiteral("pay"), 10.0, QStringLiteral("n"), m_now);
        // With no date to move on, the flag is the only sign that the salary was paid.
        QCOMPARE(employee["paid"].get<bool>(), true);
        QCOMPARE(employee["salaryDate"].get<std::string>(), std::string());
        QCOMPARE(employee["transactions"].size(), std::size_t(1));
    }

    void otherEntriesChangeNeitherDateNorPaid_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("advance") << "advance";
        QTest::newRow("bonus") << "bonus";
        QTest::newRow("deduction") << "deduction";
    }

    void otherEntriesChangeNeitherDateNorPaid()
    {
        QFETCH(QString, type);
        // The date is already past at m_now, so the record is due and a wrong step or a wrong paid
        // flag would show. The transactions key is missing and gets created by the entry.
        Record employee = parsed(R"({"name":"A","salaryDate":"2025-12-15T00:00:00.000","paid":false})");
        EmployeePayroll::addEntry(employee, type, 10.0, QString(), m_now);
        QCOMPARE(employee["salaryDate"].get<std::string>(), std::string("2025-12-15T00:00:00.000"));
        QCOMPARE(employee["paid"].get<bool>(), false);
        QCOMPARE(employee["transactions"][0]["type"].get<std::string>(), type.toStdString());
    }

    void theSalaryDateStepsToTheSameDayOrTheLastOfTheMonth_data()
    {
        QTest::addColumn<DateTime>("from");
        QTest::addColumn<QString>("next");
        // February 2025 has 28 days, so the 31st is cut back to the 28th instead of running over
        // into March.
        QTest::newRow("31 january") << at(2025, 1, 31) << "2025-02-28T00:00:00.000";
        QTest::newRow("31 january of a leap year") << at(2024, 1, 31) << "2024-02-29T00:00:00.000";
        QTest::newRow("31 march") << at(2025, 3, 31) << "2025-04-30T00:00:00.000";
        QTest::newRow("31 december") << at(2025, 12, 31) << "2026-01-31T00:00:00.000";
        // The time of day is dropped: 15:30 on 15 December gives midnight on 15 January. The step
        // also crosses into the next year.
        QTest::newRow("15 december, in the afternoon") << at(2025, 12, 15, 15, 30) << "2026-01-15T00:00:00.000";
    }

    void theSalaryDateStepsToTheSameDayOrTheLastOfTheMonth()
    {
        QFETCH(DateTime, from);
        QFETCH(QString, next);
        QCOMPARE(QString::fromStdString(iso(EmployeePayroll::nextSalaryDate(from))), next);
    }

    void dueStates_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("due");
        QTest::newRow("yesterday, not paid") << R"({"salaryDate":"2025-12-19T00:00:00.000","paid":false})" << true;
        // The limit is inclusive, as a date equal to m_now is due, and a missing paid counts as
        // not paid.
        QTest::newRow("now, paid missing") << R"({"salaryDate":"2025-12-20T10:00:00.000"})" << true;
        QTest::newRow("yesterday, paid") << R"({"salaryDate":"2025-12-19T00:00:00.000","paid":true})" << false;
        QTest::newRow("tomorrow") << R"({"salaryDate":"2025-12-21T00:00:00.000","paid":false})" << false;
        QTest::newRow("no date") << R"({"salaryDate":""})" << false;
        // A date that cannot be read is treated like no date, so the employee is not reported as
        // due.
        QTest::newRow("unreadable date") << R"({"salaryDate":"soon"})" << false;
    }

    void dueStates()
    {
        QFETCH(QString, employee);
        QFETCH(bool, due);
        QCOMPARE(EmployeePayroll::isDue(parsed(employee.toUtf8().constData()), m_now), due);
    }

    void severalMonthsBehindStaysDueAfterOnePay()
    {
        Record employee = parsed(R"({"name":"A","salaryDate":"2025-09-15T00:00:00.000","paid":false})");
        // One pay moves one month only: 15 September becomes 15 October, still before 20 December.
        // It takes four pays to reach 15 January and no longer be due.
        EmployeePayroll::addEntry(employee, QStringLiteral("pay"), 100.0, QString(), m_now);
        QCOMPARE(employee["salaryDate"].get<std::string>(), std::string("2025-10-15T00:00:00.000"));
        QVERIFY(EmployeePayroll::isDue(employee, m_now));
    }

    void theListFigures()
    {
        const RecordList employees{
                parsed(R"({"salary":300.0,"salaryDate":"2025-12-19T00:00:00.000"})"),
                parsed(R"({"salary":50.0,"transactions":[{"type":"pay","amount":100.0}]})"),
        };
        // 300 + 50 = 350; what has been paid out is not subtracted.
        QCOMPARE(EmployeePayroll::totalSalaries(employees), 350.0);
        QCOMPARE(EmployeePayroll::owedCount(employees), 1);
        // Only the first employee is due: the date of 19 December has passed and paid is missing.
        // The second has no salary date.
        QCOMPARE(EmployeePayroll::dueCount(employees, m_now), 1);
    }

    void entryTexts()
    {
        // "pay" has a label key of its own, "salary", while "bonus" serves as its own key.
        QCOMPARE(EmployeePayroll::entryLabelKey(QStringLiteral("pay")), QStringLiteral("salary"));
        QCOMPARE(EmployeePayroll::entryLabelKey(QStringLiteral("bonus")), QStringLiteral("bonus"));
        QCOMPARE(EmployeePayroll::entryTitleKey(QStringLiteral("advance")), QStringLiteral("give_advance"));
        QCOMPARE(EmployeePayroll::dateText(QStringLiteral("2025-03-07T10:00:00.000")), QStringLiteral("07/03/2025"));
        // Text that is not a date gives the same dash as an empty one.
        QCOMPARE(EmployeePayroll::dateText(QStringLiteral("none")), QStringLiteral("—"));
    }
};

// No widgets are involved, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(PayrollRulesTest)
#include "test_payroll_rules.moc"
