/*
 * Turns a stored sale into a printable invoice and hands the result to printing, saving, sharing
 * or WhatsApp. invoiceInput() gathers the figures of saleFigures(), the shop's details and the
 * translated words into one value, and saleInvoicePage() builds the page's HTML from it.
 * buildPdf() loads the fonts, adds the logo bytes and renders on a worker thread, while
 * invoiceHtml() gives the HTML of the same page without the logo. Printing, saving and sharing
 * files are left to PdfOutput; for WhatsApp a list of links is tried in order.
 */
#include "merchant/invoice_export_service.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/inventory_item.h"
#include "merchant/shop_info.h"
#include "core/platform/folders.h"
#include "core/platform/printing.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"
#include "kit/pdf_document_writer.h"
#include "kit/pdf_output.h"
#include "kit/document_html.h"
#include "kit/amount_in_words.h"
#include "core/date_time.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/record_fields.h"
#include "core/shown_dates.h"

#include <QCoroFuture>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace ledgio {

namespace {

using Writer = PdfDocumentWriter;

constexpr char kWhatsAppWeb[] = "https://wa.me/";

// The logo cropped to fill a square with rounded corners.
QImage roundedLogo(const QByteArray& bytes)
{
    QImage source;
    // Missing bytes and bytes that are no picture both give a null image, which the page takes as
    // no logo.
    if (bytes.isEmpty() || !source.loadFromData(bytes) || source.isNull())
        return {};
    constexpr int side = 300;
    // Scaled until the shorter side is 300, then cut evenly from the middle: a 400 x 200 picture
    // becomes 600 x 300 and loses 150 on the left and 150 on the right.
    const QImage filled = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cropped = filled.copy((filled.width() - side) / 2, (filled.height() - side) / 2, side, side);
    QImage rounded(side, side, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), side * 0.12, side * 0.12);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, cropped);
    painter.end();
    return rounded;
}

// The green of the invoice's heading row and serial.
const QString kInvoiceGreen = LedgioTheme::paper(PaperColour::Success);

struct StatusStyle
{
    QString badgeKey;
    QString colour;
    QString background;
};

// A status other than paid and partial is shown as a debt, in the danger colours. saleFigures()
// has already turned an empty one into paid.
StatusStyle styleOf(const QString& status)
{
    if (status == QLatin1String("paid"))
        return {QStringLiteral("status_paid"), kInvoiceGreen, LedgioTheme::paper(PaperColour::SuccessTint)};
    if (status == QLatin1String("partial"))
        return {QStringLiteral("status_partial"), LedgioTheme::paper(PaperColour::Warning),
                LedgioTheme::paper(PaperColour::WarningTint)};
    return {QStringLiteral("status_debt"), LedgioTheme::paper(PaperColour::Danger), LedgioTheme::paper(PaperColour::DangerTint)};
}

// Holds values, not references to the records, so the worker thread of buildPdf() can build the
// page without touching the caller's objects.
struct InvoiceInput
{
    QString currency;
    QString language;
    InvoiceExportService::SaleFigures figures;
    QString shopName, shopPhone, shopAddress, shopWhatsApp;
    QByteArray logoBytes;
    QHash<QString, QString> texts;
    QString words;
};

