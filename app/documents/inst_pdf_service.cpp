/*
 * Builds three printed documents as HTML and renders them to PDF bytes: a quote or invoice, a
 * commercial invoice, and one contract instalment. Each build function loads the fonts and works
 * out the picture paths, then on a worker thread reads the pictures, lays out the page and renders
 * it. Pictures come before layout because the HTML names only those that were loaded, which the
 * Present flags tell it. The HTML and the page's image map share nothing but image names, so both
 * sides must use the same constants. The functions that return HTML run the same layouts directly,
 * with every Present flag false.
 */
#include "documents/inst_pdf_service.h"
#include "core/record_fields.h"

#include "core/date_time.h"
#include "core/number_text.h"
#include "core/shown_dates.h"
#include "documents/inst_pdf_parts.h"
#include "kit/amount_in_words.h"
#include "kit/code128.h"
#include "kit/pdf_document_writer.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace ledgio {

namespace {

using Writer = PdfDocumentWriter;
using Parts = InstPdfParts;

// Fills the table headings and bars of all three layouts. It is set during static initialisation,
// so LedgioTheme::paper must be able to answer before main starts.
const QString kAccent = LedgioTheme::paper(PaperColour::InstitutionBrand);

// The header pictures a document may carry, by their allowed paths.
struct Pictures
{
    QString logo, stamp, signature;

    // Only paths are worked out here, on the caller's side; the files are read later by
    // addPictures on the worker thread.
    static Pictures of(const Record& orgInfo)
    {
        return {Parts::allowedImagePath(orgInfo, "logo"), Parts::allowedImagePath(orgInfo, "stamp"),
                Parts::allowedImagePath(orgInfo, "signature")};
    }
};

// The pictures read, fitted and added to the page; answers which are there.
struct Present
{
    // A default Present means no pictures, which is what the HTML functions pass.
    bool logo = false, stamp = false, signature = false;
};

// Sizes are in points and are turned into device pixels, so the pictures keep print resolution.
// Each one is stored in page.images under the fixed name that the HTML uses as its image source.
Present addPictures(Writer::Page& page, const Pictures& pictures, int logoPt, int stampPt, bool roundedStamp)
{
    Present present;
    auto add = [&page](const QString& path, const char* name, double widthPt, double heightPt, bool rounded) {
        const QImage source = Parts::loadImg(path);
        if (source.isNull())
            return false;
        QImage shown;
        // The logo and the stamp are square and go through Parts::fitted, the only branch that
        // uses the rounded flag. The signature, 110 by 50, takes the other one.
        if (widthPt == heightPt) {
            shown = Parts::fitted(source, int(Writer::devicePx(widthPt)), rounded);
        } else {
            // The aspect ratio is kept, so the box is a limit and not the final size: a source of
            // 400 by 100 becomes 110 points wide and about 27 high, and a square one 50 by 50.
            shown = source.scaled(int(Writer::devicePx(widthPt)), int(Writer::devicePx(heightPt)), Qt::KeepAspectRatio,
                                  Qt::SmoothTransformation);
        }
        // A failed scaling counts as a missing picture. The flag may be true only when the image
        // is in the map, or the HTML would name a picture that is not there.
        if (shown.isNull())
            return false;
        page.images.insert(QString::fromLatin1(name), shown);
        return true;
    };
    // Each flag is set on its own, so one unreadable picture does not keep the others off the
    // page.
    present.logo = add(pictures.logo, Parts::kLogo, logoPt, logoPt, true);
    present.stamp = add(pictures.stamp, Parts::kStamp, stampPt, stampPt, roundedStamp);
    present.signature = add(pictures.signature, Parts::kSignature, 110, 50, false);
    return present;
}

// Used by the two layouts that leave the footer setting alone; the instalment page turns its
// footer off and does not set this word.
QString pageWord(const QString& language)
{
    return LedgioLocalizations::t(language, QStringLiteral("page"));
}

QString sized(const QString& html, double points, bool bold = false, const QString& colour = {})
{
    QString style = QStringLiteral("font-size:%1pt").arg(points);
    if (bold)
        style += QStringLiteral("; font-weight:bold");
    if (!colour.isEmpty())
        style += QStringLiteral("; color:") + colour;
    // Both values go in through one arg call, so a percent sign followed by a digit inside html is
    // not taken for a place marker.
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, html);
}

