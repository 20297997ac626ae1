// The sale invoice PDF and the ways a PDF reaches the user.
#include "merchant/invoice_export_service.h"
#include "kit/amount_in_words.h"
#include "kit/pdf_document_writer.h"
#include "l10n/app_localizations.h"
#include "merchant/merchant_lists.h"
#include "merchant/product_form_rules.h"
#include "merchant/purchase_export_service.h"
#include "merchant/sales_cart.h"
#include "core/number_text.h"
#include "support/fake_document_services.h"
#include "support/pdf_text.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The total is worked out here, so a line made by this helper carries a stored total that agrees
// with its price and quantity: 45.5 and 3 give 136.5.
Json line(const char* name, double price, int qty)
{
    return Json{{"name", name}, {"price", price}, {"qty", qty}, {"total", price * qty}};
}

// The stored total matches the lines: 300 + 136.5 + 10 = 446.5. Several tests look for these very
// figures on the page, so a changed price or quantity must be followed there too.
Json arabicSale()
{
    Json sale = Json::object();
    sale["items"] = Json::array({line("تفاح أخضر", 150.0, 2), line("Orange juice", 45.5, 3), line("خبز", 10.0, 1)});
    sale["total"] = 446.5;
    // Printed as "07/03/2025 14:05": day first, with the seconds and their fraction dropped.
    sale["date"] = "2025-03-07T14:05:09.123";
    sale["invoiceName"] = "محمد";
    sale["invoiceSerial"] = 7;
    sale["paymentStatus"] = "partial";
    sale["paidAmount"] = 100.0;
    sale["customerName"] = "محمد";
    sale["customerPhone"] = "0661 22 33 44";
    return sale;
}

// The phone and the WhatsApp number are separate entries, and both are printed. The WhatsApp one
// has a "+" of its own, which the test that counts plus signs relies on.
Json arabicShop()
{
    return Json{{"name", "متجر النور"}, {"phone", "0550 12 34 56"}, {"address", "شارع الحرية، وهران"}, {"logo", ""},
                {"whatsapp", "+213 550 12 34 56"}};
}


// One word of the page with its top left corner. Coordinates are in points from the top left of
// the page, so a larger xMin lies further right and a larger yMin further down.
struct Word
{
    QString text;
    double xMin;
    double yMin;
};

// Runs the extractor with -bbox, which writes each word as a tag with its box, and picks the tags
// out by pattern. The text is kept as it stands in that markup, so escaped characters stay
// escaped.
QList<Word> pdfWords(const QByteArray& pdf)
{
    QList<Word> words;
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    const QString html = pdfText(pdf, {QStringLiteral("-bbox")});
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        // The third capture is the text and the first two are xMin and yMin; the order here
        // follows the fields of Word.
        words.append({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return words;
}

// Matches whole words only, so "150" does not find "1500", and gives the first match in the order
// of extraction. Callers must check the result before using it.
std::optional<Word> findWord(const QList<Word>& words, const QString& text)
{
    for (const auto& word : words) {
        if (word.text == text)
            return word;
    }
    return std::nullopt;
}

// Gives the same path for both folders. Registered in place of the usual folders for a moment, it
// sends a save to a place where no file can be made.
class BlockedFolders : public Folders
{
public:
    explicit BlockedFolders(QString documents) : m_documents(std::move(documents)) {}
    QString applicationSupport() const override { return m_documents; }
    QString documents() const override { return m_documents; }

private:
    QString m_documents;
};

}  // namespace

// The platform and the fake services are made once and shared by the tests, which Qt Test runs in
// the order of their declaration. A test that swaps a plugin or changes a fake has to put it back,
// and one that counts calls must allow for those made before it. Each slot ending in _data fills
// the rows for the slot of the same name without the ending.
class InvoiceExportTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Declared after the platform, so it is destroyed before it.
    std::unique_ptr<FakeDocumentServices> m_services;

private Q_SLOTS:
    // Runs once, ahead of the tests. A failure here keeps Qt Test from running them, so a machine
    // without the extractor gives one clear message instead of a failure in each PDF test.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is needed: run scripts/install-deps.sh");
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
    }

    void figures_data();
    void figures();
    void aSaleIsTheSumOfItsLinesInEveryLanguage_data();
    void aSaleIsTheSumOfItsLinesInEveryLanguage();
    void arabicInvoiceReadsInOrder();
    void arabicColumnsRunRightToLeft();
    void englishColumnsRunLeftToRight();
    void longInvoiceHasNumberedPages();
    void logoOutsideDocumentsIsLeftOut();
    void isolatesKeepLatinRuns_data();
    void isolatesKeepLatinRuns();
    void arabicPhonesPrintWithTheirPlusOnTheLeft();
    void userTextIsIsolatedWithoutItsOwnControls();
    void fileNames_data();
    void fileNames();
    void savedFileHoldsTheBytes();
    void printAndShareHandOverTheBytes();
    void whatsAppLinks_data();
    void whatsAppLinks();
    void whatsAppOpensFirstOpenable();
};

