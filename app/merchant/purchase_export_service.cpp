/*
 * Turns a purchase order into plain text and into a PDF. The text is put together line by line
 * straight from the order. The PDF takes two steps: the order is first read into a plain struct
 * along with the translated words the page needs, then that struct alone is turned into HTML and
 * page settings. This split lets the second step run on a worker thread without touching the
 * record or the text table. The HTML can also be had on its own through the same two steps.
 */
#include "merchant/purchase_export_service.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/purchase_order.h"
#include "kit/document_html.h"
#include "kit/pdf_document_writer.h"
#include "core/number_text.h"

#include <QCoroFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace ledgio {

namespace {

using Writer = PdfDocumentWriter;

// Thirteen box-drawing dashes in a row, the separator between the parts of the text form.
const QString kRule = QString(13, QChar(0x2500));

// The colours of the printed order: purple for the order itself, the status
// colours for its badges, each on its pale ground.
const QString kOrderColour = LedgioTheme::paper(PaperColour::Purchase);
const QString kOrderGround = LedgioTheme::paper(PaperColour::PurchaseTint);

// The first colour serves both the word and the border of a badge, the second fills the box behind
// them.
struct BadgeColours
{
    QString colour;
    QString ground;
};

BadgeColours badgeColours(PaperColour colour, PaperColour ground)
{
    return {LedgioTheme::paper(colour), LedgioTheme::paper(ground)};
}

struct PdfLine
{
    QString product;
    qint64 quantity = 0;
    double price = 0;
    double total = 0;
};

// Everything the page shows, held by value so that it can be moved to another thread. `texts` maps
// each text key to its word in the document's language.
struct PdfInput
{
    bool rtl = false;
    bool received = false;
    bool onCredit = false;
    QString currency;
    QString date;
    QString supplier;
    QString note;
    double total = 0;
    QList<PdfLine> lines;
    QHash<QString, QString> texts;
};

// Builds the page from top to bottom: title and status, date, supplier and payment, the table of
// lines, the total and the note. It works from its input and the theme's colours alone, with no
// access to the order itself.
Writer::Page purchasePage(const PdfInput& in)
{
    const DocumentHtml doc(in.rtl);
    // The word has already been through doc.text here, so it goes into the markup as it stands. A
    // badge is given the raw word instead, because it makes that call itself.
    auto label = [&](const char* key) { return doc.text(in.texts.value(QString::fromLatin1(key))); };
    const QString& dir = doc.dir();
    // All the places are filled by one arg call rather than a chain of them. In a chain, a percent
    // sign and digit inside an inserted word would be taken for the next place.
    auto badge = [&](const QString& word, const BadgeColours& colours) {
        return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" bgcolor=\"%2\" "
                              "style=\"border-collapse:collapse; border-color:%3; border-style:solid\"><tr><td%4>"
                              "<span style=\"color:%3; font-size:11pt; font-weight:bold\">%5</span></td></tr></table>")
            .arg(QString::number(Writer::px(4)), colours.ground, colours.colour, dir, doc.text(word));
    };

    Writer::Page page;
    page.rightToLeft = in.rtl;
    page.marginPt = 32.0;
    page.footer = false;
    page.title = in.texts.value(QStringLiteral("purchase_order"));

    QString html;
    // Room for the fixed parts and about 300 characters a line, so 7096 for ten lines. It is only
    // an estimate: a longer page makes the string grow.
    html.reserve(4096 + in.lines.size() * 300);
    html += doc.open();

    // Title and status.
    const QString status = in.received ? badge(in.texts.value(QStringLiteral("purchase_received")), badgeColours(PaperColour::Success, PaperColour::SuccessTint))
                                       : badge(in.texts.value(QStringLiteral("purchase_pending")), badgeColours(PaperColour::Warning, PaperColour::WarningTint));
    html += doc.endsTable(QStringLiteral("<span style=\"font-size:22pt; font-weight:bold\">%1</span>").arg(label("purchase_order")),
                          status);
    // A missing date leaves a non-breaking space, so the paragraph is not empty and the parts
    // below keep their place.
    html += doc.greyParagraph(in.date.isEmpty() ? QStringLiteral("&nbsp;") : doc.text(in.date));
    html += DocumentHtml::space(8);
    html += DocumentHtml::rule();
    html += DocumentHtml::space(8);

    // Supplier and payment.
    const QString supplier = LedgioTheme::onPaper(QStringLiteral("<div%1 style=\"font-size:10pt; color:@caption\">%2</div>"
                                            "<div%1 style=\"font-size:14pt; font-weight:bold\">%3</div>"))
                                 .arg(dir, label("purchases.supplier"), doc.userText(in.supplier));
    const QString payment = in.onCredit ? badge(in.texts.value(QStringLiteral("on_credit")), badgeColours(PaperColour::Danger, PaperColour::DangerTint))
                                        : badge(in.texts.value(QStringLiteral("on_cash")), badgeColours(PaperColour::Success, PaperColour::SuccessTint));
    html += doc.endsTable(supplier, payment);
    html += DocumentHtml::space(12);

    // The lines.
    html += DocumentHtml::linesTableOpen();
    // The heading row is set apart in a thead, the HTML mark for rows that a paged layout may
    // repeat when a table runs on to another page.
    html += QStringLiteral("<thead>")
            + doc.linesRow({label("product"), label("quantity"), label("buy_price"), label("total")}, true, kOrderColour)
            + QStringLiteral("</thead>");
    for (const PdfLine& line : in.lines) {
        html += doc.linesRow({doc.userText(line.product), doc.text(QString::number(line.quantity)),
                              doc.text(shownMoney(line.price, in.currency)), doc.text(shownMoney(line.total, in.currency))},
                             false, kOrderColour);
    }
    html += QStringLiteral("</table>");
    html += DocumentHtml::space(12);

