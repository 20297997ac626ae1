// The point-of-sale editor driven through its widgets.
#include "merchant/inventory_item.h"
#include "core/app_state.h"
#include "merchant/screens/sales_screen.h"
#include "core/local_db.h"
#include "kit/inert_cover.h"
#include "kit/desktop_layout.h"
#include "kit/desktop_window_close_button.h"
#include "merchant/merchant_lists.h"
#include "support/fake_document_services.h"
#include "support/pdf_text.h"
#include "kit/field_problem.h"
#include "support/screen_test_kit.h"
#include "support/save_gate.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "core/completer.h"
#include "core/detached.h"
#include "kit/navigator.h"
#include "kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QAccessible>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Handed to saveKeys in closingTheWindowDuringAnEdit, once before the edit and once during it.
// "inventory" has to be in the list there, because that test reads the stored stock back at the
// end.
const QStringList kSaleWords = {QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("customers"),
                                QStringLiteral("shop")};

// Builds one inventory record. The JSON in `extra` is read first and then overwritten, so a name,
// quantity or sold given there is lost, while its sellPrice is kept and 10.0 is filled in only
// when it has none. The parse result is dereferenced unchecked, so `extra` must be valid JSON.
Record product(const char* name, double quantity, double sold, const char* extra = "{}")
{
    Record item = *parseJson(extra);
    item["name"] = name;
    item["quantity"] = quantity;
    item["sold"] = sold;
    if (!item.contains("sellPrice"))
        item["sellPrice"] = 10.0;
    return item;
}

// A sale of 2 Milk at 10, with a serial of 3. twoSaveClicksStoreOneSale puts it in the lists as
// the sale to edit, or as the older sale that a new one must leave alone.
const char* kMilkSale = R"({"id":"s1","items":[{"name":"Milk","price":10.0,"qty":2,"total":20.0}],
    "total":20.0,"invoiceName":"Ali","invoiceSerial":3})";

// Types `text` into `field` key by key, as a keyboard of any layout does.
void typeInto(QWidget* field, const QString& text)
{
    // The key code is left unknown and the character travels only in the event's text, so digits
    // such as "٣" arrive intact. QTest::keyClicks goes through Latin-1 and cannot carry them. The
    // loop takes one UTF-16 unit at a time, and the text lands at the cursor or over the
    // selection, so callers select or clear first.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
}

// Runs a task without waiting; `done` turns true when it ends.
QCoro::Task<> flagWhenDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    // Both parameters are taken by value, so the coroutine frame keeps the task and the flag alive
    // after the calling line has finished. That lets a test start a sheet or popup, drive its
    // widgets, and then poll the flag with QTRY_VERIFY.
    co_await std::move(task);
    *done = true;
}

}  // namespace