// ---- quote or invoice ---------------------------------------------------------

// One row of the totals box: the label, the value in bold, at the two ends.
QString totRow(const Parts& p, const QString& label, const QString& value)
{
    return p.doc().endsRow(sized(p.doc().text(label), 10), sized(p.doc().text(value), 10, true));
}

// Puts the blocks together from top to bottom as one HTML string. It reads only the flags in
// present; the caller must put the images themselves on the returned page before rendering.
Writer::Page documentPage(const QString& currency, const InstDocument& d, const QString& language, const Record& orgInfo,
                          const Present& present)
{
    const Parts p(language);
    const auto& doc = p.doc();
    const Parts::Org org = Parts::Org::of(orgInfo);
    // Being a quote changes the title and the label of the due date. The totals, the payment
    // schedule and the signatures are handled alike for both kinds.
    const bool quote = d.isQuote();
    // Taken once, so the totals box, the amount in words and the collected and remaining line all
    // come from the same calculation.
    const InstDocument::Figures figures = d.figures();
    const double total = figures.total;
    auto money = [&](double amount) { return p.money(amount, currency); };

    Writer::Page page;
    page.rightToLeft = p.rightToLeft();
    page.marginPt = 30.0;
    page.pageWord = pageWord(language);
    page.title = QString::fromStdString(d.serial);

    QString html = doc.open();
    html += p.header(org, present.logo);
    html += DocumentHtml::space(14);

    QList<QPair<QString, QString>> endLines;
    // The date line is there even when the issue date formats to nothing; today's date is not put
    // in its place, as the other two layouts do.
    endLines.append({p.label("date"), Parts::fmt(d.issueDate)});
    // The due date may be unset or set to an empty string; both leave the line out.
    if (d.dueDate && !d.dueDate->empty()) {
        endLines.append({quote ? p.label("valid_until") : p.label("due_date"),
                         Parts::fmt(d.dueDate)});
    }
    if (!org.paymentTerms.isEmpty())
        endLines.append({p.label("payment_terms"),
                         org.paymentTerms});
    html += p.titleRow(quote ? p.label("quote_title") : p.label("invoice_title"),
                       p.label("number"),
                       p.serial(QString::fromStdString(d.serial).trimmed()), endLines);

    html += DocumentHtml::space(12);
    const QString client = QString::fromStdString(d.clientName).trimmed();
    const QString project = QString::fromStdString(d.projectName).trimmed();
    // A client or a project is enough to open the box. A phone number alone is not, though it is
    // printed once the box is there.
    if (!client.isEmpty() || !project.isEmpty()) {
        html += p.clientBox({{p.label("client"), client},
                             {p.label("phone"),
                              QString::fromStdString(d.clientPhone).trimmed()},
                             {p.label("project_contract"),
                              project}});
        html += DocumentHtml::space(12);
    }

    // The lines.
    html += DocumentHtml::linesTableOpen();
    // Alignments, widths and cells are matched by position, so a new column needs an entry in both
    // lists, in the heading and in the line rows. The widths here add up to 100%: 6 + 36 + 10 + 10
    // + 19 + 19.
    const QStringList aligns{QStringLiteral("center"), QStringLiteral("start"), QStringLiteral("center"),
                             QStringLiteral("center"), QStringLiteral("end"), QStringLiteral("end")};
    const QStringList widths{QStringLiteral("6%"), QStringLiteral("36%"), QStringLiteral("10%"), QStringLiteral("10%"),
                             QStringLiteral("19%"), QStringLiteral("19%")};
    html += p.row({doc.text(QStringLiteral("N°")), doc.text(p.label("description")),
                   doc.text(p.label("unit")),
                   doc.text(p.label("quantity")),
                   doc.text(p.label("unit_price")),
                   doc.text(p.label("line_total"))},
                  aligns, true, kAccent, LedgioTheme::paper(PaperColour::OnColour), widths);
    // Rows are numbered by their place in d.lines, from 1; no stored number is used.
    int position = 0;
    for (const auto& line : d.lines) {
        // Description and unit are typed by people and go through userText, while numbers and
        // labels go through text. Keep that split when adding cells.
        html += p.row({doc.text(QString::number(++position)), doc.userText(QString::fromStdString(line.description)),
                       doc.userText(QString::fromStdString(line.unit)), doc.text(Parts::oneDecimal(line.qty)),
                       doc.text(money(line.unitPrice)), doc.text(money(line.amount()))},
                      aligns, false, kAccent, LedgioTheme::paper(PaperColour::OnColour), widths);
    }
    html += QStringLiteral("</table>");
    html += DocumentHtml::space(10);

    // The totals box at the end side.
    QString totals = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\">").arg(Writer::px(3));
    totals += totRow(p, p.label("subtotal"),
                     money(figures.subtotal));
    // Printed at a zero rate too, unlike in the commercial invoice, which leaves its tax rows out
    // then.
    totals += totRow(p, p.taxLabel(p.label("tax"), d.taxRate),
                     money(figures.tax));
    // Built without totRow, because this row needs its own background, a light text colour on both
    // cells and a larger figure, 11 points against 10.
    totals += doc.endsRow(sized(doc.text(p.label("total_with_tax")),
                                10, true, LedgioTheme::paper(PaperColour::OnColour)),
                          sized(doc.text(money(total)), 11, true, LedgioTheme::paper(PaperColour::OnColour)),
                          QStringLiteral("background-color:") + kAccent);
    totals += QStringLiteral("</table>");
    // onPaper sees only the template, before the rows are filled in. The rows go in with the last
    // arg call, since a later call would search them for place markers as well.
    const QString box = LedgioTheme::onPaper(QStringLiteral("<td width=\"%1\" style=\"border:1px solid @rule\">%2</td>")).arg(Writer::px(240)).arg(totals);
    // The empty cell pushes the box to the end side. The order is turned by hand: right to left
    // the box is the first cell, otherwise the last.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
            + (p.rightToLeft() ? box + QStringLiteral("<td></td>") : QStringLiteral("<td></td>") + box)
            + QStringLiteral("</tr></table>");
    html += DocumentHtml::space(8);
    // When there is no wording for this language, currency or amount, an empty string is passed on
    // in its place.
    html += doc.amountInWords(p.label("amount_in_words"),
                              amountInWords(language, currency, total).value_or(QString()));

    // The payment schedule.
    if (!d.payments.empty()) {
        // The collected and remaining figures belong to this block, so a document without payments
        // shows neither of them.
        html += DocumentHtml::space(14);
        html += QStringLiteral("<div%1 style=\"font-size:12pt; font-weight:bold; color:%2\">%3</div>")
                    .arg(doc.dir(), kAccent, doc.text(p.label("payment_schedule")));
        html += DocumentHtml::space(4);
        html += LedgioTheme::onPaper(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" style=\"border-collapse:collapse; "
                               "border-color:@rule; border-style:solid; font-size:9pt\">"))
                    .arg(Writer::px(3));
        // Four columns, again matched by position with the cells below. No widths are given for
        // this table.
        const QStringList scheduleAligns{QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("center"), QStringLiteral("center")};
        html += p.row({doc.text(p.label("payment")),
                       doc.text(p.label("amount")),
                       doc.text(p.label("status")),
                       doc.text(p.label("date"))},
                      scheduleAligns, true, LedgioTheme::paper(PaperColour::ShadeSoft), LedgioTheme::paper(PaperColour::Text));
        for (const auto& payment : d.payments) {
            // One test picks both the status word and the date, so they cannot disagree: a paid
            // entry shows the day it was paid, and any other the day it is due.
            const bool paid = payment.isPaid();
            html += p.row({doc.userText(QString::fromStdString(payment.label)), doc.text(money(payment.amount)),
                           doc.text(paid ? p.label("paid") : p.label("due")),
                           doc.text(Parts::fmt(paid ? payment.paidDate : payment.dueDate))},
                          scheduleAligns, false, {}, {});
        }
        html += QStringLiteral("</table>");
        html += DocumentHtml::space(6);
        // Both sums come from figures and are not added up from the rows above.
        html += p.ends(sized(doc.text(p.label("collected")
                                      + QStringLiteral(": ") + money(figures.paid)),
                             10, true, LedgioTheme::paper(PaperColour::Success)),
                       sized(doc.text(p.label("remaining")
                                      + QStringLiteral(": ") + money(figures.remaining)),
                             10, true, LedgioTheme::paper(PaperColour::Warning)));
    }

    html += DocumentHtml::space(24);
    // Called even when neither picture was loaded; the two flags tell it which images it may name.
    html += p.signatureRow(org, present.signature, present.stamp);
    const QString notes = QString::fromStdString(d.notes).trimmed();
    // The notes are trimmed first, so notes of only blanks add neither the paragraph nor its
    // space.
    if (!notes.isEmpty()) {
        html += DocumentHtml::space(12);
        // The colours are resolved in the template before the notes go in, so an at sign typed in
        // the notes is not touched. The three values share one arg call, which also keeps typed
        // percent signs as they are.
        html += LedgioTheme::onPaper(QStringLiteral("<p%1 align=\"%2\" style=\"margin:0; font-size:9pt; color:@caption\">%3</p>"))
                    .arg(doc.dir(), doc.start(), doc.userText(notes));
    }
    html += p.legalNote(org, 16);
    html += DocumentHtml::close();
    page.html = std::move(html);
    return page;
}

