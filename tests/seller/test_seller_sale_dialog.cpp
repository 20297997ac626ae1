// The seller's sale dialog driven through its widgets over a fake source:
// search, scanning, tiers, the cart, payment, returns and saving.
#include "core/completer.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/theme.h"
#include "kit/barcode_wedge_listener.h"
#include "kit/desktop_window_close_button.h"
#include "kit/elided_label.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "seller/screens/seller_sale_dialog.h"
#include "core/turns.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <map>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The name is in #AARRGGBB form because the tests look for this exact text inside the snack's
// style sheet. Both constants are worked out before main runs, so reading a theme colour must not
// need an application object.
const QString kRed = LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb);
const QString kGreen = LedgioTheme::colour(ColourRole::Success).name(QColor::HexArgb);

// Builds a product whose id and name are the same text, so tests can use the name wherever a
// product id is compared. A negative second or third price means "same as the first": 5, 10, 10, 8
// gives tiers 10, 10 and 8, while passing 15 alone gives 15 three times. A tier of 0 is kept as 0,
// since only values below zero fall back.
SellerProduct product(const char* name, const char* code, double available, double p1, double p2 = -1,
                      double p3 = -1)
{
    SellerProduct p;
    p.id = p.name = QString::fromUtf8(name);
    p.code = QString::fromUtf8(code);
    p.available = available;
    p.price1 = p1;
    p.price2 = p2 < 0 ? p1 : p2;
    p.price3 = p3 < 0 ? p1 : p3;
    return p;
}

// What the dialog handed over for one sale, copied out of the SellerSale so that tests can read it
// after the dialog is gone. recordSale() fills it by position, so the order of the members must
// match the braces there.
struct RecordedSale
{
    QString name;
    QString phone;
    std::vector<SellerSaleLine> lines;
    SellerPayMethod method;
    QString note;
    double paid;
    SellerPayStatus status;
};

// The same for a return, filled by position in recordReturn(). It exists only for returns the fake
// accepted.
struct RecordedReturn
{
    QString saleId;
    std::vector<SellerSaleLine> lines;
    QString note;
};

// A source over lists in memory; searches may be held back per query, and
// a sale or return may wait or fail.
class FakeSellerSource : public SellerDataSource
{
public:
    // Searches read this list at the time they are answered. Tests replace or extend it before
    // open(), because the dialog searches with blank text as soon as it opens.
    std::vector<SellerProduct> products;
    // An entry under a query, as typed, makes that search wait until the entry is completed. A map
    // keeps its elements in place when others are added, so a search that waits on one is not
    // disturbed by a later insertion.
    std::map<QString, Completer<bool>> heldSearches;
    // The queries in the order they arrived, noted before a search can be held back. Comparing the
    // size with answeredSearches tells whether a search is still outstanding.
    QStringList searches;
    // What a customer already owes, by trimmed name. A name that is not here owes 0.
    std::map<QString, double> credits;
    // The same list is given whatever seller is asked for. An accepted return lowers maxQty in it,
    // so the next asking shows less left to return.
    std::vector<SellerInvoiceLite> invoices;
    int invoiceAsks = 0;
    int answeredSearches = 0;
    // Holds each sale the dialog asked to have recorded, refused ones too. Its size therefore
    // counts requests, which is how the tests catch a second request after a failure or a double
    // click.
    std::vector<RecordedSale> sales;
    std::vector<RecordedReturn> returns;
    // Unset, a sale is answered at once. Once emplaced, recordSale() waits for it after noting the
    // sale, which lets a test look at the dialog while the save is in progress.
    std::optional<Completer<bool>> saleGate;
    // Null means the sale succeeds; otherwise it is the refusal code that recordSale() answers
    // with. returnFailure works the same way for returns.
    const char* saleFailure = nullptr;
    const char* returnFailure = nullptr;

    QString dbName() const override { return QStringLiteral("ledgio"); }
    QCoro::Task<ServiceOutcome<SellerBrand>> brand() override { co_return ServiceOutcome<SellerBrand>::done({}); }
    QCoro::Task<ServiceOutcome<std::vector<SellerProduct>>> searchProducts(QString query) override
    {
        // Noted before the wait, so a query that is held back still counts as asked.
        searches << query;
        if (auto held = heldSearches.find(query); held != heldSearches.end())
            co_await held->second.future();
        // The asker goes on with the answer as soon as this returns.
        ++answeredSearches;
        // Blank text keeps all products, the sold-out ones too. Otherwise the text may sit
        // anywhere in the name or the code, in either case, so "abc12" finds the product with the
        // code ABC123.
        const QString key = query.trimmed().toLower();
        std::vector<SellerProduct> found;
        for (const SellerProduct& p : products)
            if (key.isEmpty() || p.name.toLower().contains(key) || p.code.toLower().contains(key))
                found.push_back(p);
        co_return ServiceOutcome<std::vector<SellerProduct>>::done(std::move(found));
    }
    QCoro::Task<ServiceOutcome<std::vector<SellerCustomerLite>>> customers() override
    {
        co_return ServiceOutcome<std::vector<SellerCustomerLite>>::done({});
    }
    QCoro::Task<ServiceOutcome<double>> oldCreditFor(QString name, QString) override
    {
        // Only the name decides; the second argument is ignored. A missing name answers 0.0 as a
        // success, not as a failure.
        const auto it = credits.find(name.trimmed());
        co_return ServiceOutcome<double>::done(it == credits.end() ? 0.0 : it->second);
    }
    QCoro::Task<ServiceOutcome<>> recordSale(SellerSale sale) override
    {
        // The sale is noted before the gate and before the failure, so a sale that waits or is
        // refused is already in the list. Moving this line down would hide repeated requests from
        // the tests that count them.
        sales.push_back({sale.customerName, sale.customerPhone, sale.lines, sale.method, sale.note, sale.paidAmount,
                         sale.status});
        if (saleGate)
            co_await saleGate->future();
        if (saleFailure)
            co_return SellerRefusal::outcome(saleFailure);
        co_return ServiceOutcome<>::done();
    }
    QCoro::Task<ServiceOutcome<>> recordReturn(SellerReturn entry) override
    {
        // Unlike a sale, a refused return is not noted and leaves the invoices as they were, so an
        // empty list of returns means that none was accepted.
        if (returnFailure)
            co_return SellerRefusal::outcome(returnFailure);
        returns.push_back({entry.saleId, entry.lines, entry.note});
        // What is left to return of the sale goes down, as the real sources do.
        for (auto& invoice : invoices) {
            if (invoice.id != entry.saleId)
                continue;
            // With 2 left to return and 1 taken back, maxQty becomes 1, and the sheet opened from
            // the next answer offers at most 1. Lines are matched by product id, which these tests
            // set to the product's name.
            for (auto& item : invoice.items)
                for (const auto& line : entry.lines)
                    if (line.productId == item.productId)
                        item.maxQty -= line.qty;
        }
        co_return ServiceOutcome<>::done();
    }
    QCoro::Task<ServiceOutcome<std::vector<SellerInvoiceLite>>> recentSellerInvoices(QString) override
    {
        // Lets a test see that the dialog asked again after a return, apart from what the answer
        // contained.
        ++invoiceAsks;
        // A copy: the member itself stays.
        co_return ServiceOutcome<std::vector<SellerInvoiceLite>>::done(invoices);
    }
    QCoro::Task<ServiceOutcome<SellerDayTotals>> totalsForSeller(QString, DateTime) override
    {
        co_return ServiceOutcome<SellerDayTotals>::done({});
    }
};

}  // namespace

