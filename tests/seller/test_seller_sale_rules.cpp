// The rules of the cash register's sale: price tiers, the add sheet's typed
// price and quantity, stock beside the cart, line steps, the payment checks,
// return lines and the one-change-at-a-time turns.
#include "seller/seller_sale_cart.h"
#include "seller/seller_sale_payment.h"
#include "core/turns.h"
#include "support/test_platform.h"

#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The id doubles as the name, so two calls with the same id describe the same product. The three
// prices default to 15, which leaves tests that don't care about tiers with a single price.
SellerProduct product(const char* id, double available, double p1 = 15.0, double p2 = 15.0, double p3 = 15.0)
{
    SellerProduct p;
    p.id = p.name = QString::fromLatin1(id);
    p.code = QStringLiteral("C-") + p.id;
    p.price1 = p1;
    p.price2 = p2;
    p.price3 = p3;
    p.available = available;
    return p;
}

// Takes a turn and keeps it until release completes, logging both ends so a test can read the
// order. turns and log are references and must outlive the coroutine; name and release are taken
// by value, so they live in its frame.
QCoro::Task<> holdAndLog(Turns& turns, QStringList& log, QString name, Completer<bool> release)
{
    // The turn has to stay in a named local: it is held until the coroutine's end, so "ends" is
    // logged before the next waiter can start.
    auto turn = co_await turns.take();
    log << name + QStringLiteral(" starts");
    co_await release.future();
    log << name + QStringLiteral(" ends");
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after, which then runs once per row.
class SellerSaleRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tierChips_data()
    {
        QTest::addColumn<double>("p1");
        QTest::addColumn<double>("p2");
        QTest::addColumn<double>("p3");
        QTest::addColumn<QString>("chips");
        // A tier gets a chip only if its price isn't already shown: the second 10 repeats the
        // first, so tiers 1 and 3 remain.
        QTest::newRow("10/10/8") << 10.0 << 10.0 << 8.0 << "13";
        QTest::newRow("10/12/12") << 10.0 << 12.0 << 12.0 << "12";
        QTest::newRow("10/10/10") << 10.0 << 10.0 << 10.0 << "1";
        QTest::newRow("10/12/8") << 10.0 << 12.0 << 8.0 << "123";
        // The third price is compared with the first as well as with its neighbour: 10 differs
        // from 12 but repeats tier 1, so its chip is hidden.
        QTest::newRow("10/12/10") << 10.0 << 12.0 << 10.0 << "12";
    }
    void tierChips()
    {
        QFETCH(double, p1);
        QFETCH(double, p2);
        QFETCH(double, p3);
        QFETCH(QString, chips);
        const auto shown = SellerSaleCart::tierChips(product("A", 5, p1, p2, p3));
        QString got;
        // Turns the flags into the tier numbers that are shown, so true, false, true reads "13"
        // and a failing row names the chips it got.
        for (int i = 0; i < 3; ++i)
            if (shown[std::size_t(i)])
                got += QString::number(i + 1);
        QCOMPARE(got, chips);
    }

    void typedPriceAndQuantity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("price");     // -1: refused, the chosen price stays
        QTest::addColumn<double>("quantity");  // what the sheet adds
        // The same text is read in two ways: a price keeps its fraction, while a quantity drops
        // it, 9.5 becoming 9.
        QTest::newRow("9.5") << "9.5" << 9.5 << 9.0;
        QTest::newRow("decimal comma") << "9,5" << 9.5 << 9.0;
        QTest::newRow("Arabic-Indic digits") << "١٢" << 12.0 << 12.0;
        QTest::newRow("zero") << "0" << 0.0 << 0.0;
        // A negative price is refused, but the quantity comes back as -3 and not as the default 1;
        // it is add() that then ignores it.
        QTest::newRow("negative") << "-3" << -1.0 << -3.0;
        QTest::newRow("inf") << "inf" << -1.0 << 1.0;
        QTest::newRow("nan") << "nan" << -1.0 << 1.0;
        // 1e400 is more than a double can hold, so it counts as no number: no price, and the
        // default quantity of 1.
        QTest::newRow("beyond the limit") << "1e400" << -1.0 << 1.0;
        QTest::newRow("blank") << "  " << -1.0 << 1.0;
        QTest::newRow("letters") << "abc" << -1.0 << 1.0;
    }
    void typedPriceAndQuantity()
    {
        QFETCH(QString, text);
        QFETCH(double, price);
        QFETCH(double, quantity);
        const auto typed = SellerSaleCart::typedPrice(text);
        // -1 can stand for "refused" because negative prices are themselves refused, so it can't
        // be mistaken for an accepted one.
        QCOMPARE(typed.value_or(-1.0), price);
        QCOMPARE(SellerSaleCart::typedQuantity(text), quantity);
    }

    void addingRespectsWhatIsLeftBesideTheCart()
    {
        SellerSaleCart cart;
        const SellerProduct pen = product("Pen", 5, 10.0, 10.0, 8.0);
        QVERIFY(cart.canOpenSheet(pen));
        QCOMPARE(cart.add(pen, 0, QStringLiteral("3"), 10.0), SellerSaleCart::AddOutcome::Added);
        // 5 on hand less the 3 already in the cart. The product's own available stays 5; the cart
        // does the subtraction.
        QCOMPARE(cart.leftOf(pen), 2.0);
        // 3 more than the 2 left is refused and nothing changes.
        QCOMPARE(cart.add(pen, 3, QStringLiteral("3"), 8.0), SellerSaleCart::AddOutcome::OutOfStock);
        QCOMPARE(cart.lines()[0].qty, 3.0);
        // 2 more make the same line 5 at the new price; its maximum stays.
        QCOMPARE(cart.add(pen, 3, QStringLiteral("2"), 8.0), SellerSaleCart::AddOutcome::Added);
        QCOMPARE(cart.lines().size(), std::size_t(1));
        QCOMPARE(cart.lines()[0].qty, 5.0);
        // A line has one unit price, so the later 8 also replaces the 10 of the first three
        // pieces.
        QCOMPARE(cart.lines()[0].unitPrice, 8.0);
        // The maximum is the full 5 on hand, not the 2 that were left when the second add was
        // made.
        QCOMPARE(cart.lines()[0].maxQty, 5.0);
        QVERIFY(!cart.canOpenSheet(pen));
        // Nothing on hand at all: no sheet either.
        QVERIFY(!cart.canOpenSheet(product("Gone", 0)));
        QVERIFY(!cart.canOpenSheet(product("Owed", -2)));
    }

    void quantitiesBelowOneDoNothingAndBlankAddsOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("qty");  // 0: nothing added
        QTest::newRow("blank") << "" << 1.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("two") << "2" << 2.0;
        QTest::newRow("negative") << "-1" << 0.0;
    }
    void quantitiesBelowOneDoNothingAndBlankAddsOne()
    {
        QFETCH(QString, text);
        QFETCH(double, qty);
        SellerSaleCart cart;
        const auto outcome = cart.add(product("Pen", 5), 0, text, 15.0);
        QCOMPARE(outcome, qty > 0 ? SellerSaleCart::AddOutcome::Added : SellerSaleCart::AddOutcome::Ignored);
        QCOMPARE(cart.isEmpty(), qty == 0);
        // A refused quantity leaves no line, so lines()[0] may be read only when something was
        // added.
        if (qty > 0)
            QCOMPARE(cart.lines()[0].qty, qty);
    }

    void aPriceThatIsNoFiniteNumberNeverReachesTheCart()
    {
        SellerSaleCart cart;
        // Stock and quantity are fine here, so the price alone causes the refusal. NaN needs its
        // own case because every ordering comparison with it is false, and a plain "below zero"
        // test would let it through.
        for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -1.0})
            QCOMPARE(cart.add(product("Pen", 5), 0, QStringLiteral("1"), bad), SellerSaleCart::AddOutcome::Ignored);
        // 6e11 is finite and not negative, so it isn't ignored like the prices above; two pieces
        // would come to 1.2e12, and the answer is TooLarge.
        QCOMPARE(cart.add(product("Pen", 5), 0, QStringLiteral("2"), 6e11), SellerSaleCart::AddOutcome::TooLarge);
        QVERIFY(cart.isEmpty());
    }

    void stepsAndTotal()
    {
        SellerSaleCart cart;
        cart.add(product("Pen", 4), 0, QStringLiteral("3"), 15.0);
        QCOMPARE(cart.total(), 45.0);
        QVERIFY(cart.increase(0));
        QVERIFY(!cart.increase(0));  // stops at the line's maximum
        QCOMPARE(cart.lines()[0].qty, 4.0);
        QCOMPARE(cart.total(), 60.0);
        // Three steps take the line from 4 to 1 and it still exists; only the next one removes it.
        for (int i = 0; i < 3; ++i)
            cart.decrease(0);
        QCOMPARE(cart.lines()[0].qty, 1.0);
        cart.decrease(0);  // at 1 the line goes
        QVERIFY(cart.isEmpty());
        QCOMPARE(cart.total(), 0.0);
    }

    void saveChecks_data()
    {
        QTest::addColumn<int>("status");  // 0 paid, 1 partial, 2 debt
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("amount");
        QTest::newRow("partial abc") << 1 << "abc" << "Ali" << false << "paid_invalid" << 0.0;
        QTest::newRow("partial 0") << 1 << "0" << "Ali" << false << "paid_invalid" << 0.0;
        // The total is 100 in every row, and a partial payment must lie strictly between 0 and the
        // total: 99 passes, 100 does not.
        QTest::newRow("partial 100") << 1 << "100" << "Ali" << false << "paid_invalid" << 0.0;
        QTest::newRow("partial 99") << 1 << "99" << "Ali" << false << "" << 99.0;
        QTest::newRow("partial Arabic digits") << 1 << "٩٩" << "Ali" << false << "" << 99.0;
        QTest::newRow("partial 50 no name") << 1 << "50" << "" << false << "cust_required" << 0.0;
        // Both the amount and the name are wrong here; the amount is reported first.
        QTest::newRow("partial invalid no name") << 1 << "x" << "" << false << "paid_invalid" << 0.0;
        QTest::newRow("debt blank name") << 2 << "40" << "   " << false << "cust_required" << 0.0;
        // The typed 40 is ignored for a debt and 0 is stored, but a customer name is required.
        QTest::newRow("debt with name stores 0") << 2 << "40" << "Ali" << false << "" << 0.0;
        // A paid sale takes the whole total of 100 whatever the field says, and needs no name.
        QTest::newRow("paid no name") << 0 << "7" << "" << false << "" << 100.0;
        // The empty cart is reported ahead of the missing name.
        QTest::newRow("empty cart") << 2 << "x" << "" << true << "empty_err" << 0.0;
    }
    void saveChecks()
    {
        QFETCH(int, status);
        QFETCH(QString, paid);
        QFETCH(QString, name);
        QFETCH(bool, empty);
        QFETCH(QString, error);
        QFETCH(double, amount);
        const auto check = SellerSalePayment::check(empty, SellerPayStatus(status), paid, 100.0, name);
        QCOMPARE(check.errorKey, error);
        // paidAmount is compared only when the check passes, so the 0.0 in the failing rows is
        // just a filler.
        if (check.ok())
            QCOMPARE(check.paidAmount, amount);
    }

    void paidFieldAndSummaryFollowTheStatus()
    {
        QCOMPARE(SellerSalePayment::paidTextFor(SellerPayStatus::Paid, 100.0, QStringLiteral("7")), QStringLiteral("100"));
        QCOMPARE(SellerSalePayment::paidTextFor(SellerPayStatus::Debt, 100.0, QStringLiteral("7")), QStringLiteral("0"));
        // Partial keeps what was typed, even a 0 that check() would refuse on saving.
        QCOMPARE(SellerSalePayment::paidTextFor(SellerPayStatus::Partial, 100.0, QStringLiteral("0")),
                 QStringLiteral("0"));
        QCOMPARE(SellerSalePayment::paidShown(SellerPayStatus::Partial, QStringLiteral("abc"), 100.0), 0.0);
        QCOMPARE(SellerSalePayment::remaining(SellerPayStatus::Partial, QStringLiteral("30"), 100.0), 70.0);
        // Paying 130 of 100 leaves 0 and not -30.
        QCOMPARE(SellerSalePayment::remaining(SellerPayStatus::Partial, QStringLiteral("130"), 100.0), 0.0);
        QCOMPARE(SellerSalePayment::remaining(SellerPayStatus::Debt, QStringLiteral("30"), 100.0), 100.0);
    }

    void returnLinesAndInvoiceTexts()
    {
        SellerInvoiceLite invoice;
        invoice.id = QStringLiteral("1714550000000000");
        invoice.date = QStringLiteral("2024-05-01T10:15:30.250");
        SellerSaleLine item;
        item.productId = item.name = QStringLiteral("Pen");
        item.qty = 2;
        item.unitPrice = 5;
        item.maxQty = 1;  // one of two already came back
        invoice.items = {item};
        const auto lines = SellerSalePayment::returnLines(invoice);
        QCOMPARE(lines.size(), std::size_t(1));
        // A return starts with nothing chosen, whatever was sold; the quantity is raised from 0 up
        // to maxQty.
        QCOMPARE(lines[0].qty, 0.0);
        QCOMPARE(lines[0].maxQty, 1.0);
        QCOMPARE(lines[0].unitPrice, 5.0);
        // Lines still at 0 are left out, so an untouched return takes nothing back.
        QVERIFY(SellerSalePayment::takenBack(lines).empty());
        QCOMPARE(SellerSalePayment::invoiceTitle(invoice), QStringLiteral("#1714550000000000"));
        invoice.invoiceName = QStringLiteral("Ali");
        QCOMPARE(SellerSalePayment::invoiceTitle(invoice), QStringLiteral("Ali"));
        QCOMPARE(SellerSalePayment::invoiceDay(invoice.date), QStringLiteral("2024-05-01"));
    }

    void failuresReadAsTheirText()
    {
        auto keyOf = [](const ServiceOutcome<>& outcome) { return SellerSalePayment::failureKey(outcome); };
        QCOMPARE(keyOf(SellerRefusal::outcome(SellerRefusal::kAlreadyReturned)), QStringLiteral("already_returned"));
        QCOMPARE(keyOf(SellerRefusal::outcome(SellerRefusal::kUnreadable)), QStringLiteral("unreadable"));
        // The key follows the kind of failure; the detail text "disk" doesn't show up in it.
        QCOMPARE(keyOf(ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, QStringLiteral("disk"))),
                 QStringLiteral("store_failed"));
    }

    void turnsRunOneAfterTheOther()
    {
        Turns turns;
        QStringList log;
        Completer<bool> pullDone;
        Completer<bool> saleDone;
        // The completers are passed by value, yet completing the test's own copy below releases
        // the coroutine, so copies must share their state.
        auto pull = holdAndLog(turns, log, QStringLiteral("pull"), pullDone);
        auto sale = holdAndLog(turns, log, QStringLiteral("sale"), saleDone);
        // Gives the sale a chance to run; without this, its absence from the log would prove
        // little.
        QCoreApplication::processEvents();
        QCOMPARE(log, QStringList{QStringLiteral("pull starts")});
        pullDone.complete(true);
        // The waiting sale may resume only through the event loop, so the test polls until its
        // line arrives.
        QTRY_COMPARE(log.size(), 3);
        QCOMPARE(log, (QStringList{QStringLiteral("pull starts"), QStringLiteral("pull ends"),
                                   QStringLiteral("sale starts")}));
        // The turn has passed straight to the sale, which holds it until saleDone completes.
        QVERIFY(turns.busy());
        saleDone.complete(true);
        // Waiting here lets the sale finish while turns and log, which it refers to, still exist.
        QTRY_VERIFY(!turns.busy());
    }
};

// Supplies main() with an application object, which processEvents() and the QTRY macros rely on.
QTEST_MAIN(SellerSaleRulesTest)
#include "test_seller_sale_rules.moc"