// ---- commercial invoice ---------------------------------------------------------

QString accRow(const Parts& p, const QString& label, const QString& value, bool strong, const QString& colour = {})
{
    // With no colour given, label and value get two different default colours; a given colour
    // paints both.
    return p.doc().endsRow(sized(p.doc().text(label), 11, strong, colour.isEmpty() ? LedgioTheme::paper(PaperColour::Label) : colour),
                           sized(p.doc().text(value), 11, strong, colour.isEmpty() ? LedgioTheme::paper(PaperColour::Text) : colour));
}

// Here codes maps product ids to the references printed in the second column. The caller must pass
// hasBars as true only if it also puts the kBarsImage picture on the page before rendering. The
// signature flag is not used, as this layout has no signature row.
Writer::Page commercialPage(const QString& servedBy, const QString& currency, const InstDocument& d, const QString& language,
                            const Record& orgInfo, const QHash<QString, QString>& codes, double oldCredit,
                            const Present& present, bool hasBars)
{
    const Parts p(language);
    const auto& doc = p.doc();
    const Parts::Org org = Parts::Org::of(orgInfo);
    const auto f = InstitutionPdfService::commercialFigures(d, oldCredit);
    auto money = [&](double amount) { return p.money(amount, currency); };
    const QString serial = QString::fromStdString(d.serial).trimmed();

    Writer::Page page;
    page.rightToLeft = p.rightToLeft();
    page.marginPt = 28.0;
    page.pageWord = pageWord(language);
    page.title = serial;

    QString html = doc.open();
    // 1. Name, NIF and RC; the logo and the stamp at the end.
    QString column;
    // This layout writes its own heading instead of using p.header, and each empty member is left
    // out with its label.
    if (!org.name.isEmpty())
        column += QStringLiteral("<div%1 style=\"font-size:19pt; font-weight:bold\">%2</div>").arg(doc.dir(), doc.userText(org.name));
    column += DocumentHtml::space(4);
    if (!org.nif.isEmpty())
        column += p.kv(QStringLiteral("NIF"), doc.userText(org.nif));
    if (!org.rc.isEmpty())
        column += p.kv(QStringLiteral("RC"), doc.userText(org.rc));
    QString pictures;
    // The sizes 64 and 58 repeat those that buildCommercialInvoicePdf gives to addPictures. Change
    // them together, or the pictures are scaled a second time when drawn.
    if (present.logo)
        pictures += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\">")
                        .arg(QLatin1String(Parts::kLogo), QString::number(Writer::px(64)));
    if (present.stamp)
        pictures += QStringLiteral("&nbsp;&nbsp;<img src=\"%1\" width=\"%2\" height=\"%2\">")
                        .arg(QLatin1String(Parts::kStamp), QString::number(Writer::px(58)));
    html += p.ends(column, pictures, QStringLiteral("middle"));
    html += DocumentHtml::space(10);
    // A coloured line drawn as a table cell. The tiny font keeps the empty text line in the cell
    // from making it taller than the wanted height.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"%1\" height=\"%2\" "
                           "style=\"font-size:1pt\"></td></tr></table>")
                .arg(kAccent, QString::number(Writer::px(2)));

    // 2. City and date; the serial's bars.
    html += DocumentHtml::space(8);
    QString where;
    if (!org.city.isEmpty())
        where += p.kv(p.label("city"), doc.userText(org.city));
    // A missing issue date is replaced by the current day, so such a document shows the day it was
    // printed, and another one if printed again later.
    QString date = Parts::fmt(d.issueDate);
    if (date.isEmpty())
        date = shownDay(Clock::now());
    where += p.kv(p.label("date"), doc.text(date));
    QString bars;
    // Three cases: an empty serial prints nothing, one that cannot be coded prints only its text,
    // and any other prints the bars with the text below.
    if (!serial.isEmpty()) {
        if (hasBars)
            bars += QStringLiteral("<div align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"></div>")
                        .arg(QLatin1String(InstitutionPdfService::kBarsImage), QString::number(Writer::px(130)),
                             QString::number(Writer::px(42)));
        bars += QStringLiteral("<div align=\"center\" style=\"font-size:7pt\">%1</div>").arg(doc.text(p.serial(serial)));
        // A table of its own holds the bars and the text together, so they are centred on each
        // other and not across the whole cell.
        bars = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr><td>%1</td></tr></table>").arg(bars);
    }
    html += p.ends(where, bars);

    // 3. The title bar.
    html += DocumentHtml::space(8);
    // The word in the title is fixed and not looked up by language, like the headings N° and Réf
    // and the labels NIF and RC in this layout.
    html += LedgioTheme::onPaper(QStringLiteral("<table align=\"center\" cellspacing=\"0\" cellpadding=\"%1\"><tr><td bgcolor=\"%2\" align=\"center\" "
                           "style=\"color:@onColour; font-size:13pt; font-weight:bold\">%3</td></tr></table>"))
                .arg(QString::number(Writer::px(6)), kAccent, doc.text(QStringLiteral("Facture N° ") + p.serial(serial)));

    // 4. The customer.
    html += DocumentHtml::space(10);
    const QString client = QString::fromStdString(d.clientName).trimmed();
    const QString phone = QString::fromStdString(d.clientPhone).trimmed();
    // Here a phone number alone is enough to show the box, unlike in the other two layouts.
    if (!client.isEmpty() || !phone.isEmpty()) {
        html += p.clientBox({{p.label("customer"), client},
                             {p.label("phone"), phone}});
        html += DocumentHtml::space(10);
    }

    // 5. The lines.
    html += DocumentHtml::linesTableOpen();
    // Six entries in each list, matched by position with the cells. The widths add up to 100%: 6 +
    // 14 + 34 + 16 + 10 + 20.
    const QStringList aligns{QStringLiteral("center"), QStringLiteral("center"), QStringLiteral("start"),
                             QStringLiteral("center"), QStringLiteral("center"), QStringLiteral("center")};
    const QStringList widths{QStringLiteral("6%"), QStringLiteral("14%"), QStringLiteral("34%"), QStringLiteral("16%"),
                             QStringLiteral("10%"), QStringLiteral("20%")};
    html += p.row({doc.text(QStringLiteral("N°")), doc.text(QStringLiteral("Réf")),
                   doc.text(p.label("item")),
                   doc.text(p.label("unit_price_short")),
                   doc.text(p.label("quantity")),
                   doc.text(p.label("line_total"))},
                  aligns, true, kAccent, LedgioTheme::paper(PaperColour::OnColour), widths);
    int position = 0;
    for (const auto& line : d.lines) {
        // A line with no product id, or with an id that codes does not hold, gets an empty
        // reference and is still printed.
        const QString code = line.productId ? codes.value(QString::fromStdString(*line.productId)) : QString();
        html += p.row({doc.text(QString::number(++position)), doc.userText(code), doc.userText(QString::fromStdString(line.description)),
                       doc.text(money(line.unitPrice)), doc.text(Parts::oneDecimal(line.qty)), doc.text(money(line.amount()))},
                      aligns, false, kAccent, LedgioTheme::paper(PaperColour::OnColour), widths);
    }
    html += QStringLiteral("</table>");

    // 6. Articles and who served.
    html += DocumentHtml::space(6);
    const QString articles = sized(doc.text(p.label("total_articles")
                                            + QStringLiteral(": ") + Parts::oneDecimal(f.articles)),
                                   10, true);
    const QString served = servedBy.trimmed();
    // The end cell stays empty when servedBy is blank, so the label is not printed without a name.
    html += p.ends(articles, served.isEmpty() ? QString()
                                              : sized(doc.text(p.label("served_by")
                                                               + QStringLiteral(": "))
                                                              + doc.userText(served),
                                                      10));

    // 7. The totals box.
    html += DocumentHtml::space(10);
    QString totals = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\">").arg(Writer::px(2));
    // Without tax the subtotal would only repeat the total, so both rows are left out.
    if (f.taxShown) {
        totals += accRow(p, p.label("subtotal"),
                         money(d.subtotal()), false);
        totals += accRow(p, p.taxLabel(p.label("tax"), d.taxRate),
                         money(d.taxAmount()), false);
    }
    totals += accRow(p, p.label("total"), money(f.total), true);
    // With no old credit the new total equals the total, so neither row is needed.
    if (oldCredit > 0) {
        totals += accRow(p, p.label("old_credit"),
                         money(oldCredit), false, LedgioTheme::paper(PaperColour::WarningDeep));
        totals += accRow(p, p.label("new_total"),
                         money(f.newTotal), true, kAccent);
    }
    totals += accRow(p, p.label("paid_amount"), money(f.paid), false);
    totals += LedgioTheme::onPaper(QStringLiteral("<tr><td colspan=\"2\" bgcolor=\"@rule\" height=\"1\" style=\"font-size:1pt\"></td></tr>"));
    // Zero and below count as settled and take the success colour; only a sum still owed is shown
    // in the danger colour.
    totals += accRow(p, p.label("left_to_pay"),
                     money(f.remaining), true, f.remaining > 0 ? LedgioTheme::paper(PaperColour::DangerStrong) : LedgioTheme::paper(PaperColour::Success));
    totals += QStringLiteral("</table>");
    html += DocumentHtml::framedBox(totals, LedgioTheme::paper(PaperColour::ShadePale), kAccent);

    // 8. The amount in words.
    html += DocumentHtml::space(8);
    // The words spell out the new total, old credit included. With a total of 1200 and an old
    // credit of 300 they say 1500, not 1200.
    html += doc.amountInWords(p.label("amount_in_words"),
                              amountInWords(language, currency, f.newTotal).value_or(QString()));
    html += DocumentHtml::close();
    page.html = std::move(html);
    return page;
}