// The fixture has two lifetimes. Platform, services and state are made once for the whole run,
// while the window, the lists and the screen are made anew for each test. Qt Test runs the slots
// in the order they are declared, which matters for what the shared services have gathered by
// then.
class SalesScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Never cleared between tests, so print jobs and shared files pile up. saveThenPrintAndExport
    // can expect exactly 1 job because no test declared before it prints; a later test has to
    // compare with the count it found, as aSaleIsTheSumOfItsLinesInCents does.
    std::unique_ptr<FakeDocumentServices> m_services;
    // Each screen is given a reference to this, so it has to outlive the window that holds the
    // screens. cleanup() drops the window after each test, and the state goes only in
    // cleanupTestCase().
    std::unique_ptr<AppState> m_state;
    // The root of the widgets under test: find() searches below it, and the sheets, dialogs and
    // popups are expected to appear in its tree.
    std::unique_ptr<QWidget> m_window;
    MerchantLists* m_lists = nullptr;  // owned by the window, like the frame's
    // A QPointer, so it turns null by itself when the screen is destroyed, whether by the window,
    // by a popup or by a test. closingThePopupAsksWhileTheCartHasLines relies on that to see that
    // the editor is really gone.
    QPointer<SalesScreen> m_screen;

    // Without an index the screen starts a new sale; with one it edits that entry of
    // m_lists->sales, so the sale must be in the lists before this call. The window has no layout
    // for the screen, hence the explicit resize.
    SalesScreen* open(std::optional<std::size_t> editIndex = {})
    {
        m_screen = new SalesScreen(*m_state, *m_lists, editIndex, m_window.get());
        m_screen->resize(m_window->size());
        m_screen->show();
        return m_screen;
    }
    template <typename T>
    T* find(const char* name) const
    {
        // Looks through the whole tree below the window by object name and type, and gives null
        // when there is no match. Hidden widgets are found too, so a null means the widget is
        // gone, not merely hidden; tests that care about being seen check isVisible() as well.
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    // The sheet on top of the window's navigator.
    QWidget* topSheet() const
    {
        auto* route = Navigator::rootOf(m_window.get())->top();
        return route ? route->content() : nullptr;
    }
    void click(const char* name)
    {
        // A failed QVERIFY2 leaves only this helper, and the test carries on to its next line.
        // QAbstractButton::click() does nothing on a disabled button, which the refusal tests use:
        // they click a disabled Add or Save and then check that nothing was added or stored.
        auto* button = find<QAbstractButton>(name);
        QVERIFY2(button, name);
        button->click();
        QCoreApplication::processEvents();
    }
    QToolButton* tool(const QString& tip) const
    {
        // The toolbar buttons share one object name, so the tooltip tells them apart. It is the
        // English text, which works because the state is started in English. The last match wins,
        // and null means no such action exists at the moment.
        QToolButton* found = nullptr;
        for (auto* button : m_window->findChildren<QToolButton*>(QStringLiteral("toolAction")))
            if (button->toolTip() == tip)
                found = button;
        return found;
    }
    void pressTool(const QString& tip)
    {
        QToolButton* found = tool(tip);
        QVERIFY2(found, qPrintable(tip));
        found->click();
        QCoreApplication::processEvents();
    }
    // Null while no confirmation is open, so tests can poll it both for the question to appear and
    // for it to go away.
    QWidget* question() const { return m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")); }
    // The quantity field of the cart's first row.
    QLineEdit* rowQuantity() const
    {
        // Matches on the accessible name and skips hidden fields. It gives null when no visible
        // row has such a field, so the callers check it before use.
        for (auto* field : m_screen->findChildren<QLineEdit*>())
            if (field->accessibleName() == QLatin1String("Quantity") && field->isVisible())
                return field;
        return nullptr;
    }
    void openResult(int row)
    {
        // Emits the list's own signal, as activating a row by mouse or keyboard would. `row`
        // counts in the filtered results, not in the inventory: after typing "milk", row 0 is Milk
        // although it is item 2 of the inventory.
        auto* view = m_screen->resultsView();
        Q_EMIT view->activated(view->model()->index(row, 0));
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The platform comes before the state, and cleanupTestCase() takes them down in the
        // reverse order. English is chosen because the tests compare exact English texts.
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
    }
    void init()
    {
        // Empties the store so that nothing saved by an earlier test is read here;
        // aFailedWriteIsNeverSaidSaved, for one, expects to find no stored sales at all. The
        // window is shown before anything is put in it, since isVisible() is true only for widgets
        // whose parents are shown.
        wipeStores();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_window->show();
        m_lists = new MerchantLists(m_window.get());
        // The order matters, as tests address Milk as inventory[2]. Left in stock, quantity less
        // sold, are 10 apples, 0 Bread and 15 Milk. Only Milk has a barcode, so "333" is the one
        // code that scans, and the apple's prices of 10, 10 and 8 serve the tests of the price
        // chips.
        m_lists->inventory = {product("Green apple", 10, 0, R"({"sellPrice":10.0,"sellPrice2":10.0,"sellPrice3":8.0})"),
                              product("Bread", 5, 5), product("Milk", 20, 5, R"({"barcode":"333"})")};
    }
    void cleanup()
    {
        // Deleting the window takes the lists with it, and the screen if it is still there.
        // m_lists then points to nothing valid until the next init() sets it, so no code may use
        // it in between.
        m_window.reset();
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // The state goes first, while the platform it was started on still exists.
        m_state.reset();
        m_platform.reset();
    }

    void searchAndAddWithATypedPrice();
    void soldOutProductWarns();
    void saveThenPrintAndExport();
    void paymentErrorsShowInTheDialog();
    void leavingAnEditRestoresStock();
    void closingTheWindowDuringAnEdit();
    void brandingSheetUpdatesPreviewHeaderAndStore();
    void twoSaveClicksStoreOneSale_data();
    void twoSaveClicksStoreOneSale();
    void saidSavedOnlyOnceTheStoreHasTheSale();
    void aFailedWriteIsNeverSaidSaved();
    void numbersAreTypedAsPeopleWriteThem();
    void absurdPricesAreRefused();
    void aSaleIsTheSumOfItsLinesInCents();
    void theAddSheetRefusesAtTheKey_data();
    void theAddSheetRefusesAtTheKey();
    void thePaidAmountRefusesAtTheKey();
    void closingThePopupAsksWhileTheCartHasLines();
    void brandingSheetAsksBeforeTypedChangesAreLost();
    void thePaymentSheetIsTabbedInReadingOrder();
    void theAddSheetIsTabbedInReadingOrder();
    void clickingANumberSelectsAllOfIt();
    void choiceChipsAreOneSingleChoiceGroup();
    void thePaymentSheetKeepsEveryFieldWholeInTheSmallestWindow();
    void theShopSettingsSheetShowsEveryFieldWithItsLabel_data();
    void theShopSettingsSheetShowsEveryFieldWithItsLabel();
};

void SalesScreenTest::searchAndAddWithATypedPrice()
{
    open();
    // Capitals typed for a product stored as "Green apple" show that the search ignores case and
    // matches inside the name, not only at its start.
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("APP"));
    QCOMPARE(m_screen->resultsView()->model()->rowCount(), 1);
    QVERIFY(m_screen->resultsView()->isVisible());
    const QString firstResult = m_screen->resultsView()->model()->index(0, 0).data().toString();
    // U+2068 opens a directional isolate around the name, so that a right-to-left name does not
    // reorder the text next to it. The comparison has to include it, although it is invisible on
    // screen.
    QVERIFY(firstResult.startsWith(QChar(0x2068) + QStringLiteral("Green apple")));

    // First 3 at 10 through the sheet.
    openResult(0);
    QVERIFY(find<QWidget>("addToInvoiceSheet"));
    QVERIFY(find<QAbstractButton>("tier1") && find<QAbstractButton>("tier3"));
    // The apple's second price is 10, the same as its first, and gets no chip. The third is 8 and
    // does get one.
    QVERIFY(!find<QAbstractButton>("tier2"));
    find<QLineEdit>("quantityInput")->setText(QStringLiteral("3"));
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));
    QVERIFY(m_screen->searchInput()->text().isEmpty());
    QCOMPARE(find<QLabel>("linePrice")->text(), QStringLiteral("10"));
    QCOMPARE(find<QLabel>("lineTotal")->text(), QStringLiteral("30"));
    QVERIFY(!m_screen->resultsView()->isVisible());

    // Then 2 at a typed 9.5.
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("apple"));
    openResult(0);
    auto* price = find<QLineEdit>("priceInput");
    price->clear();
    QTest::keyClicks(price, QStringLiteral("9.5"));
    find<QLineEdit>("quantityInput")->setText(QStringLiteral("2"));
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));
    // Adding the apple again extends its line instead of starting another, and the newer price
    // applies to the whole line: 3 + 2 = 5 units at 9.5 make 47.5. Pricing the two adds apart
    // would have given 30 + 19 = 49.
    const Record& line = m_screen->cart().lines()[0];
    QCOMPARE(line["qty"].get<int>(), 5);
    QCOMPARE(line["price"].get<double>(), 9.5);
    QCOMPARE(line["total"].get<double>(), 47.5);
    // The row shows the cents a price or total has, none when it is whole.
    QCOMPARE(find<QLabel>("linePrice")->text(), QStringLiteral("9.50"));
    QCOMPARE(find<QLabel>("lineTotal")->text(), QStringLiteral("47.50"));
    QCOMPARE(m_screen->totalLabel()->text(), QStringLiteral("Total: 47.50 USD"));

    // A scanned code of no product says so.
    m_screen->addScannedCode(QStringLiteral("0000"));
    // QTRY_COMPARE evaluates this over and over until it matches, and the first rounds may come
    // before the message exists, so a missing label has to count as an empty text.
    QTRY_COMPARE(find<QLabel>("appSnackText") ? find<QLabel>("appSnackText")->text() : QString(),
                 QStringLiteral("Product not in inventory: 0000"));
}

void SalesScreenTest::soldOutProductWarns()
{
    open();
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("bread"));
    // Bread was made with 5 received and 5 sold, so 0 are available. Opening it gives the warning
    // in place of the add sheet.
    openResult(0);
    QTRY_VERIFY(find<QLabel>("stockWarningText"));
    QCOMPARE(find<QLabel>("stockWarningText")->text(),
             QStringLiteral("Not enough stock of \"") + QChar(0x2068) + QStringLiteral("Bread") + QChar(0x2069)
                 + QString::fromUtf8("\" — available: 0"));
    QVERIFY(!find<QWidget>("addToInvoiceSheet"));
}

void SalesScreenTest::saveThenPrintAndExport()
{
    open();
    // A scan puts one Milk straight into the cart at its stored price of 10, without the add
    // sheet. Many tests below use this as the shortest way to a cart worth 10.
    m_screen->addScannedCode(QStringLiteral("333"));
    QCOMPARE(m_screen->cart().lines().size(), 1u);
    // The save action shows only while the cart has lines.
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    find<QLineEdit>("invoiceNameInput")->setText(QStringLiteral("Walk-in"));
    click("saveButton");
    QTRY_VERIFY(find<QWidget>("postSaveDialog"));
    QCOMPARE(m_lists->sales.size(), 1u);
    // The store was wiped, so the first sale gets serial 1. Milk's sold count goes from 5 to 6
    // only with the committed sale; scanning alone does not change it.
    QCOMPARE(m_lists->sales[0]["invoiceSerial"].get<int>(), 1);
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 6);
    QVERIFY(m_screen->cart().isEmpty());

    click("printButton");
    // Printing ends after the click has returned, hence the wait. The exact count of 1 holds
    // because this is the first test in the run to print.
    QTRY_COMPARE(m_services->printing->jobs.size(), 1);
    QVERIFY(m_services->printing->jobs[0].first.startsWith("%PDF"));
    QCOMPARE(m_services->printing->jobs[0].second, QStringLiteral("Walk-in"));
    click("exportButton");
    QTRY_COMPARE(m_services->share->files.size(), 1);
    // The hyphen of "Walk-in" becomes an underscore in the file name, while the title passed along
    // with the file keeps the name as typed.
    QVERIFY(m_services->share->files[0].first.contains(QStringLiteral("invoice_Walk_in_")));
    QCOMPARE(m_services->share->files[0].second, QStringLiteral("Walk-in"));
    QVERIFY(find<QWidget>("postSaveDialog"));  // stays open
}