    // The total.
    const QString totals = doc.endsTable(DocumentHtml::totalWord(label("total")),
                                         DocumentHtml::totalFigure(doc.text(shownMoney(in.total, in.currency)), kOrderColour));
    html += DocumentHtml::framedBox(totals, kOrderGround, kOrderColour);

    // The note was trimmed when it was read, so one made only of blanks adds neither the space nor
    // the paragraph.
    if (!in.note.isEmpty()) {
        html += DocumentHtml::space(10);
        html += doc.greyParagraph(doc.userText(in.note));
    }
    html += DocumentHtml::close();
    page.html = std::move(html);
    return page;
}

// Takes the figures from PurchaseOrder, as buildText does, so the PDF and the text of one order
// rest on the same quantities, prices and totals.
PdfInput purchaseInput(const Record& order, const QString& currency, const QString& language)
{
    PdfInput input;
    input.rtl = language == QLatin1String("ar");
    input.received = PurchaseOrder::isReceived(order);
    input.onCredit = PurchaseOrder::isOnCredit(order);
    input.currency = currency;
    input.date = PurchaseOrder::dateText(toQString(textOf(order, "date")));
    input.supplier = PurchaseOrder::supplierOf(order);
    input.note = toQString(textOf(order, "note")).trimmed();
    input.total = PurchaseOrder::totalOf(order);
    for (const Record& item : PurchaseOrder::linesOf(order)) {
        // The values fill PdfLine in the order of its fields, so a change to that order must be
        // made here too. Price and total are both doubles, and swapping them would still compile.
        input.lines.append({toQString(textOf(item, "product")), PurchaseOrder::lineQuantity(item),
                            PurchaseOrder::linePrice(item), PurchaseOrder::lineTotal(item)});
    }
    // These are the keys purchasePage asks for. A new word used there must be added here as well,
    // or it prints blank, since QHash::value gives an empty string for an unknown key.
    for (const char* key : {"purchase_order", "purchase_pending", "purchase_received", "purchases.supplier", "on_credit",
                            "on_cash", "product", "quantity", "buy_price", "total"})
        input.texts.insert(QString::fromLatin1(key), LedgioLocalizations::t(language, key));
    return input;
}

}  // namespace

QString PurchaseExportService::buildText(const Record& order, const QString& currency, const QString& language)
{
    QString out;
    auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    const QString credit = LedgioLocalizations::t(language, PurchaseOrder::isOnCredit(order) ? "on_credit" : "on_cash");
    line(QStringLiteral("📦 ") + LedgioLocalizations::t(language, QStringLiteral("purchase_order")));
    line(kRule);
    line(LedgioLocalizations::t(language, QStringLiteral("purchases.supplier")) + QStringLiteral(": ")
         + PurchaseOrder::supplierOf(order));
    line(kRule);
    // A line for 3 units of rice reads "• rice  ×3  ×", then the price, an equals sign and the
    // line's total.
    for (const Record& item : PurchaseOrder::linesOf(order)) {
        line(QStringLiteral("• ") + toQString(textOf(item, "product")) + QStringLiteral("  ×")
             + QString::number(PurchaseOrder::lineQuantity(item)) + QStringLiteral("  ×")
             + shownMoney(PurchaseOrder::linePrice(item), currency, language) + QStringLiteral("  = ")
             + shownMoney(PurchaseOrder::lineTotal(item), currency, language));
    }
    line(kRule);
    line(LedgioLocalizations::t(language, QStringLiteral("total")) + QStringLiteral(": ")
         + shownMoney(PurchaseOrder::totalOf(order), currency, language));
    line(LedgioLocalizations::t(language, QStringLiteral("payment_status")) + QStringLiteral(": ") + credit);
    // Date and note close the text, and each is left out when empty, so no blank line appears in
    // its place.
    const QString date = PurchaseOrder::dateText(toQString(textOf(order, "date")));
    if (!date.isEmpty())
        line(date);
    const QString note = toQString(textOf(order, "note")).trimmed();
    if (!note.isEmpty())
        line(note);
    return out;
}

// The parameters are taken by value because a coroutine can outlive the caller's arguments: a
// reference could dangle once it is suspended.
QCoro::Task<QByteArray> PurchaseExportService::buildPdf(Record order, QString currency, QString language)
{
    // The fonts are loaded and the order is read before the worker starts, so neither happens on
    // the worker thread.
    PdfDocumentWriter::loadFonts();
    PdfInput input = purchaseInput(order, currency, language);
    // The input is moved into the closure, so the worker owns what it reads. Awaiting the future
    // suspends this coroutine, without blocking its thread, until the bytes are ready.
    co_return co_await QtConcurrent::run([input = std::move(input)]() { return Writer::render(purchasePage(input)); });
}

// Runs both steps on the calling thread and keeps only the HTML; the margin, title and direction
// set on the page are dropped.
QString PurchaseExportService::pdfHtml(const Record& order, const QString& currency, const QString& language)
{
    return purchasePage(purchaseInput(order, currency, language)).html;
}

QString PurchaseExportService::pdfName(const Record& order)
{
    // The type is tested before the text is taken, as get would throw on a value that is not a
    // string. A product "rice" gives "purchase_rice", and an order without one gives
    // "purchase_purchase".
    const bool hasProduct = order.is_object() && order.contains("product") && order["product"].is_string();
    return QStringLiteral("purchase_") + (hasProduct ? toQString(order["product"].get<std::string>()) : QStringLiteral("purchase"));
}

}  // namespace ledgio