// Each test gets a fresh window, source and Turns from init(), calls open(), and then works on the
// dialog through its widgets, found by object name. Results are read from three places: the cart,
// what FakeSellerSource noted, and the snack in the window. Much of the dialog's work runs in
// coroutines, so a check on something that arrives later uses a QTRY macro, which keeps the event
// loop running until it holds or time runs out.
class SellerSaleDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The dialog, its sheets, its questions and the snacks all live inside this window, so lookups
    // start here. It must be shown before a test begins, since a child of a hidden window never
    // counts as visible.
    std::unique_ptr<QWidget> m_window;
    // Shared with the dialog. Tests may change its lists while the dialog is open, and can read
    // the noted sales after it has closed.
    std::shared_ptr<FakeSellerSource> m_source;
    // The dialog gets a bare pointer to this, so it has to outlive the dialog and a sale still
    // waiting for its turn. init() replaces it only after cleanup() has taken the old window down.
    std::unique_ptr<Turns> m_turns;
    // Counts calls of the callback given to show(). The tests expect one for a recorded sale or
    // return and none for a refused one.
    int m_changes = 0;
    // Becomes null by itself when the dialog is deleted. Tests that wait for the dialog to close
    // therefore ask the window for it instead of using this pointer.
    QPointer<SellerSaleDialog> m_dialog;

    // Starts the dialog without waiting for the task that show() returns, so the test can go on
    // while the dialog is open. Calling it again after a close points m_dialog at the new dialog.
    SellerSaleDialog* open(const QString& language = QStringLiteral("en"))
    {
        detached(SellerSaleDialog::show(m_window.get(), QStringLiteral("USD"), m_source, language,
                                        [this] { ++m_changes; }, QStringLiteral("17"), QStringLiteral("Sara"),
                                        m_turns.get()));
        // Lets pending work run so that the dialog is in the window before it is looked up.
        QCoreApplication::processEvents();
        m_dialog = m_window->findChild<SellerSaleDialog*>();
        return m_dialog;
    }
    // Returns the first widget of that name whether or not it is shown, and null when there is
    // none. It suits checks that something does not exist, and widgets on a tab that is not in
    // front.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }
    // Skips hidden widgets. A name can occur more than once, for instance once per cart line, and
    // a widget on a tab at the back is not visible, so this returns what a user could act on, or
    // null.
    template <typename T = QWidget>
    T* visible(const QString& name) const
    {
        for (T* widget : m_window->findChildren<T*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Sends a real mouse click to the visible button of that name. A failed check inside returns
    // from this helper only: the test is marked as failed but runs on with its next line.
    void click(const QString& name)
    {
        auto* button = visible<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Null means that no add sheet is open, so the tests use the result as a yes or no.
    QWidget* addSheet() const { return find(QStringLiteral("saleAddSheet")); }
    // Types `text` into the search field and opens the sheet of the first result.
    void openSheetFor(const QString& text)
    {
        // Typing goes key by key, as a user would, so a word can cause several searches on its way
        // to the last one.
        m_dialog->searchField()->clear();
        QTest::keyClicks(m_dialog->searchField(), text);
        QTRY_VERIFY(m_dialog->resultsView()->model()->rowCount() > 0);
        auto* view = m_dialog->resultsView();
        // The signal is emitted directly instead of clicking on the row, so the step does not
        // depend on where the row lies or on its enabled flag.
        Q_EMIT view->clicked(view->model()->index(0, 0));
        QCoreApplication::processEvents();
    }
    void setField(const QString& name, const QString& text)
    {
        auto* field = visible<QLineEdit>(name);
        QVERIFY2(field, qPrintable(name));
        // Selecting first makes the typed text replace the old one. An empty text types no key at
        // all, so the field keeps what it had; a test that wants it blank has to press Backspace
        // or call clear().
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Puts `qty` of the first product matching `text` in the cart at its first price.
    void addToCart(const QString& text, const QString& qty)
    {
        // Waits for the sheet to open and then to close again, so on return the line is in the
        // cart. The quantity must fit what is still on hand, otherwise the sheet stays open and
        // the last check fails. An earlier line of the same product grows instead of a second one
        // being added.
        openSheetFor(text);
        QTRY_VERIFY(addSheet());
        auto* field = find<QLineEdit>(QStringLiteral("saleQtyInput"));
        field->setText(qty);
        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
    }
    // Compares equal to an empty text when no message is showing, which one test uses to check
    // that nothing was said.
    QString snack() const { return snackTextIn(m_window.get()); }
    // The tests use 1 for payment, 2 for recent invoices and returns, and 3 for the note. Widgets
    // on a tab count as visible only after switching to it.
    void goToTab(int index)
    {
        find<QTabWidget>(QStringLiteral("saleTabs"))->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // One platform serves all tests of the class; it has to exist before the first window is made
    // in init().
    void initTestCase() { m_platform = std::make_unique<TestPlatform>(); }
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        // Must come before open(), because visible(), focus and the pixel checks need a window
        // that is really on screen.
        showExposed(m_window.get());
        m_source = std::make_shared<FakeSellerSource>();
        // The three products cover the cases the tests need: Pen has 5 on hand and a second price
        // equal to its first, with only the third different; Book has one price and 9 on hand; Ink
        // is sold out.
        m_source->products = {product("Pen", "ABC123", 5, 10, 10, 8), product("Book", "B-1", 9, 15),
                              product("Ink", "I-9", 0, 3)};
        m_turns = std::make_unique<Turns>();
        m_changes = 0;
    }
    void cleanup()
    {
        // The window goes first and the events it leaves behind are run at once, while the source
        // and the Turns of this test still exist. init() replaces those two only afterwards.
        m_window.reset();
        QCoreApplication::processEvents();
    }
    void cleanupTestCase() { m_platform.reset(); }

    void theDetailsTabShowsItsPieces()
    {
        open();
        QVERIFY(m_dialog);
        QCOMPARE(find<QLabel>(QStringLiteral("saleTitle"))->text(), QStringLiteral("New sale invoice"));
        auto* tabs = find<QTabWidget>(QStringLiteral("saleTabs"));
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Payment"));
        QVERIFY(visible(QStringLiteral("emptyCart")));
        // Whole totals are written without cents, here "0 USD", and wrapped in isolating marks so
        // that they read left to right in Arabic too. The expected text has to carry the same
        // marks.
        QCOMPARE(find<QLabel>(QStringLiteral("saleTotal"))->text(), isolatedLtr(QStringLiteral("0 USD")));
        // Blank text: the box is hidden though every product is at hand.
        QTRY_COMPARE(m_dialog->resultsView()->model()->rowCount(), 3);
        // The rows are already loaded at this point, so the box is hidden because of the blank
        // text and not because there is nothing to show.
        QVERIFY(!find(QStringLiteral("resultsBox"))->isVisible());
        QTest::keyClicks(m_dialog->searchField(), QStringLiteral("zzz"));
        // "zzz" is in no name or code of the three products, so the box opens with its "no
        // products" message in place of rows.
        QTRY_VERIFY(visible(QStringLiteral("noProducts")));
        QVERIFY(find(QStringLiteral("resultsBox"))->maximumHeight() <= 240);
        m_dialog->searchField()->clear();
        QTest::keyClicks(m_dialog->searchField(), QStringLiteral("ink"));
        QTRY_COMPARE(m_dialog->resultsView()->model()->rowCount(), 1);
        // Out of stock: shown, but it cannot be chosen.
        QVERIFY(!(m_dialog->resultsView()->model()->flags(m_dialog->resultsView()->model()->index(0, 0))
                  & Qt::ItemIsEnabled));
        QVERIFY(m_dialog->resultsView()->model()->index(0, 0).data().toString().contains(QStringLiteral("Available: ")));
        // It reads greyed, as a disabled row: none of its text in the dark of a product that can be sold.
        QWidget* rows = m_dialog->resultsView()->viewport();
        // The list is painted some time after the model changes, so the first look at its pixels
        // waits. Once the grey text is there, the next check can ask at once that the normal text
        // colour is absent.
        QTRY_VERIFY(pixelsNear(rows, LedgioTheme::colour(ColourRole::MutedText), 20) > 0);
        QCOMPARE(pixelsNear(rows, m_dialog->resultsView()->palette().color(QPalette::Active, QPalette::Text), 20), 0);
        // With the keyboard on it, the list shows the focus ring.
        QCOMPARE(pixelsNear(m_dialog->resultsView(), LedgioTheme::colour(ColourRole::FocusRing), 20), 0);
        // The ring is checked as absent before this and present after it, so the pixels found
        // belong to the focus and not to something else drawn in that colour.
        m_dialog->resultsView()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_dialog->resultsView()->hasFocus());
        QVERIFY(pixelsNear(m_dialog->resultsView(), LedgioTheme::colour(ColourRole::FocusRing), 20) > 0);
    }

    void tierChipsAndTypedPrices_data()
    {
        // An empty text leaves the chip's price in place, while "0" is a real price of nothing.
        // The two rows keep those cases apart.
        QTest::addColumn<QString>("typed");  // after clicking chip 3; "" types nothing
        QTest::addColumn<double>("price");
        QTest::newRow("chip 3") << "" << 8.0;
        QTest::newRow("typed 9.5") << "9.5" << 9.5;
        QTest::newRow("typed 0") << "0" << 0.0;
    }
    void tierChipsAndTypedPrices()
    {
        QFETCH(QString, typed);
        QFETCH(double, price);
        open();
        openSheetFor(QStringLiteral("pen"));
        QTRY_VERIFY(addSheet());
        // Pen's prices are 10, 10 and 8. The second repeats the first, so no chip is expected for
        // it, and the chips keep the numbers 1 and 3 instead of being counted anew.
        QVERIFY(find(QStringLiteral("tierChip1")) && find(QStringLiteral("tierChip3")));
        QVERIFY(!find(QStringLiteral("tierChip2")));
        auto* priceField = find<QLineEdit>(QStringLiteral("salePriceInput"));
        // The field opens with the first price, written with two decimals.
        QCOMPARE(priceField->text(), QStringLiteral("10.00"));
        click(QStringLiteral("tierChip3"));
        QCOMPARE(priceField->text(), QStringLiteral("8.00"));
        if (!typed.isEmpty()) {
            // Without the selection the typed digits would join the "8.00" that the chip put
            // there.
            priceField->selectAll();
            QTest::keyClicks(priceField, typed);
        }
        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
        QCOMPARE(m_dialog->cart().lines().size(), std::size_t(1));
        QCOMPARE(m_dialog->cart().lines()[0].unitPrice, price);
        // The search starts afresh after an addition.
        QCOMPARE(m_dialog->searchField()->text(), QString());
        // Clearing the field has to search again with blank text, otherwise the rows of the last
        // word would remain in the list.
        QCOMPARE(m_source->searches.last(), QString());
    }

    // A typed price is taken whole or not at all: refused, its reason shows
    // under it and nothing can be added, neither the chosen price nor what
    // an earlier keystroke read.
    void aRefusedPriceAddsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        // The problem travels through the data table as an int and is turned back into the enum
        // where the expected message is made.
        QTest::addColumn<int>("problem");
        QTest::newRow("negative") << "-3" << int(NumberProblem::Negative);
        QTest::newRow("inf") << "inf" << int(NumberProblem::NotANumber);
        // Exponent notation is refused as text that is no number, although the same amount written
        // out in digits, in the next row, is refused as too large.
        QTest::newRow("an exponent") << "1e13" << int(NumberProblem::NotANumber);
        QTest::newRow("too large") << "10000000000000" << int(NumberProblem::TooLarge);
        QTest::newRow("letters") << "abc" << int(NumberProblem::NotANumber);
        QTest::newRow("blank") << "" << int(NumberProblem::Blank);
    }
    void aRefusedPriceAddsNothing()
    {
        QFETCH(QString, typed);
        QFETCH(int, problem);
        open();
        openSheetFor(QStringLiteral("pen"));
        QTRY_VERIFY(addSheet());
        auto* price = find<QLineEdit>(QStringLiteral("salePriceInput"));
        if (typed.isEmpty()) {
            // setField() with an empty text would type nothing and leave 10.00 in the field, so
            // the blank case selects the price and deletes it.
            price->selectAll();
            QTest::keyClick(price, Qt::Key_Backspace);
        } else {
            setField(QStringLiteral("salePriceInput"), typed);
        }
        QCOMPARE(FieldProblem::shown(price), numberProblemText(NumberProblem(problem), QStringLiteral("en")));
        QVERIFY(!find<QPushButton>(QStringLiteral("saleAddButton"))->isEnabled());
        // Return in the quantity field is tried as well as the button, because a disabled button
        // alone does not show that the keyboard cannot add the line.
        QTest::keyClick(find<QLineEdit>(QStringLiteral("saleQtyInput")), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(addSheet());
        QVERIFY(m_dialog->cart().lines().empty());
        // Mended, it adds at the typed price.
        setField(QStringLiteral("salePriceInput"), QStringLiteral("12.5"));
        // The message has to go as soon as the price is good again; the add that follows needs the
        // button to be enabled.
        QCOMPARE(FieldProblem::shown(price), QString());
        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
        QCOMPARE(m_dialog->cart().lines().at(0).unitPrice, 12.5);
    }

    // A line whose total would reach 10^12 is refused under its quantity as
    // it is typed, and nothing can be added; a chosen tier mends it.
    void aLinePastTheLimitIsRefusedAtTheKey()
    {
        open();
        openSheetFor(QStringLiteral("pen"));
        QTRY_VERIFY(addSheet());
        auto* qty = find<QLineEdit>(QStringLiteral("saleQtyInput"));
        auto* add = find<QPushButton>(QStringLiteral("saleAddButton"));
        // With a quantity of 1 the line comes to 999999999999.99, just under the limit, so no
        // problem shows yet.
        setField(QStringLiteral("salePriceInput"), QStringLiteral("999999999999.99"));
        QCOMPARE(FieldProblem::shown(qty), QString());
        // Two of them make 1999999999999.98, which is past 10^12. Price and quantity are each
        // acceptable alone; only their product is refused.
        setField(QStringLiteral("saleQtyInput"), QStringLiteral("2"));
        QCOMPARE(FieldProblem::shown(qty), numberProblemText(NumberProblem::TooLarge, QStringLiteral("en")));
        QVERIFY(!add->isEnabled());
        // click() on a disabled button does nothing in Qt, so neither the sheet nor the cart may
        // change.
        add->click();
        QVERIFY(addSheet());
        QVERIFY(m_dialog->cart().isEmpty());
        // The third tier is 8, so the line becomes 2 × 8 = 16. The problem shown under the
        // quantity has to be looked at again when the price changes, since the limit depends on
        // both.
        click(QStringLiteral("tierChip3"));
        QCOMPARE(FieldProblem::shown(qty), QString());
        QVERIFY(add->isEnabled());
        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
        QCOMPARE(m_dialog->cart().total(), 16.0);
    }

    // The products list shows a price with its cents.
    void theResultsShowPricesWithTheirCents()
    {
        // Added before open(), so the dialog's searches can find it. Its price of 3.5 shows
        // whether the second decimal is written.
        m_source->products.push_back(product("Tea", "T-1", 4, 3.5));
        open();
        QTest::keyClicks(m_dialog->searchField(), QStringLiteral("tea"));
        QTRY_COMPARE(m_dialog->resultsView()->model()->rowCount(), 1);
        // The amount carries invisible direction marks inside the row's text; they are removed so
        // that the plain "3.50 USD" can be found.
        const QString row = withoutBidiControls(m_dialog->resultsView()->model()->index(0, 0).data().toString());
        QVERIFY2(row.contains(QStringLiteral("3.50 USD")), qPrintable(row));
    }

    void stockBesideTheCart()
    {
        open();
        addToCart(QStringLiteral("pen"), QStringLiteral("3"));
        openSheetFor(QStringLiteral("pen"));
        QTRY_VERIFY(addSheet());
        // 3 are in the cart and 5 are on hand, so 3 more would make 6 and the sheet must refuse
        // them. What is already in the cart counts against the stock.
        find<QLineEdit>(QStringLiteral("saleQtyInput"))->setText(QStringLiteral("3"));
        click(QStringLiteral("saleAddButton"));
        QCOMPARE(snack(), QStringLiteral("Out of stock"));
        QVERIFY(snackStyleIn(m_window.get()).contains(kRed));
        QVERIFY(addSheet());
        click(QStringLiteral("tierChip3"));
        // 2 more make exactly 5, which is still allowed.
        find<QLineEdit>(QStringLiteral("saleQtyInput"))->setText(QStringLiteral("2"));
        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
        // The second addition joins the existing line: 3 + 2 = 5 of them, all at the later price
        // of 8, with the limit still at the stock of 5.
        QCOMPARE(m_dialog->cart().lines().size(), std::size_t(1));
        QCOMPARE(m_dialog->cart().lines()[0].qty, 5.0);
        QCOMPARE(m_dialog->cart().lines()[0].unitPrice, 8.0);
        QCOMPARE(m_dialog->cart().lines()[0].maxQty, 5.0);
        // All five in the cart: the sheet does not open.
        openSheetFor(QStringLiteral("pen"));
        QVERIFY(!addSheet());
        QCOMPARE(snack(), QStringLiteral("Out of stock"));
    }

    // A warning of the dialog sits on a line of its own above the total and
    // the save, in either reading direction and window size: both stay in
    // sight and Save takes the click.
    void aWarningLeavesTheTotalAndSaveInSight_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en 1280x800") << "en" << QSize(1280, 800);
        QTest::newRow("ar 1280x800") << "ar" << QSize(1280, 800);
        QTest::newRow("en 1000x640") << "en" << QSize(1000, 640);
        QTest::newRow("ar 1000x640") << "ar" << QSize(1000, 640);
    }
    void aWarningLeavesTheTotalAndSaveInSight()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // Resized before the dialog opens, so it is laid out for this size from the start.
        m_window->resize(size);
        open(language);
        addToCart(QStringLiteral("pen"), QStringLiteral("5"));
        // All five are in the cart: the sheet is refused with a warning.
        openSheetFor(QStringLiteral("pen"));
        QVERIFY(!addSheet());
        // The expected text comes from the dialog's own translation, since this test also runs in
        // Arabic.
        QCOMPARE(snack(), m_dialog->t(QStringLiteral("out_of_stock")));
        QFrame* bar = visible<QFrame>(QStringLiteral("appSnack"));
        QVERIFY(bar);
        // The snack changes the layout, and new positions are set only when the posted layout
        // requests are handled. Measuring before that would compare old rectangles.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // Save, the total and the snack have different parents, so their rectangles are brought
        // into the window's coordinates before they are compared.
        auto rectOf = [this](const QWidget* widget) {
            return QRect(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
        };
        auto* save = find<QPushButton>(QStringLiteral("saveButton"));
        for (QWidget* shown : {static_cast<QWidget*>(save), static_cast<QWidget*>(find<QLabel>(QStringLiteral("saleTotal")))}) {
            QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
            QVERIFY2(m_window->rect().contains(rectOf(shown)), qPrintable(shown->objectName()));
            QVERIFY2(!rectOf(shown).intersects(rectOf(bar)), qPrintable(shown->objectName()));
        }
        // What lies under the middle of Save is Save, and it saves.
        QWidget* under = m_window->childAt(save->mapTo(m_window.get(), save->rect().center()));
        QCOMPARE(under, save);
        QTest::mouseClick(under, Qt::LeftButton);
        // The sale goes through without a customer name because it counts as paid in full unless
        // another status is chosen.
        QTRY_VERIFY(!m_window->findChild<SellerSaleDialog*>());
        QCOMPARE(m_source->sales.size(), std::size_t(1));
        QCOMPARE(m_source->sales[0].lines[0].qty, 5.0);
    }

    void blankQuantityAddsOneAndZeroDoesNothing()
    {
        open();
        openSheetFor(QStringLiteral("book"));
        QTRY_VERIFY(addSheet());
        auto* qty = find<QLineEdit>(QStringLiteral("saleQtyInput"));
        auto* add = find<QPushButton>(QStringLiteral("saleAddButton"));
        // What is typed stays as typed, its decimal mark too.
        qty->clear();
        QTest::keyClicks(qty, QStringLiteral("1.5"));
        QCOMPARE(qty->text(), QStringLiteral("1.5"));
        // A quantity that is not a whole number is refused with its reason.
        for (const auto& [typed, problem] : {std::pair{QStringLiteral("1.5"), NumberProblem::NotWhole},
                                             std::pair{QStringLiteral("2x"), NumberProblem::NotANumber},
                                             std::pair{QStringLiteral("-2"), NumberProblem::Negative}}) {
            // The field accepts the text as it stands and the reason appears from the change
            // alone, before the add button is tried.
            qty->setText(typed);
            QCOMPARE(FieldProblem::shown(qty), numberProblemText(problem, QStringLiteral("en")));
            QVERIFY(!add->isEnabled());
        }
        // For a product sold by the piece, 0 is not shown as a problem: the button can still be
        // clicked, but the click adds nothing, leaves the sheet open and gives no message. A
        // product sold by weight treats 0 differently, see aProductSoldByWeightTakesAFraction().
        qty->setText(QStringLiteral("0"));
        QCOMPARE(FieldProblem::shown(qty), QString());
        click(QStringLiteral("saleAddButton"));
        QVERIFY(addSheet());
        QVERIFY(m_dialog->cart().isEmpty());
        QCOMPARE(snack(), QString());
        // A blank quantity stands for 1, unlike a blank price, which is refused.
        qty->clear();
        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
        QCOMPARE(m_dialog->cart().lines()[0].qty, 1.0);
    }

    // A product sold by weight takes a fraction of its unit in the sheet;
    // 0 of it is refused with its reason.
    void aProductSoldByWeightTakesAFraction()
    {
        SellerProduct rice = product("Rice", "R-1", 10, 3);
        // This flag is what lets the quantity be 2.5; the other products of these tests leave it
        // at its default, and for them a fraction is refused as not whole.
        rice.fractional = true;
        m_source->products.push_back(rice);
        open();
        openSheetFor(QStringLiteral("rice"));
        QTRY_VERIFY(addSheet());
        auto* qty = find<QLineEdit>(QStringLiteral("saleQtyInput"));
        auto* add = find<QPushButton>(QStringLiteral("saleAddButton"));
        // Here 0 is refused with a reason and the button goes off, in contrast to the silent 0 of
        // a product sold by the piece.
        qty->setText(QStringLiteral("0"));
        QCOMPARE(FieldProblem::shown(qty), numberProblemText(NumberProblem::Zero, QStringLiteral("en")));
        QVERIFY(!add->isEnabled());
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("2.5"));
        QCOMPARE(FieldProblem::shown(qty), QString());
        QVERIFY(add->isEnabled());
        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
        QCOMPARE(m_dialog->cart().lines()[0].qty, 2.5);
        // 2.5 × 3 = 7.5: the fraction is kept in the total and not rounded to a whole unit.
        QCOMPARE(m_dialog->cart().total(), 7.5);
    }

    void lineButtonsAndTheTotal()
    {
        open();
        addToCart(QStringLiteral("book"), QStringLiteral("3"));
        // 3 × 15 = 45. With a single line in the cart, the line's own total and the invoice total
        // must agree.
        QCOMPARE(find<QLabel>(QStringLiteral("saleTotal"))->text(), isolatedLtr(QStringLiteral("45 USD")));
        QCOMPARE(visible<QLabel>(QStringLiteral("lineTotal"))->text(), isolatedLtr(QStringLiteral("45 USD")));
        QCOMPARE(visible<QLabel>(QStringLiteral("lineSub"))->text(),
                 isolatedText(QStringLiteral("B-1")) + QStringLiteral(" • ") + isolatedLtr(QStringLiteral("15 USD")));
        for (int i = 0; i < 8; ++i) {
            // From 3, eight presses would lead to 11, but only 9 are on hand, so the last two must
            // change nothing and the total ends at 9 × 15 = 135. The button is looked up anew for
            // each press because the line's widgets may be replaced when the cart changes.
            click(QStringLiteral("linePlus"));
            QTRY_VERIFY(visible(QStringLiteral("linePlus")));
        }
        QCOMPARE(m_dialog->cart().lines()[0].qty, 9.0);  // stops at what was on hand
        QCOMPARE(find<QLabel>(QStringLiteral("saleTotal"))->text(), isolatedLtr(QStringLiteral("135 USD")));

        // The bin asks, with the name; Cancel keeps the line.
        click(QStringLiteral("lineDelete"));
        QTRY_VERIFY(find(QStringLiteral("removeLineQuestion")));
        QCOMPARE(find<QLabel>(QStringLiteral("removeLineText"))->text(),
                 QStringLiteral("Remove this item from the invoice?\n") + isolatedText(QStringLiteral("Book")));
        click(QStringLiteral("removeLineCancel"));
        QTRY_VERIFY(!find(QStringLiteral("removeLineQuestion")));
        QCOMPARE(m_dialog->cart().lines().size(), std::size_t(1));

        // Minus down to 1, then the line goes without a question.
        while (m_dialog->cart().lines().size() == 1 && m_dialog->cart().lines()[0].qty > 1) {
            // Brings the quantity from 9 down to 1 and leaves the line in place. The press after
            // the loop is the one that takes it out.
            click(QStringLiteral("lineMinus"));
            QTRY_VERIFY(visible(QStringLiteral("lineMinus")));
        }
        click(QStringLiteral("lineMinus"));
        // Only the bin asks for confirmation; minus on a quantity of 1 removes the line directly.
        QVERIFY(!find(QStringLiteral("removeLineQuestion")));
        QTRY_VERIFY(m_dialog->cart().isEmpty());
        QTRY_VERIFY(visible(QStringLiteral("emptyCart")));
        QCOMPARE(find<QLabel>(QStringLiteral("saleTotal"))->text(), isolatedLtr(QStringLiteral("0 USD")));

        addToCart(QStringLiteral("book"), QStringLiteral("1"));
        click(QStringLiteral("lineDelete"));
        QTRY_VERIFY(find(QStringLiteral("removeLineQuestion")));
        click(QStringLiteral("removeLineDelete"));
        QTRY_VERIFY(m_dialog->cart().isEmpty());
    }

    void aWedgeScanOpensTheSheetOfThatCode()
    {
        open();
        // The listener reads its time from this variable. Moving it by hand for each key makes the
        // keys follow each other at a fixed pace, however fast the machine runs the test.
        std::int64_t now = 1'700'000'000'000;
        m_dialog->wedge()->setClock([&now] { return now; });
        auto scan = [&](const QString& code) {
            m_dialog->searchField()->setFocus();
            for (QChar c : code) {
                now += 20;
                QTest::keyClick(m_dialog->searchField(), c.toLatin1());
            }
            now += 20;
            // The Return key ends the scan. It is sent at the same pace as the characters, so that
            // it belongs to them.
            QTest::keyClick(m_dialog->searchField(), Qt::Key_Return);
        };
        // The code is stored as ABC123; the leading space and the small letters must not keep the
        // scan from finding it.
        scan(QStringLiteral(" abc123"));
        QTRY_VERIFY(addSheet());
        QCOMPARE(find<QLabel>(QStringLiteral("sheetProductName"))->text(), isolatedText(QStringLiteral("Pen")));
        // The scanner's characters went into the search field as ordinary typing, so the dialog
        // has to take them out again after the scan.
        QCOMPARE(m_dialog->searchField()->text(), QString());
        Navigator::closeRoute(addSheet());
        QTRY_VERIFY(!addSheet());

        // ABC12 is only the beginning of Pen's code. A typed search would find Pen with it, but a
        // scan must match a whole code, so it is reported as unknown.
        scan(QStringLiteral("ABC12"));
        QTRY_COMPARE(snack(), QStringLiteral("Product not in inventory: ABC12"));
        QVERIFY(snackStyleIn(m_window.get()).contains(kRed));
        QVERIFY(!addSheet());
        QCOMPARE(m_dialog->searchField()->text(), QString());
    }

    void aScanWhileASheetIsOpenOpensNoSecondSheet()
    {
        open();
        std::int64_t now = 1'700'000'000'000;
        m_dialog->wedge()->setClock([&now] { return now; });
        // The scanner types into whatever has the focus: here the sheet's quantity.
        auto scan = [&](const QString& code) {
            // Taken anew for each scan, because the focus moves from the search field to the
            // quantity once the sheet is open.
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target);
            for (QChar c : code) {
                now += 20;
                QTest::keyClick(target, c.toLatin1());
            }
            now += 20;
            QTest::keyClick(target, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        m_dialog->searchField()->setFocus();
        scan(QStringLiteral("ABC123"));
        QTRY_VERIFY(addSheet());
        auto* qty = find<QLineEdit>(QStringLiteral("saleQtyInput"));
        // Waits for the focus to reach the quantity. The next scan types into the focused widget,
        // so going on earlier could send it to the search field.
        QTRY_VERIFY(qty->hasFocus());
        QCOMPARE(qty->text(), QStringLiteral("1"));

        // The same code again: one more on the open sheet, the digits it typed taken back.
        scan(QStringLiteral("abc123"));
        // The digits 1, 2 and 3 of the code landed in the quantity field. They are removed first
        // and then one is added to the earlier 1, which gives 2 and not a number made of the
        // scanned digits.
        QTRY_COMPARE(qty->text(), QStringLiteral("2"));
        QCOMPARE(m_window->findChildren<QWidget*>(QStringLiteral("saleAddSheet")).size(), qsizetype(1));
        QCOMPARE(find<QLabel>(QStringLiteral("sheetProductName"))->text(), isolatedText(QStringLiteral("Pen")));

        // Another product's code: refused with a word, the sheet as it was.
        now += 1000;
        // No product in the list has exactly this text as its code, yet the expected message is
        // about the open item and not about the inventory.
        scan(QStringLiteral("B-1B-1"));
        QTRY_COMPARE(snack(), QStringLiteral("Finish the open item first, then scan the next"));
        QCOMPARE(m_window->findChildren<QWidget*>(QStringLiteral("saleAddSheet")).size(), qsizetype(1));
        QCOMPARE(find<QLabel>(QStringLiteral("sheetProductName"))->text(), isolatedText(QStringLiteral("Pen")));
        // The scanned text held digits too, so this shows that the quantity was put back to what
        // it was before the refused scan.
        QCOMPARE(qty->text(), QStringLiteral("2"));

        click(QStringLiteral("saleAddButton"));
        QTRY_VERIFY(!addSheet());
        QCOMPARE(m_dialog->cart().lines().size(), std::size_t(1));
        QCOMPARE(m_dialog->cart().lines()[0].qty, 2.0);
    }

    void aLateAnswerToAnEarlierSearchIsDropped()
    {
        // Both names contain "a" but only the first contains "ab", so the number of rows tells
        // which search the list is showing: 2 for "a", 1 for "ab".
        m_source->products = {product("ab one", "", 3, 1), product("a two", "", 3, 1)};
        open();
        // The blank search of the opening has to be answered first, so that its rows are not taken
        // for those of a later one.
        QTRY_COMPARE(m_dialog->resultsView()->model()->rowCount(), 2);
        // Naming the key is enough: the map creates the entry, and from then on a search for "a"
        // waits in the fake until it is completed below.
        m_source->heldSearches[QStringLiteral("a")];
        QTest::keyClicks(m_dialog->searchField(), QStringLiteral("ab"));
        QTRY_COMPARE(m_dialog->resultsView()->model()->rowCount(), 1);
        m_source->heldSearches[QStringLiteral("a")].complete(true);
        // Once the answered searches equal those asked, the late answer has been handed over. Only
        // then does a count of 1 prove that it was dropped and not merely still on its way.
        QTRY_COMPARE(m_source->answeredSearches, static_cast<int>(m_source->searches.size()));
        QCOMPARE(m_dialog->resultsView()->model()->rowCount(), 1);
        QVERIFY(m_dialog->resultsView()->model()->index(0, 0).data().toString().contains(QStringLiteral("ab one")));
    }

    // Closing a cart not yet saved asks first: kept, the cart stays; thrown
    // away, nothing is stored, and the next opening starts empty.
    void everyOpeningStartsEmptyAndClosingStoresNothing()
    {
        open();
        addToCart(QStringLiteral("book"), QStringLiteral("2"));
        // The close button is looked for in the topmost route, so it is the one belonging to the
        // sale dialog.
        auto* close = Navigator::rootOf(m_window.get())->top()->findChild<DesktopWindowCloseButton*>();
        QVERIFY(close);
        close->click();
        // Answering no keeps the dialog with its line; answering yes further down throws the cart
        // away and closes it.
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QVERIFY(m_window->findChild<SellerSaleDialog*>());
        QCOMPARE(m_dialog->cart().lines().size(), std::size_t(1));
        close->click();
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY(!m_window->findChild<SellerSaleDialog*>());
        QVERIFY(m_source->sales.empty());
        QCOMPARE(m_changes, 0);
        // open() also sets m_dialog to the new dialog; the old pointer became null when the first
        // one was deleted.
        open();
        QVERIFY(m_dialog->cart().isEmpty());
        QVERIFY(visible(QStringLiteral("emptyCart")));
    }
    // --- payment, saving and returns -------------------------------------------------

    void saveChecksSpeakInTheirOrder_data()
    {
        // The object name of the status button, which the test hands to click() as it is.
        QTest::addColumn<QString>("status");  // statusPaid, statusPartial, statusDebt
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The total is 2 × 50 = 100. A partial payment has to lie strictly between 0 and the
        // total, so both ends, 0 and 100, are refused.
        QTest::newRow("partial 0") << "statusPartial" << "0" << "Ali" << "Paid amount must be between 0 and total";
        QTest::newRow("partial 100") << "statusPartial" << "100" << "Ali" << "Paid amount must be between 0 and total";
        QTest::newRow("partial 50 no name") << "statusPartial" << "50" << "" << "Customer name required for debt/partial";
        // Debt needs no amount, so only the name is judged, and a name made of spaces counts as
        // missing.
        QTest::newRow("debt blank name") << "statusDebt" << "" << "   " << "Customer name required for debt/partial";
    }
    // A paid amount that is no usable number, or blank, says why under the
    // field as it is typed, and Save waits; nothing is recorded.
    void aRefusedPaidAmountKeepsSaveOff()
    {
        // Two of these at 50 make a total of 100, an easy figure to compare paid amounts with. The
        // payment tests below use the same product.
        m_source->products = {product("Box", "", 10, 50)};
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        goToTab(1);
        click(QStringLiteral("statusPartial"));
        // The name is filled in beforehand, so the paid amount is the only thing that can hold
        // Save back.
        setField(QStringLiteral("customerName"), QStringLiteral("Ali"));
        auto* paid = visible<QLineEdit>(QStringLiteral("paidField"));
        auto* save = find<QPushButton>(QStringLiteral("saveButton"));
        for (const auto& [typed, problem] : {std::pair{"abc", NumberProblem::NotANumber}, std::pair{"x", NumberProblem::NotANumber},
                                             std::pair{"-5", NumberProblem::Negative}, std::pair{"1e13", NumberProblem::NotANumber},
                                             std::pair{"", NumberProblem::Blank}}) {
            paid->setText(QString::fromLatin1(typed));
            QCOMPARE(FieldProblem::shown(paid), numberProblemText(problem, QStringLiteral("en")));
            QVERIFY2(!save->isEnabled(), typed);
            // A click on the disabled button must not reach the source, whose list would show even
            // a refused sale.
            save->click();
            QVERIFY(m_source->sales.empty());
        }
        // Paid in full puts the total back, and Save with it.
        click(QStringLiteral("statusPaid"));
        // Choosing paid in full writes the total over the last bad text, so the problem goes
        // without the user mending the field.
        QCOMPARE(FieldProblem::shown(paid), QString());
        QVERIFY(save->isEnabled());
        click(QStringLiteral("statusPartial"));
        setField(QStringLiteral("paidField"), QStringLiteral("40"));
        click(QStringLiteral("saveButton"));
        QTRY_COMPARE(m_source->sales.size(), std::size_t(1));
        QCOMPARE(m_source->sales[0].paid, 40.0);
    }

    void saveChecksSpeakInTheirOrder()
    {
        QFETCH(QString, status);
        QFETCH(QString, paid);
        QFETCH(QString, name);
        QFETCH(QString, message);
        m_source->products = {product("Box", "", 10, 50)};
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        goToTab(1);
        click(status);
        // The debt row has no amount to type, so the paid field is left as the status button set
        // it.
        if (!paid.isEmpty())
            setField(QStringLiteral("paidField"), paid);
        setField(QStringLiteral("customerName"), name);
        click(QStringLiteral("saveButton"));
        // These refusals come from the click on Save, as a message in the window, while an amount
        // that is no usable number is refused under its field before Save can be pressed.
        QCOMPARE(snack(), message);
        // The default colour, not red or green.
        QVERIFY(!snackStyleIn(m_window.get()).contains(kRed));
        QVERIFY(!snackStyleIn(m_window.get()).contains(kGreen));
        QVERIFY(m_source->sales.empty());
        // Nothing was sent, so Save stays on and the user can correct the entry and press it
        // again.
        QVERIFY(find<QPushButton>(QStringLiteral("saveButton"))->isEnabled());
    }

    void anEmptyCartIsNotSaved()
    {
        open();
        // Save is enabled even with an empty cart; the click explains what is missing instead of
        // storing an empty sale.
        click(QStringLiteral("saveButton"));
        QCOMPARE(snack(), QStringLiteral("Add at least one item"));
        QVERIFY(m_source->sales.empty());
    }

    void aPartialSaleOneBelowTheTotalSaves()
    {
        m_source->products = {product("Box", "", 10, 50)};
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        goToTab(1);
        click(QStringLiteral("statusPartial"));
        // 99 of 100 is the largest whole amount that is still partial, and the summary shows the 1
        // that remains.
        setField(QStringLiteral("paidField"), QStringLiteral("99"));
        setField(QStringLiteral("customerName"), QStringLiteral("Ali"));
        QCOMPARE(find<QLabel>(QStringLiteral("sumRemaining"))->text(), isolatedLtr(QStringLiteral("1 USD")));
        click(QStringLiteral("methodCard"));
        click(QStringLiteral("saveButton"));
        QTRY_COMPARE(m_source->sales.size(), std::size_t(1));
        QCOMPARE(m_source->sales[0].paid, 99.0);
        QCOMPARE(m_source->sales[0].status, SellerPayStatus::Partial);
        QCOMPARE(m_source->sales[0].method, SellerPayMethod::Card);
        QCOMPARE(m_source->sales[0].name, QStringLiteral("Ali"));
    }

    void aPaidSaleIsRecordedOnceAndTheDialogCloses()
    {
        m_source->products = {product("Box", "", 10, 50)};
        // Set before the click on Save, so that the sale waits in the fake and the state in
        // between can be checked.
        m_source->saleGate.emplace();
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        goToTab(3);
        QTest::keyClicks(find<QPlainTextEdit>(QStringLiteral("saleNote")), QStringLiteral("gift wrap"));
        auto* save = find<QPushButton>(QStringLiteral("saveButton"));
        QTest::mouseClick(save, Qt::LeftButton);
        // A double click straight after the first click stands for an impatient user. The single
        // noted sale at the end shows that these presses started no second one.
        QTest::mouseDClick(save, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Disabled from the first click until the sale is written.
        QVERIFY(!save->isEnabled());
        m_source->saleGate->complete(true);
        QTRY_VERIFY(!m_window->findChild<SellerSaleDialog*>());
        QCOMPARE(m_source->sales.size(), std::size_t(1));
        // No status was chosen, so the sale counts as paid in full and the whole total of 2 × 50
        // is stored as paid.
        QCOMPARE(m_source->sales[0].paid, 100.0);
        QCOMPARE(m_source->sales[0].status, SellerPayStatus::Paid);
        QCOMPARE(m_source->sales[0].note, QStringLiteral("gift wrap"));
        QCOMPARE(m_source->sales[0].lines.size(), std::size_t(1));
        QCOMPARE(m_changes, 1);
        // The message is read after the dialog is gone, so it has to belong to the window and not
        // to the dialog.
        QCOMPARE(snack(), QStringLiteral("Invoice saved"));
        QVERIFY(snackStyleIn(m_window.get()).contains(kGreen));
    }

    void aDebtSaleStoresNothingPaid()
    {
        m_source->products = {product("Box", "", 10, 50)};
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        goToTab(1);
        click(QStringLiteral("statusPartial"));
        // An amount is typed first so that the switch to debt has something to discard; the stored
        // amount must be 0 and not this 40.
        setField(QStringLiteral("paidField"), QStringLiteral("40"));
        click(QStringLiteral("statusDebt"));
        setField(QStringLiteral("customerName"), QStringLiteral("Ali"));
        click(QStringLiteral("saveButton"));
        QTRY_COMPARE(m_source->sales.size(), std::size_t(1));
        QCOMPARE(m_source->sales[0].paid, 0.0);
        QCOMPARE(m_source->sales[0].status, SellerPayStatus::Debt);
    }

    void thePaidFieldAndOldCreditFollowTheChoices()
    {
        m_source->products = {product("Box", "", 10, 50)};
        m_source->credits[QStringLiteral("Ali")] = 50;
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        goToTab(1);
        // Looked up with find() because the pointer is kept while the status changes, and the
        // field need not be showing for each of them.
        auto* paid = find<QLineEdit>(QStringLiteral("paidField"));
        // The name field is hidden while the sale counts as paid in full, and the debt and partial
        // statuses bring it up.
        QVERIFY(!visible(QStringLiteral("customerName")));
        click(QStringLiteral("statusPaid"));
        // The status buttons write the paid field: the total for paid and 0 for debt. Partial
        // leaves what stands there, so coming from debt it begins with "0".
        QCOMPARE(paid->text(), QStringLiteral("100"));
        click(QStringLiteral("statusDebt"));
        QCOMPARE(paid->text(), QStringLiteral("0"));
        QCOMPARE(find<QLabel>(QStringLiteral("sumRemaining"))->text(), isolatedLtr(QStringLiteral("100 USD")));
        click(QStringLiteral("statusPartial"));
        QCOMPARE(paid->text(), QStringLiteral("0"));

        QVERIFY(!visible(QStringLiteral("sumCredit")));
        setField(QStringLiteral("customerName"), QStringLiteral("Ali"));
        // The old credit is asked from the source and arrives later, so the row is waited for.
        QTRY_VERIFY(visible(QStringLiteral("sumCredit")));
        QCOMPARE(find<QLabel>(QStringLiteral("sumCredit"))->text(), isolatedLtr(QStringLiteral("50 USD")));
        QVERIFY(find<QLabel>(QStringLiteral("sumCredit"))->styleSheet().contains(
            LedgioTheme::colour(ColourRole::WarningText).name()));
        // A save right after debt, with "0" as the amount, is refused.
        click(QStringLiteral("saveButton"));
        QCOMPARE(snack(), QStringLiteral("Paid amount must be between 0 and total"));
        // Back to paid: the row stays; a name owing nothing hides it.
        click(QStringLiteral("statusPaid"));
        QVERIFY(visible(QStringLiteral("sumCredit")));
        click(QStringLiteral("statusDebt"));
        setField(QStringLiteral("customerName"), QStringLiteral("Omar"));
        // Omar is not in the credits, so the answer is 0 and the row goes away instead of showing
        // a zero.
        QTRY_VERIFY(!visible(QStringLiteral("sumCredit")));
    }

    void aFailedSaveSaysWhyAndRecordsNoSecondSale()
    {
        m_source->products = {product("Box", "", 10, 50)};
        // The fake notes the sale first and then refuses it with this code, which the dialog has
        // to turn into a readable sentence.
        m_source->saleFailure = SellerRefusal::kUnreadable;
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        click(QStringLiteral("saveButton"));
        QTRY_COMPARE(snack(), QStringLiteral("The shop's data could not be read; nothing was saved"));
        QVERIFY(snackStyleIn(m_window.get()).contains(kRed));
        QVERIFY(m_window->findChild<SellerSaleDialog*>());
        auto* save = find<QPushButton>(QStringLiteral("saveButton"));
        // After this failure the dialog stays open but Save remains off, so pressing it again
        // cannot send the same sale a second time.
        QVERIFY(!save->isEnabled());
        save->click();
        QCoreApplication::processEvents();
        // The one entry is the refused request itself; a second one would mean that the sale had
        // been sent again.
        QCOMPARE(m_source->sales.size(), std::size_t(1));
        QCOMPARE(m_changes, 0);
    }

    void aSaleWaitsForAPullThatRuns()
    {
        m_source->products = {product("Box", "", 10, 50)};
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        // The home's quiet pull holds the turn.
        auto pull = std::make_shared<std::optional<Turns::Turn>>();
        // The lambda captures nothing and gets all it needs as parameters, because a coroutine
        // keeps its parameters in its own frame, while captures would live in the lambda object.
        // The turn is stored in the shared optional and is held until that is reset.
        auto takeIt = [](Turns* turns, std::shared_ptr<std::optional<Turns::Turn>> out)
            -> QCoro::Task<> { out->emplace(co_await turns->take()); };
        detached(takeIt(m_turns.get(), pull));
        QTRY_VERIFY(pull->has_value());
        click(QStringLiteral("saveButton"));
        // The save is now queued behind the pull. The source must not have seen the sale yet, and
        // Save is already off.
        QTRY_COMPARE(m_turns->waiting(), std::size_t(1));
        QVERIFY(m_source->sales.empty());
        QVERIFY(!find<QPushButton>(QStringLiteral("saveButton"))->isEnabled());
        // Destroying the turn gives it back, and the waiting sale goes ahead.
        pull->reset();
        QTRY_COMPARE(m_source->sales.size(), std::size_t(1));
        QTRY_VERIFY(!m_window->findChild<SellerSaleDialog*>());
        // Its turn ended with it.
        QTRY_VERIFY(!m_turns->busy());
    }

    void closingWhileTheSaleWaitsStillRecordsItOnce()
    {
        m_source->products = {product("Box", "", 10, 50)};
        open();
        addToCart(QStringLiteral("box"), QStringLiteral("2"));
        auto pull = std::make_shared<std::optional<Turns::Turn>>();
        auto takeIt = [](Turns* turns, std::shared_ptr<std::optional<Turns::Turn>> out)
            -> QCoro::Task<> { out->emplace(co_await turns->take()); };
        detached(takeIt(m_turns.get(), pull));
        QTRY_VERIFY(pull->has_value());
        click(QStringLiteral("saveButton"));
        // Closing while the sale is waiting for its turn asks no question, unlike closing a cart
        // that has not been sent.
        Navigator::rootOf(m_window.get())->top()->findChild<DesktopWindowCloseButton*>()->click();
        QTRY_VERIFY(!m_window->findChild<SellerSaleDialog*>());
        pull->reset();
        // The dialog no longer exists when the turn comes free, so the sale must carry its own
        // lines and may not read them from the widgets. The callback has to be called in this case
        // too.
        QTRY_COMPARE(m_source->sales.size(), std::size_t(1));
        QCOMPARE(m_source->sales[0].lines.size(), std::size_t(1));
        QTRY_COMPARE(m_changes, 1);
    }

    void returnsFromARecentInvoice()
    {
        SellerInvoiceLite invoice;
        invoice.id = QStringLiteral("1714550000000001");
        invoice.date = QStringLiteral("2024-05-01T10:15:30.250");
        SellerSaleLine item;
        // The id equals the name here, as in product(), and the fake uses it to find the item
        // whose remaining quantity goes down.
        item.productId = item.name = QStringLiteral("Pen");
        item.qty = 2;
        // This is how many can still be returned, kept apart from the quantity sold. It is the
        // second figure in "0 / 2".
        item.maxQty = 2;
        item.unitPrice = 10;
        invoice.items = {item};
        m_source->invoices = {invoice};
        open();
        // An unsaved cart line is there to show that recording a return leaves the sale being
        // prepared untouched.
        addToCart(QStringLiteral("book"), QStringLiteral("1"));
        goToTab(3);
        // The note is typed on its own tab and must travel with the return, although the return is
        // confirmed in a sheet opened from another tab.
        QTest::keyClicks(find<QPlainTextEdit>(QStringLiteral("saleNote")), QStringLiteral("torn"));
        goToTab(2);
        QTRY_VERIFY(visible(QStringLiteral("invoiceRow")));
        // The invoice has no name of its own, so its number serves as the title. Only the day is
        // shown of its full date and time.
        QCOMPARE(visible<QLabel>(QStringLiteral("invoiceTitle"))->text(),
                 isolatedText(QStringLiteral("#1714550000000001")));
        QCOMPARE(visible<QLabel>(QStringLiteral("invoiceDay"))->text(), isolatedLtr(QStringLiteral("2024-05-01")));

        click(QStringLiteral("invoiceRow"));
        QTRY_VERIFY(find(QStringLiteral("returnSheet")));
        QCOMPARE(visible<QLabel>(QStringLiteral("returnQty"))->text(), isolatedLtr(QStringLiteral("0 / 2")));
        // Nothing taken back: nothing recorded, the sheet stays.
        click(QStringLiteral("returnConfirm"));
        QVERIFY(find(QStringLiteral("returnSheet")));
        QVERIFY(m_source->returns.empty());
        click(QStringLiteral("returnPlus"));
        QCOMPARE(visible<QLabel>(QStringLiteral("returnQty"))->text(), isolatedLtr(QStringLiteral("1 / 2")));
        // Taken just before confirming, so the later comparison counts only askings caused by the
        // return and not those made while the tab was opened.
        const int asked = m_source->invoiceAsks;
        click(QStringLiteral("returnConfirm"));
        QTRY_VERIFY(!find(QStringLiteral("returnSheet")));
        QCOMPARE(m_source->returns.size(), std::size_t(1));
        QCOMPARE(m_source->returns[0].saleId, invoice.id);
        QCOMPARE(m_source->returns[0].lines.size(), std::size_t(1));
        QCOMPARE(m_source->returns[0].lines[0].qty, 1.0);
        QCOMPARE(m_source->returns[0].note, QStringLiteral("torn"));
        QCOMPARE(snack(), QStringLiteral("Return recorded"));
        QCOMPARE(m_changes, 1);
        QCOMPARE(m_dialog->cart().lines().size(), std::size_t(1));
        // The invoices are asked again: one is left to return, and no more.
        QTRY_VERIFY(m_source->invoiceAsks > asked);
        QTRY_VERIFY(visible(QStringLiteral("invoiceRow")));
        click(QStringLiteral("invoiceRow"));
        QTRY_VERIFY(find(QStringLiteral("returnSheet")));
        click(QStringLiteral("returnPlus"));
        // The fake has lowered the rest from 2 to 1, so the second press must have no effect and
        // the label stops at "1 / 1".
        click(QStringLiteral("returnPlus"));
        QCOMPARE(visible<QLabel>(QStringLiteral("returnQty"))->text(), isolatedLtr(QStringLiteral("1 / 1")));
    }

    // A Latin name sits at the start of an Arabic sheet, isolated from the
    // text around it.
    void theAddSheetNamesTheProductAtTheStartOfTheReadingOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("side");
        QTest::newRow("en") << "en" << int(Qt::AlignLeft);
        QTest::newRow("ar") << "ar" << int(Qt::AlignRight);
    }
    void theAddSheetNamesTheProductAtTheStartOfTheReadingOrder()
    {
        QFETCH(QString, language);
        QFETCH(int, side);
        open(language);
        openSheetFor(QStringLiteral("Pen"));
        QTRY_VERIFY(addSheet());
        auto* name = find<QLabel>(QStringLiteral("sheetProductName"));
        QCOMPARE(name->text(), isolatedText(QStringLiteral("Pen")));
        QCOMPARE(int(name->alignment() & (Qt::AlignLeft | Qt::AlignRight)), side);
        // Without AlignAbsolute Qt swaps left and right in a right-to-left layout, and the right
        // side checked above would end up on the left in Arabic.
        QVERIFY(name->alignment() & Qt::AlignAbsolute);
    }

    // A line of the cart and a line of a return show the name at the start
    // side of the reading order whatever its script, and a name too long for
    // the line keeps its beginning and ends in an ellipsis.
    void namesSitAtTheStartAndLongOnesEndInAnEllipsis_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void namesSitAtTheStartAndLongOnesEndInAnEllipsis()
    {
        QFETCH(QString, language);
        const QString longName = QStringLiteral("Extra large stainless steel thermos bottle with a carrying strap"
                                                " and two spare lids in a gift box");
        // This must be the same text as longName, which is compared with the label; it is written
        // out again because product() takes a plain character string.
        m_source->products = {product("Extra large stainless steel thermos bottle with a carrying strap and two spare"
                                      " lids in a gift box",
                                      "T-1", 5, 20)};
        SellerInvoiceLite invoice;
        invoice.id = QStringLiteral("1714550000000001");
        invoice.date = QStringLiteral("2024-05-01T10:15:30");
        SellerSaleLine item;
        item.productId = item.name = longName;
        item.qty = item.maxQty = 2;
        item.unitPrice = 20;
        invoice.items = {item};
        m_source->invoices = {invoice};
        open(language);
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;

        addToCart(QStringLiteral("thermos"), QStringLiteral("1"));
        auto* lineName = visible<ElidedLabel>(QStringLiteral("lineName"));
        QVERIFY(lineName);
        QCOMPARE(lineName->layoutDirection(), direction);
        // text() holds the whole name even when the label is too narrow for it. The cut form is
        // given by shownText(), which is checked on the return line.
        QCOMPARE(withoutBidiControls(lineName->text()), longName);

        goToTab(2);
        QTRY_VERIFY(visible(QStringLiteral("invoiceRow")));
        click(QStringLiteral("invoiceRow"));
        QTRY_VERIFY(visible(QStringLiteral("returnSheet")));
        auto* returnName = visible<ElidedLabel>(QStringLiteral("returnName"));
        QVERIFY(returnName);
        QCOMPARE(returnName->layoutDirection(), direction);
        // The ellipsis depends on the width, so the sheet has to be laid out before the shown text
        // can be judged.
        QTRY_VERIFY(returnName->width() > 0);
        const QString shown = withoutBidiControls(returnName->shownText());
        // The cut must be at the end in both directions: the text ends in the ellipsis character
        // and still begins with the first word of the name.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("Extra")), qPrintable(shown));
        // The whole line, ellipsis included, lies inside the sheet's list.
        auto* list = returnName->parentWidget();
        QVERIFY(QRect(QPoint(0, 0), list->size()).contains(QRect(returnName->mapTo(list, QPoint(0, 0)),
                                                                 returnName->size())));
        // Measured with the label's own font, so the shortened text really fits and is not clipped
        // a second time when it is painted.
        QVERIFY(returnName->fontMetrics().horizontalAdvance(returnName->shownText()) <= returnName->width());
    }

    void aRefusedReturnSaysAlreadyReturned_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("en") << "en" << "Already returned";
        QTest::newRow("fr") << "fr" << "Déjà retourné";
        QTest::newRow("ar") << "ar" << "تم إرجاعه من قبل";
    }
    void aRefusedReturnSaysAlreadyReturned()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        SellerInvoiceLite invoice;
        invoice.id = QStringLiteral("9");
        invoice.invoiceName = QStringLiteral("Ali");
        SellerSaleLine item;
        item.productId = item.name = QStringLiteral("Pen");
        item.qty = item.maxQty = 1;
        invoice.items = {item};
        m_source->invoices = {invoice};
        // The source refuses each return with this code, and the dialog has to show it in the
        // language it was opened in.
        m_source->returnFailure = SellerRefusal::kAlreadyReturned;
        open(language);
        goToTab(2);
        QTRY_VERIFY(visible(QStringLiteral("invoiceRow")));
        click(QStringLiteral("invoiceRow"));
        QTRY_VERIFY(find(QStringLiteral("returnSheet")));
        click(QStringLiteral("returnPlus"));
        click(QStringLiteral("returnConfirm"));
        QTRY_COMPARE(snack(), message);
        QVERIFY(snackStyleIn(m_window.get()).contains(kRed));
        // The sheet stays, ready for another try.
        QVERIFY(find(QStringLiteral("returnSheet")));
        // The button goes back on once the refusal has been handled, so it is waited for. This
        // differs from a sale that failed as unreadable, after which Save stays off.
        QTRY_VERIFY(find<QPushButton>(QStringLiteral("returnConfirm"))->isEnabled());
        // A refused return changed nothing in the shop's data, so the callback must not be called.
        QCOMPARE(m_changes, 0);
    }

    void noInvoicesSaySo()
    {
        // The fresh source of each test has no invoices, so nothing needs preparing here.
        open();
        goToTab(2);
        QTRY_VERIFY(visible(QStringLiteral("noInvoices")));
        QCOMPARE(visible<QLabel>(QStringLiteral("noInvoices"))->text(), QStringLiteral("No previous invoices"));
    }
};

// Supplies the main function, with an application object that is created before the test class and
// runs its private slots. The moc file is included below because a class with Q_OBJECT defined in
// a .cpp file needs its generated code in the same file.
QTEST_MAIN(SellerSaleDialogTest)
#include "test_seller_sale_dialog.moc"
