#include "merchant/purchase_export_service.h"

#include "l10n/app_localizations.h"
#include "merchant/purchase_order.h"
#include "kit/pdf_document_writer.h"
#include "core/number_text.h"

#include <QCoroFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace ledgio {

namespace {

using Writer = PdfDocumentWriter;

const QString kRule = QString(13, QChar(0x2500));

struct PdfLine
{
    QString product;
    qint64 quantity = 0;
    double price = 0;
    double total = 0;
};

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

Writer::Page purchasePage(const PdfInput& in)
{
    const bool rtl = in.rtl;
    auto text = [&](const QString& value) { return Writer::htmlText(value, rtl); };
    auto userText = [&](const QString& value) { return Writer::htmlUserText(value, rtl); };
    auto label = [&](const char* key) { return text(in.texts.value(QString::fromLatin1(key))); };
    const QString start = rtl ? QStringLiteral("right") : QStringLiteral("left");
    const QString end = rtl ? QStringLiteral("left") : QStringLiteral("right");
    const QString dir = rtl ? QStringLiteral(" dir=\"rtl\"") : QString();
    auto ends = [&](const QString& atStart, const QString& atEnd) {
        const QString first = QStringLiteral("<td align=\"%1\" valign=\"middle\"%2>%3</td>").arg(start, dir, atStart);
        const QString second = QStringLiteral("<td align=\"%1\" valign=\"middle\"%2>%3</td>").arg(end, dir, atEnd);
        return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
               + (rtl ? second + first : first + second) + QStringLiteral("</tr></table>");
    };
    auto space = [](double points) {
        return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td height=\"%1\" "
                              "style=\"font-size:1pt\">&nbsp;</td></tr></table>")
            .arg(Writer::px(points));
    };
    auto badge = [&](const QString& word, const char* colour, const char* background) {
        return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" bgcolor=\"%2\" "
                              "style=\"border-collapse:collapse; border-color:%3; border-style:solid\"><tr><td%4>"
                              "<span style=\"color:%3; font-size:11pt; font-weight:bold\">%5</span></td></tr></table>")
            .arg(QString::number(Writer::px(4)), QLatin1String(background), QLatin1String(colour), dir, text(word));
    };

    Writer::Page page;
    page.rightToLeft = rtl;
    page.marginPt = 32.0;
    page.footer = false;
    page.title = in.texts.value(QStringLiteral("purchase_order"));

    QString html;
    html.reserve(4096 + in.lines.size() * 300);
    html += QStringLiteral("<html><body style=\"font-family:'Cairo'; font-size:11pt; color:#212121\"%1>").arg(dir);

    // Title and status.
    const QString status = in.received ? badge(in.texts.value(QStringLiteral("purchase_received")), "#388E3C", "#E8F5E9")
                                       : badge(in.texts.value(QStringLiteral("purchase_pending")), "#F57C00", "#FFF3E0");
    html += ends(QStringLiteral("<span style=\"font-size:22pt; font-weight:bold\">%1</span>").arg(label("purchase_order")),
                 status);
    html += QStringLiteral("<p%1 align=\"%2\" style=\"margin:0; font-size:11pt; color:#757575\">%3</p>")
                .arg(dir, start, in.date.isEmpty() ? QStringLiteral("&nbsp;") : text(in.date));
    html += space(8);
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"#E0E0E0\" height=\"%1\" "
                           "style=\"font-size:1pt\"></td></tr></table>")
                .arg(Writer::px(1));
    html += space(8);

    // Supplier and payment.
    const QString supplier = QStringLiteral("<div%1 style=\"font-size:10pt; color:#757575\">%2</div>"
                                            "<div%1 style=\"font-size:14pt; font-weight:bold\">%3</div>")
                                 .arg(dir, label("select_supplier"), userText(in.supplier));
    const QString payment = in.onCredit ? badge(in.texts.value(QStringLiteral("on_credit")), "#D32F2F", "#FFEBEE")
                                        : badge(in.texts.value(QStringLiteral("on_cash")), "#388E3C", "#E8F5E9");
    html += ends(supplier, payment);
    html += space(12);

    // The lines.
    const QString pad = QString::number(Writer::px(4));
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" "
                           "style=\"border-collapse:collapse; border-color:#E0E0E0; border-style:solid; font-size:11pt\">")
                .arg(pad);
    auto row = [&](QStringList cells, bool header) {
        if (rtl)
            std::reverse(cells.begin(), cells.end());
        QString out = QStringLiteral("<tr>");
        for (const QString& cell : cells) {
            out += header ? QStringLiteral("<th align=\"center\" bgcolor=\"#7B1FA2\" style=\"color:#FFFFFF; font-weight:bold\"%1>%2</th>")
                                .arg(dir, cell)
                          : QStringLiteral("<td align=\"center\"%1>%2</td>").arg(dir, cell);
        }
        return out + QStringLiteral("</tr>");
    };
    html += QStringLiteral("<thead>")
            + row({label("product"), label("quantity"), label("buy_price"), label("total")}, true)
            + QStringLiteral("</thead>");
    for (const PdfLine& line : in.lines) {
        html += row({userText(line.product), text(QString::number(line.quantity)),
                     text(formatMoney(line.price, 2, in.currency)), text(formatMoney(line.total, 2, in.currency))},
                    false);
    }
    html += QStringLiteral("</table>");
    html += space(12);

    // The total.
    const QString totals = ends(QStringLiteral("<span style=\"font-size:14pt; font-weight:bold\">%1</span>").arg(label("total")),
                                QStringLiteral("<span style=\"font-size:16pt; font-weight:bold; color:#7B1FA2\">%1</span>")
                                    .arg(text(formatMoney(in.total, 2, in.currency))));
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" bgcolor=\"#F3E5F5\" "
                           "style=\"border-collapse:collapse; border-color:#7B1FA2; border-style:solid\"><tr><td>%2</td></tr></table>")
                .arg(QString::number(Writer::px(8)), totals);

    if (!in.note.isEmpty()) {
        html += space(10);
        html += QStringLiteral("<p%1 align=\"%2\" style=\"margin:0; font-size:11pt; color:#757575\">%3</p>").arg(dir, start, userText(in.note));
    }
    html += QStringLiteral("</body></html>");
    page.html = std::move(html);
    return page;
}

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
        input.lines.append({toQString(textOf(item, "product")), PurchaseOrder::lineQuantity(item),
                            PurchaseOrder::linePrice(item), PurchaseOrder::lineTotal(item)});
    }
    for (const char* key : {"purchase_order", "purchase_pending", "purchase_received", "select_supplier", "on_credit",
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
    line(LedgioLocalizations::t(language, QStringLiteral("select_supplier")) + QStringLiteral(": ")
         + PurchaseOrder::supplierOf(order));
    line(kRule);
    for (const Record& item : PurchaseOrder::linesOf(order)) {
        line(QStringLiteral("• ") + toQString(textOf(item, "product")) + QStringLiteral("  ×")
             + QString::number(PurchaseOrder::lineQuantity(item)) + QStringLiteral("  ×")
             + formatMoney(PurchaseOrder::linePrice(item), 2, currency) + QStringLiteral("  = ")
             + formatMoney(PurchaseOrder::lineTotal(item), 2, currency));
    }
    line(kRule);
    line(LedgioLocalizations::t(language, QStringLiteral("total")) + QStringLiteral(": ")
         + formatMoney(PurchaseOrder::totalOf(order), 2, currency));
    line(LedgioLocalizations::t(language, QStringLiteral("payment_status")) + QStringLiteral(": ") + credit);
    const QString date = PurchaseOrder::dateText(toQString(textOf(order, "date")));
    if (!date.isEmpty())
        line(date);
    const QString note = toQString(textOf(order, "note")).trimmed();
    if (!note.isEmpty())
        line(note);
    return out;
}

QCoro::Task<QByteArray> PurchaseExportService::buildPdf(Record order, QString currency, QString language)
{
    PdfDocumentWriter::loadFonts();
    PdfInput input = purchaseInput(order, currency, language);
    co_return co_await QtConcurrent::run([input = std::move(input)]() { return Writer::render(purchasePage(input)); });
}

QString PurchaseExportService::pdfHtml(const Record& order, const QString& currency, const QString& language)
{
    return purchasePage(purchaseInput(order, currency, language)).html;
}

QString PurchaseExportService::pdfName(const Record& order)
{
    const bool hasProduct = order.is_object() && order.contains("product") && order["product"].is_string();
    return QStringLiteral("purchase_") + (hasProduct ? toQString(order["product"].get<std::string>()) : QStringLiteral("purchase"));
}

}  // namespace ledgio