Writer::Page saleInvoicePage(const InvoiceInput& in)
{
    const DocumentHtml doc(in.language == QLatin1String("ar"));
    const auto& f = in.figures;
    auto text = [&](const QString& value) { return doc.text(value); };
    auto userText = [&](const QString& value) { return doc.userText(value); };
    auto label = [&](const char* key) { return text(in.texts.value(QString::fromLatin1(key))); };
    const QString& dir = doc.dir();

    Writer::Page page;
    page.rightToLeft = doc.rightToLeft();
    page.marginPt = 28.0;
    page.pageWord = in.texts.value(QStringLiteral("page"));
    page.title = withoutBidiControls(f.invoiceName);

    QString html;
    html.reserve(4096 + f.lines.size() * 400);
    html += doc.open();

    // 1. Shop header.
    const QImage logo = roundedLogo(in.logoBytes);
    // The picture travels beside the HTML under the name kLogoImage; the last flag given to
    // letterhead() has to agree with whether it was inserted.
    if (!logo.isNull())
        page.images.insert(QString::fromLatin1(DocumentHtml::kLogoImage), logo);
    html += doc.letterhead({in.shopName, in.shopAddress, in.shopPhone, in.shopWhatsApp, !logo.isNull()});
    html += DocumentHtml::space(12);
    html += DocumentHtml::rule();

    // 2. Invoice name, serial and date.
    html += DocumentHtml::space(12);
    // Both values go into one arg() call, which fills the places in a single pass: a name
    // containing %1 stays as typed. Chained calls would put later values into it.
    QString nameBlock = QStringLiteral("<div%1 style=\"font-size:14pt; font-weight:bold\">%2</div>").arg(dir, userText(f.invoiceName));
    if (!f.serial.isEmpty())
        nameBlock += QStringLiteral("<div%1 style=\"font-size:11pt; font-weight:bold; color:%2\">%3</div>")
                         .arg(dir, kInvoiceGreen, text(in.texts.value(QStringLiteral("invoice_number")) + QStringLiteral(": ") + f.serial));
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">")
            + doc.endsRow(nameBlock, LedgioTheme::onPaper(QStringLiteral("<span style=\"font-size:11pt; color:@caption\">%1</span>")).arg(text(f.date)))
            + QStringLiteral("</table>");

    // 3. The lines.
    html += DocumentHtml::space(12);
    html += DocumentHtml::linesTableOpen();
    // One width per cell of linesRow(), together 100%; the heading and the lines share them so
    // that the columns match.
    const QStringList widths{QStringLiteral("8%"), QStringLiteral("40%"), QStringLiteral("18%"), QStringLiteral("14%"),
                             QStringLiteral("20%")};
    html += QStringLiteral("<thead>")
            + doc.linesRow({text(QStringLiteral("N°")), label("product"), label("sell_price"), label("quantity"), label("total")},
                           true, kInvoiceGreen, widths)
            + QStringLiteral("</thead>");
    int position = 0;
    // The numbers count the lines kept by saleFigures(), not the places in the stored array: with
    // an entry that is no object between two good ones, the invoice still shows 1 and 2.
    for (const auto& line : f.lines) {
        ++position;
        html += doc.linesRow({text(QString::number(position)), userText(line.name), text(shownAmount(line.price, in.language)),
                              text(QString::number(line.qty)), text(shownAmount(line.total, in.language))},
                             false, kInvoiceGreen, widths);
    }
    html += QStringLiteral("</table>");

    // 4. Pieces.
    html += DocumentHtml::space(6);
    html += QStringLiteral("<p align=\"%1\"%2 style=\"margin:0; font-size:11pt; font-weight:bold\">%3</p>")
                .arg(doc.end(), dir, text(in.texts.value(QStringLiteral("total_pieces")) + QStringLiteral(": ") + QString::number(f.pieces)));

    // 5. Totals box in the status's colours.
    const StatusStyle style = styleOf(f.status);
    html += DocumentHtml::space(10);
    const QString colour = style.colour;
    QString totals = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\">").arg(Writer::px(3));
    totals += doc.endsRow(DocumentHtml::totalWord(label("total")), DocumentHtml::totalFigure(text(shownMoney(f.total, in.currency, in.language)), colour));
    totals += doc.endsRow(label("payment_status_label"),
                          LedgioTheme::onPaper(QStringLiteral("<span style=\"background-color:%1; color:@onColour; font-size:11pt; font-weight:bold\">&nbsp;%2&nbsp;</span>"))
                              .arg(colour, text(in.texts.value(style.badgeKey))));
    totals += doc.endsRow(label("paid_amount"), text(shownMoney(f.paid, in.currency, in.language)));
    totals += doc.endsRow(label("remaining_amount"),
                          QStringLiteral("<span style=\"font-weight:bold; color:%1\">%2</span>").arg(colour, text(shownMoney(f.remaining, in.currency, in.language))));
    totals += QStringLiteral("</table>");
    html += DocumentHtml::framedBox(totals, style.background, colour);

    // 6. Amount in words.
    html += DocumentHtml::space(8);
    html += doc.amountInWords(in.texts.value(QStringLiteral("amount_in_words")), in.words);

    // 7. Customer.
    if (!f.customerName.isEmpty()) {
        // A sale without a customer name gets no box, even when a phone is stored.
        html += DocumentHtml::space(8);
        QString box = QStringLiteral("<div%1><b>%2</b></div>").arg(dir, label("customer_info"));
        box += QStringLiteral("<div%1>%2</div>")
                   .arg(dir, text(in.texts.value(QStringLiteral("customer_name_label")) + QStringLiteral(": "))
                                 + userText(f.customerName));
        if (!f.customerPhone.isEmpty())
            box += QStringLiteral("<div%1>%2</div>")
                       .arg(dir, text(in.texts.value(QStringLiteral("customer_phone_label")) + QStringLiteral(": "))
                                     + userText(f.customerPhone));
        // onPaper() gets the bare template, before the customer's text is filled in. The padding
        // is made a string so that one arg() call can take all three values, and a %1 inside box
        // is left alone.
        html += LedgioTheme::onPaper(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" bgcolor=\"@shadeSoft\"><tr><td align=\"%2\">%3</td></tr></table>"))
                    .arg(QString::number(Writer::px(8)), doc.start(), box);
    }
    html += DocumentHtml::close();
    page.html = std::move(html);
    return page;
}