void SalesScreenTest::paymentErrorsShowInTheDialog()
{
    open();
    m_screen->addScannedCode(QStringLiteral("333"));
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    // The refusal moves nothing: a second click on Save lands on Save.
    const QPoint saveAt = find<QPushButton>("saveButton")->mapToGlobal(QPoint(0, 0));
    click("saveButton");
    QTRY_COMPARE(find<QLabel>("paymentError")->text(), QStringLiteral("Please enter a name or description"));
    QVERIFY(find<QLabel>("paymentError")->isVisible());
    QCOMPARE(find<QPushButton>("saveButton")->mapToGlobal(QPoint(0, 0)), saveAt);
    // Typing the name takes the message away.
    QTest::keyClick(find<QLineEdit>("invoiceNameInput"), Qt::Key_X);
    QVERIFY(!find<QLabel>("paymentError")->isVisible());
    click("status_partial");
    QVERIFY(find<QLineEdit>("paidAmountInput")->isVisible());
    QVERIFY(find<QLineEdit>("customerNameInput")->isVisible());
    find<QLineEdit>("customerNameInput")->setText(QStringLiteral("Omar"));
    // The cart is one Milk at 10, so 10 is the full total and is still refused: a partial payment
    // has to be less than the total. The amount is a valid number by itself, so this message comes
    // from the check made on Save and not from the field.
    find<QLineEdit>("paidAmountInput")->setText(QStringLiteral("10"));
    click("saveButton");
    QTRY_COMPARE(find<QLabel>("paymentError")->text(), QStringLiteral("Paid amount must be between 0 and total"));
    QVERIFY(find<QLabel>("paymentError")->isVisible());
    QVERIFY(m_lists->sales.empty());
    QCOMPARE(m_screen->cart().lines().size(), 1u);
}

void SalesScreenTest::leavingAnEditRestoresStock()
{
    m_lists->sales = {*parseJson(R"({"id":"s1","items":[{"name":"Milk","price":10.0,"qty":2,"total":20.0}],
        "total":20.0,"invoiceName":"Ali","invoiceSerial":3})")};
    open(0);
    // Opening the sale for editing takes its 2 units back out of sold at once, 5 - 2 = 3, so that
    // they can be sold again within the edit.
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 3);
    // Deleting the screen directly runs its destructor, with no question asked and no Save. That
    // alone must put the 2 units back, 3 + 2 = 5, in the lists as well as in the store.
    delete m_screen.data();
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), 5);
    // The corrected stock reaches the store some time after the destructor has returned. The store
    // was empty before, so the key appearing at all shows that the write has happened.
    QTRY_VERIFY(await(LocalDb::instance().getString("ledgio_inventory")).has_value());
    const auto stored = parseJson(*await(LocalDb::instance().getString("ledgio_inventory")));
    QCOMPARE(wholeNumberOf((*stored)[2], "sold"), 5);
}

void SalesScreenTest::closingTheWindowDuringAnEdit()
{
    m_lists->sales = {*parseJson(R"({"id":"s1","items":[{"name":"Milk","price":10.0,"qty":2,"total":20.0}],
        "total":20.0,"invoiceName":"Ali","invoiceSerial":3})")};
    QVERIFY(await(m_lists->saveKeys(kSaleWords)).ok());
    open(0);
    m_screen->addScannedCode(QStringLiteral("333"));
    // The branding sheet saves while the edit is open.
    QVERIFY(await(m_lists->saveKeys(kSaleWords)).ok());
    m_window.reset();  // the lists go with the window, before or after the editor
    QCoreApplication::processEvents();
    // There is no QTRY here: the stored stock must be right after a single round of events. The
    // expected value is 5, neither the 3 that the lists hold during the edit nor 6, since the
    // scanned extra Milk was never saved.
    const auto stored = parseJson(*await(LocalDb::instance().getString("ledgio_inventory")));
    QCOMPARE(wholeNumberOf((*stored)[2], "sold"), 5);
}

void SalesScreenTest::brandingSheetUpdatesPreviewHeaderAndStore()
{
    open();
    m_screen->addScannedCode(QStringLiteral("333"));
    QVERIFY(!m_screen->shopHeader());  // nothing to show yet
    auto done = std::make_shared<bool>(false);
    // Started without waiting for it, because showShopSettings() ends only when the sheet closes
    // and the test itself has to type and click in that sheet first.
    flagWhenDone(m_screen->showShopSettings(), done);
    QTRY_VERIFY(find<QWidget>("shopSettingsSheet"));
    QCOMPARE(find<QLabel>("invoicePreviewText")->text(), QStringLiteral("No logo yet"));
    // Three spaces count as no name, so the preview keeps its empty text. They are cleared
    // afterwards so that "Nour" is typed without them in front.
    QTest::keyClicks(find<QLineEdit>("shopNameInput"), QStringLiteral("   "));
    QCOMPARE(find<QLabel>("invoicePreviewText")->text(), QStringLiteral("No logo yet"));
    find<QLineEdit>("shopNameInput")->clear();
    QTest::keyClicks(find<QLineEdit>("shopNameInput"), QStringLiteral("Nour"));
    QCOMPARE(find<QLabel>("invoicePreviewText")->text(), QStringLiteral("Nour"));
    QVERIFY(!find<QPushButton>("removeLogoButton")->isVisible());
    click("saveButton");

    QTRY_VERIFY(*done);
    QCOMPARE(textOf(m_lists->shop, "name"), std::string("Nour"));
    QVERIFY(m_screen->shopHeader());
    // The end of the sheet and the arrival in the store are waited for separately, so the test
    // does not depend on which comes first.
    QTRY_VERIFY(await(LocalDb::instance().getString("ledgio_shopinfo")).has_value());
    QCOMPARE(textOf(*parseJson(*await(LocalDb::instance().getString("ledgio_shopinfo"))), "name"), std::string("Nour"));
}

void SalesScreenTest::twoSaveClicksStoreOneSale_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("new sale") << false;
    QTest::newRow("edit") << true;
}

