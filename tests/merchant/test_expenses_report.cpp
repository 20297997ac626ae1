// Shop expenses and the period report: categories, amounts, dates, the
// periods against a set clock, profit, debts and what each role sees.
#include "merchant/expense_list_model.h"
#include "core/local_day.h"
#include "merchant/merchant_expense.h"
#include "merchant/period_report.h"
#include "kit/row_roles.h"

#include <QTest>

using namespace ledgio;

namespace {

Record sale(double total, const std::string& date, Json items = Json::array())
{
    Record s = Json::object();
    s["total"] = total;
    s["date"] = date;
    s["items"] = std::move(items);
    return s;
}

// Without a price the key is left out rather than set to null, which is how figures() reaches the
// fallback to the product's own sell price.
Json line(const std::string& name, double qty, std::optional<double> price)
{
    Json l = Json::object();
    l["name"] = name;
    l["qty"] = qty;
    if (price)
        l["price"] = *price;
    return l;
}

Record product(const std::string& name, double buy, double sell, const char* status = nullptr)
{
    Record p = Json::object();
    p["name"] = name;
    p["buyPrice"] = buy;
    p["sellPrice"] = sell;
    if (status)
        p["status"] = status;
    return p;
}

}  // namespace

// Calls that depend on the current day get m_now, so the expected dates hold whenever the tests
// run. Qt Test pairs a slot with the one of the same name ending in _data and runs it once per
// row.
class ExpensesReportTest : public QObject
{
    Q_OBJECT

    // Wednesday 14 May 2025, 15:30 local time.
    const DateTime m_now = DateTime::fromLocalParts(2025, 5, 14, 15, 30);

private Q_SLOTS:
    void categories()
    {
        QStringList keys;
        for (const auto& category : MerchantExpense::categories())
            keys << category.key;
        QCOMPARE(keys, (QStringList{"rent", "utilities", "maintenance", "salaries", "other"}));

        // A null argument gives a record with no category key at all, not one that holds a null.
        auto withCategory = [](Json category) {
            Record e = Json::object();
            if (!category.is_null())
                e["category"] = category;
            return e;
        };
        QCOMPARE(MerchantExpense::labelKeyOf(withCategory("salaries")), QStringLiteral("salary"));
        QCOMPARE(MerchantExpense::labelKeyOf(withCategory(nullptr)), QStringLiteral("other"));
        QCOMPARE(MerchantExpense::labelKeyOf(withCategory("travel")), QStringLiteral("travel"));
        // A category outside the known five keeps its own text as label, but the edit side falls
        // back to other, a key that categories() does offer.
        QCOMPARE(MerchantExpense::editCategoryOf(withCategory("travel")), QStringLiteral("other"));
        QCOMPARE(MerchantExpense::editCategoryOf(withCategory("salaries")), QStringLiteral("salaries"));
        QCOMPARE(MerchantExpense::editCategoryOf(withCategory(nullptr)), QStringLiteral("other"));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        QTest::newRow("blanks around") << " 12.5 " << 12.5;
        QTest::newRow("words") << "abc" << 0.0;
        QTest::newRow("negative") << "-40" << -40.0;
        // Number parsers commonly accept inf, and one infinite amount would spoil each total it
        // enters, so it has to read as 0.
        QTest::newRow("infinity") << "inf" << 0.0;
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٢٫٥") << 12.5;
        QTest::newRow("beyond the limit") << "1e12" << 0.0;
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(double, stored);
        QCOMPARE(MerchantExpense::readAmount(text), stored);
    }

    void recordsAndEdits()
    {
        const DateTime day = localMidnight(QDate(2024, 3, 5));
        Record e = MerchantExpense::make(QStringLiteral(" "), 25, QStringLiteral("rent"), day);
        // Comparing the dumped text fixes the key order as well as the values. 25 appears as 25.0
        // because the amount is stored as a double, and the date carries no zone mark, being local
        // time.
        QCOMPARE(dumpJson(e), std::string(R"({"title":" ","amount":25.0,"category":"rent","date":"2024-03-05T00:00:00.000"})"));
        QCOMPARE(MerchantExpense::amountFieldText(e), QStringLiteral("25"));
        QCOMPARE(MerchantExpense::amountFieldText(Json::object()), QStringLiteral("0"));
        QCOMPARE(MerchantExpense::listDate(e), QStringLiteral("05/03/2024"));

        Record old = Json::object();
        old["id"] = "x";
        old["amount"] = 9;
        old["date"] = "garbage";
        old["extra"] = true;
        QCOMPARE(MerchantExpense::listDate(old), QStringLiteral("—"));
        MerchantExpense::apply(old, QStringLiteral("Bill"), 12.5, QStringLiteral("other"), day);
        // Keys already present keep their place, so amount and date are overwritten where they
        // stand, while the missing title and category go to the end in that order. id and extra
        // survive: an edit must not drop keys it does not know.
        QCOMPARE(dumpJson(old), std::string(R"({"id":"x","amount":12.5,"date":"2024-03-05T00:00:00.000","extra":true,"title":"Bill","category":"other"})"));

        RecordList list = {e, old, MerchantExpense::make(QStringLiteral("c"), -5, QStringLiteral("rent"), day)};
        QCOMPARE(MerchantExpense::total(list), 32.5);
    }