// Everything of the invoice but the logo, whose bytes are read apart.
InvoiceInput invoiceInput(const QString& currency, const Record& sale, const QString& language, const Record& shop)
{
    InvoiceInput input;
    input.currency = currency;
    input.language = language;
    input.figures = InvoiceExportService::saleFigures(sale, language);
    input.shopName = ShopInfo::trimmed(shop, "name");
    input.shopPhone = ShopInfo::trimmed(shop, "phone");
    input.shopAddress = ShopInfo::trimmed(shop, "address");
    input.shopWhatsApp = ShopInfo::trimmed(shop, "whatsapp");
    // Each key that saleInvoicePage() looks up has to be in this list; a missing one gives an
    // empty string there and so a blank label, with no error.
    for (const char* key : {"invoice_number", "product", "sell_price", "quantity", "total", "total_pieces",
                            "payment_status_label", "status_paid", "status_partial", "status_debt", "paid_amount",
                            "remaining_amount", "amount_in_words", "customer_info", "customer_name_label",
                            "customer_phone_label", "page"})
        input.texts.insert(QString::fromLatin1(key), LedgioLocalizations::t(language, key));
    input.words = amountInWords(language, currency, input.figures.total).value_or(QString());
    return input;
}

}  // namespace

// Fills gaps in the record as it goes, and the order matters: the lines give the total, the status
// then decides the paid amount, and the remainder comes from both.
InvoiceExportService::SaleFigures InvoiceExportService::saleFigures(const Record& sale, const QString& language)
{
    SaleFigures f;
    f.invoiceName = toQString(textOf(sale, "invoiceName"));
    if (f.invoiceName.isEmpty())
        f.invoiceName = LedgioLocalizations::t(language, QStringLiteral("invoice_name"));
    // Padded to four digits: 7 gives 0007, 12345 stays whole. A serial that cannot be read leaves
    // the text empty, and the page then drops that line.
    if (const auto serial = readWholeNumberField(sale, "invoiceSerial"); serial.read())
        f.serial = QStringLiteral("%1").arg(qint64(serial.value), 4, 10, QLatin1Char('0'));
    const std::optional<DateTime> when = dateOf(sale, "date");
    f.date = shownDayTime(when ? *when : Clock::now());

    // The total is the sum of the lines as printed, in whole cents; a sale
    // without lines keeps its stored total.
    CentSum sum;
    bool anyLine = false;
    if (sale.is_object() && sale.contains("items") && sale["items"].is_array()) {
        for (const auto& item : sale["items"]) {
            if (!item.is_object())
                continue;
            SaleFigures::Line line;
            line.name = toQString(textOf(item, "name"));
            line.qty = wholeNumberOf(item, "qty");
            line.price = numberOf(item, "price");
            // A total stored with the line wins over quantity times price; without one, 3 at 2.50
            // give 7.50. It is brought to cents before it is summed, so the printed lines add up
            // to the printed total.
            line.total = centsExact(readNumberField(item, "total").valueOr(double(line.qty) * line.price));
            sum.add(line.total);
            anyLine = true;
            f.pieces += line.qty;
            f.lines.push_back(std::move(line));
        }
    }
    // The flag, not a sum of 0, tells that there were no lines: a sale whose lines are free keeps
    // its total of 0.
    f.total = anyLine ? sum.value() : centsExact(numberOf(sale, "total"));
    f.status = toQString(textOf(sale, "paymentStatus"));
    if (f.status.isEmpty())
        f.status = QStringLiteral("paid");
    // For paid and debt the stored paidAmount is not looked at, so the figures match the status.
    // With partial, a total of 10 and a paidAmount of 4 leave 6.
    if (f.status == QLatin1String("paid"))
        f.paid = f.total;
    else if (f.status == QLatin1String("debt"))
        f.paid = 0;
    else
        f.paid = centsExact(numberOf(sale, "paidAmount"));
    // Subtracted in cents, since plain doubles leave a rest: 0.3 - 0.1 is not exactly 0.2.
    f.remaining = CentSum().add(f.total).subtract(f.paid).value();
    f.customerName = toQString(textOf(sale, "customerName")).trimmed();
    f.customerPhone = toQString(textOf(sale, "customerPhone")).trimmed();
    return f;
}