void SalesScreenTest::twoSaveClicksStoreOneSale()
{
    QFETCH(bool, editing);
    m_lists->inventory[2]["sold"] = 5;  // Milk: 20 received, 2 of them in the stored sale
    m_lists->sales = {*parseJson(kMilkSale)};
    // Made before the screen opens, so it is in place when the first save comes. It holds back the
    // writes until release() and counts the save runs, which gives the test time to click a second
    // time while the first save is still under way.
    auto gate = std::make_shared<SaveGate>(*m_lists);
    open(editing ? std::optional<std::size_t>(0) : std::nullopt);
    if (!editing) {
        m_screen->addScannedCode(QStringLiteral("333"));
        m_screen->addScannedCode(QStringLiteral("333"));
    }
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    find<QLineEdit>("invoiceNameInput")->setText(QStringLiteral("Walk-in"));
    // Looked up inside the dialog and kept in a QPointer, because the dialog may close and delete
    // the button while the events between the two clicks are handled. The second click is then
    // simply left out.
    QPointer<QPushButton> save = find<QWidget>("paymentDialog")->findChild<QPushButton*>(QStringLiteral("saveButton"));
    QTest::mouseClick(save, Qt::LeftButton);
    // From the first click, Save is disabled and shows that it works.
    QVERIFY(!save->isEnabled());
    QCOMPARE(save->text(), QStringLiteral("…"));
    QCOMPARE(save->accessibleName(), QStringLiteral("Save"));
    QCoreApplication::processEvents();
    if (save)
        QTest::mouseClick(save, Qt::LeftButton);

    // The dialog closes once the sale is committed, the writes still running.
    QTRY_COMPARE(gate->runs, 1);
    QTRY_VERIFY(!find<QWidget>("paymentDialog"));
    QVERIFY(m_screen->cart().saving());
    if (editing) {
        // The edit keeps its lines: its Save stays disabled until the writes end.
        QVERIFY(tool(QStringLiteral("Save")) && !tool(QStringLiteral("Save"))->isEnabled());
    } else {
        QTRY_VERIFY(find<QWidget>("postSaveDialog"));
        // A new sale empties the cart when it is committed, and the Save action goes with the last
        // line. Scanning once more brings the action back so that its disabled state can be seen;
        // this unit is not saved and must not show in the counts below.
        m_screen->addScannedCode(QStringLiteral("333"));
        QVERIFY(tool(QStringLiteral("Save")) && !tool(QStringLiteral("Save"))->isEnabled());
    }
    gate->release();
    QTRY_VERIFY(!m_screen->cart().saving());
    // Enabled again, under the message of the new sale while that shows.
    QVERIFY(InertCover::enabledOnceUncovered(tool(QStringLiteral("Save"))));

    // Editing replaces the one sale and leaves sold at 5 - 2 + 2 = 5. A new sale of 2 makes two
    // sales and 5 + 2 = 7 sold. If the second click had counted, the new case would end at 9.
    const std::size_t sales = editing ? 1 : 2;
    const int sold = editing ? 5 : 7;
    QCOMPARE(gate->runs, 1);
    QCOMPARE(m_lists->sales.size(), sales);
    QCOMPARE(wholeNumberOf(m_lists->inventory[2], "sold"), sold);
    const auto storedSales = parseJson(*await(LocalDb::instance().getString("ledgio_sales")));
    QCOMPARE(storedSales->size(), sales);
    const auto storedInventory = parseJson(*await(LocalDb::instance().getString("ledgio_inventory")));
    QCOMPARE(wholeNumberOf((*storedInventory)[2], "sold"), sold);
    // The new sale is placed at the front, as the older one has serial 3. Its own serial is 1, so
    // the number is not worked out from the highest serial in the list.
    if (!editing)
        QCOMPARE(m_lists->sales[0]["invoiceSerial"].get<int>(), 1);
}

namespace {

// Every label of the window that shows `text`.
int labelsSaying(QWidget* window, const QString& text)
{
    // Only visible labels count, and a part of their text is enough, so this also catches a
    // message placed somewhere unexpected. The match is case-sensitive: "The invoice was not
    // saved" does not count as "Invoice saved".
    int count = 0;
    for (auto* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(text))
            ++count;
    return count;
}

}  // namespace

void SalesScreenTest::saidSavedOnlyOnceTheStoreHasTheSale()
{
    // The store takes nothing until released, as a slow disk or a busy
    // machine: the sale is in the lists, not yet on disk.
    auto gate = std::make_shared<SaveGate>(*m_lists);
    open();
    m_screen->addScannedCode(QStringLiteral("333"));
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    find<QLineEdit>("invoiceNameInput")->setText(QStringLiteral("Walk-in"));
    click("saveButton");

    // The editor moves on at once and says the sale is being saved; no
    // "saved" anywhere while the write waits.
    QTRY_VERIFY(find<QWidget>("postSaveDialog"));
    // Once the run is counted, the save has reached the gate and is held there, so the checks that
    // follow really look at the time before the write.
    QTRY_COMPARE(gate->runs, 1);
    QVERIFY(m_screen->cart().saving());
    QCOMPARE(find<QLabel>("postSaveStatus")->text(), QStringLiteral("Saving the invoice…"));
    QCOMPARE(labelsSaying(m_window.get(), QStringLiteral("Invoice saved")), 0);
    // Printing does not have to wait for the store: the button works while the sale is still being
    // saved.
    QVERIFY(find<QPushButton>("printButton")->isEnabled());

    gate->release();
    QTRY_COMPARE(find<QLabel>("postSaveStatus")->text(), QStringLiteral("Invoice saved"));
    // By then the store holds the sale: a kill from now on loses nothing.
    QVERIFY(!m_screen->cart().saving());
    // A missing key becomes an empty string, so the test fails at the check below and does not
    // dereference an empty optional.
    const auto stored = parseJson(await(LocalDb::instance().getString("ledgio_sales")).value_or(std::string()));
    QVERIFY(stored && stored->is_array() && stored->size() == 1);
    QCOMPARE(textOf((*stored)[0], "invoiceName"), std::string("Walk-in"));
    QCOMPARE(textOf((*stored)[0], "id"), textOf(m_lists->sales[0], "id"));
}

void SalesScreenTest::aFailedWriteIsNeverSaidSaved()
{
    // Works on the database file itself, in the platform's support folder, and names only the
    // sales key for refusal. The failure thus comes from the store while the editor runs its
    // normal path.
    StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("ledgio.db")));
    saboteur.refuseWrites("ledgio_sales");
    open();
    m_screen->addScannedCode(QStringLiteral("333"));
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    find<QLineEdit>("invoiceNameInput")->setText(QStringLiteral("Walk-in"));
    click("saveButton");

    QTRY_VERIFY(find<QWidget>("postSaveDialog"));
    QTRY_COMPARE(find<QLabel>("postSaveStatus")->text(), QStringLiteral("The invoice was not saved"));
    // A failed write also has to end the saving state; otherwise the editor's Save would stay
    // disabled for good.
    QVERIFY(!m_screen->cart().saving());
    QCOMPARE(labelsSaying(m_window.get(), QStringLiteral("Invoice saved")), 0);
    QVERIFY(!await(LocalDb::instance().getString("ledgio_sales")).has_value());
}