// The types of the values must match the columns exactly, hence qint64(0) and 100.0 rather than
// plain integers.
void InvoiceExportTest::figures_data()
{
    QTest::addColumn<QString>("sale");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("remaining");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<qint64>("pieces");

    // With no paymentStatus the whole total counts as paid and nothing remains. The serial is
    // padded to four digits, 7 becoming "0007".
    QTest::newRow("no status prints as paid")
        << R"({"total":100.0,"invoiceSerial":7})" << 100.0 << 0.0 << "paid" << "0007" << qint64(0);
    // The remainder is 100 - 40 = 60. A serial longer than four digits is printed whole.
    QTest::newRow("partial") << R"({"total":100.0,"paymentStatus":"partial","paidAmount":40.0,"invoiceSerial":12345})"
                             << 40.0 << 60.0 << "partial" << "12345" << qint64(0);
    // For a debt the stored 40 is passed over: paid is 0 and the full 100 remains. Without a
    // serial the field is empty, not "0000".
    QTest::newRow("debt ignores paidAmount")
        << R"({"total":100.0,"paymentStatus":"debt","paidAmount":40.0})" << 0.0 << 100.0 << "debt" << "" << qint64(0);
    // The paper's total is the sum of the lines it prints (2 × 10 and
    // 3 × 1), whatever total was stored beside them.
    QTest::newRow("fractions of units are dropped")
        << R"({"total":27.0,"items":[{"name":"A","qty":2.7,"price":10.0},{"name":"B","qty":3,"price":1.0}]})" << 23.0
        << 0.0 << "paid" << "" << qint64(5);
}

void InvoiceExportTest::figures()
{
    QFETCH(QString, sale);
    QFETCH(double, paid);
    QFETCH(double, remaining);
    QFETCH(QString, status);
    QFETCH(QString, serial);
    QFETCH(qint64, pieces);
    const auto f = InvoiceExportService::saleFigures(*parseJson(sale.toStdString()), QStringLiteral("en"));
    QCOMPARE(f.paid, paid);
    QCOMPARE(f.remaining, remaining);
    QCOMPARE(f.status, status);
    QCOMPARE(f.serial, serial);
    QCOMPARE(f.pieces, pieces);
    QCOMPARE(f.invoiceName, QStringLiteral("Invoice Name or Customer"));
    // Only the row with items has lines. Its first quantity, 2.7, is cut to 2 rather than rounded
    // to 3, which gives 2 × 10 = 20, and the pieces add up to 2 + 3 = 5.
    if (!f.lines.isEmpty()) {
        QCOMPARE(f.lines[0].qty, 2);
        QCOMPARE(f.lines[0].total, 20.0);  // no stored total: quantity times price
    }
}

// Prices typed as each language writes them, 0.295 (shown 0.30) and 2.01,
// make a sale of 2.31: stored, printed and in words, in every language.
void InvoiceExportTest::aSaleIsTheSumOfItsLinesInEveryLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("words");
    // Each price is rounded before adding: 0.30 + 2.01 = 2.31. Adding first would give 2.305,
    // which can be shown as 2.30.
    QTest::newRow("en") << "en" << QStringList{"0.295", "2.01"} << "2.31 USD"
                        << "Two dollars and thirty-one cents only";
    // French takes a comma as the decimal sign, both when typing and on the printed total.
    QTest::newRow("fr") << "fr" << QStringList{"0,295", "2,01"} << "2,31 USD"
                        << "Deux dollars et trente et un centimes";
    // One price is in Arabic digits with the Arabic decimal sign and the other in Latin digits, so
    // both must be read in the same sale. The printed figure uses Latin digits.
    QTest::newRow("ar") << "ar" << QStringList{QString::fromUtf8("٠٫٢٩٥"), QStringLiteral("2.01")} << "2.31 USD"
                        << QString::fromUtf8("اثنان دولار وواحد وثلاثون من المئة فقط لا غير");
}

