// The documents list and the document editor, driven as the user does:
// the formal layout with its line sheet, tax and totals, saving and
// printing; the simple sale with its search and till rows; the product
// picker; the list's rows and badges.
#include "core/app_state.h"
#include "core/date_time.h"
#include "core/detached.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_document_list_model.h"
#include "documents/screens/inst_document_editor.h"
#include "documents/screens/inst_documents_screen.h"
#include "documents/screens/inst_line_sheet.h"
#include "documents/screens/inst_product_picker.h"
#include "kit/field_problem.h"
#include "kit/row_roles.h"
#include "support/fake_document_services.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Looks the institution store up by its name on each call. The tests write and read it underneath
// the screens, so what they compare is what was really stored and not what a page holds in memory.
LocalDb& store() { return LocalDb::named(LocalDb::kInstitutionStore); }

// Waits for the write to end, so a screen built on the next line already reads the new text.
void put(const char* key, const std::string& text) { await(store().setString(key, text)); }

// An absent key reads as "<absent>", which keeps a key that was never written apart from one
// holding an empty text. The checks that a refused save wrote nothing rest on this.
QString stored(const char* key)
{
    const auto text = await(store().getString(key));
    return text ? QString::fromStdString(*text) : QStringLiteral("<absent>");
}

// An absent key gives an empty Json instead of a parse error, so a test that expects a record
// fails at its own comparison.
Json storedJson(const char* key)
{
    const auto text = await(store().getString(key));
    return text ? Json::parse(*text) : Json();
}

// Gives product i the id "p<i>", the code "T<i>" and the price 10 + i: p0 costs 10, p1 costs 11.
// The code has no leading zeros, so a search for "T0" finds product 0 alone, while "tile" is in
// the name of each product.
std::string products(int count, double stock = 5)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", "p" + std::to_string(i)}, {"name", "Tile " + std::to_string(i)}, {"code", "T" + std::to_string(i)},
                            {"unit", "m2"}, {"sellPrice", 10.0 + i}, {"qty", stock}, {"status", "active"}});
    return list.dump();
}

}  // namespace

// Platform, fake services and application state are built once for the whole run; the window, the
// fixed clock and the contents of the stores belong to a single test. A test therefore puts its
// own records in the store first, then builds the screen that reads them.
class InstDocumentScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The fakes note what was shared and printed in lists the tests read back. They live through
    // the whole run, so cleanup() has to empty those lists.
    std::unique_ptr<FakeDocumentServices> m_services;
    // The screens get this by reference, so it must outlive the window that holds them.
    std::unique_ptr<AppState> m_state;
    // Owns the screen on show through its layout. Resetting or replacing it deletes that screen,
    // and pointers to the page, its fields or its sheets must not be used afterwards.
    std::unique_ptr<QWidget> m_window;

    // Puts the screen in a fresh window and returns it for the test to drive. The layout makes the
    // window the screen's parent, so callers pass a bare new and never delete it. A second call in
    // the same test deletes the first window together with its screen.
    template <typename Screen>
    Screen* show(Screen* screen)
    {
        m_window = screenWindow({1000, 640});
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        return screen;
    }

    // Without an existing document the editor starts a new one. The two flags choose the page: an
    // invoice with stock on and projects off opens as the simple sale, the defaults open the
    // formal layout, and both on gives the formal page with products to pick.
    InstDocumentEditor* editor(const char* type, std::optional<InstDocument> existing = std::nullopt, bool stock = false,
                               bool projects = true)
    {
        auto* page = show(new InstDocumentEditor(*m_state, QString::fromLatin1(type), std::move(existing), stock, projects));
        // The default rate, contracts and products come from the store after the page is built, so
        // a test must not look at the fields before they are in. A time-out only warns; the test
        // then goes on and fails at its own checks.
        if (!QTest::qWaitFor([page] { return page->refsLoaded(); }))
            qWarning("the editor did not load its references");
        return page;
    }

    // Adds a line through the line sheet.
    void addLine(InstDocumentEditor* page, const QString& description, const QString& qty, const QString& price,
                 const QString& expectedError = {})
    {
        // A check that fails in this helper returns from the helper alone: the test is marked as
        // failed, but its next lines still run.
        page->addServiceLine();
        InstLineSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<InstLineSheet>(page)) != nullptr);
        sheet->descriptionField()->setText(description);
        sheet->qtyField()->setText(qty);
        sheet->priceField()->setText(price);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // A refused save must leave the sheet open with its reason. Cancel then closes it without
        // adding a line, so both paths end in the same wait.
        if (!expectedError.isEmpty()) {
            QCOMPARE(sheet->errorText(), expectedError);
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        }
        // Waits until the sheet is gone; otherwise the next call could find this one again and
        // type into it.
        QTRY_VERIFY(topSheet<InstLineSheet>(page) == nullptr);
    }

    // Clicks Save and returns the result carried by saveEnded. False also stands for a time-out,
    // so a test that expects a refusal should check the reason shown as well.
    bool saveAndWait(InstDocumentEditor* page)
    {
        // The spy has to exist before the click, since a save refused at once may end within the
        // click itself. For the same reason it is looked at before wait(), which only waits for a
        // further signal.
        QSignalSpy ended(page, &InstDocumentEditor::saveEnded);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        if (ended.isEmpty() && !ended.wait(LEDGIO_TEST_WAIT_MS))
            return false;
        return ended.first().first().toBool();
    }