// ---- contract instalment invoice ---------------------------------------------------

QString textMember(const Record& map, const char* key)
{
    // Trimmed here, so the isEmpty tests in instalmentPage also catch members that hold only
    // blanks.
    return toQString(textOf(map, key)).trimmed();
}

// Works on two raw records: the contract gives client, phone and title, the instalment gives
// serial, amount, paid, date, dueDate and note. There is one line and no tax, so the same amount
// is both the line and the total.
Writer::Page instalmentPage(const Record& contract, const QString& currency, const Record& instalment,
                            const QString& language, const Record& orgInfo, const Present& present)
{
    const Parts p(language);
    const auto& doc = p.doc();
    const Parts::Org org = Parts::Org::of(orgInfo);
    const QString serial = textMember(instalment, "serial");
    const double amount = numberOf(instalment, "amount");
    const bool paid = booleanOf(instalment, "paid");
    QString date = Parts::fmt(textMember(instalment, "date").toStdString());
    if (date.isEmpty())
        date = shownDay(Clock::now());
    const QString due = Parts::fmt(textMember(instalment, "dueDate").toStdString());
    const QString client = textMember(contract, "client");
    const QString phone = textMember(contract, "phone");
    const QString title = textMember(contract, "title");

    Writer::Page page;
    page.rightToLeft = p.rightToLeft();
    page.marginPt = 30.0;
    page.footer = false;
    page.title = serial;

    QString html = doc.open();
    html += p.header(org, present.logo);
    html += DocumentHtml::space(14);
    QList<QPair<QString, QString>> endLines{{p.label("date"), date}};
    if (!due.isEmpty())
        endLines.append({p.label("due_date"), due});
    if (!org.paymentTerms.isEmpty())
        endLines.append({p.label("payment_terms"),
                         org.paymentTerms});
    html += p.titleRow(p.label("invoice_title"),
                       p.label("number"), p.serial(serial), endLines);
    html += DocumentHtml::space(12);
    // A client or a title opens the box; a phone number alone does not.
    if (!client.isEmpty() || !title.isEmpty()) {
        html += p.clientBox({{p.label("client"), client},
                             {p.label("phone"), phone},
                             {p.label("contract"), title}});
        html += DocumentHtml::space(12);
    }

    // The line's text is the instalment's note, then the contract's title, then the general word
    // for a service, whichever is found first.
    QString lineText = textMember(instalment, "note");
    if (lineText.isEmpty())
        lineText = title;
    html += DocumentHtml::linesTableOpen();
    const QStringList aligns{QStringLiteral("start"), QStringLiteral("end")};
    html += p.row({doc.text(p.label("statement")),
                   doc.text(p.label("amount"))},
                  aligns, true, kAccent, LedgioTheme::paper(PaperColour::OnColour), {QStringLiteral("70%"), QStringLiteral("30%")});
    // The fallback word is a label and goes through text; a note or title was typed and goes
    // through userText. The widths must stay the same as in the heading row, 70% and 30%.
    html += p.row({lineText.isEmpty() ? doc.text(p.label("service"))
                                      : doc.userText(lineText),
                   doc.text(p.money(amount, currency))},
                  aligns, false, {}, {}, {QStringLiteral("70%"), QStringLiteral("30%")});
    html += QStringLiteral("</table>");

    html += DocumentHtml::space(12);
    // The paid flag sets the text colour, the background and the badge word together, so the box
    // reads as one state.
    const QString colour = paid ? LedgioTheme::paper(PaperColour::Success) : LedgioTheme::paper(PaperColour::Warning);
    const QString background = paid ? LedgioTheme::paper(PaperColour::SuccessTint) : LedgioTheme::paper(PaperColour::WarningTint);
    const QString badge = LedgioTheme::onPaper(QStringLiteral("<span style=\"background-color:%1; color:@onColour; font-size:10pt; font-weight:bold\">&nbsp;%2&nbsp;</span>"))
                              .arg(colour, doc.text(paid ? p.label("paid") : p.label("unpaid")));
    const QString figure = badge + QStringLiteral("&nbsp;&nbsp;&nbsp;")
                           + DocumentHtml::totalFigure(doc.text(p.money(amount, currency)), colour);
    html += DocumentHtml::framedBox(p.ends(DocumentHtml::totalWord(doc.text(p.label("total"))),
                                           figure, QStringLiteral("middle")),
                                    background, colour);
    html += DocumentHtml::space(24);
    html += p.signatureRow(org, present.signature, present.stamp);
    html += p.legalNote(org, 20);
    html += DocumentHtml::close();
    page.html = std::move(html);
    return page;
}

}  // namespace