// Follows a sale the whole way: products are saved, put in the cart at typed prices and stored as
// an invoice, and the stored record is then printed. An error in reading, rounding or adding shows
// up at the first stage it reaches.
void InvoiceExportTest::aSaleIsTheSumOfItsLinesInEveryLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, typed);
    QFETCH(QString, figure);
    QFETCH(QString, words);
    wipeStores();
    // The typing language outlives this row, so the former one is kept and put back as soon as the
    // sale is saved, before the outcome is checked.
    const QString before = typingLanguage();
    setTypingLanguage(lang);
    MerchantLists lists;
    for (const char* name : {"Milk", "Apple"}) {
        ProductForm form;
        form.name = QString::fromLatin1(name);
        form.buyPrice = QStringLiteral("1");
        // The list price differs on purpose from the typed ones: a sale made from it would come to
        // 18, not 2.31.
        form.sellPrice = QStringLiteral("9");
        form.quantity = QStringLiteral("5");
        QCOMPARE(ProductFormRules::save(lists.inventory, form, std::nullopt, lang).kind,
                 ProductFormRules::Outcome::Kind::Saved);
    }
    // The cart works on these same lists, so the products must be saved before it can add them by
    // index.
    SalesCart cart(lists);
    for (std::size_t i = 0; i < 2; ++i)
        QVERIFY(cart.addFromSheet(i, QStringLiteral("1"), 9.0, typed[qsizetype(i)]).added);
    PaymentForm form;
    form.invoiceName = QStringLiteral("Walk-in");
    const SalesCart::SaveOutcome saved = await(cart.saveInvoice(form, QString()));
    setTypingLanguage(before);
    QCOMPARE(saved.kind, SalesCart::SaveOutcome::Saved);
    // Compared as text because QCOMPARE allows a small difference between doubles. A stored
    // 2.3099999999999996 would pass as a number but fails here.
    QCOMPARE(dumpJson(saved.record["total"]), std::string("2.31"));
    // The line is stored already rounded, 0.3 and not 0.295, so adding up the stored lines gives
    // the stored total.
    QCOMPARE(dumpJson(saved.record["items"][0]["total"]), std::string("0.3"));
    // If no words come back, the empty string fails the comparison with the expected sentence.
    QCOMPARE(amountInWords(lang, QStringLiteral("USD"), 2.31).value_or(QString()), words);

    // Prints the record as the cart saved it, not a copy written by hand, so the paper is checked
    // against what was really stored.
    const QByteArray pdf = await(InvoiceExportService::buildPdf(QStringLiteral("USD"), saved.record, lang, arabicShop()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(figure), qPrintable(text));
    // 2.30 is what would appear if the unrounded prices were added and the sum then cut.
    QVERIFY2(!text.contains(shownMoney(2.30, QStringLiteral("USD"), lang)), qPrintable(text));
    // Arabic words come out of the PDF as shaped glyphs: their letters are
    // compared without the spaces the extractor may put between runs.
    const QString letters = text.normalized(QString::NormalizationForm_KC);
    // Normalising turns the shaped glyph forms back into plain letters. Line breaks are removed as
    // well, since the sentence in words may wrap on the page.
    const QString compact = QString(letters).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    QVERIFY2(letters.contains(words) || compact.contains(QString(words).remove(QLatin1Char(' '))), qPrintable(text));
}

void InvoiceExportTest::arabicInvoiceReadsInOrder()
{
    const QByteArray pdf = await(InvoiceExportService::buildPdf(QStringLiteral("DZD"), arabicSale(), QStringLiteral("ar"), arabicShop()));
    QVERIFY(pdf.startsWith("%PDF"));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("0550 12 34 56")), qPrintable(text));
    // The serial 7 of the sale, padded to four digits.
    QVERIFY(text.contains(QStringLiteral("0007")));
    QVERIFY(text.contains(QStringLiteral("446.50 DZD")));
    // A whole amount is printed without decimals, 150 × 2 as "300", while 45.5 × 3 gets two of
    // them, "136.50".
    QVERIFY(text.contains(QStringLiteral("300")));
    QVERIFY(text.contains(QStringLiteral("136.50")));
    QVERIFY(text.contains(QStringLiteral("Orange juice")));
    QVERIFY(text.contains(QStringLiteral("07/03/2025 14:05")));
    // Arabic words come out of the PDF as shaped glyphs; their letters are
    // compared without the spaces the extractor may put between runs.
    const QString letters = text.normalized(QString::NormalizationForm_KC);
    const QString compact = QString(letters).remove(QLatin1Char(' '));
    // Single words are looked for rather than whole phrases, so the order in which the extractor
    // gives the words of a name does not matter.
    for (const char* arabic : {"متجر", "النور", "خبز", "أخضر"})
        QVERIFY2(letters.contains(QString::fromUtf8(arabic)) || compact.contains(QString::fromUtf8(arabic)), arabic);
}

