// Customers and suppliers: balances, the overdue rule, search and filters,
// entries, payments over time, and the list models behind the screens.
#include "merchant/customer_list_model.h"
#include "merchant/customer_record.h"
#include "merchant/party_entries_model.h"
#include "merchant/party_transaction.h"
#include "kit/row_roles.h"
#include "merchant/supplier_list_model.h"
#include "merchant/supplier_record.h"
#include "core/json.h"

#include <QColor>
#include <QTest>

using namespace ledgio;

namespace {

// Microseconds in 24 hours, the unit addMicros takes: 24 * 3600 * 1,000,000.
constexpr std::int64_t kDay = 86'400'000'000LL;

// Every test measures age from this one moment, so the expected day counts hold whatever the real
// date is. The static is built on the first call and shared afterwards.
const DateTime& now()
{
    static const DateTime when = DateTime::fromLocalParts(2025, 3, 15, 12, 0);
    return when;
}

// The sign of amount carries the direction: positive is a charge, negative a payment. The date
// goes in as raw text, so a row can pass something unreadable such as "soon".
Json entry(double amount, const std::string& date, const std::string& note = "")
{
    Json e = Json::object();
    e["amount"] = amount;
    e["note"] = note;
    e["date"] = date;
    return e;
}

// Counts back in exact 24-hour steps. A negative extraMicros moves the date closer to now, so
// daysBack(31, -1) is one microsecond short of 31 days, and negative days land in the future.
std::string daysBack(std::int64_t days, std::int64_t extraMicros = 0)
{
    return now().addMicros(-days * kDay - extraMicros).toIso();
}

// The balance is stored as given and never worked out from the entries, so a row can pair any
// balance with any history.
Record customer(const std::string& name, const std::string& phone, double balance, Json entries = Json::array())
{
    Record c = Json::object();
    c["name"] = name;
    c["phone"] = phone;
    c["balance"] = balance;
    c["transactions"] = std::move(entries);
    return c;
}

}  // namespace