// Sums are made on cents and turned back by dividing by 100. A total of 1200, an old credit of 300
// and payments of 500 give a new total of (30000 + 120000) / 100 = 1500 and a remaining sum of
// (150000 - 50000) / 100 = 1000.
InstitutionPdfService::CommercialFigures InstitutionPdfService::commercialFigures(const InstDocument& d, double oldCredit)
{
    // Paid is what the payments add up to, as the document's own screens
    // show it: a sale with no payment printed is unpaid, whatever its mode.
    const InstDocument::Figures figures = d.figures();
    CommercialFigures f;
    f.taxShown = d.taxRate > 0;
    f.total = figures.total;
    f.newTotal = (moneyCents(oldCredit) + moneyCents(f.total)) / 100;
    f.paid = figures.paid;
    // Not held at zero: payments above the new total give a negative sum.
    f.remaining = (moneyCents(f.newTotal) - moneyCents(f.paid)) / 100;
    // Adds quantities and does not count lines: lines of 2 and 1.5 give 3.5, which is why the
    // field is a double.
    for (const auto& line : d.lines)
        f.articles += line.qty;
    return f;
}

// The height of 42 points matches the one in commercialPage. The width grows with the length of
// the serial, while the page shows the picture 130 points wide whatever its length.
QImage InstitutionPdfService::serialBars(const QString& serial)
{
    // Four device pixels a module at 300 dpi draws the bars sharp at 130 points.
    return Code128::image(serial, 4, int(Writer::devicePx(42)));
}