void InvoiceExportTest::arabicColumnsRunRightToLeft()
{
    const QByteArray pdf = await(InvoiceExportService::buildPdf(QStringLiteral("DZD"), arabicSale(), QStringLiteral("ar"), arabicShop()));
    const auto words = pdfWords(pdf);
    const auto number = findWord(words, QStringLiteral("N°"));
    // 150 is the unit price of the first line and 300 its total, so these two stand in the same
    // row, below the "N°" of the header.
    const auto price = findWord(words, QStringLiteral("150"));
    const auto lineTotal = findWord(words, QStringLiteral("300"));
    // The positions below are read through the optionals, so a missing word has to stop the test
    // here.
    QVERIFY(number && price && lineTotal);
    // First column at the right edge; the line total at the left.
    QVERIFY(number->xMin > price->xMin);
    QVERIFY(price->xMin > lineTotal->xMin);
    // 595 points is the width of an A4 page. The two checks on its middle make sure that the
    // columns are spread over the page and not merely in the right order on one side.
    QVERIFY(number->xMin > 595.0 / 2);
    QVERIFY(lineTotal->xMin < 595.0 / 2);

    // And the rendered page: the green header band ends with the "N°"
    // column at the right (pdftoppm draws what a printer prints).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing writes out what is still buffered, so the other program reads a complete file.
    file.close();
    QProcess process;
    // At 72 dots per inch one pixel is one point, so the word positions found above can be used
    // directly as pixel positions. With -singlefile only the first page is drawn, and its name
    // gets no page number: "page.png".
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("page"))});
    QVERIFY(process.waitForFinished(30000));
    const QImage image(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!image.isNull());
    // The header row is green across the width of the table.
    const int y = int(number->yMin) + 3;
    // Four pixels to the left of the word is background, not part of a letter. On white or grey,
    // red and green are equal, so the margin of 40 is met only by a clearly green fill.
    const QColor right = image.pixelColor(int(number->xMin) - 4, y);
    QVERIFY2(right.green() > right.red() + 40, qPrintable(right.name()));
}

// The same sale as in the Arabic test with the columns the other way round: the number stands to
// the left of the line total.
void InvoiceExportTest::englishColumnsRunLeftToRight()
{
    Json sale = arabicSale();
    const QByteArray pdf = await(InvoiceExportService::buildPdf(QStringLiteral("USD"), sale, QStringLiteral("en"), arabicShop()));
    const auto words = pdfWords(pdf);
    const auto number = findWord(words, QStringLiteral("N°"));
    const auto lineTotal = findWord(words, QStringLiteral("300"));
    QVERIFY(number && lineTotal);
    QVERIFY(number->xMin < lineTotal->xMin);
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Four hundred forty-six dollars and fifty cents only")));
}

// Forty lines are more than one page holds but fit on two. Each is one piece at 1.0, so the pieces
// and the total both come to 40. The shop is an empty object, which must still give a document.
void InvoiceExportTest::longInvoiceHasNumberedPages()
{
    Json sale = Json::object();
    sale["items"] = Json::array();
    for (int i = 0; i < 40; ++i)
        sale["items"].push_back(line("Item", 1.0, 1));
    sale["total"] = 40.0;
    const QByteArray pdf = await(InvoiceExportService::buildPdf(QStringLiteral("USD"), sale, QStringLiteral("en"), Json::object()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Page 1 / 2")), qPrintable(text.right(300)));
    QVERIFY(text.contains(QStringLiteral("Page 2 / 2")));
    // Guards against an empty or spilled page after the last line.
    QVERIFY(!text.contains(QStringLiteral("Page 3")));
    QVERIFY(text.contains(QStringLiteral("Total Pieces: 40")));
    QVERIFY(text.contains(QStringLiteral("Forty dollars only")));
}

void InvoiceExportTest::logoOutsideDocumentsIsLeftOut()
{
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QTemporaryDir outside;
    const QString outsidePath = outside.filePath(QStringLiteral("logo.png"));
    const QString insidePath = QDir(m_platform->folders->documents()).filePath(QStringLiteral("shop_logo_1.png"));
    // Saving an image does not create missing folders, so the folder must exist first. If it is
    // already there, this changes nothing.
    QDir().mkpath(m_platform->folders->documents());
    QVERIFY(red.save(outsidePath));
    QVERIFY(red.save(insidePath));
    // Lies in the right folder but cannot be decoded, so it tests the reading of the image apart
    // from the check on its place.
    const QString broken = QDir(m_platform->folders->documents()).filePath(QStringLiteral("broken.png"));
    QFile brokenFile(broken);
    QVERIFY(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("not an image");
    brokenFile.close();

    // Draws the first page at half a pixel per point and counts the red pixels in its top quarter,
    // where the letterhead stands. The limits leave room for colours that shift a little when the
    // logo is scaled.
    auto redPixels = [](const QByteArray& pdf) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("d.pdf")));
        file.open(QIODevice::WriteOnly);
        file.write(pdf);
        file.close();
        QProcess process;
        process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), file.fileName(), dir.filePath(QStringLiteral("p"))});
        process.waitForFinished(30000);
        const QImage image(dir.filePath(QStringLiteral("p.png")));
        int count = 0;
        for (int y = 0; y < image.height() / 4; ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        return count;
    };
    Json shop = Json{{"name", "Shop"}, {"logo", outsidePath.toStdString()}};
    // The image itself is good, so its place outside the documents folder is what keeps it off the
    // page.
    QCOMPARE(redPixels(await(InvoiceExportService::buildPdf(QStringLiteral("USD"), Json::object(), QStringLiteral("en"), shop))), 0);
    shop["logo"] = broken.toStdString();
    QCOMPARE(redPixels(await(InvoiceExportService::buildPdf(QStringLiteral("USD"), Json::object(), QStringLiteral("en"), shop))), 0);
    // The spaces around the path must be trimmed before it is checked and opened. This case also
    // shows that the counter does see a logo when one is printed, which gives the two zeros above
    // their meaning.
    shop["logo"] = "  " + insidePath.toStdString() + " ";
    QVERIFY(redPixels(await(InvoiceExportService::buildPdf(QStringLiteral("USD"), Json::object(), QStringLiteral("en"), shop))) > 100);
}