void SalesScreenTest::numbersAreTypedAsPeopleWriteThem()
{
    open();
    // "٣" in the add sheet sells 3.
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("milk"));
    openResult(0);
    QTRY_VERIFY(find<QLineEdit>("quantityInput"));
    // The field already holds a quantity. Selecting it makes the typed "٣" replace it; without
    // that the digit would be added to what is there.
    find<QLineEdit>("quantityInput")->selectAll();
    typeInto(find<QLineEdit>("quantityInput"), QString::fromUtf8("٣"));
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));
    QCOMPARE(m_screen->cart().lines()[0]["qty"].get<int>(), 3);

    // A fraction of a unit is refused with its reason; the sheet stays.
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("milk"));
    openResult(0);
    QTRY_VERIFY(find<QLineEdit>("quantityInput"));
    // Both spell three and a half, once with Arabic digits and the Arabic decimal separator and
    // once with a comma. They have to be understood as numbers for the refusal to name the
    // fraction and not an unreadable entry.
    for (const char* typed : {"٣٫٥", "3,5"}) {
        find<QLineEdit>("quantityInput")->setText(QString::fromUtf8(typed));
        QCOMPARE(FieldProblem::shown(find<QLineEdit>("quantityInput")),
                 QStringLiteral("This number must be whole, without a fraction."));
        QVERIFY(!find<QPushButton>("addButton")->isEnabled());
        click("addButton");
        QVERIFY(find<QWidget>("addToInvoiceSheet"));
        QCOMPARE(m_screen->cart().lines()[0]["qty"].get<int>(), 3);
    }
    // A price typed with a decimal comma is taken.
    find<QLineEdit>("quantityInput")->setText(QStringLiteral("1"));
    find<QLineEdit>("priceInput")->clear();
    typeInto(find<QLineEdit>("priceInput"), QString::fromUtf8("٩٫٥"));
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));
    // The single unit joins the 3 already in the cart, 3 + 1 = 4, and the typed 9.5 becomes the
    // price of the whole line.
    QCOMPARE(m_screen->cart().lines()[0]["qty"].get<int>(), 4);
    QCOMPARE(m_screen->cart().lines()[0]["price"].get<double>(), 9.5);

    // The row's quantity field reads the same way.
    QLineEdit* quantity = rowQuantity();
    QVERIFY(quantity);
    quantity->selectAll();
    // This seven is the Persian form, a different character from the Arabic one typed a few lines
    // below, so both sets of digits are covered. Return commits the field, and here the number
    // replaces the line's quantity instead of adding to it.
    typeInto(quantity, QString::fromUtf8("۷"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QTRY_COMPARE(m_screen->cart().lines()[0]["qty"].get<int>(), 7);
    quantity->selectAll();
    typeInto(quantity, QString::fromUtf8("٧٫٥"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("This number must be whole, without a fraction."));
    QCOMPARE(m_screen->cart().lines()[0]["qty"].get<int>(), 7);
    // The refused 7.5 must not stay in the row. The field is looked up again on each try, so the
    // check holds even if the row has been rebuilt in the meantime.
    QTRY_COMPARE(rowQuantity()->text(), QStringLiteral("7"));
}

void SalesScreenTest::absurdPricesAreRefused()
{
    open();
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("milk"));
    openResult(0);
    QTRY_VERIFY(find<QLineEdit>("priceInput"));
    find<QLineEdit>("priceInput")->clear();
    // A 1 with 308 zeros still fits in a double, but three times that does not and would become
    // infinity. The refusal therefore has to come before the line total is used.
    QTest::keyClicks(find<QLineEdit>("priceInput"), QStringLiteral("1") + QString(308, QLatin1Char('0')));
    find<QLineEdit>("quantityInput")->setText(QStringLiteral("3"));
    QVERIFY(FieldProblem::shown(find<QLineEdit>("priceInput")).startsWith(QStringLiteral("This figure is too large")));
    QVERIFY(!find<QPushButton>("addButton")->isEnabled());
    click("addButton");
    QVERIFY(m_screen->cart().isEmpty());

    // A stored price beyond the limit cannot be sold by scanning either.
    m_lists->inventory[2]["sellPrice"] = 9.3e18;
    m_screen->addScannedCode(QStringLiteral("333"));
    QTRY_VERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("This figure is too large")));
    QVERIFY(m_screen->cart().isEmpty());
    QVERIFY(m_lists->sales.empty());
}

// A line of a typed 0.295 shows 0.30; with a line of 2.01 the sale is 2.31
// on the total bar, in the store and on paper, in figures and in words.
void SalesScreenTest::aSaleIsTheSumOfItsLinesInCents()
{
    open();
    // Each line is rounded to cents before the sum: 0.295 becomes 0.30, and 0.30 + 2.01 = 2.31.
    // Adding first would give 2.305, half a cent between two results, and the bar, the store and
    // the paper could disagree.
    for (const auto& [search, typed] : {std::pair{"milk", "0.295"}, std::pair{"apple", "2.01"}}) {
        QTest::keyClicks(m_screen->searchInput(), QString::fromLatin1(search));
        openResult(0);
        QTRY_VERIFY(find<QLineEdit>("priceInput"));
        find<QLineEdit>("priceInput")->clear();
        QTest::keyClicks(find<QLineEdit>("priceInput"), QString::fromLatin1(typed));
        find<QLineEdit>("quantityInput")->setText(QStringLiteral("1"));
        click("addButton");
        QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));
    }
    QCOMPARE(m_screen->totalLabel()->text(), QStringLiteral("Total: 2.31 USD"));

    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    // The payment sheet's total is the bar's.
    QCOMPARE(labelsSaying(find<QWidget>("paymentDialog"), QStringLiteral("Total: 2.31 USD")), 1);
    find<QLineEdit>("invoiceNameInput")->setText(QStringLiteral("Walk-in"));
    click("saveButton");
    QTRY_VERIFY(find<QWidget>("postSaveDialog"));
    QTRY_VERIFY(!m_screen->cart().saving());
    const auto stored = parseJson(await(LocalDb::instance().getString("ledgio_sales")).value_or(std::string()));
    QVERIFY(stored && stored->is_array() && stored->size() == 1);
    // Compared as JSON text, which would show a remainder such as 2.3100000000000001 that a
    // comparison of doubles could let pass. JSON writes 0.3 without a closing zero, while the
    // paper has 0.30.
    QCOMPARE(dumpJson((*stored)[0]["total"]), std::string("2.31"));
    QCOMPARE(dumpJson((*stored)[0]["items"][0]["total"]), std::string("0.3"));

    // The services are shared by all tests, so the new job is recognised by the count going up by
    // one, not by a fixed number.
    const auto printed = m_services->printing->jobs.size();
    click("printButton");
    QTRY_COMPARE(m_services->printing->jobs.size(), printed + 1);
    const QString text = pdfText(m_services->printing->jobs.last().first);
    QVERIFY2(text.contains(QStringLiteral("2.31 USD")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("0.30")));
    QVERIFY(text.contains(QStringLiteral("Two dollars and thirty-one cents only")));
}