    void pickableDays()
    {
        QCOMPARE(MerchantExpense::firstPickableDay(), QDate(2020, 1, 1));
        // The last day is that of the given moment, so 15:30 on 14 May still allows the 14th but
        // nothing later.
        QCOMPARE(MerchantExpense::lastPickableDay(m_now), QDate(2025, 5, 14));
    }

    void expenseRows()
    {
        RecordList list = {MerchantExpense::make(QStringLiteral("Rent"), 100, QStringLiteral("salaries"),
                                                 localMidnight(QDate(2024, 3, 5)))};
        ExpenseListModel model(list, QStringLiteral("en"), QStringLiteral("USD"));
        QCOMPARE(model.index(0, ExpenseListModel::CategoryColumn).data(RowRoles::Tag).toString(), QStringLiteral("Salary"));
        QCOMPARE(model.index(0, ExpenseListModel::AmountColumn).data().toString(), QStringLiteral("100 USD"));
        QCOMPARE(model.headerData(ExpenseListModel::AmountColumn, Qt::Horizontal).toString(), QStringLiteral("Amount (USD)"));
        QCOMPARE(model.total(), 100.0);
    }

    void periodStarts_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("start");  // "" for none
        QTest::newRow("daily") << "daily" << "2025-05-14T00:00:00.000";
        // Today and the six days before it make seven: 14 - 6 = 8. The weekly branch of
        // periodStarts() measures from midnight instead, so there this text only has to be
        // non-empty.
        QTest::newRow("weekly") << "weekly" << "2025-05-08T00:00:00.000";
        QTest::newRow("monthly") << "monthly" << "2025-05-01T00:00:00.000";
        QTest::newRow("yearly") << "yearly" << "2025-01-01T00:00:00.000";
        QTest::newRow("all") << "all" << "";
        // An unknown period is treated like all: no start, hence no limit.
        QTest::newRow("unknown") << "hourly" << "";
    }
    void periodStarts()
    {
        QFETCH(QString, period);
        QFETCH(QString, start);
        const auto got = PeriodReport::periodStart(period, m_now);
        if (start.isEmpty()) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        if (period == QLatin1String("weekly")) {
            // A fixed 144 hours before today's midnight, not six calendar days.
            const auto midnight = PeriodReport::periodStart(QStringLiteral("daily"), m_now);
            // Where the clocks change within those six days, the start does not fall on a local
            // midnight, so a comparison with the date text would fail there.
            QCOMPARE(midnight->microsSinceEpoch() - got->microsSinceEpoch(), 144LL * 3'600'000'000LL);
        } else {
            QCOMPARE(toQString(got->toIso()), start);
        }
    }

    void periodMembership_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("inside");
        QTest::newRow("yesterday 23:59 outside daily") << "2025-05-13T23:59:00" << "daily" << false;
        QTest::newRow("yesterday 23:59 inside weekly") << "2025-05-13T23:59:00" << "weekly" << true;
        QTest::newRow("today 00:00 inside daily") << "2025-05-14T00:00:00" << "daily" << true;
        // Only the start bounds a period. A record dated after the set clock still counts.
        QTest::newRow("tomorrow inside daily") << "2025-05-15" << "daily" << true;
        // A date that cannot be read fails against a start, but passes when there is none to
        // compare with.
        QTest::newRow("unreadable outside daily") << "soon" << "daily" << false;
        QTest::newRow("unreadable inside all") << "soon" << "all" << true;
        QTest::newRow("last year outside yearly") << "2024-12-31T23:59:59.999999" << "yearly" << false;
        // Midnight UTC falls on 13 or 14 May locally, depending on the zone. Both lie well after 1
        // May, so the row holds in every time zone.
        QTest::newRow("zone-marked time compared as instant") << "2025-05-14T00:00:00Z" << "monthly" << true;
    }
    void periodMembership()
    {
        QFETCH(QString, date);
        QFETCH(QString, period);
        QFETCH(bool, inside);
        Record r = Json::object();
        r["date"] = toStd(date);
        QCOMPARE(PeriodReport::inPeriod(r, PeriodReport::periodStart(period, m_now)), inside);
    }

    void figures()
    {
        // Dated inside the period so that only its status can keep it out; if it were counted, its
        // 1000 would stand out in the sales total.
        Record trashed = sale(1000, "2025-05-14T10:00:00");
        trashed["status"] = "trashed";
        Record modified = sale(50, "2025-05-14T10:00:00", Json::array({line("Pen", 2, std::nullopt)}));
        modified["status"] = "modified";
        modified["paymentStatus"] = "partial";  // no paidAmount: all of it is owed
        Record debt = sale(30, "2025-05-14T11:00:00", Json::array({line("Mystery", 3, 10.0)}));
        debt["paymentStatus"] = "debt";
        // The 1.9 counts as 1 in the profit: (20 - 5) x 1 = 15, where the full quantity would give
        // 28.5.
        Record partial = sale(40, "2025-05-14T12:00:00", Json::array({line("Pen", 1.9, 20.0)}));
        partial["paymentStatus"] = "layaway";  // counts like partial
        partial["paidAmount"] = 15;
        Record old = sale(500, "2025-04-01T12:00:00", Json::array({line("Old", 1, 10.0)}));
        Record undated = sale(7, "", Json::array({line("Pen", 1, 25.0)}));
        undated.erase("date");

        const RecordList sales = {trashed, modified, debt, partial, old, undated};
        // With two products of one name the later one supplies the prices, yet both count as
        // products. The deleted one is left out of the count, giving 2.
        const RecordList products = {product("Pen", 4, 99), product("Pen", 5, 25), product("Old", 12, 0, "deleted")};
        Record rent = Json::object();
        rent["amount"] = 100.0;
        rent["date"] = "2025-05-14T08:00:00";
        Record oldRent = rent;
        oldRent["date"] = "2025-01-01T08:00:00";
        const RecordList expenses = {rent, oldRent};

        const auto daily = PeriodReport::compute(sales, expenses, products, QStringLiteral("daily"), m_now);
        QCOMPARE(daily.totalSales, 120.0);
        // Owed per sale: the whole 50, the whole 30, and 40 - 15 = 25. The 15 paid is the rest of
        // the 120.
        QCOMPARE(daily.debts, 50.0 + 30.0 + 25.0);
        QCOMPARE(daily.totalPaid, 15.0);
        // Pen without a price at the later sell price 25, cost 5: 2 x 20;
        // the unknown product is all profit: 3 x 10; Pen at 20, qty 1: 15.
        QCOMPARE(daily.profit, 40.0 + 30.0 + 15.0);
        QCOMPARE(daily.expenses, 100.0);
        QCOMPARE(daily.netProfit, -15.0);
        QCOMPARE(daily.invoices, 3);
        QCOMPARE(daily.products, 2);

        const auto all = PeriodReport::compute(sales, expenses, products, QStringLiteral("all"), m_now);
        // The three of today plus the April sale and the undated one, which is why the total grows
        // to 120 + 500 + 7 = 627.
        QCOMPARE(all.invoices, 5);
        QCOMPARE(all.totalSales, 627.0);
        // The deleted product still gives its buy price: 10 - 12.
        QCOMPARE(all.profit, 85.0 - 2.0 + 20.0);
        QCOMPARE(all.expenses, 200.0);
        QCOMPARE(all.products, 2);

        const auto empty = PeriodReport::compute({}, {}, products, QStringLiteral("weekly"), m_now);
        QCOMPARE(empty.totalSales, 0.0);
        // The product count comes from the product list alone, so a period without sales does not
        // change it.
        QCOMPARE(empty.products, 2);
    }

    void roleMasks()
    {
        QVERIFY(PeriodReport::showsProfit(UserRole::Owner));
        QVERIFY(PeriodReport::showsExpenses(UserRole::Owner));
        // The supervisor is the case that keeps the two questions apart: expenses are shown,
        // profit is not, so one flag could not answer both.
        QVERIFY(!PeriodReport::showsProfit(UserRole::Supervisor));
        QVERIFY(PeriodReport::showsExpenses(UserRole::Supervisor));
        QVERIFY(!PeriodReport::showsProfit(UserRole::Employee));
        QVERIFY(!PeriodReport::showsExpenses(UserRole::Employee));
    }
};

// Runs without a GUI application, which is enough to read the model through its roles. The moc
// include below is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(ExpensesReportTest)
#include "test_expenses_report.moc"