QString InstitutionPdfService::documentHtml(const QString& currency, const InstDocument& document, const QString& language,
                                            const Record& orgInfo)
{
    return documentPage(currency, document, language, orgInfo, {}).html;
}

// The bars are drawn here only to learn whether the serial can be coded, so the HTML names their
// picture in the same cases as the PDF does. The picture itself is not handed out.
QString InstitutionPdfService::commercialHtml(const QString& servedBy, const QString& currency, const InstDocument& document,
                                              const QString& language, const Record& orgInfo,
                                              const QHash<QString, QString>& productCodes, double oldCredit)
{
    return commercialPage(servedBy, currency, document, language, orgInfo, productCodes, oldCredit, {},
                          !serialBars(QString::fromStdString(document.serial).trimmed()).isNull())
        .html;
}

QString InstitutionPdfService::instalmentHtml(const Record& contract, const QString& currency, const Record& instalment,
                                              const QString& language, const Record& orgInfo)
{
    return instalmentPage(contract, currency, instalment, language, orgInfo, {}).html;
}

// The arguments are taken by value because the coroutine outlives the call, so references could
// dangle by the time the work runs.
QCoro::Task<QByteArray> InstitutionPdfService::buildInstitutionDocumentPdf(QString currency, InstDocument document,
                                                                           QString language, Record orgInfo)
{
    // Done before the worker starts, so the fonts are there when it lays out and renders.
    PdfDocumentWriter::loadFonts();
    const Pictures pictures = Pictures::of(orgInfo);
    // The lambda copies what it uses, so the worker does not touch the caller's data while the
    // interface goes on.
    co_return co_await QtConcurrent::run([=]() {
        // Holds only the images. addPictures needs a page to fill, but the real page cannot be
        // made before the flags are known.
        Writer::Page blank;
        const Present present = addPictures(blank, pictures, 74, 90, false);
        Writer::Page page = documentPage(currency, document, language, orgInfo, present);
        // Must come before render, or the image names in the HTML would have no pictures behind
        // them.
        page.images = blank.images;
        return Writer::render(page);
    });
}