// What the add sheet refuses, it says under the field at the key, and Add
// (by its button or by Return) waits.
void SalesScreenTest::theAddSheetRefusesAtTheKey_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    // The name of the field that has to show the reason. The problem goes in as an int and is
    // turned back into a NumberProblem in the test.
    QTest::addColumn<QString>("refusedField");
    QTest::addColumn<int>("problem");
    const QString price = QStringLiteral("priceInput");
    const QString quantity = QStringLiteral("quantityInput");
    QTest::newRow("quantity -3") << "10" << "-3" << quantity << int(NumberProblem::Negative);
    // A number in exponent form is refused as not a number, and not as too large: the "e" is not
    // accepted as part of a figure.
    QTest::newRow("quantity 1e13") << "10" << "1e13" << quantity << int(NumberProblem::NotANumber);
    QTest::newRow("quantity abc") << "10" << "abc" << quantity << int(NumberProblem::NotANumber);
    QTest::newRow("quantity blank") << "10" << "" << quantity << int(NumberProblem::Blank);
    QTest::newRow("price -50") << "-50" << "1" << price << int(NumberProblem::Negative);
    QTest::newRow("price 1e13") << "1e13" << "1" << price << int(NumberProblem::NotANumber);
    QTest::newRow("price abc") << "abc" << "1" << price << int(NumberProblem::NotANumber);
    QTest::newRow("price blank") << "" << "1" << price << int(NumberProblem::Blank);
    // Both entries read as plain numbers, but 2 × 999999999999.99 = 1999999999999.98 is past the
    // limit for a line. The reason is expected under the quantity.
    QTest::newRow("a line past the limit") << "999999999999.99" << "2" << quantity << int(NumberProblem::TooLarge);
}

void SalesScreenTest::theAddSheetRefusesAtTheKey()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, refusedField);
    QFETCH(int, problem);
    open();
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("milk"));
    openResult(0);
    QTRY_VERIFY(find<QLineEdit>("priceInput"));
    for (const auto& [name, text] : {std::pair{"priceInput", price}, std::pair{"quantityInput", quantity}}) {
        auto* field = find<QLineEdit>(name);
        // Selecting and pressing Backspace empties the field even when the row's text is blank and
        // typeInto sends no keys. That is how the two blank rows reach their state, by keys as a
        // person would.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeInto(field, text);
    }
    auto* refused = m_window->findChild<QLineEdit*>(refusedField);
    QCOMPARE(FieldProblem::shown(refused), numberProblemText(NumberProblem(problem), QStringLiteral("en")));
    QVERIFY(!find<QPushButton>("addButton")->isEnabled());
    // Return and the button are both ways to add, so both are tried. The sheet must still be open
    // and the cart empty after the two.
    QTest::keyClick(find<QLineEdit>("quantityInput"), Qt::Key_Return);
    click("addButton");
    QVERIFY(find<QWidget>("addToInvoiceSheet"));
    QVERIFY(m_screen->cart().isEmpty());
    // Mended, the reason goes and Add adds.
    for (const auto& [name, text] : {std::pair{"priceInput", "10"}, std::pair{"quantityInput", "1"}}) {
        auto* field = find<QLineEdit>(name);
        field->selectAll();
        typeInto(field, QString::fromLatin1(text));
    }
    QVERIFY(FieldProblem::shown(refused).isEmpty());
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));
    // One unit at 10 and nothing more, so the refused attempts left no line behind.
    QCOMPARE(m_screen->cart().total(), 10.0);
}

// The payment sheet's paid amount says why it is refused under it, as it is
// typed, and Save waits; nothing is stored.
void SalesScreenTest::thePaidAmountRefusesAtTheKey()
{
    open();
    m_screen->addScannedCode(QStringLiteral("333"));
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    // The invoice and customer names are filled in first, so the paid amount is the only thing
    // left that can hold Save back.
    find<QLineEdit>("invoiceNameInput")->setText(QStringLiteral("Omar"));
    click("status_partial");
    find<QLineEdit>("customerNameInput")->setText(QStringLiteral("Omar"));
    auto* paid = find<QLineEdit>("paidAmountInput");
    auto* save = find<QPushButton>("saveButton");
    for (const auto& [typed, problem] : {std::pair{"-5", NumberProblem::Negative}, std::pair{"1e13", NumberProblem::NotANumber},
                                         std::pair{"abc", NumberProblem::NotANumber}, std::pair{"", NumberProblem::Blank}}) {
        paid->selectAll();
        QTest::keyClick(paid, Qt::Key_Backspace);
        typeInto(paid, QString::fromLatin1(typed));
        QCOMPARE(FieldProblem::shown(paid), numberProblemText(problem, QStringLiteral("en")));
        QVERIFY2(!save->isEnabled(), typed);
        click("saveButton");
        QTest::keyClick(paid, Qt::Key_Return);
        QVERIFY(m_lists->sales.empty());
    }
    // The last round of the loop left the field blank, so this makes it exactly "4", which lies
    // between 0 and the cart's total of 10.
    typeInto(paid, QStringLiteral("4"));
    QCOMPARE(FieldProblem::shown(paid), QString());
    QVERIFY(save->isEnabled());
    click("saveButton");
    QTRY_COMPARE(m_lists->sales.size(), 1u);
    QCOMPARE(m_lists->sales[0]["paidAmount"].get<double>(), 4.0);
}

void SalesScreenTest::closingThePopupAsksWhileTheCartHasLines()
{
    m_screen = new SalesScreen(*m_state, *m_lists);
    auto closed = std::make_shared<bool>(false);
    // The flag turns true when the popup's task ends, which tells a popup that was closed from one
    // that merely asked. The screen is made without a parent here, as the popup takes it in.
    flagWhenDone(detached(DesktopLayout::showModulePopup(m_window.get(), m_screen)), closed);
    m_screen->addScannedCode(QStringLiteral("333"));
    // Searched from the top route of the navigator, which at this point is the popup just shown.
    // The second part of the test has to look it up again, since the first popup and its button
    // are gone by then.
    auto* close = Navigator::rootOf(m_window.get())->top()->findChild<DesktopWindowCloseButton*>();
    QVERIFY(close);

    // The close button asks what the edit page's back button asks.
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(8, 8));
    QTRY_VERIFY(question());
    QCOMPARE(question()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Exit?"));
    QCOMPARE(question()->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
             QStringLiteral("Current invoice will be lost"));
    QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QTRY_VERIFY(!question());
    // Cancel must leave everything as it was: the popup's task is still running and the line is
    // still in the cart.
    QVERIFY(!*closed);
    QCOMPARE(m_screen->cart().lines().size(), 1u);

    // So does Escape; leaving throws the cart away.
    m_screen->searchInput()->setFocus();
    QTest::keyClick(m_screen->searchInput(), Qt::Key_Escape);
    QTRY_VERIFY(question());
    QCOMPARE(question()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("Delete"));
    QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    QTRY_VERIFY(*closed);
    // The end of the popup's task and the destruction of the screen are two separate events. The
    // QPointer turning null proves the second, before a new screen is assigned to it.
    QTRY_VERIFY(!m_screen);
    QVERIFY(m_lists->sales.empty());

    // An empty cart closes at once.
    m_screen = new SalesScreen(*m_state, *m_lists);
    auto second = std::make_shared<bool>(false);
    flagWhenDone(detached(DesktopLayout::showModulePopup(m_window.get(), m_screen)), second);
    close = Navigator::rootOf(m_window.get())->top()->findChild<DesktopWindowCloseButton*>();
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(8, 8));
    QTRY_VERIFY(*second);
    QVERIFY(!question());
}