// The arguments are taken by value: a coroutine may still run after the caller's own objects are
// gone, and a reference could dangle across co_await.
QCoro::Task<QByteArray> InvoiceExportService::buildPdf(QString currency, Record sale, QString language, Record shop)
{
    PdfDocumentWriter::loadFonts();
    InvoiceInput input = invoiceInput(currency, sale, language, shop);

    // Only a logo inside the documents folder is read: the path may have come
    // from another computer.
    const QString logo = ShopInfo::trimmed(shop, "logo");
    if (isDocumentsFile(logo)) {
        if (auto bytes = co_await readFileAsync(logo))
            input.logoBytes = std::move(*bytes);
    }
    // The input moves into the lambda, which owns it for as long as the worker thread decodes the
    // logo, builds the page and renders it.
    co_return co_await QtConcurrent::run([input = std::move(input)]() { return Writer::render(saleInvoicePage(input)); });
}

// Goes through the same input and page code as buildPdf(), so the wording and figures match the
// PDF's; logoBytes stays empty here, so the letterhead has no logo.
QString InvoiceExportService::invoiceHtml(const QString& currency, const Record& sale, const QString& language,
                                          const Record& shop)
{
    return saleInvoicePage(invoiceInput(currency, sale, language, shop)).html;
}

QCoro::Task<PrintOutcome> InvoiceExportService::printPdf(QByteArray pdf, QString name)
{
    co_return co_await PdfOutput::printPdf(std::move(pdf), std::move(name));
}

QString InvoiceExportService::documentName(const Record& sale, const QString& language)
{
    return withoutBidiControls(saleFigures(sale, language).invoiceName).trimmed();
}

QString InvoiceExportService::cleanFileName(const QString& name)
{
    return PdfOutput::cleanFileName(name);
}

QCoro::Task<ServiceOutcome<QString>> InvoiceExportService::savePdfToFile(QByteArray pdf, QString name)
{
    co_return co_await PdfOutput::savePdfToFile(std::move(pdf), std::move(name));
}

QCoro::Task<ServiceOutcome<QString>> InvoiceExportService::saveAndShare(QByteArray pdf, QString name, QString subject)
{
    co_return co_await PdfOutput::saveAndShare(std::move(pdf), std::move(name), std::move(subject));
}

QString InvoiceExportService::notSavedText(const QString& language, const ServiceOutcome<QString>& saved)
{
    return LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("invoices.save_failed")),
                                     {{QStringLiteral("{reason}"), saved.detail}});
}

QCoro::Task<> InvoiceExportService::sharePdfFile(QString path, QString subject)
{
    co_await PdfOutput::sharePdfFile(std::move(path), std::move(subject));
}

QStringList InvoiceExportService::whatsAppLinks(const std::optional<QString>& phone, const QString& text)
{
    QString digits;
    // ASCII digits and plus signs are kept and the rest is dropped: "+1 (23) 4-5" becomes
    // "+12345". A null phone and one without such characters both end up empty.
    for (const QChar c : phone.value_or(QString())) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            digits += c;
    }
    // Spaces, line breaks, & and # are encoded, so the text cannot end the parameter it stands in:
    // "a & b" becomes "a%20%26%20b".
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
    // The order is the order of preference: the app with the number, the app without it, then the
    // web address with and without it. When there are no digits, just the second and the fourth
    // remain.
    QStringList links;
    if (!digits.isEmpty())
        links << QStringLiteral("whatsapp://send?phone=") + digits + QStringLiteral("&text=") + encoded;
    links << QStringLiteral("whatsapp://send?text=") + encoded;
    if (!digits.isEmpty())
        links << QLatin1String(kWhatsAppWeb) + digits + QStringLiteral("?text=") + encoded;
    links << QLatin1String(kWhatsAppWeb) + QStringLiteral("?text=") + encoded;
    return links;
}

bool InvoiceExportService::shareWhatsApp(std::optional<QString> phone, const QString& text)
{
    auto& launcher = UrlLauncher::get();
    // The first link the system can open is the one used, and its result is returned; when that
    // opening fails, the later links are not tried.
    for (const QString& link : whatsAppLinks(phone, text)) {
        const QUrl url(link, QUrl::StrictMode);
        if (launcher.canOpen(url))
            return launcher.openExternal(url);
    }
    return false;
}

}  // namespace ledgio