QCoro::Task<QByteArray> InstitutionPdfService::buildCommercialInvoicePdf(QString servedBy, QString currency,
                                                                         InstDocument document, QString language,
                                                                         Record orgInfo, QHash<QString, QString> productCodes,
                                                                         double oldCredit)
{
    PdfDocumentWriter::loadFonts();
    Pictures pictures = Pictures::of(orgInfo);
    // commercialPage prints no signature, so the path is emptied and the file is not read for
    // nothing.
    pictures.signature.clear();
    co_return co_await QtConcurrent::run([=]() {
        Writer::Page blank;
        const Present present = addPictures(blank, pictures, 64, 58, true);
        // Trimmed in the same way as in commercialPage, so the bars and the text below them carry
        // the same serial.
        const QImage bars = serialBars(QString::fromStdString(document.serial).trimmed());
        Writer::Page page = commercialPage(servedBy, currency, document, language, orgInfo, productCodes, oldCredit, present,
                                           !bars.isNull());
        // The assignment replaces the whole map, so the bars can be added only after it; put in
        // earlier, they would be lost.
        page.images = blank.images;
        if (!bars.isNull())
            page.images.insert(QString::fromLatin1(kBarsImage), bars);
        return Writer::render(page);
    });
}

// Follows the same steps and picture sizes as buildInstitutionDocumentPdf, with the instalment
// layout in the middle.
QCoro::Task<QByteArray> InstitutionPdfService::buildInstitutionInvoicePdf(Record contract, QString currency, Record instalment,
                                                                          QString language, Record orgInfo)
{
    PdfDocumentWriter::loadFonts();
    const Pictures pictures = Pictures::of(orgInfo);
    co_return co_await QtConcurrent::run([=]() {
        Writer::Page blank;
        const Present present = addPictures(blank, pictures, 74, 90, false);
        Writer::Page page = instalmentPage(contract, currency, instalment, language, orgInfo, present);
        page.images = blank.images;
        return Writer::render(page);
    });
}

}  // namespace ledgio