void SalesScreenTest::brandingSheetAsksBeforeTypedChangesAreLost()
{
    open();
    auto done = std::make_shared<bool>(false);
    flagWhenDone(m_screen->showShopSettings(), done);
    QTRY_VERIFY(find<QLineEdit>("shopNameInput"));
    QTest::keyClicks(find<QLineEdit>("shopNameInput"), QStringLiteral("Nour"));
    QTest::keyClick(find<QLineEdit>("shopNameInput"), Qt::Key_Escape);
    QTRY_VERIFY(question());
    QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    // The task ends when the changes are dropped just as it does after Save, so the flag alone
    // does not tell the two apart. The shop name, still empty, does.
    QTRY_VERIFY(*done);
    QCOMPARE(textOf(m_lists->shop, "name"), std::string());
}

void SalesScreenTest::clickingANumberSelectsAllOfIt()
{
    open();
    // The search's clear button has a name.
    const auto clears = m_screen->searchInput()->findChildren<QToolButton*>();
    QVERIFY(!clears.isEmpty());
    for (auto* clear : clears)
        QCOMPARE(clear->accessibleName(), QStringLiteral("Clear search"));
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("apple"));
    openResult(0);
    QTRY_VERIFY(find<QLineEdit>("priceInput"));
    for (const char* name : {"priceInput", "quantityInput"}) {
        auto* field = find<QLineEdit>(name);
        field->setFocus();
        // Clears any selection that gaining focus has made, then the focus moves to the search.
        // The click that follows has to bring the focus back and select the number by itself; near
        // the left edge, a plain click would only place the cursor.
        field->deselect();
        m_screen->searchInput()->setFocus();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        QTRY_COMPARE(field->selectedText(), field->text());
    }
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));

    QLineEdit* quantity = rowQuantity();
    QVERIFY(quantity);
    m_screen->searchInput()->setFocus();
    QTest::mouseClick(quantity, Qt::LeftButton, {}, QPoint(4, quantity->height() / 2));
    QTRY_VERIFY(quantity->hasFocus());
    QTRY_COMPARE(quantity->selectedText(), quantity->text());
}

void SalesScreenTest::thePaymentSheetKeepsEveryFieldWholeInTheSmallestWindow()
{
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    LedgioTheme::apply(false, QStringLiteral("en"));
    // Style sheet, font and palette belong to the whole application and would change the sizes in
    // later tests. The guard also runs when a failed check returns early from this function.
    const auto restore = qScopeGuard([font, palette] {
        qApp->setStyleSheet(QString());
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    });
    m_window->resize(1000, 640);
    m_screen = new SalesScreen(*m_state, *m_lists);
    detached(DesktopLayout::showModulePopup(m_window.get(), m_screen));
    m_screen->addScannedCode(QStringLiteral("333"));
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    auto* payment = find<QWidget>("paymentDialog");
    QVERIFY(waitForOpenedRoutes(payment));  // shown in full
    // The card's height while "Paid" is chosen, taken after the opening has finished so that a
    // half-opened card is not measured. It is the base for seeing the sheet grow.
    const int paidHeight = payment->window()->findChild<QWidget*>(QStringLiteral("adaptiveSheetCard"))->height();
    click("status_partial");
    QVERIFY(waitForOpenedRoutes(payment));
    // The sheet grows for the customer fields, as far as the window lets it.
    QTRY_VERIFY(find<QWidget>("adaptiveSheetCard")->height() > paidHeight);
    // No field is squeezed: each has the height it asks for (give or take
    // the focused one's thicker frame) ...
    const auto fields = payment->findChildren<QLineEdit*>();
    // The invoice name, customer name, customer phone and paid amount. Without this check a search
    // that finds nothing would let the loop below pass.
    QVERIFY(fields.size() >= 4);
    for (auto* field : fields)
        QVERIFY2(field->height() + 2 >= field->minimumSizeHint().height(),
                 qPrintable(QStringLiteral("%1: %2 of %3").arg(field->objectName()).arg(field->height())
                                    .arg(field->minimumSizeHint().height())));
    // ... Cancel and Save stand in the window from the start, and stay there
    // while Tab brings each field into sight in turn in the fields' own scroll.
    auto* scroll = payment->findChild<QScrollArea*>(QStringLiteral("sheetFieldsScroll"));
    QVERIFY(scroll);
    // True only if the whole button lies within the window's rectangle. isVisible() alone would
    // also hold for a button pushed past the edge.
    const auto inWindow = [payment](const char* name) {
        auto* button = payment->findChild<QPushButton*>(QLatin1String(name));
        return button && button->isVisible()
               && payment->window()->rect().contains(QRect(button->mapTo(payment->window(), QPoint()), button->size()));
    };
    QVERIFY(inWindow("paymentCancel") && inWindow("saveButton"));
    find<QLineEdit>("invoiceNameInput")->setFocus();
    // click() does not move the focus, so the chain starts at the invoice name. The group of chips
    // is entered at status_paid although status_partial is the one chosen.
    for (const char* name : {"status_paid", "customerNameInput", "customerPhoneInput", "paidAmountInput"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        QCOMPARE(now->objectName(), QLatin1String(name));
        // The field's rectangle as seen from the scroll area's viewport. If it is not wholly
        // inside, the focus has moved to a field without scrolling it into sight.
        const QRect shown(now->mapTo(scroll->viewport(), QPoint()), now->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), name);
        QVERIFY(inWindow("paymentCancel") && inWindow("saveButton"));
    }
    for (const char* name : {"paymentCancel", "saveButton"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(name));
    }
}

void SalesScreenTest::theShopSettingsSheetShowsEveryFieldWithItsLabel_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("usual window") << QSize(1280, 800);
    QTest::newRow("smallest window") << QSize(1000, 640);
}