void InvoiceExportTest::isolatesKeepLatinRuns_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Text between them keeps its own
    // order inside a right-to-left line.
    const QString lri(QChar(0x2066));
    const QString pdi(QChar(0x2069));
    // The spaces between the groups belong to the run. Split at the spaces, the groups would be
    // laid out from right to left and the number would read backwards.
    QTest::newRow("phone") << QStringLiteral("0550 12 34 56") << lri + QStringLiteral("0550 12 34 56") + pdi;
    // The label, its colon and the space after it stay outside; the run starts at the first digit.
    QTest::newRow("label and number") << QString::fromUtf8("الهاتف: 0550 12") << QString::fromUtf8("الهاتف: ") + lri + QStringLiteral("0550 12") + pdi;
    // Latin letters continue a run begun by digits, so the amount and its currency stay together
    // in that order.
    QTest::newRow("money") << QString::fromUtf8("المجموع: 446.50 DZD") << QString::fromUtf8("المجموع: ") + lri + QStringLiteral("446.50 DZD") + pdi;
    // A run ends at its last letter or digit, so the space and the dash after 12 are left out.
    QTest::newRow("trailing signs stay outside") << QStringLiteral("12 - ") << lri + QStringLiteral("12") + pdi + QStringLiteral(" - ");
    QTest::newRow("arabic only") << QString::fromUtf8("خبز") << QString::fromUtf8("خبز");
    // A sign or currency symbol glued to the figure starts the run.
    QTest::newRow("leading plus") << QStringLiteral("+222 36 12 34 56") << lri + QStringLiteral("+222 36 12 34 56") + pdi;
    QTest::newRow("label and plus") << QString::fromUtf8("الهاتف: +222 36") << QString::fromUtf8("الهاتف: ") + lri + QStringLiteral("+222 36") + pdi;
    // Without the minus inside the run, a right-to-left line could show it on the wrong side of
    // the 5.
    QTest::newRow("glued minus") << QString::fromUtf8("الرصيد -5") << QString::fromUtf8("الرصيد ") + lri + QStringLiteral("-5") + pdi;
    // Two separate runs in one text. The euro sign starts the second even though an Arabic letter
    // stands right before it.
    QTest::newRow("currency symbol") << QString::fromUtf8("السعر $12 و€3") << QString::fromUtf8("السعر ") + lri + QStringLiteral("$12") + pdi + QString::fromUtf8(" و") + lri + QString::fromUtf8("€3") + pdi;
    // A space after the sign parts it from the figure, so only the 5 is wrapped.
    QTest::newRow("sign apart stays outside") << QString::fromUtf8("+ خبز - 5") << QString::fromUtf8("+ خبز - ") + lri + QStringLiteral("5") + pdi;
}

void InvoiceExportTest::isolatesKeepLatinRuns()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PdfDocumentWriter::isolateLtrRuns(input), expected);
}

