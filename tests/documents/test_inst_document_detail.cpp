// A document's page: its state actions, conversion, payments, export and
// trash, driven as the user does.
#include "core/app_state.h"
#include "core/date_time.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/detached.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_document_list_model.h"
#include "documents/inst_pdf_service.h"
#include "documents/screens/inst_document_detail.h"
#include "documents/screens/inst_documents_screen.h"
#include "documents/screens/inst_document_editor.h"
#include "documents/screens/inst_payment_sheet.h"
#include "kit/desktop_layout.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/row_roles.h"
#include "support/fake_document_services.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The checks go straight to the store beneath the page, so they see what was persisted and not
// what the page holds in memory.
LocalDb& store() { return LocalDb::named(LocalDb::kInstitutionStore); }
// Waits for the write to end before it returns, so a page opened next finds the new text. The
// whole value under the key is replaced, not merged.
void put(const char* key, const std::string& text) { await(store().setString(key, text)); }
// Each call reads the store afresh and gives a snapshot: a value kept from before an action does
// not change with it, which is why the tests call this again after a click. A key that was never
// written gives a null Json.
Json storedJson(const char* key)
{
    const auto text = await(store().getString(key));
    return text ? Json::parse(*text) : Json();
}
// A value that is not a string is compared by its JSON text: the number 2 reads as "2", and null
// reads as "null". An absent field is therefore not mistaken for an empty string.
QString text(const Json& value) { return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()); }

// The document most tests start from, with the id "q1" that they open: 3 h × 1500 is 4500 before
// tax, and 19 % adds 855. Tests that need a round total turn it into an invoice and set the tax
// rate to 0, which leaves exactly 4500.
InstDocument quote(const char* status = "draft")
{
    InstDocument d("q1", "quote");
    d.clientName = "ACME";
    d.status = status;
    d.taxRate = 19;
    d.lines = {InstDocLine{"service", "Audit", std::nullopt, 3, "h", 1500}};
    return d;
}


// Where `widget`'s drawn ink lies, from 0 (its left edge) to 1 (its right
// edge): the mean column of the pixels that differ from its first pixel.
double inkCentre(QWidget* widget)
{
    const QImage drawn = widget->grab().toImage();
    // The corner pixel stands for the background, so the measure holds only for a widget that
    // draws nothing in its top left corner.
    const QColor ground = drawn.pixelColor(0, 0);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor seen = drawn.pixelColor(x, y);
            // The four channel differences are added up, so they range from 0 to 1020. Asking for
            // more than 120 leaves out the faint edges of smoothed letters and slight shades of
            // the background.
            if (qAbs(seen.red() - ground.red()) + qAbs(seen.green() - ground.green())
                    + qAbs(seen.blue() - ground.blue()) + qAbs(seen.alpha() - ground.alpha()) > 120) {
                sum += x;
                ++count;
            }
        }
    }
    if (count == 0)
        qWarning() << "nothing drawn in" << widget;
    // Dividing by the last column's index makes the result a fraction, independent of the widget's
    // width and of the screen's pixel ratio: ink in columns 10 to 30 of 101 has its mean at 20, so
    // 0.2. A widget one pixel wide divides by 1. With nothing drawn the result is -1, so a caller
    // looking for ink at the left must also ask for a value of at least 0.
    return count ? sum / count / std::max(1, drawn.width() - 1) : -1;
}

// Where `part` begins on `line` as a row or a plain label lays it out (its
// direction taken from its first strong letter), from the left, in pixels.
qreal drawnAt(const QString& line, const QString& part)
{
    QTextLayout layout(line);
    QTextOption option;
    option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine drawn = layout.createLine();
    // Only one line is created, so it must be wide enough to hold the whole text; a part wrapped
    // beyond it would have no position here.
    drawn.setLineWidth(4000);
    layout.endLayout();
    const qsizetype at = line.indexOf(part);
    if (at < 0)
        qWarning() << part << "is not on" << line;
    // The position is measured from the left in both directions. In right-to-left text, what is
    // read first has the larger value, and callers compare positions with each other instead of
    // with fixed pixels.
    return drawn.cursorToX(int(at));
}

}  // namespace

// Drives the document page through real widgets and checks the result both on screen and in the
// store. The platform, fake services and application state are built once and shared by the tests;
// stored documents and the window belong to a single test. Most tests write a list of documents,
// open a page on one of them, act on a button or sheet, wait for the page's signal that the action
// ended, and then read the store again. The wait matters because actions finish after the click
// has returned.
class InstDocumentDetailTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Stands in for sharing and printing: what the page hands over is recorded in share->files and
    // printing->jobs, which the export tests read and cleanup() empties.
    std::unique_ptr<FakeDocumentServices> m_services;
    std::unique_ptr<AppState> m_state;
    // Owns the page under test through its layout. Declared last, so that it is destroyed before
    // the state its page was built on.
    std::unique_ptr<QWidget> m_window;

    // The page of an untaxed invoice with the sheet of a new payment over
    // it: the sheet, or null when it did not open.
    InstPaymentSheet* newPaymentSheet(InstDocumentDetail*& page)
    {
        InstDocument d = quote();
        d.docType = "invoice";
        d.taxRate = 0;
        // The page goes back through the reference parameter because callers watch its actionEnded
        // signal and read its labels after the sheet is saved.
        page = open({d}, "q1");
        page->openPaymentSheet(std::nullopt);
        // Waits with qWaitFor because the QTRY macros leave the function with a bare return, which
        // a function with a result cannot do. The callers check for null themselves.
        InstPaymentSheet* sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = topSheet<InstPaymentSheet>(page)) != nullptr; }))
            qWarning("no payment sheet");
        return sheet;
    }

    // Stores the documents as the whole list, then builds a page on the one named by the id and
    // waits until it has loaded. The order matters: the page reads the store when it loads, so the
    // list must be there first. An id that is not in the list is allowed; the page then shows its
    // hint instead of a document.
    InstDocumentDetail* open(const std::vector<InstDocument>& documents, const char* id)
    {
        Json list = Json::array();
        for (const auto& d : documents)
            list.push_back(d.toMap());
        put("inst_documents", list.dump());
        // Replacing the window destroys the one before it with its page, so page, button and sheet
        // pointers from an earlier open() must not be used after this.
        m_window = screenWindow({1000, 640});
        auto* page = new InstDocumentDetail(*m_state, id, false, true);
        m_window->layout()->addWidget(page);
        showExposed(m_window.get());
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }))
            qWarning("the page did not load");
        return page;
    }

    // Presses a button of the page by its object name and returns once the action has ended. A
    // failed wait leaves only this helper: the test is marked as failed, but its next line still
    // runs.
    void click(InstDocumentDetail* page, const char* name)
    {
        QPushButton* button = nullptr;
        // Waits for the button instead of looking once, because an action builds the payment rows
        // again and the button may not be there yet.
        QTRY_VERIFY((button = page->findChild<QPushButton*>(QString::fromLatin1(name))) != nullptr);
        // The spy is set up before the click, so a signal sent during the click itself is counted
        // too.
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(ended.size() >= 1);
    }

    // An invoice with more payments than a small window shows at once.
    static InstDocument manyPayments()
    {
        // The total is 10 × 1000 = 10,000 while the eight payments come to 800. A test can
        // therefore raise one of them, say from 100 to 150, without meeting the limit set by the
        // total.
        InstDocument d("i7", "invoice");
        d.clientName = "ACME";
        d.taxRate = 0;
        d.lines = {InstDocLine{"service", "Works", std::nullopt, 10, "", 1000}};
        for (int i = 0; i < 8; ++i) {
            // The ids run from p0 to p7 in stored order, so the payment at index 6 is "p6" and its
            // buttons are toggle_p6 and edit_p6.
            const std::string n = std::to_string(i);
            d.payments.push_back(InstPayment{"p" + n, "Part " + n, 100, std::nullopt, std::nullopt, ""});
        }
        return d;
    }

    // Gives the vertical bar of the first scroll area in the page, or null when there is none.
    // Comparing the pointer before and after an action shows whether the scroll area itself was
    // kept.
    static QScrollBar* scrollOf(InstDocumentDetail* page)
    {
        auto* scroll = page->findChild<QScrollArea*>();
        return scroll ? scroll->verticalScrollBar() : nullptr;
    }