private Q_SLOTS:
    // The state comes last, so that it starts with the platform and the fake services already in
    // place.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
    }
    // Takes things down in the reverse order of their making: the window before the state its
    // screen refers to, the state before the services and the platform.
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_services.reset();
        m_platform.reset();
    }
    // A fixed day keeps the year in the expected serials, such as DEV-2026-0001, the same whenever
    // the tests run.
    void init() { Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 10, 0)); }
    // Runs after each test, failed ones included. The window goes first, so no screen is left on
    // the stores when they are wiped, and the clock is set free again for whatever runs next.
    void cleanup()
    {
        m_window.reset();
        m_services->share->files.clear();
        m_services->printing->jobs.clear();
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // With tax enabled, a new document starts at the institution's default rate. An existing one
    // keeps its own, as a later test shows.
    void aNewInvoiceTakesTheDefaultRateAndStoresItsFirstSave()
    {
        put("org_info", R"({"name":"Atlas","taxEnabled":"1","defaultTaxRate":"19"})");
        InstDocumentEditor* page = editor("invoice");
        QCOMPARE(page->taxField()->text(), QStringLiteral("19"));
        addLine(page, QStringLiteral("Audit"), QStringLiteral("2"), QStringLiteral("100"));
        // Each entry is the caption and the amount joined by "|". 2 × 100 = 200, 19 % of it is 38,
        // together 238.
        QCOMPARE(page->totalsTexts(), (QStringList{QStringLiteral("Subtotal (before tax)|200 USD"), QStringLiteral("Tax amount (19%)|38 USD"),
                                                   QStringLiteral("Total (incl. tax)|238 USD")}));
        QTest::keyClicks(page->clientField(), QStringLiteral("ACME"));
        QVERIFY(saveAndWait(page));
        QVERIFY(page->printButton()->isEnabled());
        Json stored = storedJson("inst_documents");
        QCOMPARE(stored.size(), std::size_t(1));
        // Comparing the dumped text pins the type as well as the value: the rate is stored as the
        // real number 19.0, neither as the integer 19 nor as the text typed in the field.
        QCOMPARE(stored[0]["taxRate"].dump(), std::string("19.0"));
        QCOMPARE(QString::fromStdString((stored[0]["status"]).dump()), QStringLiteral("\"draft\""));
        // Saving alone gives a formal document no number: it stays a draft with an empty serial.
        // The quote printed in a later test gets its serial on printing.
        QCOMPARE(QString::fromStdString((stored[0]["serial"]).dump()), QStringLiteral("\"\""));
        QCOMPARE(QString::fromStdString((stored[0]["clientName"]).dump()), QStringLiteral("\"ACME\""));
        QVERIFY(stored[0].contains("createdAt"));
        QVERIFY(!stored[0].contains("modifiedBy"));
        // Saving again from the same page must replace the record it made, not add a second one,
        // and the author's own second save does not count as a change by an editor.
        QVERIFY(saveAndWait(page));
        stored = storedJson("inst_documents");
        QCOMPARE(stored.size(), std::size_t(1));
        QVERIFY(!stored[0].contains("modifiedBy"));
    }

    // The choice of a contract to link shows under its caption once there is
    // a contract, and the one chosen by keys is stored with the invoice.
    void aContractIsChosenUnderItsCaption()
    {
        InstDocumentEditor* page = editor("invoice");
        // The box exists even with no contract stored, so findChild finds it; it is only hidden.
        // The loop below makes sure its caption is not left standing alone.
        QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("contractBox"))->isVisible());
        for (auto* label : page->findChildren<QLabel*>())
            QVERIFY2(!label->isVisible() || label->text() != QStringLiteral("Link to contract"), "caption of no choice");

        // The editor reads the contracts as it loads, so a new one is built after the write.
        // Showing it deletes the first page, and the earlier pointer is replaced along with it.
        put("contracts", R"([{"id":"c1","title":"Roof","client":"Omar","value":1000.0}])");
        page = editor("invoice");
        auto* choice = page->findChild<QComboBox*>(QStringLiteral("contractBox"));
        QTRY_VERIFY(choice->isVisible());
        QLabel* caption = nullptr;
        for (auto* label : page->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == QStringLiteral("Link to contract"))
                caption = label;
        }
        QVERIFY2(caption, "the choice has no caption");
        // As the caption's buddy, the box is tied to the label for keyboard and accessibility use,
        // not merely placed near it.
        QCOMPARE(caption->buddy(), choice);
        // Both rectangles are mapped to the page, since the two widgets may have different parents
        // and their own positions could not be compared.
        const QRect captionAt(caption->mapTo(page, QPoint(0, 0)), caption->size());
        const QRect choiceAt(choice->mapTo(page, QPoint(0, 0)), choice->size());
        QVERIFY(captionAt.bottom() <= choiceAt.top());
        // bottom() of a QRect is its last pixel row, top + height - 1. A caption at 100 with a
        // height of 20 ends at 119, so the box may start at 130 at the latest.
        QVERIFY(choiceAt.top() - captionAt.bottom() < 12);

        QCOMPARE(choice->currentText(), QStringLiteral("None"));
        choice->setFocus();
        // One step down leaves "None" for the only contract. The page shows its title, but the
        // invoice must store its id, c1.
        QTest::keyClick(choice, Qt::Key_Down);
        QCOMPARE(choice->currentText(), QStringLiteral("Roof"));
        addLine(page, QStringLiteral("Audit"), QStringLiteral("1"), QStringLiteral("100"));
        QTest::keyClicks(page->clientField(), QStringLiteral("Omar"));
        QVERIFY(saveAndWait(page));
        QCOMPARE(QString::fromStdString(storedJson("inst_documents")[0]["contractId"].dump()), QStringLiteral("\"c1\""));
    }

    // 2 × 1250.50 at 7.5 %: the tax is worked out on the cents of the
    // subtotal, as the page, the list and the paper show it.
    void theTotalsAreWorkedOutInCents()
    {
        InstDocumentEditor* page = editor("invoice");
        // The price is typed with a thousands comma and has to be read as 1250.5, as the next
        // check on the line confirms.
        addLine(page, QStringLiteral("Works"), QStringLiteral("2"), QStringLiteral("1,250.50"));
        QCOMPARE(page->document().lines.at(0).unitPrice, 1250.5);
        // Typing adds to what a field already holds, so the old text is selected first and the
        // first key replaces it.
        page->taxField()->selectAll();
        QTest::keyClicks(page->taxField(), QStringLiteral("7.5"));
        // 2 × 1250.50 = 2501, and 7.5 % of that is 187.575, rounded to 187.58. The total adds the
        // rounded tax, 2501 + 187.58 = 2688.58, so the three lines add up as printed.
        QCOMPARE(page->totalsTexts(), (QStringList{QStringLiteral("Subtotal (before tax)|2,501 USD"),
                                                   QStringLiteral("Tax amount (7.5%)|187.58 USD"),
                                                   QStringLiteral("Total (incl. tax)|2,688.58 USD")}));
    }

    // A till quantity or a tax rate that is refused shows its reason under
    // its field and keeps Save off; nothing is stored and the line keeps
    // its quantity. The line sheet refuses a price of 10^13 the same way.
    void refusedFiguresHoldTheSaveBack()
    {
        put("inst_products", products(1));
        // The simple sale comes first: its quantity field sits in the till row and changes the
        // line directly, without a sheet in between.
        InstDocumentEditor* sale = editor("invoice", std::nullopt, true, false);
        QTest::keyClicks(sale->searchField(), QStringLiteral("T0"));
        QTRY_COMPARE(sale->matchButtons().size(), 1);
        QTest::mouseClick(sale->matchButtons().first(), Qt::LeftButton);
        QLineEdit* qty = nullptr;
        QTRY_VERIFY((qty = sale->qtyField(QStringLiteral("p0"))) != nullptr);
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("-3"));
        QCOMPARE(FieldProblem::shown(qty), numberProblemText(NumberProblem::Negative, QStringLiteral("en")));
        QVERIFY(!sale->saveButton()->isEnabled());
        // The refused text stays in the field only. The line still has the quantity 1 it was added
        // with, and the total is still that of one piece at 10.
        QCOMPARE(sale->document().lines.at(0).qty, 1.0);
        QCOMPARE(sale->totalsTexts(), QStringList{QStringLiteral("Total (incl. tax)|10 USD")});
        // Return must not get round the disabled Save button.
        QTest::keyClick(qty, Qt::Key_Return);
        QCOMPARE(stored("inst_documents"), QStringLiteral("<absent>"));
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("3"));
        QCOMPARE(FieldProblem::shown(qty), QString());
        QVERIFY(sale->saveButton()->isEnabled());
        QCOMPARE(sale->document().lines.at(0).qty, 3.0);
        m_window.reset();

        InstDocumentEditor* page = editor("invoice");
        // One case for each reason. "1e2" would be 100 in exponent form, a rate within range, yet
        // that notation is refused as no number; 101 is a plain number just over the highest rate.
        for (const auto& [typed, problem] : {std::pair{"-5", NumberProblem::Negative}, std::pair{"1e2", NumberProblem::NotANumber},
                                             std::pair{"101", NumberProblem::AboveHundred}}) {
            page->taxField()->selectAll();
            QTest::keyClicks(page->taxField(), QString::fromLatin1(typed));
            QCOMPARE(FieldProblem::shown(page->taxField()), numberProblemText(problem, QStringLiteral("en")));
            QVERIFY(!page->saveButton()->isEnabled());
        }
        page->taxField()->selectAll();
        QTest::keyClicks(page->taxField(), QStringLiteral("19"));
        QCOMPARE(FieldProblem::shown(page->taxField()), QString());
        QVERIFY(page->saveButton()->isEnabled());

        page->addServiceLine();
        // A QPointer turns null when the sheet is deleted. After Return is pressed below,
        // QVERIFY(sheet) can thus tell that the sheet is still open, where a bare pointer would
        // dangle.
        QPointer<InstLineSheet> sheet;
        QTRY_VERIFY((sheet = topSheet<InstLineSheet>(page)) != nullptr);
        sheet->descriptionField()->setText(QStringLiteral("Works"));
        sheet->qtyField()->setText(QStringLiteral("1"));
        // The same figure is refused for two different reasons: written as 1e13 it is not read as
        // a number, written out in full it is read and found too large.
        for (const auto& [typed, problem] : {std::pair{"1e13", NumberProblem::NotANumber},
                                             std::pair{"10000000000000", NumberProblem::TooLarge},
                                             std::pair{"-50", NumberProblem::Negative}}) {
            sheet->priceField()->selectAll();
            QTest::keyClicks(sheet->priceField(), QString::fromLatin1(typed));
            QCOMPARE(FieldProblem::shown(sheet->priceField()), numberProblemText(problem, QStringLiteral("en")));
            QVERIFY(!sheet->saveButton()->isEnabled());
            // Return in the price field saves the sheet when its figures are good, as seen further
            // down. Here it must leave the sheet open and add nothing.
            QTest::keyClick(sheet->priceField(), Qt::Key_Return);
            QVERIFY(sheet);
        }
        QVERIFY(page->document().lines.empty());

        // Each figure below the limit, their line at it: refused under the
        // price, as the quantity is typed, and never added.
        sheet->priceField()->selectAll();
        // With the quantity still at 1 the line comes to 999,999,999,999.99, one cent below 10^12,
        // and is accepted.
        QTest::keyClicks(sheet->priceField(), QStringLiteral("999999999999.99"));
        QCOMPARE(FieldProblem::shown(sheet->priceField()), QString());
        sheet->qtyField()->selectAll();
        QTest::keyClicks(sheet->qtyField(), QStringLiteral("2"));
        // Only the quantity was typed, but the price is judged anew: 2 × 999,999,999,999.99 is
        // 1,999,999,999,999.98. A check made only when the price changes would miss this.
        QCOMPARE(FieldProblem::shown(sheet->priceField()), numberProblemText(NumberProblem::TooLarge, QStringLiteral("en")));
        QVERIFY(!sheet->saveButton()->isEnabled());
        QTest::keyClick(sheet->priceField(), Qt::Key_Return);
        QVERIFY(sheet);
        QVERIFY(page->document().lines.empty());
        // A line that fits, beside which another would bring the document
        // to the limit.
        sheet->priceField()->selectAll();
        QTest::keyClicks(sheet->priceField(), QStringLiteral("500000000000"));
        sheet->qtyField()->selectAll();
        QTest::keyClicks(sheet->qtyField(), QStringLiteral("1"));
        QCOMPARE(FieldProblem::shown(sheet->priceField()), QString());
        QVERIFY(sheet->saveButton()->isEnabled());
        QTest::keyClick(sheet->priceField(), Qt::Key_Return);
        QTRY_VERIFY(topSheet<InstLineSheet>(page) == nullptr);
        QCOMPARE(page->document().lines.size(), std::size_t(1));
        page->addServiceLine();
        QTRY_VERIFY((sheet = topSheet<InstLineSheet>(page)) != nullptr);
        sheet->descriptionField()->setText(QStringLiteral("More works"));
        sheet->qtyField()->setText(QStringLiteral("1"));
        sheet->priceField()->setText(QStringLiteral("500000000000"));
        // This line alone would fit, as the first one did. Refused is the sum of the two, 5 ×
        // 10^11 + 5 × 10^11 = 10^12, so reaching the limit is already too much and the sheet must
        // take the document's other lines into account.
        QCOMPARE(FieldProblem::shown(sheet->priceField()), numberProblemText(NumberProblem::TooLarge, QStringLiteral("en")));
        QVERIFY(!sheet->saveButton()->isEnabled());
        QCOMPARE(page->document().lines.size(), std::size_t(1));
    }

    // The institution's default is 19 here, but it is for new documents. Filling it in on opening
    // would change the total of a quote already made.
    void anExistingDocumentKeepsItsRateAndIsStampedByItsEditor()
    {
        put("org_info", R"({"name":"Atlas","taxEnabled":"1","defaultTaxRate":"19"})");
        InstDocument existing("d1", "quote");
        existing.clientName = "ACME";
        existing.lines = {InstDocLine{"service", "Audit", std::nullopt, 1, "", 50}};
        // The record is stored as well as handed to the editor, so the save has one with the same
        // id to replace.
        put("inst_documents", Json::array({existing.toMap()}).dump());
        InstDocumentEditor* page = editor("quote", existing);
        QCOMPARE(page->taxField()->text(), QString());
        QVERIFY(saveAndWait(page));
        const Json stored = storedJson("inst_documents");
        // The empty tax field is stored as a rate of 0.0, not as the default 19.
        QCOMPARE(stored[0]["taxRate"].dump(), std::string("0.0"));
        QCOMPARE(QString::fromStdString((stored[0]["modifiedBy"]).dump()), QStringLiteral("\"owner\""));
    }

    void saveAndTheLineSheetRefuseWhatIsMissing()
    {
        InstDocumentEditor* page = editor("invoice");
        // A second spy beside the one in saveAndWait(). It shows that the false came from a signal
        // and not from a time-out: a refused save also ends with saveEnded.
        QSignalSpy ended(page, &InstDocumentEditor::saveEnded);
        QVERIFY(!saveAndWait(page));
        QCOMPARE(ended.size(), 1);
        // The new page lacks both a client and lines. The client is asked for first; the missing
        // lines are named only once the client is filled in.
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Client name"));
        QTest::keyClicks(page->clientField(), QStringLiteral("ACME"));
        QVERIFY(!saveAndWait(page));
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Add at least one item"));
        QCOMPARE(stored("inst_documents"), QStringLiteral("<absent>"));

        addLine(page, QStringLiteral("Audit"), QStringLiteral("0"), QStringLiteral("10"),
                QStringLiteral("Quantity must be greater than zero"));
        QVERIFY(page->document().lines.empty());
        // The Arabic-Indic digit two is read as 2, and a price left empty is a price of 0. Free
        // lines are allowed, whereas a quantity of 0 is not.
        addLine(page, QStringLiteral("Free visit"), QStringLiteral("٢"), QString());
        QCOMPARE(page->document().lines.size(), std::size_t(1));
        QCOMPARE(page->document().lines[0].qty, 2.0);
        QCOMPARE(page->document().lines[0].unitPrice, 0.0);

        // The sheet's reason goes once the field it speaks of is typed in.
        page->addServiceLine();
        InstLineSheet* lineSheet = nullptr;
        QTRY_VERIFY((lineSheet = topSheet<InstLineSheet>(page)) != nullptr);
        lineSheet->descriptionField()->setText(QStringLiteral("Audit"));
        lineSheet->qtyField()->clear();
        QTest::mouseClick(lineSheet->saveButton(), Qt::LeftButton);
        QCOMPARE(lineSheet->errorText(), QStringLiteral("Quantity must be greater than zero"));
        lineSheet->qtyField()->selectAll();
        QTest::keyClicks(lineSheet->qtyField(), QStringLiteral("2"));
        QCOMPARE(lineSheet->errorText(), QString());
        QTest::mouseClick(lineSheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(topSheet<InstLineSheet>(page) == nullptr);

        // A product line without its product.
        InstDocLine product{"product", "Tile", std::nullopt, 1, "", 10};
        // Built without a page and saved by a direct call. The line has a name, a quantity and a
        // price but no product id, and that alone refuses it. With no parent to own the sheet, the
        // test deletes it.
        auto* sheet = new InstLineSheet(QStringLiteral("en"), QStringLiteral("USD"), product, {}, {});
        QVERIFY(!sheet->save());
        QCOMPARE(sheet->errorText(), QStringLiteral("Pick a product"));
        delete sheet;
    }

    void printAsksForTheHeaderThenSavesNumbersAndShares()
    {
        // A name made of spaces only counts as missing.
        put("org_info", R"({"name":"  "})");
        InstDocumentEditor* page = editor("quote");
        QTest::keyClicks(page->clientField(), QStringLiteral("ACME"));
        addLine(page, QStringLiteral("Audit"), QStringLiteral("1"), QStringLiteral("1000"));
        addLine(page, QStringLiteral("Travel"), QStringLiteral("1"), QStringLiteral("50"));
        QVERIFY(saveAndWait(page));
        // The whole stored text is kept, so the later comparison would show any change a refused
        // print made, be it a serial, a status or a stamp.
        const QString before = stored("inst_documents");

        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        QLabel* text = nullptr;
        // Polls for a label that has the text and is visible, since the dialog comes up some time
        // after the click.
        QTRY_VERIFY((text = [&]() -> QLabel* {
            for (auto* label : m_window->findChildren<QLabel*>())
                if (label->text() == QStringLiteral("Complete the institution header (at least the name) first.") && label->isVisible())
                    return label;
            return nullptr;
        }()) != nullptr);
        // The message is a dialog of the window: Escape closes it.
        QTest::keyClick(m_window->findChild<QWidget*>(QStringLiteral("messageDialog")), Qt::Key_Escape);
        // The print button comes back once the dialog is closed, which marks the end of the
        // refused print. Only then is it certain that nothing more will be written.
        QTRY_VERIFY(page->printButton()->isEnabled());
        QCOMPARE(stored("inst_documents"), before);
        QCOMPARE(stored("org_info"), QStringLiteral(R"({"name":"  "})"));

        // With a header: the line deleted after the save is gone from the
        // stored quote too, which gets its serial.
        put("org_info", R"({"name":"Atlas"})");
        // Lines count from 0, so this drops "Travel" and keeps "Audit". The page is not saved by
        // hand afterwards: printing has to store the change itself.
        page->removeLine(1);
        QSignalSpy printed(page, &InstDocumentEditor::printEnded);
        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        QPushButton* share = nullptr;
        QTRY_VERIFY((share = m_window->findChild<QPushButton*>(QStringLiteral("shareEntry"))) != nullptr);
        QTest::mouseClick(share, Qt::LeftButton);
        QTRY_COMPARE(m_services->share->files.size(), 1);
        const Json stored_ = storedJson("inst_documents");
        // No counter for quotes was stored, so numbering starts at 1. The following number is then
        // kept in org_info as the text "2", in a counter apart from that of the invoices.
        QCOMPARE(QString::fromStdString((stored_[0]["serial"]).dump()), QStringLiteral("\"DEV-2026-0001\""));
        QCOMPARE(stored_[0]["lines"].size(), std::size_t(1));
        QCOMPARE(QString::fromStdString((storedJson("org_info")["nextQuoteSerial"]).dump()), QStringLiteral("\"2\""));
        const auto [path, subject] = m_services->share->files.first();
        QCOMPARE(subject, QStringLiteral("Quote DEV-2026-0001"));
        // The hyphens of the serial become underscores in the file name. The digits at its end
        // vary from run to run, so only their presence is checked.
        QVERIFY2(QRegularExpression(QStringLiteral("^invoice_quote_DEV_2026_0001_\\d+\\.pdf$")).match(QFileInfo(path).fileName()).hasMatch(),
                 qPrintable(path));
    }

    // Follows one sale from search to paper. Unlike a formal invoice it gets its serial on saving,
    // and printing it later must not use up another.
    void aSimpleSaleSearchesMergesAndNumbersOnce()
    {
        put("org_info", R"({"name":"Atlas","serialPrefix":"FA","nextSerial":"12","taxEnabled":"1","defaultTaxRate":"19"})");
        put("inst_products", products(10));
        const QString productsBefore = stored("inst_products");
        InstDocumentEditor* page = editor("invoice", std::nullopt, true, false);
        QVERIFY(page->isSimpleSale());
        QTest::keyClicks(page->searchField(), QStringLiteral("tile"));
        // All ten names match, in spite of the small letter, but no more than four are offered.
        QCOMPARE(page->matchButtons().size(), 4);
        QTest::mouseClick(page->matchButtons().first(), Qt::LeftButton);
        QTRY_COMPARE(page->searchField()->text(), QString());
        // The second search leads to the same product, p0. Choosing it again raises the quantity
        // of its row to 2 and adds no second line.
        QTest::keyClicks(page->searchField(), QStringLiteral("T0"));
        QTRY_COMPARE(page->matchButtons().size(), 1);
        QTest::mouseClick(page->matchButtons().first(), Qt::LeftButton);
        QCOMPARE(page->document().lines.size(), std::size_t(1));
        QTRY_VERIFY(page->qtyField(QStringLiteral("p0")) != nullptr);
        QCOMPARE(page->qtyField(QStringLiteral("p0"))->text(), QStringLiteral("2"));
        // 2 × 10 = 20. The institution's default of 19 % is not applied to a simple sale, which
        // shows a single total and is stored with the rate 0.0.
        QCOMPARE(page->totalsTexts(), QStringList{QStringLiteral("Total (incl. tax)|20 USD")});

        // A double click stores one sale.
        QSignalSpy ended(page, &InstDocumentEditor::saveEnded);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(ended.size(), 1);
        const Json stored_ = storedJson("inst_documents");
        QCOMPARE(stored_.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString((stored_[0]["serial"]).dump()), QStringLiteral("\"FA-2026-0012\""));
        QCOMPARE(stored_[0]["taxRate"].dump(), std::string("0.0"));
        // Up by one from 12. A sale numbered twice by the double click would leave 14.
        QCOMPARE(QString::fromStdString((storedJson("org_info")["nextSerial"]).dump()), QStringLiteral("\"13\""));

        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        QPushButton* print = nullptr;
        QTRY_VERIFY((print = m_window->findChild<QPushButton*>(QStringLiteral("printEntry"))) != nullptr);
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        // Neither the sale nor its printing touches the products: their stored text, quantities
        // included, is unchanged to the letter.
        QCOMPARE(stored("inst_products"), productsBefore);
        QCOMPARE(QString::fromStdString((storedJson("org_info")["nextSerial"]).dump()), QStringLiteral("\"13\""));
    }

    void thePickerMarksOverStockAndAddsNewLines()
    {
        put("inst_products", products(2, 5));
        InstDocument existing("d1", "invoice");
        existing.clientName = "ACME";
        existing.lines = {InstDocLine{"product", "Tile 0", std::string("p0"), 1, "m2", 10}};
        InstDocumentEditor* page = editor("invoice", existing, true, true);
        page->openProductPicker();
        InstProductPicker* picker = nullptr;
        QTRY_VERIFY((picker = topSheet<InstProductPicker>(page)) != nullptr);
        QVERIFY(!picker->addButton()->isEnabled());
        picker->tick("p0", true);
        // Ticking starts at 1 and five steps make it 6, one more than the 5 in stock. The picker
        // marks this but does not hold it back.
        for (int i = 0; i < 5; ++i)
            picker->plus("p0");
        QCOMPARE(picker->selected("p0"), 6.0);
        QVERIFY(picker->entryText("p0").contains(QStringLiteral("Quantity exceeds available stock")));
        // The button counts the products ticked, not the pieces: one product, though six of it.
        QCOMPARE(picker->addButton()->text(), QStringLiteral("Add (1)"));
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        QTRY_VERIFY(topSheet<InstProductPicker>(page) == nullptr);
        // The invoice already had a line for p0. The picker still adds its own, with the quantity
        // 6, where the simple sale would have merged the two.
        QCOMPARE(page->document().lines.size(), std::size_t(2));
        QCOMPARE(page->document().lines[1].qty, 6.0);
        QCOMPARE(*page->document().lines[1].productId, std::string("p0"));
    }

    void theListShowsStatesInTheirColours()
    {
        InstDocument sale("i1", "invoice");
        sale.serial = "FA-2026-0012";
        sale.projectName = "Villa";
        sale.status = "sent";
        sale.issueDate = "2026-03-05T00:00:00.000";
        sale.lines = {InstDocLine{"service", "A", std::nullopt, 1, "", 100}};
        InstDocument bare("i2", "invoice");
        bare.issueDate = "2026-03-04T00:00:00.000";
        InstDocument trashed("i3", "invoice");
        trashed.status = "trashed";
        InstDocument converted("q1", "quote");
        converted.status = "converted";
        // The older invoice is stored ahead of the newer one, but the newer is expected on top, so
        // the list does not simply follow the order of the store.
        put("inst_documents", Json::array({bare.toMap(), sale.toMap(), trashed.toMap(), converted.toMap()}).dump());

        auto* list = show(new InstDocumentsScreen(*m_state, QStringLiteral("invoice"), false, true));
        QTRY_VERIFY(!list->isLoading());
        QAbstractItemModel* model = list->view()->model();
        // Two of the four records are left: the trashed invoice is hidden and the quote belongs to
        // the other list.
        QCOMPARE(model->rowCount(), 2);
        auto at = [&](int row, int column, int role) { return model->data(model->index(row, column), role); };
        // The text carries invisible direction marks, which are taken out before comparing. A part
        // that is missing takes its separator with it, so the second row shows its date alone.
        QCOMPARE(withoutBidiControls(at(0, 0, RowRoles::SubText).toString()), QStringLiteral("FA-2026-0012  ·  Villa  ·  05/03/2026"));
        QCOMPARE(withoutBidiControls(at(1, 0, RowRoles::SubText).toString()), QStringLiteral("04/03/2026"));
        // The tag is worded for the reader: an invoice with the status "sent" is one still waiting
        // for payment, in red.
        QCOMPARE(at(0, 1, RowRoles::Tag).toString(), QStringLiteral("Unpaid"));
        QCOMPARE(at(0, 1, RowRoles::TagColor).value<QColor>(), QColor(0xC62828));
        QCOMPARE(at(1, 0, Qt::DisplayRole).toString(), QStringLiteral("—"));

        m_window.reset();
        auto* quotes = show(new InstDocumentsScreen(*m_state, QStringLiteral("quote"), false, true));
        QTRY_VERIFY(!quotes->isLoading());
        QCOMPARE(quotes->view()->model()->rowCount(), 1);
        const QModelIndex badge = quotes->view()->model()->index(0, 1);
        QCOMPARE(badge.data(RowRoles::Tag).toString(), QStringLiteral("Converted"));
        QCOMPARE(badge.data(RowRoles::TagColor).value<QColor>(), QColor(0x00897B));
    }

    // The list opens its rows and does nothing else with them: a right
    // click offers no edit or delete that would do nothing, on a row or on
    // the empty space under the rows.
    void theListOffersNoMenuThatDoesNothing()
    {
        InstDocument sale("i1", "invoice");
        sale.clientName = "Client A";
        sale.issueDate = "2026-03-05T00:00:00.000";
        put("inst_documents", Json::array({sale.toMap()}).dump());
        auto* list = show(new InstDocumentsScreen(*m_state, QStringLiteral("invoice"), false, true));
        QTRY_VERIFY(!list->isLoading());
        QTableView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        const QPoint onRow = view->visualRect(view->model()->index(0, 0)).center();
        const QPoint below(onRow.x(), view->viewport()->height() - 20);
        // Makes sure of the two points first: if the row filled the view, "below" would fall on it
        // and the empty space would go untested.
        QVERIFY(view->indexAt(onRow).isValid() && !view->indexAt(below).isValid());
        for (const QPoint& at : {onRow, below}) {
            // The context menu event is sent to the viewport itself, which is where a table view
            // gets its mouse input and whose coordinates visualRect() uses.
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &click);
            QVERIFY(!QApplication::activePopupWidget());
        }
        // A view can also offer its own actions as a menu. Such actions may exist here, but none
        // may be visible.
        for (QAction* action : view->actions())
            QVERIFY2(!action->isVisible(), qPrintable(action->text()));
    }

    // A list read that fails keeps the rows shown and says why; a first
    // read that fails says why in place of "none".
    void aReadThatFailsKeepsTheListAndSaysWhy()
    {
        InstDocument sale("i1", "invoice");
        sale.lines = {InstDocLine{"service", "A", std::nullopt, 1, "", 100}};
        put("inst_documents", Json::array({sale.toMap()}).dump());
        // The database file behind store(), which the saboteur needs by its path.
        const QString file = QDir(m_platform->folders->applicationSupport()).filePath("institution.db");
        auto* list = show(new InstDocumentsScreen(*m_state, QStringLiteral("invoice"), false, true));
        QTRY_VERIFY(!list->isLoading());
        QCOMPARE(list->view()->model()->rowCount(), 1);
        {
            // Kept to this block, so that reading works again for the last check of the test.
            StoreSaboteur saboteur(file);
            saboteur.refuseReads();
            QSignalSpy loaded(list, &InstDocumentsScreen::loaded);
            // load() is started without being waited for; its end shows in the loaded signal,
            // which comes after a failed read too. The spy must be there before the start.
            detached(list->load());
            QVERIFY(loaded.wait(LEDGIO_TEST_WAIT_MS));
            QTRY_COMPARE(snackTextIn(m_window.get()),
                         QStringLiteral("The documents could not be read; what is shown may be out of date."));
            QCOMPARE(list->view()->model()->rowCount(), 1);
            // The empty text stays blank while rows are shown, so the reason appears only in the
            // snack bar and does not cover the list.
            QCOMPARE(list->emptyText(), QString());

            // From here on `list` is gone with its window. The new screen has no earlier rows to
            // keep, so its very first read is the one that fails.
            m_window.reset();
            auto* first = show(new InstDocumentsScreen(*m_state, QStringLiteral("invoice"), false, true));
            QTRY_VERIFY(!first->isLoading());
            QCOMPARE(first->emptyText(),
                     QStringLiteral("🧾\nThe documents could not be read; what is shown may be out of date."));
        }
        // A failed read must not lead to a write: the stored text is still exactly the one put
        // there at the start.
        QCOMPARE(QString::fromStdString(*await(store().getString("inst_documents"))),
                 QString::fromStdString(Json::array({sale.toMap()}).dump()));
    }

    void anEmptyListShowsItsHint()
    {
        auto* list = show(new InstDocumentsScreen(*m_state, QStringLiteral("quote"), false, true));
        QTRY_VERIFY(!list->isLoading());
        // Only the closing words are compared, as an icon may stand before them, like the one in
        // the text of a failed read.
        QVERIFY(list->emptyText().endsWith(QStringLiteral("No quotes")));
        QVERIFY(list->newButton()->isEnabled());
    }
};

// Makes the QApplication and runs the private slots in the order they are declared. The class is
// declared in a .cpp with Q_OBJECT, so its generated .moc has to be included after it.
QTEST_MAIN(InstDocumentScreensTest)
#include "test_inst_document_screens.moc"