void InvoiceExportTest::arabicPhonesPrintWithTheirPlusOnTheLeft()
{
    Json sale = arabicSale();
    sale["customerPhone"] = "+222 36 12 34 78";
    Json shop = arabicShop();
    shop["phone"] = "+222 45 67 89 01";
    // The markers are looked for in the HTML, where they are still plain characters; the finished
    // page is then checked by the positions of its words.
    const QString html = InvoiceExportService::invoiceHtml(QStringLiteral("MRU"), sale, QStringLiteral("ar"), shop);
    // The left-to-right run starts at the "+", in the customer box and the letterhead.
    const QString lri(QChar(0x2066));
    QVERIFY(html.contains(lri + QStringLiteral("+222 36 12 34 78")));
    QVERIFY(html.contains(lri + QStringLiteral("+222 45 67 89 01")));

    // On the page each "+" stands at the left of its number's digits.
    const auto words = pdfWords(await(InvoiceExportService::buildPdf(QStringLiteral("MRU"), sale, QStringLiteral("ar"), shop)));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    int phones = 0;
    for (const Word& word : words) {
        // A word that ends in "+" would mean that the sign was laid out after the digits.
        QVERIFY2(!word.text.endsWith(QLatin1Char('+')), qPrintable(word.text));
        if (!word.text.startsWith(QLatin1Char('+')))
            continue;
        ++phones;
        // Words whose tops are less than 2 points apart count as one printed line. The other
        // groups of the number are words made of digits alone, and each must start to the right of
        // the word with the plus.
        for (const Word& other : words) {
            if (std::abs(other.yMin - word.yMin) < 2 && digits.match(other.text).hasMatch())
                QVERIFY2(word.xMin < other.xMin, qPrintable(word.text + QLatin1Char(' ') + other.text));
        }
    }
    QCOMPARE(phones, 3);  // the customer's, the shop's and its WhatsApp
}

// U+202E forces the text after it to run from right to left, so "elppa" would be shown as "apple".
// The invoice must drop such a character from names and wrap what is left, so that its direction
// cannot reach the text around it.
void InvoiceExportTest::userTextIsIsolatedWithoutItsOwnControls()
{
    // U+2068 opens an isolate that takes its direction from the first strong letter inside, which
    // suits names that may be in either script.
    const QString fsi(QChar(0x2068));
    const QString lri(QChar(0x2066));
    const QString pdi(QChar(0x2069));
    const QString rlo(QChar(0x202E));
    Json sale = arabicSale();
    sale["items"] = Json::array({line("", 10.0, 1)});
    // Set after the line is made, since the helper takes plain characters while this name is built
    // from a QString and converted.
    sale["items"][0]["name"] = toStd(rlo + QStringLiteral("elppa"));
    sale["customerName"] = toStd(rlo + QStringLiteral("gnp.exe"));
    sale["invoiceName"] = toStd(rlo + QString::fromUtf8("محمد"));
    Json shop = arabicShop();
    shop["name"] = toStd(QString::fromUtf8("متجر ") + rlo + QStringLiteral("<b>"));

    const QString english = InvoiceExportService::invoiceHtml(QStringLiteral("USD"), sale, QStringLiteral("en"), shop);
    QVERIFY(!english.contains(rlo));
    QVERIFY(english.contains(fsi + QStringLiteral("elppa") + pdi));
    QVERIFY(english.contains(fsi + QStringLiteral("gnp.exe") + pdi));
    QVERIFY(english.contains(fsi + QString::fromUtf8("محمد") + pdi));
    // Still escaped.
    QVERIFY(english.contains(fsi + QString::fromUtf8("متجر ") + QStringLiteral("&lt;b&gt;") + pdi));

    const QString arabic = InvoiceExportService::invoiceHtml(QStringLiteral("USD"), sale, QStringLiteral("ar"), shop);
    QVERIFY(!arabic.contains(rlo));
    // On an Arabic page the Latin run gets its own left-to-right isolate inside the one around the
    // name, so two closing marks follow.
    QVERIFY(arabic.contains(fsi + lri + QStringLiteral("elppa") + pdi + pdi));
    QVERIFY(arabic.contains(fsi + lri + QStringLiteral("gnp.exe") + pdi + pdi));

    // The purchase order's supplier, lines and note alike.
    const Record order = Json{{"supplier", toStd(rlo + QStringLiteral("ilA"))},
                              {"note", toStd(rlo + QStringLiteral("eton"))},
                              {"items", Json::array({Json{{"product", toStd(rlo + QStringLiteral("elppa"))}, {"quantity", 1}}})}};
    // Either form of wrapping is accepted, with or without the inner left-to-right isolate. What
    // must hold in both languages is that the override is gone and the text is isolated.
    for (const char* language : {"en", "ar"}) {
        const QString html = PurchaseExportService::pdfHtml(order, QStringLiteral("USD"), QString::fromLatin1(language));
        QVERIFY2(!html.contains(rlo), language);
        for (const char* text : {"ilA", "eton", "elppa"})
            QVERIFY2(html.contains(fsi + lri + QString::fromLatin1(text) + pdi + pdi)
                         || html.contains(fsi + QString::fromLatin1(text) + pdi),
                     text);
    }
}