private Q_SLOTS:
    // Built once for all the tests and taken down in reverse order by cleanupTestCase(). The state
    // is shared, so a test that changes the language has to set it back to English.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
    }
    void cleanupTestCase()
    {
        // The window goes first because the page in it was built on the state that is destroyed
        // next.
        m_window.reset();
        m_state.reset();
        m_services.reset();
        m_platform.reset();
    }
    // Runs before each test and each data row. Holding the clock at 10:00 on 5 March 2026 lets
    // tests compare a stored payment time with Clock::now() exactly, however long the clicks take.
    void init() { Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 10, 0)); }
    // Runs after each test and each data row, also when a check has failed, so what one test
    // leaves behind does not reach the next.
    void cleanup()
    {
        // The page goes before the stores are wiped, so that no open page is left on emptied data.
        m_window.reset();
        m_services->share->files.clear();
        m_services->printing->jobs.clear();
        const QString documents = m_platform->folders->documents();
        // The test of an export that cannot be written leaves a plain file in place of the
        // documents folder. The folder is restored here and not in that test, because a failed
        // check there would return before its last lines.
        if (QFileInfo(documents).isFile()) {
            QFile::remove(documents);
            QDir().mkpath(documents);
        }
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // 2 × 1250.50 at 7.5 % with 1000 collected: the page, the list and the
    // paper show the same figures, to the cent, and the total is what was
    // collected and what remains.
    void everyViewShowsTheSameFigures()
    {
        InstDocument d("i9", "invoice");
        d.serial = "FA-2026-0009";
        d.clientName = "ACME";
        d.issueDate = "2026-03-05T00:00:00.000";
        d.lines = {InstDocLine{"service", "Works", std::nullopt, 2, "", 1250.50}};
        d.taxRate = 7.5;
        InstPayment advance;
        advance.id = "a1";
        advance.label = "Advance";
        advance.amount = 1000;
        advance.paidDate = "2026-03-05T00:00:00.000";
        d.payments = {advance};
        // Worked through: 2 × 1250.50 is 2501; 7.5 % of that is 187.575, half a cent, which rounds
        // up to 187.58. The total is then 2688.58, and less the 1000 collected it leaves 1688.58.
        const InstDocument::Figures f = d.figures();
        QCOMPARE(f.tax, 187.58);
        QCOMPARE(f.total, 2688.58);
        QCOMPARE(f.paid, 1000.0);
        QCOMPARE(f.remaining, 1688.58);
        // The sum is checked in whole cents because adding amounts held as doubles need not give
        // the exact same double.
        QCOMPARE(*toCents(f.total), *toCents(f.paid) + *toCents(f.remaining));

        InstDocumentDetail* page = open({d}, "i9");
        QStringList shown;
        // The rows total0 to total4 hold, in this order, the sum before tax, the tax, the total,
        // what was collected and what remains.
        for (int r = 0; r < 5; ++r) {
            auto* figure = page->findChild<QLabel*>(QStringLiteral("total%1").arg(r));
            QVERIFY(figure);
            shown << withoutBidiControls(figure->text());
        }
        // Whole amounts are shown without decimals, as in "2,501 USD", while the others keep two.
        // The invisible direction characters are stripped first, or equal-looking texts would not
        // compare equal.
        QCOMPARE(shown, (QStringList{"2,501 USD", "187.58 USD", "2,688.58 USD", "1,000 USD", "1,688.58 USD"}));

        InstDocumentListModel list(QStringLiteral("en"), QStringLiteral("USD"));
        list.setDocuments({d});
        QCOMPARE(withoutBidiControls(list.index(0, InstDocumentListModel::TotalColumn).data().toString()),
                 QStringLiteral("2,688.58 USD"));

        const QString html = InstitutionPdfService::documentHtml(QStringLiteral("USD"), d, QStringLiteral("en"), Json::object());
        for (const char* figure : {"187.58 USD", "2,688.58 USD", "1,000 USD", "1,688.58 USD"})
            QVERIFY2(html.contains(QLatin1String(figure)), figure);
        // 187.57 is what the tax would read if its half cent were rounded down.
        QVERIFY(!html.contains(QLatin1String("187.57")) && !html.contains(QLatin1String("1688.57")));
    }

    // The Arabic tax row keeps its rate in its brackets.
    void theArabicTaxRowKeepsItsBrackets()
    {
        InstDocument d("i9", "invoice");
        d.lines = {InstDocLine{"service", "Works", std::nullopt, 1, "", 100}};
        d.taxRate = 19;
        const QString html = InstitutionPdfService::documentHtml(QStringLiteral("USD"), d, QStringLiteral("ar"), Json::object());
        // U+2066 opens a left-to-right isolate. It has to come before the bracket: inside the
        // isolate the brackets and the rate are laid out together, whereas a bracket outside would
        // follow the right-to-left text around it.
        QVERIFY(html.contains(QString::fromUtf8("الضريبة ") + QChar(0x2066) + QLatin1Char('(')));
    }

    // Goes through the states in turn: a draft can be approved, rejected, converted or exported;
    // once approved it can still be converted; once converted it can only be exported. An invoice
    // offers only the export, whatever its status field says here.
    void quoteActionsFollowItsStatus()
    {
        InstDocumentDetail* page = open({quote()}, "q1");
        QCOMPARE(page->actionNames(),
                 (QStringList{"approveAction", "rejectAction", "convertAction", "exportAction"}));
        click(page, "approveAction");
        const Json stored = storedJson("inst_documents")[0];
        QCOMPARE(text(stored["status"]), QStringLiteral("approved"));
        QCOMPARE(text(stored["modifiedBy"]), QStringLiteral("owner"));
        QVERIFY(stored.contains("modifiedAt"));
        // Read without another wait, so the page must already show the new state when it signals
        // that the action ended.
        QCOMPARE(page->actionNames(), (QStringList{"convertAction", "exportAction"}));

        // Each open() here destroys the page before it, so `page` is no longer valid from this
        // point on.
        QCOMPARE(open({quote("converted")}, "q1")->actionNames(), QStringList{"exportAction"});
        InstDocument invoice = quote();
        invoice.docType = "invoice";
        QCOMPARE(open({invoice}, "q1")->actionNames(), QStringList{"exportAction"});
        // An id that the stored list does not hold gives the hint and not an empty page.
        QVERIFY(open({invoice}, "nope")->findChild<QLabel*>(QStringLiteral("noneHint")));
    }

    void totalsAndLinesReadAsWritten()
    {
        InstDocument d = quote();
        d.docType = "invoice";
        d.taxRate = 7.5;
        InstDocumentDetail* page = open({d}, "q1");
        QStringList labels;
        for (auto* label : page->findChildren<QLabel*>())
            labels << withoutBidiControls(label->text());
        QVERIFY(labels.contains(QStringLiteral("Tax amount (7.5%)")));
        QVERIFY(labels.contains(QStringLiteral("🛠  Audit  ·  3 h × 1,500 USD")));
        QVERIFY(labels.contains(QStringLiteral("4,500 USD")));
    }

    // Two clicks in a row must still give one invoice. The second arrives before the test has
    // waited for the first conversion, so the page has to refuse it by itself.
    void convertingMakesOneInvoice()
    {
        InstDocumentDetail* page = open({quote()}, "q1");
        QPushButton* convert = page->findChild<QPushButton*>(QStringLiteral("convertAction"));
        QTest::mouseClick(convert, Qt::LeftButton);
        QTest::mouseClick(convert, Qt::LeftButton);
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Invoice created from quote"));
        // The window now holds two pages: the quote's, which stays, and that of the new invoice
        // opened over it.
        QTRY_VERIFY(m_window->findChildren<InstDocumentDetail*>().size() == 2);
        const Json stored = storedJson("inst_documents");
        // The quote and one invoice. A second conversion would have made this 3. The invoice is
        // added after the quote and points back to it through quoteSourceId.
        QCOMPARE(stored.size(), std::size_t(2));
        QCOMPARE(text(stored[1]["quoteSourceId"]), QStringLiteral("q1"));
        QCOMPARE(text(stored[0]["status"]), QStringLiteral("converted"));
        // The quote's page, although covered by the new one, has followed the change and no longer
        // offers to convert.
        QCOMPARE(page->badgeText(), QStringLiteral("Converted"));
        QVERIFY(!page->actionNames().contains(QStringLiteral("convertAction")));
    }

    void paymentsAreSavedAndToggled()
    {
        // An untaxed invoice of 4500, so that one payment of 4500 covers it in full.
        InstDocument d = quote();
        d.docType = "invoice";
        d.taxRate = 0;
        InstDocumentDetail* page = open({d}, "q1");
        QCOMPARE(page->badgeText(), QStringLiteral("Unpaid"));

        // Takes `page` by reference, so after the page is opened again further down it looks for
        // the sheet over the new page, not the destroyed one.
        auto sheetOf = [&]() {
            InstPaymentSheet* sheet = nullptr;
            if (!QTest::qWaitFor([&] { return (sheet = topSheet<InstPaymentSheet>(page)) != nullptr; }))
                qWarning("no payment sheet");
            return sheet;
        };
        // A blank or 0 amount keeps the sheet open with its reason and the
        // typed label, and stores nothing.
        page->openPaymentSheet(std::nullopt);
        InstPaymentSheet* sheet = sheetOf();
        QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("paymentLabel")), QStringLiteral("Advance 1"));
        // These two entries are only judged when Save is clicked. The sheet pointer and the typed
        // label are compared afterwards to show that it is the same sheet with its input kept, and
        // not a fresh one.
        for (const auto& [typed, reason] : {std::pair{"", "Enter a number."}, std::pair{"0", "Enter an amount above 0."}}) {
            sheet->amountField()->setText(QString::fromLatin1(typed));
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            QCOMPARE(FieldProblem::shown(sheet->amountField()), QString::fromLatin1(reason));
            QCOMPARE(topSheet<InstPaymentSheet>(page), sheet);
            QCOMPARE(sheet->findChild<QLineEdit*>(QStringLiteral("paymentLabel"))->text(), QStringLiteral("Advance 1"));
        }
        QVERIFY(storedJson("inst_documents")[0]["payments"].empty());
        // Cleared so that the successful save below goes through with an empty label.
        sheet->findChild<QLineEdit*>(QStringLiteral("paymentLabel"))->clear();

        // An amount that does not read keeps the sheet open with its reason
        // and stores nothing.
        for (const auto& [typed, problem] : {std::pair{"1e13", NumberProblem::NotANumber},
                                             std::pair{"10000000000000", NumberProblem::TooLarge},
                                             std::pair{"-5", NumberProblem::Negative}}) {
            sheet->amountField()->setText(QString::fromLatin1(typed));
            QCOMPARE(FieldProblem::shown(sheet->amountField()), numberProblemText(problem, QStringLiteral("en")));
            QVERIFY(!sheet->saveButton()->isEnabled());
            // Return is tried as well because it does not pass through the disabled button and
            // could save on its own.
            QTest::keyClick(sheet->amountField(), Qt::Key_Return);
            QCOMPARE(topSheet<InstPaymentSheet>(page), sheet);
        }
        QVERIFY(storedJson("inst_documents")[0]["payments"].empty());

        // An empty label is "Amount"; paid with no date is now.
        sheet->amountField()->setText(QStringLiteral("4500"));
        // A readable amount takes the earlier reason away at once.
        QVERIFY(FieldProblem::shown(sheet->amountField()).isEmpty());
        // With the box unticked the chosen day is the planned one: it is stored as dueDate, and
        // there is no paidDate at all.
        sheet->paidSwitch()->setChecked(false);
        sheet->pickDay(2026, 4, 1);
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(ended.size() >= 1);
        Json payment = storedJson("inst_documents")[0]["payments"][0];
        QCOMPARE(text(payment["label"]), QStringLiteral("Amount"));
        QVERIFY(!payment.contains("paidDate"));
        // The first ten characters of the stored ISO text are the day; the rest is the time.
        QCOMPARE(text(payment["dueDate"]).left(10), QStringLiteral("2026-04-01"));

        // Toggling the only payment of the full amount.
        const QString id = text(payment["id"]);
        // Marking as paid writes the current time, and marking as unpaid removes that date again
        // while the planned day stays. The badge and the progress follow: 4500 collected of 4500
        // is 100 %.
        click(page, ("toggle_" + id.toStdString()).c_str());
        QCOMPARE(page->badgeText(), QStringLiteral("Paid"));
        QCOMPARE(page->progress()->value(), 100);
        payment = storedJson("inst_documents")[0]["payments"][0];
        QCOMPARE(text(payment["paidDate"]), QString::fromStdString(Clock::now().toIso()));
        click(page, ("toggle_" + id.toStdString()).c_str());
        payment = storedJson("inst_documents")[0]["payments"][0];
        QVERIFY(!payment.contains("paidDate"));
        QVERIFY(payment.contains("dueDate"));

        // The sheet shows a stored 1500 as "1500".
        d.payments = {InstPayment{"p9", "Advance", 1500, std::nullopt, std::nullopt, ""}};
        // A new page on other data. The signal spy above belonged to the old page, so the save
        // below is awaited by looking at the store.
        page = open({d}, "q1");
        page->openPaymentSheet(std::string("p9"));
        sheet = sheetOf();
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("1500"));
        // Ticked with no day picked, the payment takes the current time, which the fixed clock
        // makes exact.
        sheet->paidSwitch()->setChecked(true);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(storedJson("inst_documents")[0]["payments"][0].contains("paidDate"));
        QCOMPARE(text(storedJson("inst_documents")[0]["payments"][0]["paidDate"]), QString::fromStdString(Clock::now().toIso()));
    }

    // The payments, paid and planned, never come to more than the whole
    // document (4,500 USD here): above it, to the cent, the sheet stays open
    // with the reason under the amount and nothing is stored; the total
    // itself is taken, and a payment may always be lowered or kept.
    void paymentsAboveTheTotalAreRefused_data()
    {
        QTest::addColumn<QList<double>>("others");  // other payments of the document
        QTest::addColumn<double>("stored");         // the edited payment's stored amount; 0 for a new one
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");          // what the reason says is left; empty when taken
        // The amount left is the total less the other payments; the edited payment's own stored
        // amount is not counted. With others of 1000 and 3000.25, 4500 − 4000.25 leaves 499.75, so
        // 500 is refused and 499.75 is taken.
        QTest::newRow("new, far above") << QList<double>{} << 0.0 << "5000" << "4,500";
        QTest::newRow("new, a cent above") << QList<double>{} << 0.0 << "4500.01" << "4,500";
        // The typed text may carry a group separator: "4,500" reads as 4500.
        QTest::newRow("new, the total") << QList<double>{} << 0.0 << "4,500" << "";
        QTest::newRow("edited, above") << QList<double>{} << 1500.0 << "4600" << "4,500";
        QTest::newRow("edited, below") << QList<double>{} << 1500.0 << "2000" << "";
        QTest::newRow("new, with others, above") << QList<double>{1000, 3000.25} << 0.0 << "500" << "499.75";
        QTest::newRow("new, with others, the rest") << QList<double>{1000, 3000.25} << 0.0 << "499.75" << "";
        // The other payment takes 3000, which leaves 1500 for the edited one. Its own stored 1000
        // does not reduce that, so the reason names 1,500 and not 500.
        QTest::newRow("edited, with others, above") << QList<double>{3000} << 1000.0 << "1600" << "1,500";
        // Here 4000 and 1000 already come to 5000, above the total of 4500. Lowering 1000 to 800
        // still gives 4800, yet it is taken because it brings the sum down. Raising it to 1200 in
        // the next row is refused, with 4500 − 4000 = 500 left.
        QTest::newRow("edited, over a lowered total, lowered") << QList<double>{4000} << 1000.0 << "800" << "";
        QTest::newRow("edited, over a lowered total, raised") << QList<double>{4000} << 1000.0 << "1200" << "500";
    }
    void paymentsAboveTheTotalAreRefused()
    {
        QFETCH(QList<double>, others);
        QFETCH(double, stored);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        InstDocument d = quote();
        d.docType = "invoice";
        d.taxRate = 0;
        // The other payments have neither a planned nor a paid date, so the limit is shown to
        // count payments that are not collected yet.
        for (qsizetype i = 0; i < others.size(); ++i)
            d.payments.push_back(InstPayment{"o" + std::to_string(i), "Other", others[i], std::nullopt, std::nullopt, ""});
        // A stored amount of 0 in the table means a new payment. An edited one is added after the
        // others, so in both cases the payment under test is the last in the store after a save.
        const bool existing = stored > 0;
        if (existing)
            d.payments.push_back(InstPayment{"p9", "Advance", stored, std::nullopt, std::nullopt, ""});
        const std::size_t count = d.payments.size();
        InstDocumentDetail* page = open({d}, "q1");
        QCOMPARE(page->document()->total(), 4500.0);
        page->openPaymentSheet(existing ? std::optional<std::string>("p9") : std::nullopt);
        InstPaymentSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<InstPaymentSheet>(page)) != nullptr);
        // The sheet of an existing payment opens with its amount filled in. Selecting it makes the
        // typed digits replace it instead of joining it.
        sheet->amountField()->selectAll();
        QTest::keyClicks(sheet->amountField(), typed);
        sheet->paidSwitch()->setChecked(true);
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        if (!left.isEmpty()) {
            // A refusal is decided during the click, so the reason, the open sheet and the absence
            // of an ended action can be checked without waiting.
            QCOMPARE(withoutBidiControls(FieldProblem::shown(sheet->amountField())),
                     QStringLiteral("The payments would come to more than the document's total (4,500 USD): %1 USD is left "
                                    "to schedule.").arg(left));
            QCOMPARE(topSheet<InstPaymentSheet>(page), sheet);
            QCOMPARE(ended.size(), 0);
            const Json payments = storedJson("inst_documents")[0]["payments"];
            QCOMPARE(payments.size(), count);
            if (existing)
                QCOMPARE(payments[count - 1]["amount"].get<double>(), stored);
            QCOMPARE(page->badgeText(), QStringLiteral("Unpaid"));
            return;
        }
        QTRY_VERIFY(ended.size() >= 1);
        QTRY_VERIFY(topSheet<InstPaymentSheet>(page) == nullptr);
        const Json payments = storedJson("inst_documents")[0]["payments"];
        // Editing replaces the payment in place and leaves the count as it was; a new one adds
        // one.
        QCOMPARE(payments.size(), existing ? count : count + 1);
        const Json& saved = payments[payments.size() - 1];
        // The expected number comes from the same reader of typed numbers, so "4,500" is compared
        // as 4500.
        QCOMPARE(saved["amount"].get<double>(), *readTypedNumber(typed).value);
        QVERIFY(saved.contains("paidDate"));
    }

    // Return in either line of the payment sheet saves it, as it does in
    // the amount: in the label too, which is stored as typed.
    void returnInEitherLineSaves_data()
    {
        // Holds the object name of the line that receives Return.
        QTest::addColumn<QString>("field");
        QTest::newRow("amount") << "paymentAmount";
        QTest::newRow("label") << "paymentLabel";
    }
    void returnInEitherLineSaves()
    {
        QFETCH(QString, field);
        InstDocumentDetail* page = nullptr;
        InstPaymentSheet* sheet = newPaymentSheet(page);
        QVERIFY(sheet);
        // Both lines are filled before Return is pressed, so the payment is complete whichever of
        // them the key goes to.
        QTest::keyClicks(sheet->labelField(), QStringLiteral("Advance 1"));
        QTest::keyClicks(sheet->amountField(), QStringLiteral("1200"));
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        QTest::keyClick(sheet->findChild<QLineEdit*>(field), Qt::Key_Return);
        QTRY_VERIFY(ended.size() >= 1);
        QTRY_VERIFY(topSheet<InstPaymentSheet>(page) == nullptr);
        const Json payments = storedJson("inst_documents")[0]["payments"];
        QCOMPARE(payments.size(), std::size_t(1));
        QCOMPARE(text(payments[0]["label"]), QStringLiteral("Advance 1"));
        QCOMPARE(payments[0]["amount"].get<double>(), 1200.0);
    }

    // Tab goes through the payment sheet as it reads: the label's chips
    // above the fields first, then the fields, then Cancel and Save.
    void thePaymentSheetTabsInReadingOrder()
    {
        InstDocument d = quote();
        d.docType = "invoice";
        InstDocumentDetail* page = open({d}, "q1");
        QApplication::setActiveWindow(m_window.get());
        // Keyboard focus is only given to widgets of the active window, so Tab would lead nowhere
        // before this.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        page->openPaymentSheet(std::nullopt);
        InstPaymentSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<InstPaymentSheet>(page)) != nullptr);
        QWidget* first = sheet->findChild<QWidget*>(QStringLiteral("chip_advance"));
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QList<QWidget*> walked{first};
        // Nine stops: three chips, the label, the amount, the paid box, the date, Cancel and Save.
        // The first already has the focus, so eight presses of Tab are made, each sent to
        // whichever widget holds it then.
        while (walked.size() < 9) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        QList<QWidget*> reading;
        for (const char* name : {"chip_advance", "chip_milestone", "chip_final_payment", "paymentLabel", "paymentAmount",
                                 "paidSwitch", "paymentDate"})
            reading << sheet->findChild<QWidget*>(QString::fromLatin1(name));
        reading << sheet->cancelButton() << sheet->saveButton();
        // Used only for the failure message. The class name is added because a widget that wrongly
        // takes a place in the order may have no object name.
        QStringList names;
        for (QWidget* widget : walked)
            names << (widget ? widget->objectName() + QLatin1Char(':') + QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("none"));
        QVERIFY2(walked == reading, qPrintable(names.join(QLatin1Char(' '))));
    }

    // The sheet's box reads "Paid" whether it is ticked or not: ticked, the
    // payment is stored paid and collected; left unticked, it is planned.
    // The row's buttons say in words what they do, in the chosen language.
    void thePaidBoxMeansPaidAndTheRowButtonsSayWhatTheyDo_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("left unticked") << false;
    }
    void thePaidBoxMeansPaidAndTheRowButtonsSayWhatTheyDo()
    {
        QFETCH(bool, ticked);
        InstDocumentDetail* page = nullptr;
        InstPaymentSheet* sheet = newPaymentSheet(page);
        QVERIFY(sheet);
        // A new payment starts as planned, so leaving the box alone is a case of its own and the
        // unticked row never touches it.
        QVERIFY(!sheet->paidSwitch()->isChecked());
        QCOMPARE(sheet->paidSwitch()->text(), QStringLiteral("Paid"));
        QTest::keyClicks(sheet->amountField(), QStringLiteral("1000"));
        if (ticked) {
            // A click on the box itself, at its start.
            QCheckBox* box = sheet->paidSwitch();
            QTest::mouseClick(box, Qt::LeftButton, {},
                              QPoint(box->isRightToLeft() ? box->width() - 6 : 6, box->height() / 2));
        }
        QCOMPARE(sheet->paidSwitch()->isChecked(), ticked);
        QCOMPARE(sheet->paidSwitch()->text(), QStringLiteral("Paid"));
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(ended.size() >= 1);

        const Json payment = storedJson("inst_documents")[0]["payments"][0];
        QCOMPARE(payment.contains("paidDate"), ticked);
        // 1000 of 4500 is collected when ticked, hence "Partially paid". Unticked, the same 1000
        // is planned and counts as nothing collected.
        QCOMPARE(page->badgeText(), ticked ? QStringLiteral("Partially paid") : QStringLiteral("Unpaid"));
        // The page drawn before the save goes once the new one is shown.
        QTRY_COMPARE(page->findChildren<QLabel*>(QStringLiteral("total3")).size(), 1);
        auto* collected = page->findChild<QLabel*>(QStringLiteral("total3"));
        QCOMPARE(withoutBidiControls(collected->text()), ticked ? QStringLiteral("1,000 USD") : QStringLiteral("0 USD"));

        const QString id = text(payment["id"]);
        auto* toggle = page->findChild<QPushButton*>(QStringLiteral("toggle_") + id);
        auto* edit = page->findChild<QPushButton*>(QStringLiteral("edit_") + id);
        QVERIFY(toggle && edit);
        QTRY_VERIFY(toggle->isVisible() && edit->isVisible());
        // The button names what a click will do and not the present state, so a paid payment reads
        // "Mark as unpaid".
        const QString toggleText = ticked ? QStringLiteral("Mark as unpaid") : QStringLiteral("Mark as paid");
        QCOMPARE(toggle->text(), toggleText);
        QCOMPARE(toggle->toolTip(), toggleText);
        QCOMPARE(toggle->accessibleName(), toggleText);
        QCOMPARE(edit->text(), QStringLiteral("Edit"));
        QCOMPARE(edit->toolTip(), QStringLiteral("Edit payment"));
        QCOMPARE(edit->accessibleName(), QStringLiteral("Edit payment"));
        // Each shows its whole text.
        QTRY_VERIFY(toggle->width() >= toggle->fontMetrics().horizontalAdvance(toggleText));
        QTRY_VERIFY(edit->width() >= edit->fontMetrics().horizontalAdvance(edit->text()));

        // The toggle does what it says.
        click(page, ("toggle_" + id.toStdString()).c_str());
        QCOMPARE(storedJson("inst_documents")[0]["payments"][0].contains("paidDate"), !ticked);
        // The action builds the rows again and the old button may linger for a moment. Waiting
        // until one is left makes sure the text below is read from the new one.
        QTRY_COMPARE(page->findChildren<QPushButton*>(QStringLiteral("toggle_") + id).size(), 1);
        toggle = page->findChild<QPushButton*>(QStringLiteral("toggle_") + id);
        QCOMPARE(toggle->text(), ticked ? QStringLiteral("Mark as paid") : QStringLiteral("Mark as unpaid"));
    }

    // The row's buttons and the sheet's box speak the chosen language.
    void theRowButtonsSpeakTheChosenLanguage()
    {
        await(m_state->setLanguage(QStringLiteral("fr")));
        // Sets the language back when the test is left, also by a failed check, which returns
        // early. Without it the tests that follow would run in French on the shared state.
        struct English
        {
            AppState& state;
            ~English() { await(state.setLanguage(QStringLiteral("en"))); }
        } english{*m_state};
        InstDocument d = quote();
        d.docType = "invoice";
        // The fourth value is the planned date and the fifth the paid one: p1 has neither and can
        // be marked as paid, while p2 is paid and shows the opposite text.
        d.payments = {InstPayment{"p1", "Avance", 1000, std::nullopt, std::nullopt, ""},
                      InstPayment{"p2", "Solde", 500, std::nullopt, std::string("2026-03-01T00:00:00.000"), ""}};
        InstDocumentDetail* page = open({d}, "q1");
        const auto button = [&](const char* name) { return page->findChild<QPushButton*>(QString::fromLatin1(name)); };
        QVERIFY(button("toggle_p1") && button("toggle_p2") && button("edit_p1"));
        QCOMPARE(button("toggle_p1")->text(), QStringLiteral("Marquer comme payé"));
        QCOMPARE(button("toggle_p1")->toolTip(), QStringLiteral("Marquer comme payé"));
        QCOMPARE(button("toggle_p2")->text(), QStringLiteral("Marquer comme non payé"));
        QCOMPARE(button("toggle_p2")->accessibleName(), QStringLiteral("Marquer comme non payé"));
        QCOMPARE(button("edit_p1")->text(), QStringLiteral("Modifier"));
        QCOMPARE(button("edit_p1")->toolTip(), QStringLiteral("Modifier le paiement"));
        page->openPaymentSheet(std::string("p1"));
        InstPaymentSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<InstPaymentSheet>(page)) != nullptr);
        QCOMPARE(sheet->paidSwitch()->text(), QStringLiteral("Payé"));
    }

    // The date box opens its calendar on the day chosen so far: the planned
    // day, or the paid day once the payment is marked paid.
    void theDateCalendarOpensOnTheChosenDay()
    {
        InstDocument d = quote();
        d.docType = "invoice";
        d.payments = {InstPayment{"p9", "Advance", 1500, DateTime::fromLocalParts(2026, 4, 17).toIso(),
                                  std::nullopt, ""}};
        InstDocumentDetail* page = open({d}, "q1");
        // Opens the calendar from the date button, notes the day selected in it, then closes it
        // with 2 June 2026 as the answer. It returns the day noted before closing; a calendar that
        // never appears gives an invalid date, which fails the comparison.
        const auto calendarShows = [&](InstPaymentSheet* sheet) {
            QTest::mouseClick(sheet->dateButton(), Qt::LeftButton);
            QCalendarWidget* calendar = nullptr;
            if (!QTest::qWaitFor([&] { return (calendar = m_window->findChild<QCalendarWidget*>("paymentCalendar")) != nullptr; }))
                return QDate();
            const QDate shown = calendar->selectedDate();
            Navigator::closeRoute(calendar, QDate(2026, 6, 2));
            return shown;
        };
        page->openPaymentSheet(std::string("p9"));
        InstPaymentSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<InstPaymentSheet>(page)) != nullptr);
        QCOMPARE(calendarShows(sheet), QDate(2026, 4, 17));
        // The closed calendar has to be gone before the next one opens, or the search by name
        // could find the old one.
        QTRY_VERIFY(!m_window->findChild<QCalendarWidget*>("paymentCalendar"));
        // The day handed over on closing is now the chosen one, and the calendar must open on it
        // the second time.
        QCOMPARE(sheet->chosenDay(), std::optional<QDate>(QDate(2026, 6, 2)));
        QCOMPARE(calendarShows(sheet), QDate(2026, 6, 2));
        QTRY_VERIFY(!m_window->findChild<QCalendarWidget*>("paymentCalendar"));
        // Ticked first, so the day picked next is the paid day and the calendar is shown to follow
        // that one as well.
        sheet->paidSwitch()->setChecked(true);
        sheet->pickDay(2026, 5, 9);
        QCOMPARE(calendarShows(sheet), QDate(2026, 5, 9));
    }

    void exportNumbersOnceAndShares()
    {
        // A name made of a space counts as no name: the export stops at a dialog, and the quote
        // must not have received a number.
        put("org_info", R"({"name":" "})");
        InstDocumentDetail* page = open({quote()}, "q1");
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("exportAction")), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("messageDialog")) != nullptr);
        QTest::keyClick(m_window->findChild<QWidget*>(QStringLiteral("messageDialog")), Qt::Key_Escape);
        // The page is ready for the next export only when the button is back in the main window
        // and enabled again.
        QTRY_VERIFY(page->findChild<QPushButton*>(QStringLiteral("exportAction"))->isEnabled()
                    && page->findChild<QPushButton*>(QStringLiteral("exportAction"))->window() == m_window.get());
        QCOMPARE(text(storedJson("inst_documents")[0]["serial"]), QString());

        put("org_info", R"({"name":"Atlas"})");
        // Two exports of the same quote, first shared and then printed. Only the first may take a
        // number, so the quote stays DEV-2026-0001 and the next number stays 2.
        for (const char* entry : {"shareEntry", "printEntry"}) {
            // The choices of the round before must have closed, or the click below could go to an
            // entry that is on its way out.
            QTRY_VERIFY(m_window->findChild<QPushButton*>(QStringLiteral("shareEntry")) == nullptr);
            QPushButton* exportButton = nullptr;
            // Looked up in each round because the page may have built its buttons again after the
            // export.
            QTRY_VERIFY((exportButton = page->findChild<QPushButton*>(QStringLiteral("exportAction"))) != nullptr && exportButton->isEnabled());
            QTest::mouseClick(exportButton, Qt::LeftButton);
            QPushButton* choice = nullptr;
            QTRY_VERIFY((choice = m_window->findChild<QPushButton*>(QString::fromLatin1(entry))) != nullptr);
            QTest::mouseClick(choice, Qt::LeftButton);
        }
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        QCOMPARE(m_services->printing->jobs.first().second, QStringLiteral("Document"));
        QCOMPARE(m_services->share->files.size(), 1);
        QCOMPARE(text(storedJson("inst_documents")[0]["serial"]), QStringLiteral("DEV-2026-0001"));
        QCOMPARE(text(storedJson("org_info")["nextQuoteSerial"]), QStringLiteral("2"));
        const auto [path, subject] = m_services->share->files.first();
        QCOMPARE(subject, QStringLiteral("Quote DEV-2026-0001"));
        // In the file name the hyphens of the number become underscores, and digits follow it
        // before the extension.
        QVERIFY(QRegularExpression(QStringLiteral("^invoice_quote_DEV_2026_0001_\\d+\\.pdf$")).match(QFileInfo(path).fileName()).hasMatch());
    }

    // A read that fails leaves the document shown and says why; the stored
    // document is untouched.
    void aReadThatFailsKeepsTheDocumentShown()
    {
        InstDocumentDetail* page = open({quote()}, "q1");
        QTRY_VERIFY(page->findChild<QPushButton*>(QStringLiteral("exportAction")));
        // Taken while the store can still be read, to compare with once the failed load is over.
        const Json before = storedJson("inst_documents");
        {
            // Lives only inside this block; the comparison after it needs the store to answer
            // again.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("institution.db"));
            saboteur.refuseReads();
            // The load is started without waiting for it, and this signal marks its end. The spy
            // has to exist before the load begins.
            QSignalSpy loaded(page, &InstDocumentDetail::loaded);
            detached(page->load());
            QVERIFY(loaded.wait(LEDGIO_TEST_WAIT_MS));
            QTRY_COMPARE(snackTextIn(m_window.get()),
                         QStringLiteral("The documents could not be read; what is shown may be out of date."));
            QVERIFY(page->findChild<QPushButton*>(QStringLiteral("exportAction")));
            // A read that failed must not be taken for a document that does not exist, which is
            // what this hint would tell the user.
            QVERIFY(!page->findChild<QLabel*>(QStringLiteral("noneHint")));
        }
        QCOMPARE(storedJson("inst_documents").dump(), before.dump());
    }

    // A PDF that cannot be written to the documents folder is not offered
    // for sharing, and the user is told why.
    void anExportThatCannotBeWrittenSaysWhy()
    {
        // With a name in place the export gets past the check for one and reaches the writing of
        // the file.
        put("org_info", R"({"name":"Atlas"})");
        InstDocumentDetail* page = open({quote()}, "q1");
        const QString documents = m_platform->folders->documents();
        // The folder has to be removed first, since a file cannot take its path while it exists.
        // With a plain file there, nothing can be created beneath that path.
        QVERIFY(QDir(documents).removeRecursively());
        QFile blocker(documents);  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QPushButton* exportButton = nullptr;
        QTRY_VERIFY((exportButton = page->findChild<QPushButton*>(QStringLiteral("exportAction"))) != nullptr);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QPushButton* share = nullptr;
        QTRY_VERIFY((share = m_window->findChild<QPushButton*>(QStringLiteral("shareEntry"))) != nullptr);
        QTest::mouseClick(share, Qt::LeftButton);
        QTRY_COMPARE(snackTextIn(m_window.get()),
                     QStringLiteral("The PDF could not be written to the documents folder, so nothing was saved."));
        QVERIFY(m_services->share->files.isEmpty());
        // The number is given before the PDF is written, so the quote keeps it even though no file
        // was made.
        QCOMPARE(text(storedJson("inst_documents")[0]["serial"]), QStringLiteral("DEV-2026-0001"));
    }

    // After a payment action the page is where the user left it: scrolled
    // as it was, and the keyboard on the control the action came from,
    // whether the toggle was clicked or pressed by key, or the payment was
    // edited in its sheet.
    void thePageStaysWhereThePaymentActionWasTaken_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("control");
        QTest::newRow("toggle clicked") << "click" << "toggle_p6";
        QTest::newRow("toggle pressed by Space") << "space" << "toggle_p6";
        QTest::newRow("payment edited in its sheet") << "sheet" << "edit_p6";
    }
    void thePageStaysWhereThePaymentActionWasTaken()
    {
        QFETCH(QString, way);
        QFETCH(QString, control);
        InstDocumentDetail* page = open({manyPayments()}, "i7");
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QScrollBar* bar = scrollOf(page);
        QVERIFY(bar);
        QTRY_VERIFY(bar->maximum() > 0);
        // At the very end the position is above 0, so a page that jumped back to the top after the
        // action would be noticed.
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        auto* button = page->findChild<QPushButton*>(control);
        QVERIFY(button);
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        // The branch for the keyboard serves two rows: Space marks the payment as paid on its
        // toggle, and on the edit button it opens the sheet that is filled in below.
        if (way == QLatin1String("click")) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            button->setFocus();
            QTRY_VERIFY(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Space);
        }
        if (way == QLatin1String("sheet")) {
            InstPaymentSheet* sheet = nullptr;
            QTRY_VERIFY((sheet = topSheet<InstPaymentSheet>(page)) != nullptr);
            sheet->amountField()->setText(QStringLiteral("150"));
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(ended.size() >= 1);
        const Json stored = storedJson("inst_documents")[0]["payments"][6];
        if (way == QLatin1String("sheet"))
            QCOMPARE(stored["amount"].get<double>(), 150.0);
        else
            QVERIFY(stored.contains("paidDate"));
        // The bar must be the same object as before, which shows that the scroll area was kept and
        // only its content changed.
        QCOMPARE(scrollOf(page), bar);
        QCOMPARE(bar->value(), scrolled);
        QTRY_VERIFY(QApplication::focusWidget());
        // Compared by name and not by pointer, because the rows are built again and the button
        // with the focus may be a new one.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), control);
        QVERIFY(QApplication::focusWidget()->isVisible());
    }

    // A payment's row answers a right click with what its buttons do; the
    // entry chosen does it.
    void aPaymentRowOffersItsButtonsInAContextMenu()
    {
        InstDocumentDetail* page = open({manyPayments()}, "i7");
        auto* toggle = page->findChild<QPushButton*>(QStringLiteral("toggle_p2"));
        QVERIFY(toggle);
        // The button's parent is the row, which has no name of its own to search for.
        QWidget* row = toggle->parentWidget();
        QTRY_VERIFY(row->isVisible());
        // On the payment's label, away from the buttons.
        const QPoint at(8, row->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
        // Sent to the child under the point, where a real right click lands. Qt passes a context
        // menu event on to the parent when a child ignores it, so the row can answer for its
        // label.
        QApplication::sendEvent(row->childAt(at) ? row->childAt(at) : row, &click);
        QMenu* menu = nullptr;
        // The menu is found only after the event has been delivered, so it must open without
        // holding up the caller until it is closed.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList{"Mark as paid", "Edit payment"}));
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        menu->actions().first()->trigger();
        QTRY_VERIFY(ended.size() >= 1);
        QVERIFY(storedJson("inst_documents")[0]["payments"][2].contains("paidDate"));
    }

    // Opened from the invoices list, the page's way back is the first
    // control Tab reaches, before the side toolbar and the document, and
    // still is once a payment action has built the rows again.
    void theWayBackComesFirstByTab()
    {
        // open() is not used here: the page has to be reached from the invoices list, since the
        // way back belongs to that path.
        Json list = Json::array();
        list.push_back(manyPayments().toMap());
        put("inst_documents", list.dump());
        m_window = screenWindow({1280, 800});
        showExposed(m_window.get());
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* invoices = new InstDocumentsScreen(*m_state, QStringLiteral("invoice"), false, true);
        std::ignore = DesktopLayout::showModulePopup(m_window.get(), invoices);
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        QTRY_VERIFY(!invoices->isLoading());
        QTableView* rows = invoices->view();
        QTRY_VERIFY(rows->isVisible());
        rows->setFocus();
        // Return opens the current row, so one must be set; having the focus alone does not choose
        // it.
        rows->setCurrentIndex(rows->model()->index(0, 0));
        QTRY_VERIFY(rows->hasFocus());
        QTest::keyClick(rows, Qt::Key_Return);
        InstDocumentDetail* page = nullptr;
        QTRY_VERIFY((page = m_window->findChild<InstDocumentDetail*>()) != nullptr);
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        QTRY_VERIFY(!page->isLoading());
        QTRY_VERIFY(page->findChild<QPushButton*>(QStringLiteral("toggle_p0")));
        // The controls the keyboard goes through from where it is, that one
        // first: the ones a user sees take it.
        const auto tabbed = [] {
            // Collects the object names met from the present focus through four presses of Tab.
            // Scroll areas can take the focus but are left out, so up to five names come back and
            // the callers compare the first four.
            QStringList names;
            if (!qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()))
                names << QApplication::focusWidget()->objectName();
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* now = QApplication::focusWidget();
                if (!now)
                    break;
                if (!qobject_cast<QAbstractScrollArea*>(now))
                    names << now->objectName();
            }
            return names;
        };
        auto* route = m_window->findChild<QWidget*>(QStringLiteral("modulePage"));
        QVERIFY(route);
        // The focus must have arrived inside the opened page, or the walk would start among the
        // controls of the window behind it.
        QTRY_VERIFY(QApplication::focusWidget() && route->isAncestorOf(QApplication::focusWidget()));
        const QStringList first = tabbed();
        QVERIFY2(first.mid(0, 4) == (QStringList{"backButton", "toolAction", "toolAction", "toolAction"}),
                 qPrintable(first.join(QLatin1Char(' '))));
        // Back on a payment's toggle, the action builds the rows again.
        QSignalSpy ended(page, &InstDocumentDetail::actionEnded);
        auto* toggle = page->findChild<QPushButton*>(QStringLiteral("toggle_p0"));
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        QTRY_VERIFY(ended.size() >= 1);
        QToolButton* back = nullptr;
        // Several pages may lie in this route, each with a back button. The visible one belongs to
        // the page on top.
        for (QToolButton* shown : route->findChildren<QToolButton*>(QStringLiteral("backButton"))) {
            if (shown->isVisible())
                back = shown;
        }
        QVERIFY(back);
        // The walk starts from the back button this time, since the focus was left on a payment's
        // toggle. It shows that the toolbar still follows directly after the rows were built
        // again.
        back->setFocus();
        QTRY_VERIFY(back->hasFocus());
        QCOMPARE(tabbed().mid(0, 4), (QStringList{"backButton", "toolAction", "toolAction", "toolAction"}));
    }

    void trashAsksFirst()
    {
        InstDocumentDetail* page = open({quote()}, "q1");
        const Json before = storedJson("inst_documents");
        // The action waits for the answer to its question. Waiting for it here would block the
        // very line that gives the answer, so it is left running.
        detached(page->trash());
        QVERIFY(answerQuestionIn(m_window.get(), false));
        // After a refusal the stored list is the same to the letter, with not even a new
        // modification time.
        QCOMPARE(storedJson("inst_documents").dump(), before.dump());
        detached(page->trash());
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_COMPARE(text(storedJson("inst_documents")[0]["status"]), QStringLiteral("trashed"));
        const Json stored = storedJson("inst_documents")[0];
        QCOMPARE(text(stored["deletedBy"]), QStringLiteral("owner"));
        QVERIFY(stored.contains("deletedAt"));
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Moved to trash"));
        // The document stays in the store, marked as trashed, but the service no longer lists it
        // among the documents.
        QVERIFY(succeeded(await(InstDocsService::instance().all())).empty());
    }

    // In Arabic the header reads right to left: the client's name at the
    // right beside its state (and a line's description in the editor), the figures of the totals at the left, the
    // phone with its groups of digits in their own order; the list's second
    // line puts the serial first at the right. English mirrors all of it.
    void theHeaderAndTheListReadInTheLanguagesOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void theHeaderAndTheListReadInTheLanguagesOrder()
    {
        QFETCH(QString, language);
        const bool rtl = language == QLatin1String("ar");
        // Set before the page is opened, so that the page is built in this language from the
        // start.
        await(m_state->setLanguage(language));
        InstDocument invoice("i1", "invoice");
        invoice.clientName = "ACME";
        invoice.clientPhone = "0550 12 34 56";
        invoice.serial = "FA-2026-0012";
        invoice.projectName = "Villa B";
        invoice.taxRate = 19;
        invoice.issueDate = "2026-03-05T00:00:00.000";
        invoice.lines = {InstDocLine{"service", "Audit", std::nullopt, 3, "h", 1500}};
        InstDocumentDetail* page = open({invoice}, "i1");

        QLabel* name = nullptr;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (withoutBidiControls(label->text()) == QLatin1String("ACME"))
                name = label;
        }
        QVERIFY(name);
        // The label must be much wider than its four letters. If it fitted them closely, the ink
        // would lie in the middle in both languages and the check would tell nothing.
        QTRY_VERIFY(name->width() > 200);
        const double nameInk = inkCentre(name);
        // The lower bound of 0 in English excludes -1, the answer for a label in which nothing was
        // drawn.
        QVERIFY2(rtl ? nameInk > 0.75 : (nameInk >= 0 && nameInk < 0.25), qPrintable(QString::number(nameInk)));

        // The tax, narrower than the total above it, keeps to the same edge.
        auto* tax = page->findChild<QLabel*>(QStringLiteral("total1"));
        QVERIFY(tax);
        // 19 % of 3 × 1500 is 855.
        QCOMPARE(withoutBidiControls(tax->text()), QStringLiteral("855 USD"));
        const double figureInk = inkCentre(tax);
        QVERIFY2(rtl ? (figureInk >= 0 && figureInk < 0.45) : figureInk > 0.55, qPrintable(QString::number(figureInk)));

        bool phoneShown = false;
        // The isolate around the number keeps its groups in order: in a right-to-left line, groups
        // of digits separated by spaces would otherwise be laid out from right to left.
        for (QLabel* label : page->findChildren<QLabel*>())
            phoneShown = phoneShown || label->text().endsWith(isolatedLtr(QStringLiteral("0550 12 34 56")));
        QVERIFY(phoneShown);

        InstDocumentListModel list(language, QStringLiteral("USD"));
        list.setDocuments({invoice.clone()});
        const QString second = list.index(0, InstDocumentListModel::ClientColumn).data(RowRoles::SubText).toString();
        // U+200F, the right-to-left mark, is removed as well, so that one expected text serves
        // both languages.
        QCOMPARE(withoutBidiControls(second).remove(QChar(0x200F)), QStringLiteral("FA-2026-0012  ·  Villa B  ·  05/03/2026"));
        const qreal serial = drawnAt(second, QStringLiteral("FA-"));
        const qreal project = drawnAt(second, QStringLiteral("Villa"));
        const qreal date = drawnAt(second, QStringLiteral("05/03"));
        // Read from right to left, the serial comes first and so has the largest position; in
        // English it has the smallest.
        QVERIFY2(rtl ? (serial > project && project > date) : (serial < project && project < date),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(serial).arg(project).arg(date)));

        // The editor's line row: its description at the start, beside the icon.
        m_window = screenWindow({1000, 640});
        auto* editor = new InstDocumentEditor(*m_state, QStringLiteral("invoice"), invoice.clone(), false, true);
        m_window->layout()->addWidget(editor);
        showExposed(m_window.get());
        // The editor loads its references after it is shown, so the rows are looked for only once
        // that has ended.
        QTRY_VERIFY(editor->refsLoaded());
        QWidget* row = nullptr;
        QTRY_VERIFY((row = editor->findChild<QWidget*>(QStringLiteral("lineRow0"))) != nullptr);
        QLabel* description = nullptr;
        for (QLabel* label : row->findChildren<QLabel*>()) {
            if (withoutBidiControls(label->text()) == QLatin1String("Audit"))
                description = label;
        }
        QVERIFY(description);
        QTRY_VERIFY(description->width() > 200);
        const double descriptionInk = inkCentre(description);
        QVERIFY2(rtl ? descriptionInk > 0.75 : (descriptionInk >= 0 && descriptionInk < 0.25),
                 qPrintable(QString::number(descriptionInk)));
        await(m_state->setLanguage(QStringLiteral("en")));
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests, apart from the
// set-up, clean-up and _data ones. The moc file included after it is required because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(InstDocumentDetailTest)
#include "test_inst_document_detail.moc"
