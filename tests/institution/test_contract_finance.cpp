// The rules of contracts and their payments: the maps the sheets write, the
// totals of the list, the detail and the customer box, the paid toggle, and
// the date texts of the contract-finance screens, against a set clock.
#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/contract_finance.h"
#include "institution/contract_list_model.h"
#include "kit/row_roles.h"

#include <QTest>

using namespace ledgio;

namespace {

// The parse result is dereferenced unchecked, so the text passed here must be valid JSON.
Json parsed(const char* text)
{
    return *parseJson(text);
}

// A Friday morning in local time. dayIso below counts from the same day written out on its own, so
// the two must be moved together or the expiry expectations shift.
const DateTime kNow = DateTime::fromLocalParts(2025, 3, 7, 10, 20);

// Gives local midnight of the day asked, so dayIso(3) is 10 March 2025 at 00:00 and dayIso(-1) is
// 6 March, both measured against kNow.
std::string dayIso(int daysFromToday)
{
    return localMidnight(QDate(2025, 3, 7).addDays(daysFromToday)).toIso();
}

// The amount stays text because the rules under test do the reading of it. The empty note and the
// date of 1 March are fixed, which lets the expected JSON spell them out.
ContractFinance::PaymentInput payment(const QString& amount, bool paid = true)
{
    return {amount, QString(), DateTime::fromLocalParts(2025, 3, 1), paid};
}

}  // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. No record is shared between tests: each builds its own from JSON text.
class TestContractFinance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row, also when a comparison has failed and returned
    // early, so a fixed clock cannot reach the next test.
    void cleanup() { Clock::setFixed(std::nullopt); }

    // The two texts agree whenever the stored date can be read. They part on empty or unreadable
    // input, where fmtDate gives an empty text and fmtDateOpt a dash. A date without a time and
    // one with six decimals of a second are both readable.
    void dateTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fmtDate");
        QTest::addColumn<QString>("fmtDateOpt");
        QTest::newRow("date and time") << "2025-03-07T10:20:00.000" << "07/03/2025" << "07/03/2025";
        QTest::newRow("date alone") << "2024-12-31" << "31/12/2024" << "31/12/2024";
        QTest::newRow("with microseconds") << "2025-01-02T00:00:00.000123" << "02/01/2025" << "02/01/2025";
        QTest::newRow("empty") << "" << "" << "—";
        QTest::newRow("unreadable") << "next week" << "" << "—";
    }
    void dateTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, fmtDate);
        QFETCH(QString, fmtDateOpt);
        QCOMPARE(ContractFinance::fmtDate(stored), fmtDate);
        QCOMPARE(ContractFinance::fmtDateOpt(stored), fmtDateOpt);
    }

    // Padding sets a least width and cuts nothing off: 7 becomes 07, while 2025 keeps its four
    // digits. A missing optional date is formatted as an empty text, the same as an empty stored
    // one.
    void twoPadsToTwoCharacters()
    {
        QCOMPARE(ContractFinance::two(7), QStringLiteral("07"));
        QCOMPARE(ContractFinance::two(12), QStringLiteral("12"));
        QCOMPARE(ContractFinance::two(2025), QStringLiteral("2025"));
        QCOMPARE(ContractFinance::fmtDate(std::optional<QString>()), QString());
    }

    // The null second argument means that no contract is being edited, so the result gets an empty
    // payment list and no id.
    void aNewContractIsWrittenInItsOrder()
    {
        ContractFinance::ContractInput input{QStringLiteral("A"), QString(), QStringLiteral("T"),
                                             QStringLiteral("1500"), kNow, std::nullopt, false};
        QCOMPARE(ContractFinance::check(input), ContractFinance::ContractProblem::None);
        // Comparing the dumped text checks the order of the keys as well as their values. It also
        // pins that the typed "1500" is stored as the floating-point 1500.0 and a missing end as
        // an empty text instead of null.
        QCOMPARE(dumpJson(ContractFinance::buildContract(input, nullptr)),
                 std::string(R"({"client":"A","phone":"","title":"T","value":1500.0,)"
                             R"("startDate":"2025-03-07T10:20:00.000","endDate":"","monthlyRecurring":false,"invoices":[]})"));
    }

    // Each refused row spoils a single field and leaves the others valid, so the expected problem
    // does not depend on the order in which the fields are checked.
    void theSheetRefusesWhatItCannotStore_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("problem");
        using P = ContractFinance::ContractProblem;
        QTest::newRow("no client") << "" << "T" << "1" << int(P::NoClient);
        QTest::newRow("no title") << "A" << "" << "1" << int(P::NoTitle);
        // Names are not trimmed before the check, so spaces count as a client and a title. Zero is
        // accepted as a contract's value, unlike a payment's amount, which must be above zero.
        QTest::newRow("blanks are names") << "  " << " " << "0" << int(P::None);
        QTest::newRow("no value") << "A" << "T" << "" << int(P::BadValue);
        QTest::newRow("blank value") << "A" << "T" << "  " << int(P::BadValue);
        QTest::newRow("letters") << "A" << "T" << "abc" << int(P::BadValue);
        QTest::newRow("negative") << "A" << "T" << "-5" << int(P::BadValue);
        // 1e400 is well-formed but beyond the range of a double, so it has to be refused as a
        // value and not stored as infinity.
        QTest::newRow("too large") << "A" << "T" << "1e400" << int(P::BadValue);
        // Accepted, as are the Arabic-Indic digits in the next row: what is typed may follow the
        // user's own number habits.
        QTest::newRow("decimal comma") << "A" << "T" << "12,5" << int(P::None);
        QTest::newRow("arabic digits") << "A" << "T" << "١٥٠٠" << int(P::None);
    }
    void theSheetRefusesWhatItCannotStore()
    {
        QFETCH(QString, client);
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(int, problem);
        const ContractFinance::ContractInput input{client, QString(), title, value, kNow, std::nullopt, false};
        QCOMPARE(int(ContractFinance::check(input)), problem);
    }

    // buildContract takes the form's fields from the input and carries over just the payments and
    // the id from the edited record, so "extra" is lost. The record has no startDate or endDate:
    // startOf then falls back to kNow, and the end is written as an empty text.
    void anEditKeepsPaymentsAndIdAndDropsOtherKeys()
    {
        const Record edited = parsed(R"({"id":"c1","client":"A","title":"T","value":1500.0,"extra":1,
            "invoices":[{"amount":5.0,"paid":true}],"monthlyRecurring":true})");
        QCOMPARE(ContractFinance::valueFieldText(&edited), QStringLiteral("1500"));
        const ContractFinance::ContractInput input{QStringLiteral("B"), QStringLiteral("09"), QStringLiteral("T"),
                                                   ContractFinance::valueFieldText(&edited),
                                                   ContractFinance::startOf(&edited, kNow),
                                                   ContractFinance::endOf(&edited), true};
        QCOMPARE(dumpJson(ContractFinance::buildContract(input, &edited)),
                 std::string(R"({"client":"B","phone":"09","title":"T","value":1500.0,)"
                             R"("startDate":"2025-03-07T10:20:00.000","endDate":"","monthlyRecurring":true,)"
                             R"("invoices":[{"amount":5.0,"paid":true}],"id":"c1"})"));
        // A whole number stored without a decimal part reads the same in the field as 1500.0 does.
        const Record whole = parsed(R"({"value":1500})");
        QCOMPARE(ContractFinance::valueFieldText(&whole), QStringLiteral("1500"));
        // The largest unsigned 64-bit integer. Passing it through a double would round it up to a
        // number ending in 616, so the exact digits show that integers are turned into text
        // directly.
        const Record huge = parsed(R"({"value":18446744073709551615})");
        QCOMPARE(ContractFinance::valueFieldText(&huge), QStringLiteral("18446744073709551615"));
        QCOMPARE(ContractFinance::valueFieldText(nullptr), QString());
    }

    // The three contracts fall into separate groups: no end is active, an end in three days is
    // expiring and not counted as active, and an end yesterday is neither. The total is 100 + 50.5
    // + 0, as a contract without a value adds nothing.
    void theListCountsActiveAndExpiring()
    {
        QCOMPARE(ContractFinance::summarize({}, kNow).count, 0);
        RecordList contracts;
        contracts.push_back(parsed(R"({"title":"open","value":100.0,"startDate":"2025-03-07T00:00:00.000","endDate":""})"));
        Record soon = parsed(R"({"title":"soon","value":50.5})");
        soon["endDate"] = dayIso(3);
        contracts.push_back(soon);
        Record over = parsed(R"({"title":"over"})");
        over["endDate"] = dayIso(-1);
        contracts.push_back(over);
        const ContractFinance::Summary summary = ContractFinance::summarize(contracts, kNow);
        QCOMPARE(summary.active, 1);
        QCOMPARE(summary.expiring, 1);
        QCOMPARE(summary.count, 3);
        QCOMPARE(summary.totalValue, 150.5);

        // summarize is handed its time, but the model is given none, so the clock is set to the
        // same instant before the model is built.
        Clock::setFixed(kNow);
        ContractListModel model(contracts, QStringLiteral("en"), QStringLiteral("USD"));
        QCOMPARE(model.rowCount(), 3);
        const auto at = [&model](int row, int column, int role) { return model.index(row, column).data(role); };
        QCOMPARE(withoutBidiControls(at(0, ContractListModel::PeriodColumn, Qt::DisplayRole).toString()),
                 QStringLiteral("07/03/2025 – —"));
        QCOMPARE(at(0, ContractListModel::StatusColumn, RowRoles::Tag).toString(), QStringLiteral("Active"));
        QCOMPARE(at(1, ContractListModel::StatusColumn, ContractListModel::StatusRole).toString(), QStringLiteral("expiring"));
        QVERIFY(!at(0, ContractListModel::TitleColumn, ContractListModel::ExpiredRole).toBool());
        // The expired mark belongs to the whole row, so it is asked of two different columns.
        QVERIFY(at(2, ContractListModel::TitleColumn, ContractListModel::ExpiredRole).toBool());
        QVERIFY(at(2, ContractListModel::ValueColumn, ContractListModel::ExpiredRole).toBool());
    }

    // Only a boolean true counts as paid. The text "true" leaves its 40 pending, and an entry
    // without an amount counts as 0. So 300 is paid, 1000 - 300 = 700 remains, 300 + 200 + 40 =
    // 540 is invoiced and 540 - 300 = 240 is pending.
    void paymentTotals()
    {
        const Record contract = parsed(R"({"value":1000.0,"invoices":[{"amount":300.0,"paid":true},
            {"amount":200.0,"paid":false},{"amount":40.0,"paid":"true"},{"note":"no amount","paid":true}]})");
        QCOMPARE(ContractFinance::totalPaid(contract), 300.0);
        QCOMPARE(ContractFinance::remaining(contract), 700.0);
        QCOMPARE(ContractFinance::totalInvoiced(contract), 540.0);
        QCOMPARE(ContractFinance::pending(contract), 240.0);
        // The remainder is not cut off at zero: 100 - 150 stays -50, which the customer box relies
        // on to show an overpaid contract.
        const Record overpaid = parsed(R"({"value":100.0,"invoices":[{"amount":150.0,"paid":true}]})");
        QCOMPARE(ContractFinance::remaining(overpaid), -50.0);
        const Record bare = parsed(R"({"title":"T"})");
        QCOMPARE(ContractFinance::remaining(bare), 0.0);
        QVERIFY(ContractFinance::payments(bare).empty());
        // Reading the payments of a contract that has none must not add an empty list to it.
        QVERIFY(!bare.contains("invoices"));
    }

    // addPayment creates the "invoices" list when it is missing and puts the new payment at index
    // 0. After the second call the 10 is first and the 250 has moved to index 1.
    void theFirstPaymentMakesTheListAndNewOnesGoFirst()
    {
        Record contract = parsed(R"({"title":"T"})");
        QVERIFY(ContractFinance::addPayment(contract, payment(QStringLiteral("250"))));
        QCOMPARE(dumpJson(contract["invoices"]),
                 std::string(R"([{"amount":250.0,"note":"","paid":true,"date":"2025-03-01T00:00:00.000"}])"));
        QVERIFY(ContractFinance::addPayment(contract, payment(QStringLiteral("١٠"), false)));
        QCOMPARE(contract["invoices"].size(), std::size_t(2));
        QCOMPARE(contract["invoices"][0]["amount"].get<double>(), 10.0);
        QCOMPARE(contract["invoices"][0]["paid"].get<bool>(), false);
        // The whole contract is compared with this text after each refusal, so a refused payment
        // may not leave a half-made change behind. Zero is among the refused amounts.
        const std::string before = dumpJson(contract);
        for (const char* refused : {"0", "-5", "abc", "", "inf"}) {
            QVERIFY(!ContractFinance::addPayment(contract, payment(QString::fromUtf8(refused))));
            QCOMPARE(dumpJson(contract), before);
        }
    }

    // A payment is addressed by its index together with its content as the caller last saw it. The
    // edit replaces amount, note, paid and date in their places and keeps keys it does not know,
    // such as the serial.
    void anEditKeepsTheSerialAndOtherKeys()
    {
        Record contract = parsed(R"({"invoices":[{"amount":100.0,"note":"a","paid":false,"date":"2024-01-01","serial":"INV-7","dueDate":"x"}]})");
        // This is a copy, so it still holds the amount of 100 after the edit. That is why the last
        // call below is refused: no payment in the list matches it any more.
        const Json asked = contract["invoices"][0];
        QCOMPARE(ContractFinance::amountFieldText(asked), QStringLiteral("100"));
        QVERIFY(ContractFinance::editPayment(contract, 0, asked, {QStringLiteral("120.5"), QStringLiteral("b"),
                                                                  DateTime::fromLocalParts(2025, 2, 2), true}));
        QCOMPARE(dumpJson(contract["invoices"][0]),
                 std::string(R"({"amount":120.5,"note":"b","paid":true,"date":"2025-02-02T00:00:00.000","serial":"INV-7","dueDate":"x"})"));
        QVERIFY(!ContractFinance::editPayment(contract, 0, contract["invoices"][0], payment(QStringLiteral("0"))));
        QVERIFY(!ContractFinance::editPayment(contract, 0, asked, payment(QStringLiteral("5"))));  // gone
    }

    // The text "true" is not paid, so the first toggle turns it into paid and writes a boolean.
    // The dumped true has no quotes, which tells it apart from the text it replaced.
    void thePaidToggleAndTheRemoval()
    {
        Record contract = parsed(R"({"invoices":[{"amount":40.0,"paid":"true"},{"amount":60.0,"paid":true}]})");
        QVERIFY(!ContractFinance::isPaid(contract["invoices"][0]));
        // The payment is copied before the call, so what it is matched against does not change
        // while the toggle writes to the list.
        QVERIFY(ContractFinance::togglePaid(contract, 0, Json(contract["invoices"][0])));
        QCOMPARE(dumpJson(contract["invoices"][0]["paid"]), std::string("true"));
        QVERIFY(ContractFinance::togglePaid(contract, 1, Json(contract["invoices"][1])));
        QCOMPARE(dumpJson(contract["invoices"][1]["paid"]), std::string("false"));
        // A payment found again though the list moved under the row.
        const Json second = contract["invoices"][1];
        // The payment sits at index 1 but is asked for at index 0, and it is found by its content.
        // Once it is gone, the same request is refused and the other payment, now the one at index
        // 0, is left alone.
        QVERIFY(ContractFinance::removePayment(contract, 0, second));
        QCOMPARE(dumpJson(contract["invoices"]), std::string(R"([{"amount":40.0,"paid":true}])"));
        QVERIFY(!ContractFinance::removePayment(contract, 0, second));
    }

    // The range runs from 1 January 2020 to 1 January 2100, both included. A day outside it moves
    // to the nearer end, and an invalid date, as for a payment without one, opens on the first
    // day.
    void thePickersOpenOnTheNearestDayTheyOffer_data()
    {
        QTest::addColumn<QDate>("wanted");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("inside") << QDate(2030, 5, 5) << QDate(2030, 5, 5);
        QTest::newRow("before") << QDate(2019, 12, 31) << QDate(2020, 1, 1);
        QTest::newRow("after") << QDate(2100, 1, 2) << QDate(2100, 1, 1);
        QTest::newRow("none") << QDate() << QDate(2020, 1, 1);
    }
    void thePickersOpenOnTheNearestDayTheyOffer()
    {
        QFETCH(QDate, wanted);
        QFETCH(QDate, shown);
        QCOMPARE(ContractFinance::nearestPickable(wanted, ContractFinance::firstPaymentDay(),
                                                  ContractFinance::lastPaymentDay()),
                 shown);
    }

    // A start may be today at the latest and an end today at the earliest, so the two ranges meet
    // on 14 May 2025. The last end keeps just the year of now plus ten, giving 1 January 2035, and
    // the hour of 15:00 has no effect.
    void theContractDatesRunFrom2000ToTheFirstOfJanuaryTenYearsAhead()
    {
        const DateTime now = DateTime::fromLocalParts(2025, 5, 14, 15);
        QCOMPARE(ContractFinance::firstStartDay(), QDate(2000, 1, 1));
        QCOMPARE(ContractFinance::lastStartDay(now), QDate(2025, 5, 14));
        QCOMPARE(ContractFinance::firstEndDay(now), QDate(2025, 5, 14));
        QCOMPARE(ContractFinance::lastEndDay(now), QDate(2035, 1, 1));
    }
};

// The test class is defined in this source file, so its generated meta-object code is included
// after it; without that include the program would not link.
QTEST_MAIN(TestContractFinance)
#include "test_contract_finance.moc"