void InvoiceExportTest::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("slash and blank") << QStringLiteral("Facture 12/2024") << QStringLiteral("Facture_12_2024");
    QTest::newRow("arabic kept") << QString::fromUtf8("فاتورة 5") << QString::fromUtf8("فاتورة_5");
    // The whole run of four characters, spaces and dashes, becomes a single underscore.
    QTest::newRow("run of signs") << QStringLiteral("a -- b") << QStringLiteral("a_b");
    // Arabic letters are kept but an accented Latin one is replaced, so "café" loses its last
    // letter.
    QTest::newRow("accented letter") << QString::fromUtf8("café") << QStringLiteral("caf_");
    // Dots and slashes are replaced together, so no folder separator is left and the result is one
    // plain file name.
    QTest::newRow("path signs") << QStringLiteral("../../etc/passwd") << QStringLiteral("_etc_passwd");
    QTest::newRow("empty") << QString() << QString();
    // 200 characters are cut to 80.
    QTest::newRow("capped") << QString(200, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
}

void InvoiceExportTest::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    QCOMPARE(InvoiceExportService::cleanFileName(name), cleaned);
}

void InvoiceExportTest::savedFileHoldsTheBytes()
{
    const QByteArray bytes("%PDF-1.4 test");
    const QString path = succeeded(await(InvoiceExportService::savePdfToFile(bytes, QStringLiteral("Facture 12/2024"))));
    const QFileInfo info(path);
    // Both sides are made absolute, so the comparison does not depend on how the folder's path was
    // written.
    QCOMPARE(info.absolutePath(), QFileInfo(m_platform->folders->documents()).absoluteFilePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^invoice_Facture_12_2024_\\d{13}\\.pdf$")).match(info.fileName()).hasMatch(),
             qPrintable(info.fileName()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);

    // An empty name is allowed. Nothing stands between the two underscores around it, hence
    // "invoice__".
    const QString empty = succeeded(await(InvoiceExportService::savePdfToFile(bytes, QString())));
    QVERIFY(QFileInfo(empty).fileName().startsWith(QStringLiteral("invoice__")));

    // A documents folder that cannot be written reaches the caller, with the
    // file it was to be, and the share sheet is not offered.
    const QString blockerPath = m_platform->root() + QStringLiteral("/not-a-folder");
    // No folder can be made below an ordinary file, so the save fails whatever rights the user
    // running the test has.
    QFile blocker(blockerPath);
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where a folder should be
    blocker.close();
    auto blocked = std::make_shared<BlockedFolders>(blockerPath + QStringLiteral("/documents"));
    PlatformRegistry::instance().registerPlugin(PluginKind::Folders, blocked);
    // Earlier shares stay in the list of the fake, so the test compares the count before and after
    // instead of expecting zero.
    const auto shares = m_services->share->files.size();
    const ServiceOutcome<QString> blockedSave = await(InvoiceExportService::saveAndShare(bytes, QStringLiteral("x"), QStringLiteral("x")));
    // Put back before the checks: a failing QCOMPARE leaves the function at once, and later tests
    // would then be left with the blocked folder.
    PlatformRegistry::instance().registerPlugin(PluginKind::Folders, m_platform->folders);
    QCOMPARE(blockedSave.failure, ServiceFailure::StoreFailed);
    QVERIFY2(blockedSave.detail.startsWith(blockerPath + QStringLiteral("/documents/invoice_x_")), qPrintable(blockedSave.detail));
    QCOMPARE(m_services->share->files.size(), shares);
    // The message for the user must name the file that could not be written.
    QVERIFY(InvoiceExportService::notSavedText(QStringLiteral("en"), blockedSave).contains(blockedSave.detail));
}

void InvoiceExportTest::printAndShareHandOverTheBytes()
{
    const QByteArray bytes("%PDF-1.4 same bytes");
    await(InvoiceExportService::printPdf(bytes, QStringLiteral("Ali")));
    // The same document printed twice must give two jobs, not one. The count below is absolute, so
    // a print made by an earlier test would upset it.
    await(InvoiceExportService::printPdf(bytes, QStringLiteral("Ali")));
    QCOMPARE(m_services->printing->jobs.size(), 2);
    QCOMPARE(m_services->printing->jobs[1].first, bytes);
    QCOMPARE(m_services->printing->jobs[1].second, QStringLiteral("Ali"));
    // The print dialog and job go by the invoice's name.
    const auto named = [](const char* sale) { return InvoiceExportService::documentName(*parseJson(sale), QStringLiteral("en")); };
    // The JSON parser turns the escape into a real override character. Both it and the space at
    // the end must be gone from the name.
    QCOMPARE(named(R"({"invoiceName":"\u202eWalk-in "})"), QStringLiteral("Walk-in"));
    QCOMPARE(named(R"({"total":3.0})"), LedgioLocalizations::t(QStringLiteral("en"), QStringLiteral("invoice_name")));

    // The path and the text are handed on as given; the test needs no such file on disk.
    await(InvoiceExportService::sharePdfFile(QStringLiteral("/docs/a.pdf"), QStringLiteral("Invoice 7")));
    QCOMPARE(m_services->share->files.last(), qMakePair(QStringLiteral("/docs/a.pdf"), QStringLiteral("Invoice 7")));
}

void InvoiceExportTest::whatsAppLinks_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("hasPhone");
    QTest::addColumn<QStringList>("links");
    // The encoded form of " Hi (you)!" and "see?" on two lines: spaces, the line break and the
    // question mark are escaped, while the brackets and the exclamation mark stay.
    const QString text = QStringLiteral("%20Hi%20(you)!%0Asee%3F");
    QTest::newRow("no phone") << QString() << false
                              << QStringList{QStringLiteral("whatsapp://send?text=") + text, QStringLiteral("https://wa.me/?text=") + text};
    // An empty phone gives the same links as none, with no empty phone part in them.
    QTest::newRow("empty phone") << QString() << true
                                 << QStringList{QStringLiteral("whatsapp://send?text=") + text, QStringLiteral("https://wa.me/?text=") + text};
    // Only the plus and the digits are kept, giving +213055012. The order matters because the
    // first link that can be opened is used: the app with the number, the app without it, then the
    // web page with and without.
    QTest::newRow("phone with signs") << QStringLiteral("+213 (0) 550-12 ab") << true
                                      << QStringList{QStringLiteral("whatsapp://send?phone=+213055012&text=") + text,
                                                     QStringLiteral("whatsapp://send?text=") + text,
                                                     QStringLiteral("https://wa.me/+213055012?text=") + text,
                                                     QStringLiteral("https://wa.me/?text=") + text};
}

