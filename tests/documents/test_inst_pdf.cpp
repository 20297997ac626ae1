// The institution's printed documents: the quote or invoice under the
// header, the commercial invoice of products with its bars, the contract
// instalment invoice, the layout choice, and issuing an instalment invoice.
#include "core/date_time.h"
#include "core/detached.h"
#include "core/local_db.h"
#include "core/record_lists.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_pdf_service.h"
#include "documents/screens/inst_invoice_flow.h"
#include "institution/inst_data_manager.h"
#include "kit/code128.h"
#include "support/fake_document_services.h"
#include "support/pdf_text.h"
#include "support/screen_test_kit.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

LocalDb& store() { return LocalDb::named(LocalDb::kInstitutionStore); }

void put(const char* key, const std::string& text) { await(store().setString(key, text)); }

// An absent key gives an empty object, so a caller can look up a field without first checking that
// anything was stored.
Record storedMap(const char* key)
{
    const auto text = await(store().getString(key));
    return text ? Json::parse(*text) : Json::object();
}


// One printed word with its left and right ends, in points from the left edge of the page. The
// heights are dropped, since the tests only ask on which side something is printed.
struct Word
{
    QString text;
    double xMin;
    double xMax;
};

// pdftotext's -bbox option writes an element for each word with its box. The pattern captures
// xMin, xMax and the text in that order, which is why the text is taken from the third capture.
// Texts come as they stand in the markup, so a character written as an entity is not turned back.
QList<Word> pdfWords(const QByteArray& pdf)
{
    QList<Word> words;
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    const QString html = pdfText(pdf, {QStringLiteral("-bbox")});
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        words.append({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return words;
}

// Blanks of any width (pdftotext's layout) between the parts.
bool hasRow(const QString& text, const QString& label, const QString& value)
{
    // Both parts are escaped because labels such as "TVA (19%)" hold characters with a meaning in
    // a pattern. Between them a colon, blanks, line breaks or nothing may stand. The match is not
    // tied to word ends: a label "Paid" is also found inside a longer word.
    const QRegularExpression row(QRegularExpression::escape(label) + QStringLiteral("[:\\s]*") + QRegularExpression::escape(value));
    return row.match(text).hasMatch();
}

// Builds an invoice as well as a quote, depending on the type. One line of 1 × 1000, so the rate
// gives the tax directly: 19 makes 190 and a total of 1190, 7.5 makes 75.
InstDocument quote(const char* type, double taxRate)
{
    InstDocument d("q1", type);
    // Turned into a string first, since comparing two char pointers would compare addresses and
    // not the words.
    d.serial = std::string(type) == "quote" ? "DEV-2026-0001" : "FA-2026-0003";
    d.clientName = "ACME";
    d.issueDate = "2026-03-05T00:00:00.000";
    d.dueDate = "2026-04-30T00:00:00.000";
    d.lines = {InstDocLine{"service", "Audit", std::nullopt, 1, "h", 1000}};
    d.taxRate = taxRate;
    return d;
}

// The numbers are kept as texts, so the zeros at the front of the nif survive. The name can be
// replaced for tests that need an Arabic one.
Record header(const char* name = "Bureau Atlas")
{
    return Json{{"name", name}, {"nif", "000123456789"}, {"rc", "16/00-1234567B21"}, {"city", "Alger"}};
}

// Comes to 2 × 20 + 1.5 × 40 = 100, with 3.5 articles. All its lines are products, which is what
// makes an invoice print in the commercial layout.
InstDocument productInvoice()
{
    InstDocument d("i1", "invoice");
    d.serial = "FA-2026-0012";
    d.clientName = "Villa";
    d.clientPhone = "0550 11 22 33";
    d.issueDate = "2026-03-05T00:00:00.000";
    d.lines = {InstDocLine{"product", "Cement", std::string("p1"), 2, "", 20},
               InstDocLine{"product", "Sand", std::string("p2"), 1.5, "", 40}};
    return d;
}

// The institution's lists as stored, and a shown window from which the
// instalment invoice of contract "c1"'s first instalment is issued, each
// issue as a press starts it.
class Issuing
{
public:
    // The lists are loaded before anything can be issued, because the flow looks for the contract
    // in them and not in the store.
    Issuing() : lists(InstitutionDataManager::makeLists()), window(screenWindow({1000, 640}))
    {
        await(lists->load());
        showExposed(window.get());
    }
    // Starts the flow and returns without waiting for it, so two calls in a row overlap as two
    // quick presses would. The flow keeps references to the window and the lists, and its callback
    // to this object, so the object has to outlive what it started.
    void issue()
    {
        detached(InstitutionInvoiceFlow::generate(window.get(), *lists, "c1", 0, QStringLiteral("USD"), QStringLiteral("en"),
                                                     [this] { ++given; }));
    }
    // The serial the instalment holds in the lists, as JSON.
    QString serial() const
    {
        // dump() keeps the quotes of a text, so a serial stored as text reads "\"2026-0001\"" and
        // cannot be mistaken for a number.
        return QString::fromStdString((*lists->find(QStringLiteral("contracts"), "c1"))["invoices"][0]["serial"].dump());
    }

    // Declared before the window and therefore destroyed after it: whatever still hangs on the
    // window can use the lists until it is gone.
    std::unique_ptr<RecordLists> lists;
    std::unique_ptr<QWidget> window;
    int given = 0;  // serials handed to the lists
};

}  // namespace

// The documents are looked at in four ways: as the HTML they are laid out from, as the text
// pdftotext reads from the finished PDF, as word positions for questions of left and right, and as
// bars read by zbarimg. The issuing tests run the whole flow over stored lists and end in fake
// sharing and printing services, which record what they were given.
class InstPdfTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<FakeDocumentServices> m_services;

private Q_SLOTS:
    // A failure here stops the whole run before its first test, so a missing pdftotext is reported
    // once and not by each test that reads a PDF. The stores are migrated before any test writes
    // to them.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is needed: run scripts/install-deps.sh");
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase()
    {
        m_services.reset();
        m_platform.reset();
    }
    // The fake services live for the whole run. Their lists are emptied after each test because
    // the issuing tests expect exactly one shared file or print job.
    void cleanup()
    {
        Clock::setFixed(std::nullopt);
        m_services->share->files.clear();
        m_services->printing->jobs.clear();
        wipeStores();
    }

    // An entry with a bar is a label and its value, which may stand any distance apart on one row;
    // an entry without one has to appear exactly as written.
    void documentTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("fr quote") << "quote" << "fr" << 19.0
                                  << QStringList{"DEVIS", "N°: DEV-2026-0001", "Valable jusqu'au", "TVA (19%)|190 EUR",
                                                 "Montant TTC|1 190 EUR", "Mille cent quatre-vingt-dix euros",
                                                 "Projet/Contrat|Villa", "Date: 05/03/2026"};
        QTest::newRow("fr invoice") << "invoice" << "fr" << 19.0 << QStringList{"FACTURE", "Échéance: 30/04/2026"};
        // A rate of 0 still prints its tax row, with an amount of 0.
        QTest::newRow("fr tax 0") << "quote" << "fr" << 0.0 << QStringList{"TVA (0%)|0 EUR", "Montant TTC|1 000 EUR"};
        // A rate with a fraction keeps it in the label, while the whole rates above print without
        // decimals.
        QTest::newRow("en 7.5") << "invoice" << "en" << 7.5 << QStringList{"INVOICE", "Tax (7.5%)|75 EUR", "No: FA-2026-0003"};
    }
    void documentTexts()
    {
        QFETCH(QString, type);
        QFETCH(QString, language);
        QFETCH(double, rate);
        QFETCH(QStringList, found);
        InstDocument d = quote(type.toUtf8().constData(), rate);
        // Set for all the rows, though only the French quote looks for it.
        d.projectName = "Villa";
        const QString text = pdfText(await(InstitutionPdfService::buildInstitutionDocumentPdf(QStringLiteral("EUR"), d, language, header())), kPdfLayout);
        for (const QString& expected : found) {
            const QStringList parts = expected.split(QLatin1Char('|'));
            if (parts.size() == 2)
                QVERIFY2(hasRow(text, parts[0], parts[1]), qPrintable(expected + QStringLiteral(" in\n") + text));
            else
                QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + text));
        }
        // The name comes from the header record and not from the text table, so it is the same in
        // all languages.
        QVERIFY(text.contains(QStringLiteral("Bureau Atlas")));
    }

    // Every label of every printed document is read from the documents'
    // text table, in each language: a key the table lacks would print as
    // "inst_pdf.<key>". Words that differ between two documents stay apart.
    void everyPrintedLabelIsInTheTextTable_data()
    {
        // The words are chosen where the two documents differ: English has "Client" on the quote
        // and "Customer" on the commercial invoice, French has "Restant" on one and "Reste à
        // Régler" on the other. Sharing one table entry between them would fail here.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("quoteWords");
        QTest::addColumn<QStringList>("commercialWords");
        QTest::newRow("ar") << "ar" << QStringList{"المتبقّي", "سعر الوحدة", "الوصف", "العميل"}
                            << QStringList{"المتبقّي", "سعر الوحدة", "الزبون", "دين سابق"};
        QTest::newRow("en") << "en" << QStringList{"Remaining", "Unit price", "Valid until", "Client"}
                            << QStringList{"Remaining", "Unit price", "Customer", "Old credit"};
        QTest::newRow("fr") << "fr" << QStringList{"Restant", "Prix unit.", "Valable jusqu'au", "Client"}
                            << QStringList{"Reste à Régler", "P.U.", "Ancien Crédit", "Servi par"};
    }
    void everyPrintedLabelIsInTheTextTable()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, quoteWords);
        QFETCH(QStringList, commercialWords);
        // The header and documents are filled beyond the usual: a row left out for want of a value
        // would take its label with it, and a missing key would go unnoticed.
        Record org = header();
        org["branch"] = "Centre";
        org["email"] = "a@b.dz";
        org["paymentTerms"] = "30 jours";
        InstDocument withSchedule = quote("quote", 19);
        withSchedule.projectName = "Villa";
        withSchedule.clientPhone = "0550";
        InstPayment paid;
        paid.id = "p1";
        paid.label = "Advance";
        paid.amount = 100;
        paid.paidDate = "2026-03-06T00:00:00.000";
        // Copied from the paid one and then stripped of its paid date, so that the schedule prints
        // the labels of both states.
        InstPayment due = paid;
        due.id = "p2";
        due.paidDate.reset();
        due.dueDate = "2026-04-06T00:00:00.000";
        withSchedule.payments = {paid, due};
        InstDocument sale = productInvoice();
        sale.taxRate = 19;
        const Record contract = Json{{"client", "ACME"}, {"phone", "0550"}, {"title", "Maintenance"}};
        const Record instalment = Json{{"amount", 500.0}, {"date", "2026-03-05T00:00:00.000"},
                                       {"dueDate", "2026-03-30T00:00:00.000"}, {"serial", "2026-0001"}};
        const QString quoteHtml = InstitutionPdfService::documentHtml(QStringLiteral("EUR"), withSchedule, language, org);
        // The 150 at the end is the client's earlier debt, which brings in the "Old credit" row
        // that the expected words name.
        const QString commercial = InstitutionPdfService::commercialHtml(QStringLiteral("Sara"), QStringLiteral("EUR"), sale,
                                                                         language, org, {}, 150);
        // Five pages cover the branches: a quote with a schedule, an invoice without tax or
        // payments, the commercial layout, and the instalment with a full contract and with one
        // that has just a client, where the title falls back to a general word.
        const QStringList pages{quoteHtml,
                                InstitutionPdfService::documentHtml(QStringLiteral("EUR"), quote("invoice", 0), language, org),
                                commercial,
                                InstitutionPdfService::instalmentHtml(contract, QStringLiteral("EUR"), instalment, language, org),
                                InstitutionPdfService::instalmentHtml(Json{{"client", "ACME"}}, QStringLiteral("EUR"),
                                                                      instalment, language, org)};
        for (const QString& page : pages)
            QVERIFY2(!page.contains(QStringLiteral("inst_pdf.")), qPrintable(page));
        for (const QString& word : quoteWords)
            QVERIFY2(quoteHtml.contains(word), qPrintable(word));
        for (const QString& word : commercialWords)
            QVERIFY2(commercial.contains(word), qPrintable(word));
    }

    // The box depends on the client's name. Without one the phone is left out too, instead of
    // standing in a box with no name.
    void aPhoneAloneShowsNoClientBox()
    {
        InstDocument d = quote("quote", 0);
        d.clientName.clear();
        d.clientPhone = "0550";
        const QString html = InstitutionPdfService::documentHtml(QStringLiteral("EUR"), d, QStringLiteral("en"), header());
        QVERIFY(!html.contains(QStringLiteral("Phone")));
        QVERIFY(!html.contains(QStringLiteral("Client")));
    }

    // The first payment was due on the 1st and paid on the 2nd, and the paid date is the one
    // printed. The second has no paid date and shows when it is due. Collected is the sum of the
    // paid ones, 400, and 1000 - 400 = 600 remains.
    void theScheduleShowsPaidAndDueDates()
    {
        InstDocument d = quote("invoice", 0);
        InstPayment first{"p1", "Advance", 400, std::string("2026-03-01T00:00:00.000"), std::string("2026-03-02T00:00:00.000"), ""};
        InstPayment second{"p2", "Balance", 600, std::string("2026-04-01T00:00:00.000"), std::nullopt, ""};
        d.payments = {first, second};
        const QString text = pdfText(await(InstitutionPdfService::buildInstitutionDocumentPdf(QStringLiteral("EUR"), d,
                                                                                              QStringLiteral("en"), header())), kPdfLayout);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Advance\\s+400 EUR\\s+Paid\\s+02/03/2026"))), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Balance\\s+600 EUR\\s+Due\\s+01/04/2026"))), qPrintable(text));
        QVERIFY(hasRow(text, QStringLiteral("Collected"), QStringLiteral("400 EUR")));
        QVERIFY(hasRow(text, QStringLiteral("Remaining"), QStringLiteral("600 EUR")));
        QVERIFY(text.contains(QStringLiteral("Signature")));
    }

    void arabicQuoteKeepsItsFiguresInOrderAndRunsRightToLeft()
    {
        const QByteArray pdf = await(InstitutionPdfService::buildInstitutionDocumentPdf(QStringLiteral("EUR"), quote("quote", 19),
                                                                                        QStringLiteral("ar"), header("مكتب الأطلس")));
        const QString text = pdfText(pdf, {});
        // Numbers and Latin serials run left to right even inside Arabic text; with their parts
        // reordered, these strings would not be found. Arabic groups thousands with a comma here,
        // where the French page uses a blank.
        for (const char* figure : {"DEV-2026-0001", "05/03/2026", "1,190 EUR"})
            QVERIFY2(text.contains(QString::fromUtf8(figure)), qPrintable(QString::fromUtf8(figure) + QStringLiteral(" in\n") + text));
        const auto words = pdfWords(pdf);
        // -1 stands for a word that was not found. The check on the right edge fails by itself on
        // -1, but the one on the left half would pass, so it also asks for a position of at least
        // 0.
        double numberX = -1, totalX = -1;
        for (const auto& word : words) {
            if (word.text == QStringLiteral("N°"))
                numberX = word.xMin;
            if (word.text == QStringLiteral("1,190"))
                totalX = word.xMin;
        }
        // 595.28 is the width of an A4 page in points. The column heading must start beyond 476,
        // while on a left-to-right page it would be near 0.
        QVERIFY(numberX > 595.28 * 0.8);  // the first column at the right edge
        QVERIFY(totalX >= 0 && totalX < 595.28 / 2);  // the totals box at the left
    }

    // Latin labels of an Arabic page (a line's description, a payment's
    // label) end at the right edge of their cells, like the Arabic ones.
    void latinLabelsOfAnArabicPageSitAtTheRight()
    {
        InstDocument d = quote("invoice", 0);
        d.lines = {InstDocLine{"service", "Audit", std::nullopt, 1, "h", 1000}};
        d.payments = {InstPayment{"p1", "Advance", 400, std::string("2026-03-01T00:00:00.000"), std::nullopt, ""}};
        const QByteArray pdf = await(InstitutionPdfService::buildInstitutionDocumentPdf(QStringLiteral("EUR"), d,
                                                                                        QStringLiteral("ar"), header("مكتب الأطلس")));
        // The right ends are compared, not the left ones: a label aligned to the left of a wide
        // cell could still begin in the right part of the page. A label that was not found stays
        // at -1 and fails both checks.
        double auditEnd = -1, advanceEnd = -1;
        for (const auto& word : pdfWords(pdf)) {
            if (word.text == QStringLiteral("Audit"))
                auditEnd = word.xMax;
            if (word.text == QStringLiteral("Advance"))
                advanceEnd = word.xMax;
        }
        // In points, the description must end beyond about 476 and the payment's label beyond
        // about 536.
        const double width = 595.28;
        // The description is the second column from the right (after 6% for N°).
        QVERIFY2(auditEnd > width * 0.8, qPrintable(QString::number(auditEnd)));
        // The payment's label is the first of four columns, at the right.
        QVERIFY2(advanceEnd > width * 0.9, qPrintable(QString::number(advanceEnd)));
    }

    // The commercial layout needs all three: the type invoice, at least one line, and no line of
    // another kind than product. The first three rows each break one of these.
    void theLayoutFollowsTheLines_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("commercial");
        QTest::newRow("quote of products") << "quote" << "product,product" << false;
        QTest::newRow("invoice with a service") << "invoice" << "product,service" << false;
        QTest::newRow("invoice without lines") << "invoice" << "" << false;
        QTest::newRow("invoice of products") << "invoice" << "product,product" << true;
    }
    void theLayoutFollowsTheLines()
    {
        QFETCH(QString, type);
        QFETCH(QString, kinds);
        QFETCH(bool, commercial);
        InstDocument d = productInvoice();
        d.docType = type.toStdString();
        d.lines.clear();
        // Empty parts are skipped so that the row without kinds gives no lines at all, and not one
        // line with an empty kind.
        for (const QString& kind : kinds.split(QLatin1Char(','), Qt::SkipEmptyParts))
            d.lines.push_back(InstDocLine{kind.toStdString(), "X", std::string("p1"), 1, "", 10});
        // The rule is checked by itself and then against the printed page, so the choice made by
        // buildPdfFor cannot drift away from it.
        QCOMPARE(InstDocsService::printsAsCommercial(d), commercial);
        for (const char* language : {"fr", "en", "ar"}) {
            const QString text = pdfText(succeeded(await(InstDocsService::instance().buildPdfFor(d, header(), {}, QStringLiteral("EUR"),
                                                                                      QString::fromLatin1(language)))),
                                         {});
            // The commercial layout keeps "Facture N°" and "Réf" in all three languages, so the
            // same words tell it from the other layout whatever the page's language.
            QCOMPARE(text.contains(QStringLiteral("Facture N° FA-2026-0012")), commercial);
            QCOMPARE(text.contains(QStringLiteral("Réf")), commercial);
        }
    }

    void commercialFigures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("payment");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("remaining");
        // Paid is what the payments add up to, as the screens show it: a sale
        // with no payment is unpaid whatever its mode.
        QTest::newRow("full without a payment") << "full" << 0.0 << "0 USD" << "250 USD";
        // The new total is this invoice's 100 plus the earlier 150, so 250; a payment of 100
        // leaves 150.
        QTest::newRow("full with its payment") << "full" << 100.0 << "100 USD" << "150 USD";
        QTest::newRow("partial") << "partial" << 0.0 << "0 USD" << "250 USD";
    }
    void commercialFigures()
    {
        QFETCH(QString, mode);
        QFETCH(double, payment);
        QFETCH(QString, paid);
        QFETCH(QString, remaining);
        // Another unpaid invoice of 150 for the same phone.
        InstDocument other("i0", "invoice");
        // The other invoice has no client name, so the phone is what ties it to this client.
        other.clientPhone = "0550 11 22 33";
        other.lines = {InstDocLine{"service", "Old", std::nullopt, 1, "", 150}};
        InstDocument d = productInvoice();
        d.paymentMode = mode.toStdString();
        if (payment > 0) {
            InstPayment sale;
            sale.id = "pay1";
            sale.label = "Sale";
            sale.amount = payment;
            sale.paidDate = "2026-03-05T00:00:00.000";
            d.payments.push_back(sale);
        }
        // The invoice being printed is stored as well. It must not be counted among its own
        // earlier debts: unpaid, it would raise the old credit from 150 to 250.
        put("inst_documents", Json::array({other.toMap(), d.toMap()}).dump());
        // Only the first line's product is in the list, and its code has blanks around it that
        // must not reach the page. "Sand" refers to a product that is not there and still prints,
        // from the line's own description.
        put("inst_products", R"([{"id":"p1","name":"Cement","code":" CM-1 ","status":"active"}])");

        const QString text = pdfText(succeeded(await(InstDocsService::instance().buildPdfFor(d, header(), QStringLiteral("Sara"),
                                                                                  QStringLiteral("USD"), QStringLiteral("en")))), kPdfLayout);
        // With no tax on the invoice, both rows are left out, unlike the quote, which prints a tax
        // of 0.
        QVERIFY2(!text.contains(QStringLiteral("Subtotal")) && !text.contains(QStringLiteral("Tax")), qPrintable(text));
        QVERIFY(hasRow(text, QStringLiteral("Total Articles"), QStringLiteral("3.5")));
        QVERIFY(hasRow(text, QStringLiteral("Served by"), QStringLiteral("Sara")));
        QVERIFY(hasRow(text, QStringLiteral("Old credit"), QStringLiteral("150 USD")));
        QVERIFY(hasRow(text, QStringLiteral("New total"), QStringLiteral("250 USD")));
        QVERIFY2(hasRow(text, QStringLiteral("Paid"), paid), qPrintable(text));
        QVERIFY(hasRow(text, QStringLiteral("Remaining"), remaining));
        // The words spell the new total of 250, not the invoice's own 100 and not what remains
        // after a payment.
        QVERIFY(text.contains(QStringLiteral("Two hundred fifty dollars only")));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("1\\s+CM-1\\s+Cement"))), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("2\\s+Sand"))));  // no code: an empty cell
    }

    void serialBarsCarryTheSerial()
    {
        const auto words = Code128::codeWords(QStringLiteral("FA-2026-0012"));
        QVERIFY(words);
        // Start B, the characters less 32, the weighted check, stop.
        const QString serial = QStringLiteral("FA-2026-0012");
        // Start B has the value 104 and counts once. Each character then adds its value times its
        // position, counted from 1: "F" is 70 - 32 = 38, times 1. The remainder by 103 is the
        // check word.
        long check = 104;
        for (int i = 0; i < serial.size(); ++i)
            check += (serial.at(i).unicode() - 32) * (i + 1);
        QCOMPARE(words->front(), 104);
        QCOMPARE(words->at(1), int('F') - 32);
        QCOMPARE(words->at(words->size() - 2), int(check % 103));
        QCOMPARE(words->back(), 106);
        const auto widths = Code128::widths(serial);
        QVERIFY(widths);
        int modules = 0;
        for (int w : *widths)
            modules += w;
        // A Code 128 symbol is 11 modules wide, except the stop, which is 13. The 12 characters
        // with start, check and stop make 15 words, so 14 × 11 + 13 = 167 modules.
        QCOMPARE(modules, 11 * int(words->size() - 1) + 13);
        QVERIFY(!InstitutionPdfService::serialBars(serial).isNull());
    }

    // The printed bars scan back to the serial with a reader of its own
    // (zbarimg), whatever printable characters the serial holds.
    void serialBarsScanBackToTheSerial_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::newRow("invoice") << QStringLiteral("FA-2026-0012");
        QTest::newRow("digits") << QStringLiteral("0123456789");
        QTest::newRow("lower case and blanks") << QStringLiteral("inv 7 / b");
        QTest::newRow("punctuation") << QStringLiteral("A_B.C~{x}|#@!");
        QTest::newRow("one character") << QStringLiteral("Z");
        QTest::newRow("long") << QStringLiteral("DEVIS-2026-000123-CLIENT-OMAR");
    }
    void serialBarsScanBackToTheSerial()
    {
        QFETCH(QString, serial);
        const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // A missing reader fails the test instead of skipping it, so a run without it cannot pass
        // for a successful scan.
        QVERIFY2(!reader.isEmpty(), "zbarimg (zbar-tools) is installed by scripts/install-deps.sh");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bars.png"));
        // Both drawings are scanned: the one the invoice uses and the plain image of the bar code
        // class.
        for (const QImage& bars : {InstitutionPdfService::serialBars(serial), Code128::image(serial, 2, 60)}) {
            QVERIFY(!bars.isNull());
            QVERIFY(bars.save(file));
            QProcess scan;
            // All kinds of bar codes are switched off and Code 128 alone is switched on again, so
            // a reading as some other kind cannot pass. --raw leaves out the name of the kind
            // before the text.
            scan.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                                QStringLiteral("-Scode128.enable"), file});
            QVERIFY(scan.waitForFinished(30000));
            // trimmed() removes the line end the reader adds. Blanks within a serial, as in "inv 7
            // / b", are kept and compared.
            QCOMPARE(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), serial);
        }
    }

    // On the printed page too: the commercial invoice, drawn at 300 dpi,
    // scans back to its serial.
    void theBarsOfAPrintedInvoiceScan()
    {
        const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        QVERIFY2(!reader.isEmpty(), "zbarimg (zbar-tools) is installed by scripts/install-deps.sh");
        const QByteArray pdf = await(InstitutionPdfService::buildCommercialInvoicePdf(
            {}, QStringLiteral("USD"), productInvoice(), QStringLiteral("fr"), header(), {}, 0));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("invoice.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        // Closed before the next program starts, so that the whole PDF is on disk when pdftoppm
        // opens it.
        file.close();
        QProcess draw;
        // Draws the first page alone. With -singlefile the picture is named page.png without a
        // page number, which is the name the reader is given below.
        draw.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), QStringLiteral("-singlefile"), file.fileName(),
                                                dir.filePath(QStringLiteral("page"))});
        QVERIFY(draw.waitForFinished(60000));
        QProcess scan;
        scan.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                            QStringLiteral("-Scode128.enable"), dir.filePath(QStringLiteral("page.png"))});
        QVERIFY(scan.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), QStringLiteral("FA-2026-0012"));
    }

    // Code 128 has no Arabic letters, so no widths and no image come back. The page must then
    // leave out the reference to the image as well, or it would point to a picture that does not
    // exist, and still print the serial as text.
    void anArabicSerialPrintsWithoutBars()
    {
        InstDocument d = productInvoice();
        d.serial = "فا-2026-0001";
        QVERIFY(!Code128::widths(QString::fromStdString(d.serial)));
        QVERIFY(InstitutionPdfService::serialBars(QString::fromStdString(d.serial)).isNull());
        const QString html = InstitutionPdfService::commercialHtml({}, QStringLiteral("USD"), d, QStringLiteral("fr"), header(), {}, 0);
        QVERIFY(!html.contains(QLatin1String(InstitutionPdfService::kBarsImage)));
        const QString text = pdfText(await(InstitutionPdfService::buildCommercialInvoicePdf({}, QStringLiteral("USD"), d,
                                                                                           QStringLiteral("fr"), header(), {}, 0)),
                                     {});
        // The serial keeps its own order in a French page: its prefix first.
        QVERIFY2(text.contains(QStringLiteral("-2026-0001")) && !text.contains(QStringLiteral("0001-2026-"))
                     && text.contains(QStringLiteral("Facture N°")),
                 qPrintable(text));
        QVERIFY(!InstitutionPdfService::commercialHtml({}, QStringLiteral("USD"), productInvoice(), QStringLiteral("fr"), header(), {}, 0)
                         .isEmpty());
    }

    // The contract's title takes the place of the general word "Service". "paid" is the text
    // "true" here and not a boolean, and such an instalment prints as unpaid. This layout has
    // neither page numbers nor the amount in words.
    void instalmentTexts()
    {
        const Record contract = Json{{"client", "ACME"}, {"title", "Maintenance"}};
        const Record instalment = Json{{"amount", 500.0}, {"note", ""}, {"paid", "true"}, {"date", "2026-03-05T00:00:00.000"},
                                       {"serial", "2026-0001"}};
        const QString text = pdfText(await(InstitutionPdfService::buildInstitutionInvoicePdf(contract, QStringLiteral("USD"), instalment,
                                                                                            QStringLiteral("en"), header())), kPdfLayout);
        QVERIFY2(text.contains(QStringLiteral("Maintenance")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Service")));
        QVERIFY(text.contains(QStringLiteral("Unpaid")));
        QVERIFY(hasRow(text, QStringLiteral("No"), QStringLiteral("2026-0001")));
        QVERIFY(text.contains(QStringLiteral("500 USD")));
        QVERIFY(!text.contains(QStringLiteral("Page")));
        QVERIFY(!text.contains(QStringLiteral("Amount in words")));
        QVERIFY(!text.contains(QStringLiteral("Five hundred")));

        // Without a title the general word is printed, in the language of the page.
        const Record untitled = Json{{"client", "ACME"}};
        for (const auto& [language, word] : {std::pair{"fr", "Service"}, std::pair{"en", "Service"}, std::pair{"ar", "خدمة"}})
            QVERIFY(InstitutionPdfService::instalmentHtml(untitled, QStringLiteral("USD"), instalment, QString::fromLatin1(language), header())
                            .contains(QString::fromUtf8(word)));
    }

    // ---- issuing an instalment invoice --------------------------------------

    void issuingGivesOneSerialAndSharesTheFile()
    {
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 10, 0));
        // The header has no counter yet, so numbering starts at 1, and the year in the serial
        // comes from the fixed clock.
        put("org_info", R"({"name":"Bureau Atlas"})");
        put("contracts", R"([{"id":"c1","client":"ACME","title":"Maintenance","invoices":[{"amount":500.0,"note":"","paid":false,"date":"2026-03-05T00:00:00.000"}]}])");
        Issuing issuing;
        // The second call starts before the first has given its serial. Taking two serials would
        // leave a gap in the numbering, so the counter must end at 2 and the callback must have
        // run once.
        issuing.issue();
        issuing.issue();  // a double press
        QWidget* window = issuing.window.get();
        QPushButton* share = nullptr;
        QTRY_VERIFY((share = window->findChild<QPushButton*>(QStringLiteral("shareEntry"))) != nullptr);
        // Its "&" shows as written.
        QCOMPARE(QAccessible::queryAccessibleInterface(share)->text(QAccessible::Name), QStringLiteral("Save & share"));
        QCOMPARE(issuing.given, 1);
        // The counter holds the next number to give, not the last one given, and is stored as
        // text, hence the quotes.
        QCOMPARE(QString::fromStdString(storedMap("org_info")["nextSerial"].dump()), QStringLiteral("\"2\""));
        QCOMPARE(issuing.serial(), QStringLiteral("\"2026-0001\""));
        QTest::mouseClick(share, Qt::LeftButton);
        QTRY_COMPARE(m_services->share->files.size(), 1);
        const auto [path, subject] = m_services->share->files.first();
        QCOMPARE(subject, QStringLiteral("Invoice 2026-0001"));
        // The serial's dashes become underscores in the file name, and digits follow it, so their
        // value is left open in the pattern.
        QVERIFY2(QRegularExpression(QStringLiteral("^invoice_invoice_2026_0001_\\d+\\.pdf$")).match(QFileInfo(path).fileName()).hasMatch(),
                 qPrintable(path));

        // Issuing again keeps the serial and the counter.
        QTRY_VERIFY(window->findChild<QPushButton*>(QStringLiteral("printEntry")) == nullptr);
        issuing.issue();
        QPushButton* print = nullptr;
        QTRY_VERIFY((print = window->findChild<QPushButton*>(QStringLiteral("printEntry"))) != nullptr);
        // The instalment already holds a serial, so the flow goes straight to the document and
        // does not call back a second time.
        QCOMPARE(issuing.given, 1);
        QCOMPARE(QString::fromStdString(storedMap("org_info")["nextSerial"].dump()), QStringLiteral("\"2\""));
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        // A print job is simply called "Document", while the shared file carries the serial in its
        // subject.
        QCOMPARE(m_services->printing->jobs.first().second, QStringLiteral("Document"));
    }

    // The document service and the instalment flow draw on one counter in the header record. The
    // serials 0001, 0002 and 0003 come out in the order of asking, whichever side asks; a counter
    // kept apart on either side would give a number twice.
    void instalmentsShareTheInvoiceCounter()
    {
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 10, 0));
        put("org_info", R"({"name":"Bureau Atlas"})");
        put("contracts", R"([{"id":"c1","client":"ACME","invoices":[{"amount":500.0,"paid":false}]}])");
        auto& docs = InstDocsService::instance();
        QCOMPARE(succeeded(await(docs.assignSerial(InstDocument("a", "invoice")))).serial, std::string("2026-0001"));
        // An instalment issued between two invoices takes the serial between them.
        Issuing issuing;
        issuing.issue();
        QPushButton* print = nullptr;
        QTRY_VERIFY((print = issuing.window->findChild<QPushButton*>(QStringLiteral("printEntry"))) != nullptr);
        QCOMPARE(issuing.given, 1);
        QCOMPARE(issuing.serial(), QStringLiteral("\"2026-0002\""));
        QTest::mouseClick(print, Qt::LeftButton);
        // The flow is brought to its end before the next serial is taken, so the order of the
        // three is certain.
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        QCOMPARE(succeeded(await(docs.assignSerial(InstDocument("b", "invoice")))).serial, std::string("2026-0003"));
    }

    // A name made of blanks counts as no name. The question comes before a serial is taken, so
    // that turning it down costs no number: the counter stays at 5 and the instalment gets no
    // serial field.
    void aBlankHeaderNameAsksForTheHeaderAndWritesNothing()
    {
        put("org_info", R"({"name":"  ","nextSerial":"5"})");
        put("contracts", R"([{"id":"c1","invoices":[{"amount":500.0,"paid":false}]}])");
        Issuing issuing;
        issuing.issue();
        QWidget* window = issuing.window.get();
        QTRY_VERIFY(window->findChild<QPushButton*>(QStringLiteral("cancelButton")) != nullptr);
        bool titled = false;
        // The title is looked for by its text among all the labels of the window.
        for (auto* label : window->findChildren<QLabel*>())
            titled = titled || label->text() == QStringLiteral("Set up invoice header");
        QVERIFY(titled);
        // Answers no, which ends the flow without opening the header's form.
        QVERIFY(answerQuestionIn(window, false));
        QCOMPARE(issuing.given, 0);
        QCOMPARE(QString::fromStdString(storedMap("org_info")["nextSerial"].dump()), QStringLiteral("\"5\""));
        // Asks whether the field exists, not whether it is empty: even a blank serial would mean
        // that the contract had been written to.
        QVERIFY(!issuing.lists->find(QStringLiteral("contracts"), "c1")->at("invoices")[0].contains("serial"));
    }
};

QTEST_MAIN(InstPdfTest)
#include "test_inst_pdf.moc"