void SalesScreenTest::theShopSettingsSheetShowsEveryFieldWithItsLabel()
{
    QFETCH(QSize, window);
    // The application's own look: its font and paddings make the sheet tall.
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    LedgioTheme::apply(false, QStringLiteral("en"));
    const auto restore = qScopeGuard([font, palette] {
        qApp->setStyleSheet(QString());
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    });
    m_window->resize(window);
    m_lists->shop["name"] = "Nour";
    // An address long enough to wrap, together with two phone numbers, makes the preview tall,
    // which is the hard case for the smaller of the two windows.
    m_lists->shop["address"] = "12 Long Street, by the market, next to the old mosque";
    m_lists->shop["phone"] = "0550 11 22 33";
    m_lists->shop["whatsapp"] = "+213 550 11 22 33";
    m_screen = new SalesScreen(*m_state, *m_lists);
    detached(DesktopLayout::showModulePopup(m_window.get(), m_screen));
    auto done = std::make_shared<bool>(false);
    flagWhenDone(m_screen->showShopSettings(), done);
    QTRY_VERIFY(find<QWidget>("shopSettingsSheet"));
    QVERIFY(waitForOpenedRoutes(find<QWidget>("shopSettingsSheet")));  // shown in full
    auto* sheet = find<QWidget>("shopSettingsSheet");
    // The sheet lies inside the window.
    QVERIFY(QRect(QPoint(), m_window->size()).contains(QRect(sheet->mapTo(m_window.get(), QPoint()), sheet->size())));

    // The WhatsApp number keeps a visible label once typed in.
    auto* whatsapp = find<QLineEdit>("shopWhatsAppInput");
    QVERIFY(!whatsapp->text().isEmpty());
    QStringList labels;
    for (auto* label : sheet->findChildren<QLabel*>())
        labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("WhatsApp number")), qPrintable(labels.join(QLatin1Char('|'))));

    // Nothing is squeezed: each part has the height it asks for, and the
    // preview can be scrolled into full sight above Cancel and Save.
    auto* preview = find<QWidget>("invoicePreview");
    auto* previewText = find<QLabel>("invoicePreviewText");
    QVERIFY(previewText->text().contains(QStringLiteral("+213 550 11 22 33")));
    QVERIFY(preview->height() >= preview->minimumSizeHint().height());
    // The height a wrapped text needs depends on its width, so the label is asked for the width it
    // actually has. If it were shorter, the last lines of the preview would be cut.
    QVERIFY(previewText->height() >= previewText->heightForWidth(previewText->width()));
    for (auto* field : sheet->findChildren<QLineEdit*>())
        QVERIFY(field->height() >= field->minimumSizeHint().height());
    auto* scroll = find<QScrollArea>("shopSettingsScroll");
    QVERIFY(scroll);
    // Wide enough for its fields: nothing is cut at the side.
    QVERIFY2(scroll->viewport()->width() >= scroll->widget()->minimumWidth(),
             qPrintable(QStringLiteral("%1 of %2").arg(scroll->viewport()->width()).arg(scroll->widget()->minimumWidth())));
    // With margins of 0 the area scrolls only as far as needed to show the preview, so the check
    // below passes only if the viewport is high enough for all of it.
    scroll->ensureWidgetVisible(preview, 0, 0);
    QCoreApplication::processEvents();
    const QRect shown(preview->mapTo(scroll->viewport(), QPoint()), preview->size());
    QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5 high")
        .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height()).arg(scroll->viewport()->height())));
    auto* save = sheet->findChild<QPushButton*>(QStringLiteral("saveButton"));
    // visibleRegion() is clipped by the parents, so its bounds equal the button's size only when
    // no edge of the button is cut off.
    QVERIFY(save->isVisible() && save->visibleRegion().boundingRect().size() == save->size());
}

// The tests defined below this line still run, as they are already declared as private slots in
// the class. The .moc file is included at the end because the Q_OBJECT class lives in this source
// file.
QTEST_MAIN(SalesScreenTest)
// The price row stands above the quantity: Tab reaches the price's tiers
// and field first, then the quantity, then Add; the sheet opens on the
// quantity.
void SalesScreenTest::theAddSheetIsTabbedInReadingOrder()
{
    open();
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("APP"));
    openResult(0);
    QTRY_VERIFY(find<QWidget>("addToInvoiceSheet"));
    QTRY_VERIFY(find<QLineEdit>("quantityInput")->hasFocus());
    // The apple is used because it has price chips at all. From tier1 a single Tab reaches the
    // price field and passes tier3, so the chips count as one stop.
    find<QAbstractButton>("tier1")->setFocus();
    QTRY_VERIFY(find<QAbstractButton>("tier1")->hasFocus());
    for (const char* name : {"priceInput", "quantityInput", "addButton"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(name));
    }
}

void SalesScreenTest::thePaymentSheetIsTabbedInReadingOrder()
{
    open();
    m_screen->addScannedCode(QStringLiteral("333"));
    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    QTRY_VERIFY(find<QLineEdit>("invoiceNameInput")->hasFocus());
    // With a part paid every field shows: the whole chain, then round again.
    click("status_partial");
    find<QLineEdit>("invoiceNameInput")->setFocus();
    QTRY_VERIFY(find<QLineEdit>("invoiceNameInput")->hasFocus());
    // The status chips are one stop, as a group of radio buttons is; the
    // arrows move between them.
    const QStringList chain = {"status_paid",       "customerNameInput", "customerPhoneInput",
                               "paidAmountInput",   "paymentCancel",     "saveButton"};
    for (const QString& name : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // One more Tab after Save has to wrap around inside the sheet. The focus must not slip to the
    // editor behind it, where keys would change the cart under an open payment.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(find<QWidget>("paymentDialog")->window()->focusWidget());
    QVERIFY(Navigator::rootOf(m_screen)->top()->isAncestorOf(QApplication::focusWidget()));

    // After choosing "Debt" the customer fields come next, not Cancel and Save.
    click("status_debt");
    find<QWidget>("status_debt")->setFocus();
    QTRY_VERIFY(find<QWidget>("status_debt")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("customerNameInput"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("customerPhoneInput"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // With a debt nothing is paid yet, so the paid amount is not in the chain and the phone number
    // leads straight to Cancel.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("paymentCancel"));
}

void SalesScreenTest::choiceChipsAreOneSingleChoiceGroup()
{
    // Each group: its chips, the one chosen at first, and the one clicked.
    auto checkGroup = [this](const QStringList& names, const QString& first, const QString& then) {
        auto checked = [&] {
            QStringList on;
            for (const QString& name : names) {
                auto* chip = find<QAbstractButton>(qPrintable(name));
                if (chip && chip->isChecked())
                    on << name;
            }
            return on;
        };
        for (const QString& name : names) {
            auto* chip = find<QAbstractButton>(qPrintable(name));
            QVERIFY2(chip, qPrintable(name));
            // Screen readers take the role from this interface. Announced as radio buttons, the
            // chips tell the user that choosing one releases the others.
            QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(chip);
            QVERIFY(seen);
            QCOMPARE(seen->role(), QAccessible::RadioButton);
        }
        QCOMPARE(checked(), QStringList{first});
        click(qPrintable(then));
        QCOMPARE(checked(), QStringList{then});
        // Clicking the chosen chip again keeps it chosen.
        click(qPrintable(then));
        QCOMPARE(checked(), QStringList{then});
    };

    open();
    QTest::keyClicks(m_screen->searchInput(), QStringLiteral("APP"));
    openResult(0);
    QTRY_VERIFY(find<QWidget>("addToInvoiceSheet"));
    checkGroup({QStringLiteral("tier1"), QStringLiteral("tier3")}, QStringLiteral("tier1"), QStringLiteral("tier3"));
    // Choosing the third tier writes its price, 8, into the price field, so the chip and the field
    // cannot disagree about what will be added.
    QVERIFY(find<QLineEdit>("priceInput")->text().startsWith(QLatin1Char('8')));
    click("addButton");
    QTRY_VERIFY(!find<QWidget>("addToInvoiceSheet"));

    pressTool(QStringLiteral("Save"));
    QTRY_VERIFY(find<QWidget>("paymentDialog"));
    checkGroup({QStringLiteral("status_paid"), QStringLiteral("status_partial"), QStringLiteral("status_debt")},
               QStringLiteral("status_paid"), QStringLiteral("status_debt"));
    QVERIFY(find<QLineEdit>("customerNameInput")->isVisible());
}

#include "test_sales_screen.moc"