// Qt Test runs each private slot as a test, apart from cleanup and the _data slots; a _data slot
// fills a table and the slot of the same name then runs once per row. Tests build their own
// records with the helpers above, and the one piece of state they share is the fixed Clock.
class PartyRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, even when a failed check has returned early, so a
    // clock fixed by one test can't leak into the next.
    void cleanup() { Clock::setFixed(std::nullopt); }

    // The expected rule: the balance must be above zero, and more than 30 whole days must have
    // passed since the last payment, or since the earliest charge when there is no payment.
    void overdueRule_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("daysLate");  // -1: not overdue

        // The record travels as JSON text, so the column needs only a QString; overdueRule parses
        // it back.
        auto row = [](const char* name, const Record& r, int days) {
            QTest::newRow(name) << toQString(dumpJson(r)) << days;
        };
        row("charge 31 days back", customer("A", "", 50, Json::array({entry(50, daysBack(31))})), 31);
        // Exactly 30 days is still in time; 31 is the first late day.
        row("charge 30 days back", customer("A", "", 50, Json::array({entry(50, daysBack(30))})), -1);
        // Part days are dropped: 31 days less a microsecond counts as 30, which is not late.
        row("a microsecond short of 31 days", customer("A", "", 50, Json::array({entry(50, daysBack(31, -1))})), -1);
        // A payment restarts the count. Measured from the payment it is 10 days, although the
        // oldest debt is 200 days old.
        row("payment 10 days back after old debts",
            customer("A", "", 50,
                     Json::array({entry(80, daysBack(200)), entry(-30, daysBack(10)), entry(10, daysBack(90))})),
            -1);
        // Entries are out of date order, so the newest payment has to be found by date: 40 days,
        // not the 60 of the first entry or the 100 of the charge.
        row("last payment 40 days back", customer("A", "", 50,
                                                   Json::array({entry(-5, daysBack(60)), entry(-5, daysBack(40)),
                                                                entry(60, daysBack(100))})),
            40);
        row("earliest charge counts", customer("A", "", 50,
                                               Json::array({entry(20, daysBack(5)), entry(30, daysBack(45))})),
            45);
        row("positive balance without entries", customer("A", "", 50), -1);
        row("zero balance with old charge", customer("A", "", 0, Json::array({entry(50, daysBack(90))})), -1);
        row("negative balance", customer("A", "", -10, Json::array({entry(50, daysBack(90))})), -1);
        // The payment with the unreadable date can't restart the count, so the charge 35 days back
        // decides.
        row("unreadable dates are left out",
            customer("A", "", 50, Json::array({entry(-5, "yesterday"), entry(50, daysBack(35))})), 35);
        row("only unreadable dates", customer("A", "", 50, Json::array({entry(50, "soon")})), -1);
        Record noBalance = customer("A", "", 0, Json::array({entry(50, daysBack(90))}));
        // Removes the key altogether, unlike the zero balance row above; a missing balance must
        // read as nothing owed.
        noBalance.erase("balance");
        row("missing balance", noBalance, -1);
        row("dated in the future", customer("A", "", 50, Json::array({entry(50, daysBack(-40))})), -1);
    }
    void overdueRule()
    {
        QFETCH(QString, record);
        QFETCH(int, daysLate);
        const Record r = *parseJson(toStd(record));
        const auto late = CustomerRecord::daysLate(r, now());
        QCOMPARE(late.value_or(-1), daysLate);
        QCOMPARE(CustomerRecord::isOverdue(r, now()), daysLate >= 0);
    }

    // Positions are indexes into the customers list built in searchAndFilter, in that order.
    void searchAndFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("everyone") << "" << "all" << QList<int>{0, 1, 2, 3, 4};
        // The key is trimmed and matched anywhere in the name, so "ali" finds both Ali Hassan and
        // Khalil.
        QTest::newRow("name in any case, blanks around") << "  ALI " << "all" << QList<int>{0, 2};
        QTest::newRow("phone part") << "050" << "all" << QList<int>{1, 3};
        QTest::newRow("owes me skips a zero balance") << "" << "owes_me" << QList<int>{0, 3};
        QTest::newRow("i owe") << "" << "i_owe" << QList<int>{1};
        QTest::newRow("overdue") << "" << "overdue" << QList<int>{3};
        QTest::newRow("search and filter together") << "ali" << "owes_me" << QList<int>{0};
        QTest::newRow("nothing passes") << "zzz" << "all" << QList<int>{};
        QTest::newRow("unknown filter key reads as all") << "" << "bogus" << QList<int>{0, 1, 2, 3, 4};
    }
    void searchAndFilter()
    {
        QFETCH(QString, search);
        QFETCH(QString, filter);
        QFETCH(QList<int>, positions);
        // The models are given no time, so the clock is fixed before they are built. Ali's charge
        // is then 3 days old and Omar's 45, which leaves only Omar overdue.
        Clock::setFixed(now());
        RecordList customers = {
            customer("Ali Hassan", "", 20, Json::array({entry(20, daysBack(3))})),
            customer("Sara", "0501234", -15),
            customer("Khalil", "777", 0),
            customer("Omar", "+966 0505", 90, Json::array({entry(90, daysBack(45))})),
            Json::object(),
        };
        CustomerListModel list(customers, QStringLiteral("en"), QStringLiteral("USD"));
        CustomerFilterModel shown(&list);
        shown.setSearchText(search);
        shown.setFilter(CustomerRecord::filterOf(filter));
        QList<int> got;
        // positionOf turns a row of the filtered view back into an index in customers.
        for (int row = 0; row < shown.rowCount(); ++row)
            got << shown.positionOf(row);
        QCOMPARE(got, positions);
        for (int row = 0; row < shown.rowCount(); ++row) {
            const int position = shown.positionOf(row);
            // The rule called directly on the record must agree with what the model let through.
            // Rows left out are covered by the comparison of positions above.
            QCOMPARE(CustomerRecord::passes(customers[position], CustomerRecord::searchKey(search),
                                            CustomerRecord::filterOf(filter),
                                            CustomerRecord::isOverdue(customers[position], now())),
                     true);
        }
        // The summary counts every customer whatever is shown.
        QCOMPARE(list.summary().count, 5);
        // 20 from Ali plus 90 from Omar; Sara's -15 is not taken off.
        QCOMPARE(list.summary().receivables, 110.0);
        QCOMPARE(list.summary().overdueCount, 1);
        QCOMPARE(list.summary().overdueSum, 90.0);
    }

    void listRowsShowTheRecord()
    {
        Clock::setFixed(now());
        RecordList customers = {
            customer("Omar", "0505", 90, Json::array({entry(90, daysBack(31))})),
            customer("", "", 0),
            customer("Sara", "", -30, Json::array({entry(-30, daysBack(2))})),
        };
        CustomerListModel list(customers, QStringLiteral("en"), QStringLiteral("USD"));
        auto cell = [&](int row, int column, int role = Qt::DisplayRole) { return list.index(row, column).data(role); };
        QCOMPARE(cell(0, CustomerListModel::NameColumn, RowRoles::Tag).toString(), QStringLiteral("31 days late"));
        QCOMPARE(cell(0, CustomerListModel::BalanceColumn).toString(), QStringLiteral("90 USD"));
        // Omar's single entry is a charge, and a charge doesn't count as a payment.
        QCOMPARE(cell(0, CustomerListModel::LastPaymentColumn).toString(), QStringLiteral("Never paid"));
        // The actions cell has a name: its heading and the customer.
        QVERIFY(cell(0, CustomerListModel::ActionsColumn, Qt::AccessibleTextRole).toString().startsWith(
            list.headerData(CustomerListModel::ActionsColumn, Qt::Horizontal).toString() + QStringLiteral(": ")));
        // The 2 is the length of ": ", so this proves that something follows the heading.
        QVERIFY(cell(0, CustomerListModel::ActionsColumn, Qt::AccessibleTextRole).toString().size()
                > list.headerData(CustomerListModel::ActionsColumn, Qt::Horizontal).toString().size() + 2);
        QCOMPARE(cell(1, CustomerListModel::NameColumn, RowRoles::Badge).toString(), QStringLiteral("?"));
        // Zero is labelled on the "Owes Me" side here, although the owes_me filter leaves a zero
        // balance out.
        QCOMPARE(cell(1, CustomerListModel::BalanceColumn, RowRoles::SubText).toString(), QStringLiteral("Owes Me"));
        // A customer who isn't late gives an invalid QVariant, not an empty string.
        QCOMPARE(cell(1, CustomerListModel::NameColumn, RowRoles::Tag), QVariant());
        QCOMPARE(cell(2, CustomerListModel::BalanceColumn).toString(), QStringLiteral("-30 USD"));
        QCOMPARE(cell(2, CustomerListModel::BalanceColumn, RowRoles::SubText).toString(), QStringLiteral("I Owe"));
        QCOMPARE(cell(2, CustomerListModel::LastPaymentColumn).toString(), PartyTransaction::isoDay(now().addMicros(-2 * kDay)));
        QCOMPARE(list.headerData(CustomerListModel::LastPaymentColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Last payment"));
    }

    void newCustomerAndRename()
    {
        Record c = CustomerRecord::make(QStringLiteral("  "), QStringLiteral("050 1"));
        // Comparing the whole text also pins the key order, the untrimmed name and a balance
        // written as 0.0 rather than 0.
        QCOMPARE(dumpJson(c), std::string(R"({"name":"  ","phone":"050 1","balance":0.0,"transactions":[]})"));
        CustomerRecord::addEntry(c, true, 40, QStringLiteral("x"), now());
        // Rename replaces both name and phone, so an empty phone clears the old one. The entry
        // added just before shows that balance and transactions are left alone.
        CustomerRecord::rename(c, QStringLiteral("Ali"), QString());
        QVERIFY(c["name"] == Json("Ali"));
        QVERIFY(c["phone"] == Json(""));
        QCOMPARE(c["balance"].get<double>(), 40.0);
        QCOMPARE(c["transactions"].size(), std::size_t(1));
        Record s = SupplierRecord::make(QStringLiteral("Acme"), QString());
        QCOMPARE(dumpJson(s), std::string(R"({"name":"Acme","phone":"","debt":0.0,"transactions":[]})"));
    }

    void entryAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");  // 0: nothing recorded
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("words") << "abc" << 0.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-5" << 0.0;
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        // Digits and decimal mark are both non-Latin here and must still read as 12.5.
        QTest::newRow("Eastern Arabic-Indic digits") << QString::fromUtf8("۱۲٫۵") << 12.5;
        QTest::newRow("two decimal marks") << "12,,5" << 0.0;
        QTest::newRow("beyond the limit") << "1e12" << 0.0;
        QTest::newRow("infinity") << "inf" << 0.0;
        QTest::newRow("too large") << "1e400" << 0.0;
        // This would be just 100, so it is the exponent notation itself that is refused, not the
        // size.
        QTest::newRow("exponent") << "1e2" << 0.0;
        QTest::newRow("blanks around") << " 12.5 " << 12.5;
    }
    void entryAmounts()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        // An empty result becomes 0.0, which is how the table marks refused text.
        QCOMPARE(PartyTransaction::readEntryAmount(text).value_or(0.0), amount);
    }

    void recordingEntries()
    {
        Record c = customer("A", "", -30);
        // True records a charge: -30 + 100 = 70.
        CustomerRecord::addEntry(c, true, 100, QStringLiteral("sale"), now());
        QCOMPARE(CustomerRecord::balanceOf(c), 70.0);
        QCOMPARE(dumpJson(c["transactions"].back()),
                 R"({"amount":100.0,"note":"sale","date":")" + now().toIso() + R"("})");

        Record bare = Json::object();
        bare["name"] = "B";
        // The record has neither balance nor transactions, so addEntry must create both. The
        // amount is passed as positive 250, and false makes it a payment stored as -250.
        CustomerRecord::addEntry(bare, false, 250, QString(), now());
        QCOMPARE(CustomerRecord::balanceOf(bare), -250.0);
        QCOMPARE(bare["transactions"].size(), std::size_t(1));
        QCOMPARE(bare["transactions"][0]["amount"].get<double>(), -250.0);
    }

    void suppliers()
    {
        Record paidThenOwed = SupplierRecord::make(QStringLiteral("A"), QString());
        // For suppliers true means a payment, which lowers the debt: 0 - 100 = -100, and the 50
        // owed next brings it to -50. The lifetime total stays at 100, since later debts don't
        // reduce it.
        SupplierRecord::addEntry(paidThenOwed, true, 100, QString(), now());
        SupplierRecord::addEntry(paidThenOwed, false, 50, QString(), now());
        QCOMPARE(PartyTransaction::paidLifetime(paidThenOwed), 100.0);
        QCOMPARE(SupplierRecord::debtOf(paidThenOwed), -50.0);

        Record overpaid = SupplierRecord::make(QStringLiteral("B"), QString());
        overpaid["debt"] = 50;  // an integer written by an older version
        SupplierRecord::addEntry(overpaid, true, 70, QString(), now());
        QCOMPARE(SupplierRecord::debtOf(overpaid), -20.0);
        // Adding an entry rewrites the integer debt as a float: 50 - 70 = -20.0.
        QVERIFY(overpaid["debt"].is_number_float());

        RecordList list = {SupplierRecord::make(QStringLiteral("C"), QString()), paidThenOwed, overpaid};
        list[0]["debt"] = 300.0;
        const auto summary = SupplierRecord::summarize(list);
        // Only C's 300 counts; the -50 and -20 of the overpaid suppliers don't reduce it. The
        // total paid is 100 + 70.
        QCOMPARE(summary.totalDebts, 300.0);
        QCOMPARE(summary.remaining, 300.0);
        QCOMPARE(summary.totalPaid, 170.0);
        QCOMPARE(SupplierRecord::summarize({}).totalDebts, 0.0);

        SupplierListModel model(list, QStringLiteral("en"), QStringLiteral("USD"));
        QCOMPARE(model.index(0, SupplierListModel::PhoneColumn).data().toString(), QStringLiteral("—"));
        QCOMPARE(model.index(0, SupplierListModel::LastPaymentColumn).data().toString(), QStringLiteral("Never paid"));
        QCOMPARE(model.index(2, SupplierListModel::DebtColumn).data().toString(), QStringLiteral("-20 USD"));
        // A debt and an overpayment must differ in text colour.
        QVERIFY(model.index(0, SupplierListModel::DebtColumn).data(Qt::ForegroundRole) !=
                model.index(2, SupplierListModel::DebtColumn).data(Qt::ForegroundRole));
    }

    // Rows run in reverse of the stored order: the entry added last comes first, even with a date
    // that can't be read.
    void entriesNewestFirst()
    {
        Record c = customer("A", "", 0,
                            Json::array({entry(10, "2025-01-05T09:00:00.000", "first"), entry(-4, "not a date")}));
        PartyEntriesModel model(c, PartyEntriesModel::Kind::Customer, QStringLiteral("USD"));
        QCOMPARE(model.rowCount(), 2);
        // The amount is shown without its sign, -4 as "4 USD".
        QCOMPARE(model.index(0, PartyEntriesModel::AmountColumn).data().toString(), QStringLiteral("4 USD"));
        QCOMPARE(model.index(0, PartyEntriesModel::DateColumn).data().toString(), QStringLiteral("—"));
        // Day, month, year without leading zeros: 5 January.
        QCOMPARE(model.index(1, PartyEntriesModel::DateColumn).data().toString(), QStringLiteral("5/1/2025"));
        // The note is wrapped in Unicode isolate marks, which keep its text direction from
        // disturbing the text around it.
        QCOMPARE(model.index(1, PartyEntriesModel::AmountColumn).data(RowRoles::SubText).toString(),
                 QChar(0x2068) + QStringLiteral("first") + QChar(0x2069));
        QCOMPARE(model.index(1, PartyEntriesModel::AmountColumn).data(RowRoles::Badge).toString(), QStringLiteral("↑"));

        Record s = SupplierRecord::make(QStringLiteral("S"), QString());
        SupplierRecord::addEntry(s, true, 70, QString(), now());
        PartyEntriesModel supplierEntries(s, PartyEntriesModel::Kind::Supplier, QStringLiteral("USD"));
        // The kind chooses the badge: a supplier payment gets a tick, while the customer charge
        // above gets an arrow.
        QCOMPARE(supplierEntries.index(0, 0).data(RowRoles::Badge).toString(), QStringLiteral("✓"));
    }

    // Values of the wrong type read as absent: the text "12" is not converted and gives 0, and
    // "none" gives no entries. Adding an entry then replaces both with proper values, 0 + 5 = 5.
    void readsLenientRecords()
    {
        Record odd = Json::object();
        odd["balance"] = "12";
        odd["transactions"] = "none";
        QCOMPARE(CustomerRecord::balanceOf(odd), 0.0);
        QVERIFY(!PartyTransaction::lastPaymentAt(odd));
        CustomerRecord::addEntry(odd, true, 5, QString(), now());
        QCOMPARE(odd["transactions"].size(), std::size_t(1));
        QCOMPARE(CustomerRecord::balanceOf(odd), 5.0);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(PartyRulesTest)
#include "test_party_rules.moc"
