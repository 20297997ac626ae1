// The institution's records in the order their writers build them, and the
// values worked out from them: outstanding pay, contract status, account
// balance and depreciation, against a set clock and across summer time.
#include "institution/bank_movement.h"
#include "institution/contract_payment.h"
#include "institution/derived_values.h"
#include "institution/employee_transaction.h"
#include "institution/inst_asset.h"
#include "institution/inst_bank_account.h"
#include "institution/inst_contract.h"
#include "institution/inst_dashboard_figures.h"
#include "institution/inst_employee.h"
#include "institution/inst_expense.h"
#include "institution/inst_fields.h"
#include "institution/org_info.h"
#include "support/zone_guard.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace ledgio;

namespace {

// The text must be valid JSON, since the result is taken without a check. Meant for the literals
// of these tests.
Json parsed(const char* text)
{
    return *parseJson(text);
}

// Writes the moment as local wall-clock time in whatever zone is in force at the call, so a test
// that changes the zone must call it after the change.
std::string iso(const DateTime& time)
{
    return time.toLocal().toIso();
}


}  // namespace

// Plain checks of records and calculations, with no store and no widget. Most tests come as a
// table of rows and a function that runs once for each row. The functions that depend on the time
// are handed their moment as an argument, so the results do not change with the day the tests are
// run.
class InstRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::setFixed(std::nullopt); }

    // Each row holds the text a record writes and the text expected, compared letter by letter.
    // That fixes the order of the keys, the form of the numbers and which empty fields are written
    // at all.
    void recordsAreWrittenInTheirWritersOrder_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("expected");
        InstEmployee employee;
        // The blanks around the name are expected back: writing a record does not trim it.
        employee.name = QStringLiteral(" Omar ");
        // A whole amount is still written with a decimal part, as 1500.0.
        employee.salary = 1500;
        employee.id = QStringLiteral("e1");
        QTest::newRow("employee") << toQString(dumpJson(employee.toMap()))
                                  << R"({"name":" Omar ","position":"","phone":"","salary":1500.0,"hireDate":"",)"
                                     R"("salaryDate":"","paid":false,"transactions":[],"id":"e1"})";
        QTest::newRow("pay entry") << toQString(dumpJson(EmployeeTransaction{"pay", 600, "x", "2025-05-01T00:00:00.000"}.toMap()))
                                   << R"({"type":"pay","amount":600.0,"note":"x","date":"2025-05-01T00:00:00.000"})";
        // No id is set, and the key is then left out altogether, unlike the empty phone and dates,
        // which are written as empty texts.
        InstContract contract;
        contract.client = QStringLiteral("C");
        contract.title = QStringLiteral("T");
        contract.value = 10;
        QTest::newRow("contract without id")
            << toQString(dumpJson(contract.toMap()))
            << R"({"client":"C","phone":"","title":"T","value":10.0,"startDate":"","endDate":"",)"
               R"("monthlyRecurring":false,"invoices":[]})";
        // The fifth value is empty and leaves no key behind.
        QTest::newRow("payment") << toQString(dumpJson(ContractPayment{300, "", true, "2025-05-02", ""}.toMap()))
                                 << R"({"amount":300.0,"note":"","paid":true,"date":"2025-05-02"})";
        // Here the id comes first, while employee and expense write theirs last. The type, never
        // set, comes out as "bank".
        InstBankAccount account;
        account.id = QStringLiteral("1715000000000");
        account.name = QStringLiteral("Main");
        QTest::newRow("account") << toQString(dumpJson(account.toMap()))
                                 << R"({"id":"1715000000000","name":"Main","type":"bank","opening":0.0,"transactions":[]})";
        // A transfer names the account on its other side.
        QTest::newRow("transfer")
            << toQString(dumpJson(BankMovement{"transfer_out", 30, "n", "d", "2"}.toMap()))
            << R"({"type":"transfer_out","amount":30.0,"note":"n","date":"d","linkedAccountId":"2"})";
        // The same link is given to a deposit, but a deposit has no other side and its text must
        // not contain it.
        QTest::newRow("deposit") << toQString(dumpJson(BankMovement{"deposit", 50, "", "d", "2"}.toMap()))
                                 << R"({"type":"deposit","amount":50.0,"note":"","date":"d"})";
        InstAsset asset;
        asset.name = QStringLiteral("Desk");
        asset.cost = 1000;
        // The life in years is a whole number and is written as 5, beside a cost written as
        // 1000.0. The category, never set, comes out as "equipment".
        asset.usefulLifeYears = 5;
        QTest::newRow("asset") << toQString(dumpJson(asset.toMap()))
                               << R"({"name":"Desk","category":"equipment","cost":1000.0,"usefulLifeYears":5,"purchaseDate":""})";
        QTest::newRow("expense") << toQString(dumpJson(InstExpense{"Rent", 80, "rent", "d", "x1"}.toMap()))
                                 << R"({"title":"Rent","amount":80.0,"category":"rent","date":"d","id":"x1"})";
    }
    void recordsAreWrittenInTheirWritersOrder()
    {
        QFETCH(QString, made);
        QFETCH(QString, expected);
        QCOMPARE(made, expected);
    }

    // Values of the wrong kind are not converted but replaced by the default, missing ones
    // likewise. Writing a record back is checked here too, for a contract and for a payment.
    void readersTakeTheirDefaultsAndKeepWhatWasKept()
    {
        // The salary is a text and the paid mark is a text, so they read as 0 and false. A
        // transaction that has nothing but its type is still kept in the list.
        const InstEmployee employee = InstEmployee::fromMap(parsed(R"({"salary":"9","paid":"yes","transactions":[{"type":"pay"}]})"));
        QCOMPARE(employee.salary, 0.0);
        QVERIFY(!employee.paid);
        QCOMPARE(employee.transactions.size(), std::size_t(1));
        QCOMPARE(InstBankAccount::fromMap(Json::object()).type, QStringLiteral("bank"));
        // A broken number of years loses its fraction: 2.7 becomes 2. Without a value the life is
        // 1 year.
        QCOMPARE(InstAsset::fromMap(parsed(R"({"usefulLifeYears":2.7})")).usefulLifeYears, 2);
        QCOMPARE(InstAsset::fromMap(Json::object()).usefulLifeYears, 1);
        // An edited contract keeps its id behind the eight fields.
        InstContract contract = InstContract::fromMap(parsed(R"({"id":"k","title":"T","extra":1})"));
        contract.title = QStringLiteral("U");
        // The text must end with the id, so the unknown key "extra" may not follow it.
        QCOMPARE(toQString(dumpJson(contract.toMap())).endsWith(R"("invoices":[],"id":"k"})"), true);
        // A payment edit keeps the serial and the keys no screen writes.
        Record payment = parsed(R"({"amount":1.0,"note":"","paid":false,"date":"a","serial":"S-1","dueDate":"b"})");
        // Writes into the existing record instead of building a new one, so each key stays in its
        // place. The empty fifth value must not wipe the serial S-1.
        ContractPayment{5, "n", true, "c", ""}.writeOver(payment);
        QCOMPARE(toQString(dumpJson(payment)),
                 QStringLiteral(R"({"amount":5.0,"note":"n","paid":true,"date":"c","serial":"S-1","dueDate":"b"})"));
    }

    // A number is readable as text and a null reads as empty. The serials fall back to 1 when the
    // value is missing or, like "x", not a number. A value that is not an object gives an empty
    // map.
    void orgInfoReadsEveryValueAsText()
    {
        const OrgInfo info = OrgInfo::fromMap(parsed(R"({"name":"Acme","nextSerial":12,"logo":null,"nextQuoteSerial":"x"})"));
        QCOMPARE(info.name(), QStringLiteral("Acme"));
        QCOMPARE(info.value("nextSerial"), QStringLiteral("12"));
        QCOMPARE(info.nextSerial(), 12);
        QCOMPARE(info.nextQuoteSerial(), 1);
        QCOMPARE(info.logo(), QString());
        QVERIFY(OrgInfo::fromMap(parsed("[1]")).map.empty());
        QCOMPARE(OrgInfo::fromMap(Json::object()).nextSerial(), 1);
    }

    // The column "what" picks the calculation, and all results are compared as text. For an asset
    // that is accumulated/annual/cost/current.
    void derivedValues_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected");
        // The text stops inside the list of transactions, so that each row can close it or add
        // more entries first. Pay, advance and deduction lower the amount due, a bonus raises it
        // and the unknown type "tip" is ignored: 1000 + 100 - 600 - 200 - 50 = 250.
        const char* employee = R"({"salary":1000.0,"transactions":[{"type":"pay","amount":600.0},)"
                               R"({"type":"bonus","amount":100.0},{"type":"advance","amount":200.0},)"
                               R"({"type":"deduction","amount":50.0},{"type":"tip","amount":5.0})";
        QTest::newRow("outstanding") << "employee" << QString::fromLatin1(employee) + "]}" << "250";
        QTest::newRow("outstanding after a pay of 250")
            << "employee" << QString::fromLatin1(employee) + R"(,{"type":"pay","amount":250.0}]})" << "0";
        // Paying more than is due leaves a negative amount. It is not held at 0.
        QTest::newRow("outstanding after a further 1000")
            << "employee"
            << QString::fromLatin1(employee) + R"(,{"type":"pay","amount":250.0},{"type":"pay","amount":1000.0}]})"
            << "-1000";
        // 100 + 50 - 30 = 120. The entry of unknown type with its 999 changes nothing.
        QTest::newRow("balance") << "bank"
                                 << R"({"opening":100.0,"transactions":[{"type":"deposit","amount":50.0},)"
                                    R"({"type":"transfer_out","amount":30.0},{"type":"x","amount":999.0}]})"
                                 << "120";
        // Without an opening amount the account starts from 0: -10 + 4 = -6.
        QTest::newRow("balance with withdraw and transfer in")
            << "bank" << R"({"transactions":[{"type":"withdraw","amount":10.0},{"type":"transfer_in","amount":4.0}]})"
            << "-6";
        // Clock: 14 May 2025, 15:00 local time.
        const QString d730 = toQString(iso(DateTime::fromLocalParts(2023, 5, 15, 15)));
        QTest::newRow("asset 5 years, 730 days")
            << "asset" << QStringLiteral("{\"cost\":1000.0,\"usefulLifeYears\":5,\"purchaseDate\":\"%1\"}").arg(d730)
            << "400/200/1000/600";
        // A life of 0 years gives no yearly share instead of a division by zero, and the asset
        // keeps its full cost.
        QTest::newRow("asset life 0") << "asset" << QStringLiteral("{\"cost\":1000.0,\"usefulLifeYears\":0,\"purchaseDate\":\"%1\"}").arg(d730)
                                      << "0/0/1000/1000";
        // Ten years at 200 would make 2000, but no more than the cost is written off, so the
        // current value stops at 0.
        QTest::newRow("asset past its life") << "asset"
                                             << R"({"cost":1000.0,"usefulLifeYears":5,"purchaseDate":"2015-05-14"})"
                                             << "1000/200/1000/0";
        // A purchase still to come writes off nothing, rather than a negative amount.
        QTest::newRow("asset bought later") << "asset"
                                            << R"({"cost":1000.0,"usefulLifeYears":5,"purchaseDate":"2026-01-01"})"
                                            << "0/200/1000/1000";
        QTest::newRow("asset without date") << "asset" << R"({"cost":1000.0,"usefulLifeYears":5})" << "0/200/1000/1000";
        // The yearly share follows the sign of the cost, but the accumulated amount stays at 0, so
        // the current value equals the cost.
        QTest::newRow("asset of negative cost")
            << "asset" << R"({"cost":-500.0,"usefulLifeYears":5,"purchaseDate":"2015-05-14"})" << "0/-100/-500/-500";
        // The end lies 15 hours before the clock but on the same day, and such a contract is not
        // yet expired.
        QTest::newRow("contract ending today") << "contract" << R"({"endDate":"2025-05-14T00:00:00.000"})" << "expiring";
        QTest::newRow("contract ending later today") << "contract" << R"({"endDate":"2025-05-14T23:00:00.000"})" << "expiring";
        QTest::newRow("contract ended yesterday") << "contract" << R"({"endDate":"2025-05-13T00:00:00.000"})" << "expired";
        // A contract with no end, or with one that cannot be read, has nothing to run out and
        // stays active.
        QTest::newRow("contract without end") << "contract" << R"({"endDate":""})" << "active";
        QTest::newRow("contract unreadable end") << "contract" << R"({"endDate":"soon"})" << "active";
        // Only whole days count: 7 days and 9 hours make 7, which is still expiring. The next row
        // has 8 and is active.
        QTest::newRow("contract 7 days 9 hours away") << "contract" << R"({"endDate":"2025-05-22"})" << "expiring";
        QTest::newRow("contract 8 days 9 hours away") << "contract" << R"({"endDate":"2025-05-23"})" << "active";
    }
    // Any name other than employee, bank and contract is taken as an asset, so a new kind of row
    // needs its own branch.
    void derivedValues()
    {
        QFETCH(QString, what);
        QFETCH(QString, record);
        QFETCH(QString, expected);
        const DateTime now = DateTime::fromLocalParts(2025, 5, 14, 15);
        const Json map = parsed(record.toUtf8().constData());
        // A copy to compare with at the end: working out a value must leave the record as it was.
        const Json before = map;
        QString got;
        if (what == QLatin1String("employee")) {
            got = QString::number(employeeOutstanding(map));
        } else if (what == QLatin1String("bank")) {
            got = QString::number(bankBalance(map));
        } else if (what == QLatin1String("contract")) {
            got = contractStatus(map, now);
        } else {
            const AssetValues values = assetValues(map, now);
            got = QStringLiteral("%1/%2/%3/%4").arg(values.accumulated).arg(values.annual).arg(values.cost).arg(values.current);
        }
        QCOMPARE(got, expected);
        QVERIFY(map == before);
    }

    // At midnight the distance is exact, so 22 May is a full 8 days away and active. In the table
    // above the same end date counts as expiring, because there the clock is already at 15:00.
    void aContractAtMidnightEightDaysAheadIsActive()
    {
        const DateTime midnight = DateTime::fromLocalParts(2025, 5, 14);
        QCOMPARE(contractStatus(parsed(R"({"endDate":"2025-05-22"})"), midnight), QStringLiteral("active"));
        QCOMPARE(contractStatus(parsed(R"({"endDate":"2025-05-21"})"), midnight), QStringLiteral("expiring"));
    }

    // A time of day is dropped and a year below 1000 is filled up to four digits. An empty or
    // unreadable date is shown as a dash, not as an empty text.
    void datesShowDayFirst()
    {
        QCOMPARE(inst::fmtDate(QDate(2025, 3, 7)), QStringLiteral("07/03/2025"));
        QCOMPARE(inst::fmtDate(QDate(987, 11, 20)), QStringLiteral("20/11/0987"));
        QCOMPARE(inst::fmtDateOpt(QStringLiteral("2025-03-07T10:15:00.000")), QStringLiteral("07/03/2025"));
        QCOMPARE(inst::fmtDateOpt(QString()), QStringLiteral("—"));
        QCOMPARE(inst::fmtDateOpt(QStringLiteral("no date")), QStringLiteral("—"));
    }

    // With true the picker looks back, from 1 January 2000 to today. With false it looks ahead,
    // from today to 1 January 2035. The day it opens on is moved to the nearer end if it falls
    // outside.
    void thePickerOffersItsDaysAndOpensInsideThem()
    {
        const QDate today(2025, 5, 14);
        const inst::PickableDays past = inst::pickableDays(true, today);
        QCOMPARE(past.first, QDate(2000, 1, 1));
        QCOMPARE(past.last, today);
        const inst::PickableDays ahead = inst::pickableDays(false, today);
        QCOMPARE(ahead.first, today);
        QCOMPARE(ahead.last, QDate(2035, 1, 1));
        // A salary date that has passed still opens the forward picker, at today.
        QCOMPARE(inst::firstShownDay(QDate(2025, 4, 1), ahead, today), today);
        QCOMPARE(inst::firstShownDay(QDate(2040, 1, 1), ahead, today), QDate(2035, 1, 1));
        QCOMPARE(inst::firstShownDay(QDate(2025, 6, 1), ahead, today), QDate(2025, 6, 1));
        // With no date set yet, the picker opens at today.
        QCOMPARE(inst::firstShownDay(std::nullopt, past, today), today);
    }

    // Days are counted on the wall clock: the hour lost when summer time
    // starts takes no day away.
    void summerTimeMovesNoDay_data()
    {
        // The two zones change their clocks on different days, so each of the two contracts below
        // crosses the change in one of them.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Paris") << QByteArrayLiteral("Europe/Paris");
        QTest::newRow("New York") << QByteArrayLiteral("America/New_York");
    }
    void summerTimeMovesNoDay()
    {
        QFETCH(QByteArray, zone);
        const test::ZoneGuard inZone(zone.constData());
        {
            // Shows that the zone has taken effect: in January neither place has the same midnight
            // as UTC. Without this, a zone missing on the machine would let the test pass while
            // checking nothing.
            QVERIFY(DateTime::fromLocalParts(2025, 1, 1) != DateTime::fromUtcParts(2025, 1, 1));
            // Summer time starts on 9 March (New York) and 30 March (Paris) 2025.
            const DateTime now = DateTime::fromLocalParts(2025, 3, 31);
            // In Paris this midnight is still in winter time and the one a year later is in summer
            // time, so the span is an hour short of 365 times 24.
            const std::string bought = iso(DateTime::fromLocalParts(2024, 3, 31));
            Record asset = Json::object();
            // A cost of 365 over one year makes each day worth exactly 1, so a lost day would show
            // at once as 364.
            asset["cost"] = 365.0;
            asset["usefulLifeYears"] = 1;
            asset["purchaseDate"] = bought;
            // 365 wall-clock days: the whole cost, not 364 days' worth.
            QCOMPARE(assetValues(asset, now).accumulated, 365.0);
            Record contract = Json::object();
            contract["endDate"] = iso(DateTime::fromLocalParts(2025, 3, 31));
            // Eight calendar days, but in Paris one hour less than 8 times 24. Counted by elapsed
            // hours that would be 7 whole days, and the contract would be expiring.
            QCOMPARE(contractStatus(contract, DateTime::fromLocalParts(2025, 3, 23)), QStringLiteral("active"));
            contract["endDate"] = iso(DateTime::fromLocalParts(2025, 3, 16));
            // The same eight days laid over the change in New York on 9 March.
            QCOMPARE(contractStatus(contract, DateTime::fromLocalParts(2025, 3, 8)), QStringLiteral("active"));
        }
    }

    // The month's expenses and paid contract payments count the dates of
    // the local month and no others, however a date is written: the dates
    // told apart by their written day agree with the dates read in full.
    void theMonthFiguresCountTheLocalMonthOnly_data()
    {
        // The zones lie far apart on purpose, so that the day written in a date and the local day
        // can differ. In the name Etc/GMT+12 the sign is turned: it means 12 hours behind UTC.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("14 hours ahead") << QByteArrayLiteral("Pacific/Kiritimati");
        QTest::newRow("12 hours behind") << QByteArrayLiteral("Etc/GMT+12");
        QTest::newRow("Paris") << QByteArrayLiteral("Europe/Paris");
    }
    // Each date goes once into an expense and once into a paid contract payment of 1, so either
    // figure must be 1 or 0. What is expected comes from reading the date in full and comparing it
    // with the month's limits.
    void theMonthFiguresCountTheLocalMonthOnly()
    {
        QFETCH(QByteArray, zone);
        const test::ZoneGuard inZone(zone.constData());
        // December is chosen so that the end of the month is also the end of the year.
        const DateTime now = DateTime::fromLocalParts(2026, 12, 15, 12);
        const DateTime start = DateTime::fromLocalParts(2026, 12, 1);
        const DateTime end = DateTime::fromLocalParts(2027, 1, 1);
        // Dates at both edges of the month, with and without an offset, and a few in unusual or
        // unreadable form. 2026-11-30T10:00Z is midnight on 1 December 14 hours ahead and counts
        // there, but 12 hours behind it is still 29 November. 2026-11-29T23:00-12:00 is 1
        // December, 01:00, in the zone 14 hours ahead, two days after its written day.
        const char* const texts[] = {
            "2026-12-01T00:00:00.000",   "2026-11-30T23:59:59.999",   "2026-12-31T23:59:59.999",
            "2027-01-01T00:00:00.000",   "2026-11-30T10:00:00.000Z",  "2026-11-30T12:00:00.000Z",
            "2026-12-31T11:00:00.000Z",  "2027-01-01T10:00:00.000Z",  "2026-11-29T23:00:00-12:00",
            "2027-01-02T01:00:00+14:00", "2026-11-28T23:00:00-12:00", "2027-01-03T01:00:00+14:00",
            "  2026-12-10",              "2026-12-10",                "2026-05-10T10:00:00.000Z",
            "not a date",                "2026-12-5",
        };
        int inMonth = 0;
        for (const char* text : texts) {
            Record expense = Json::object();
            expense["date"] = std::string(text);
            expense["amount"] = 1.0;
            Record payment = Json::object();
            payment["date"] = std::string(text);
            payment["amount"] = 1.0;
            // Only paid payments make revenue, so without this mark the revenue would be 0 for
            // each date.
            payment["paid"] = true;
            Record contract = Json::object();
            contract["invoices"] = Json::array({payment});
            const std::optional<DateTime> moment = dateOf(expense, "date");
            // The first moment of the month counts and the first of the next month does not. A
            // date that cannot be read belongs to no month.
            const double expected = moment && start <= *moment && *moment < end ? 1.0 : 0.0;
            inMonth += expected > 0 ? 1 : 0;
            // The date's text is the failure message, which tells which entry of the list went
            // wrong.
            QVERIFY2(InstitutionDashboardFigures::monthExpenses({expense}, now) == expected, text);
            QVERIFY2(InstitutionDashboardFigures::monthRevenue({contract}, now) == expected, text);
        }
        // Keeps the loop from passing with nothing in the month, when 0 would agree with 0
        // throughout.
        QVERIFY(inMonth >= 5);
    }
};

// These tests show no window, so a main without a GUI application is enough, and they can run
// where there is no display.
QTEST_GUILESS_MAIN(InstRecordsTest)
#include "test_inst_records.moc"