void InvoiceExportTest::whatsAppLinks()
{
    QFETCH(QString, phone);
    QFETCH(bool, hasPhone);
    QFETCH(QStringList, links);
    // The flag column is there to tell a missing phone from an empty one, which a QString column
    // alone does not do.
    const auto given = hasPhone ? std::optional<QString>(phone) : std::nullopt;
    QCOMPARE(InvoiceExportService::whatsAppLinks(given, QStringLiteral(" Hi (you)!\nsee?")), links);
}

void InvoiceExportTest::whatsAppOpensFirstOpenable()
{
    auto& launcher = *m_services->launcher;
    launcher.opened.clear();
    // With only https openable, both app links are passed over and the web link with the number is
    // the first that fits.
    launcher.openable = {QStringLiteral("https")};
    QVERIFY(InvoiceExportService::shareWhatsApp(QStringLiteral("0550"), QStringLiteral("x")));
    QCOMPARE(launcher.opened.size(), 1);
    QCOMPARE(launcher.opened[0].toString(), QStringLiteral("https://wa.me/0550?text=x"));

    launcher.openable = {QStringLiteral("whatsapp"), QStringLiteral("https")};
    launcher.openResult = false;  // the chosen link's own result, no further tries
    // The app link is tried, its failure is returned, and the web link is not opened in its place:
    // the count rises by one only.
    QVERIFY(!InvoiceExportService::shareWhatsApp(std::nullopt, QStringLiteral("x")));
    QCOMPARE(launcher.opened.size(), 2);
    QCOMPARE(launcher.opened[1].toString(), QStringLiteral("whatsapp://send?text=x"));
    // The fake is shared, so its normal result is put back.
    launcher.openResult = true;

    // When no link can be opened the answer is false and nothing is launched, so the count stays
    // at 2.
    launcher.openable.clear();
    QVERIFY(!InvoiceExportService::shareWhatsApp(QStringLiteral("0550"), QStringLiteral("x")));
    QCOMPARE(launcher.opened.size(), 2);
}

// Supplies main with the Qt application object and runs the slots. The class is declared in a
// source file, so its generated meta-object code has to be included below it.
QTEST_MAIN(InvoiceExportTest)
#include "test_invoice_export.moc"
