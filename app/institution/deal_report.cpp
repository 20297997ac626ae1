/*
 * Builds the report of one deal from its contract and expenses, as plain text to share or as HTML
 * that pdf() renders to bytes. Each builder first calls figures(), so the text and HTML forms show
 * the same totals, and then writes its lines in reading order. There are two layouts: a short one
 * centred on the expenses, and a full one with revenue, costs and net profit. Arabic gets
 * right-to-left handling, through SharedText in plain text and DocumentHtml in HTML.
 */
#include "institution/deal_report.h"

#include "core/number_text.h"
#include "institution/contract_finance.h"
#include "institution/inst_fields.h"
#include "kit/document_html.h"
#include "kit/pdf_document_writer.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace ledgio {

namespace {

// In points, at 72 to the inch: 2 / 2.54 × 72 = 56.69.
constexpr double kMarginPt = 56.69;  // 2 cm
const QString kGreen = LedgioTheme::paper(PaperColour::Gain);
const QString kRed = LedgioTheme::paper(PaperColour::Danger);
const QString kTeal = LedgioTheme::paper(PaperColour::Brand);

// Binds the language once, so the builders can write t("net_profit") wherever they need a label.
struct Words
{
    QString language;
    QString operator()(const char* key) const { return LedgioLocalizations::t(language, QString::fromLatin1(key)); }
};

QString paragraph(const DocumentHtml& doc, const QString& html, const QString& style)
{
    // The four values go in through a single arg() call, which fills the places in one pass. With
    // chained calls, a "%1" typed in a contract title would be taken for a place to fill. The html
    // must already be escaped, as it goes in unchanged.
    return QStringLiteral("<p%1 align=\"%2\" style=\"margin:0; %3\">%4</p>").arg(doc.dir(), doc.start(), style, html);
}

// A line with the label at the start side and the value at the end side.
QString reportRow(const DocumentHtml& doc, const QString& label, const QString& value, bool bold,
                  const QString& valueColour = QString())
{
    // label and value are placed as HTML, so callers pass them through doc.text() first.
    const QString weight = bold ? QStringLiteral("font-weight:bold;") : QString();
    // One arg() fills both "%1" places, giving the same padding above and below.
    const QString cell = QStringLiteral("padding-top:%1px; padding-bottom:%1px; ").arg(PdfDocumentWriter::px(2));
    const QString valueStyle = valueColour.isEmpty() ? QString() : QStringLiteral("color:%1;").arg(valueColour);
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">")
           + doc.endsRow(QStringLiteral("<span style=\"%1\">%2</span>").arg(weight, label),
                         QStringLiteral("<span style=\"%1%2\">%3</span>").arg(weight, valueStyle, value), cell)
           + QStringLiteral("</table>");
}

QString bullet(const DocumentHtml& doc, const ContractExpense& expense, const QString& currency)
{
    // The description goes through userText() because it was typed by a user, while the
    // punctuation, amount and date go through text(). The margin is set on the start side, so the
    // indent follows the reading direction.
    return paragraph(doc,
                     QStringLiteral("•&nbsp;") + doc.userText(expense.description) + doc.text(QStringLiteral(": "))
                         + doc.text(DealReport::money(expense.amount, currency)) + doc.text(QStringLiteral(" ("))
                         + doc.text(expense.dateText()) + doc.text(QStringLiteral(")")),
                     QStringLiteral("font-size:11pt; margin-%1:%2px;").arg(doc.start()).arg(PdfDocumentWriter::px(10)));
}

QString heading(const DocumentHtml& doc, const Words& t, const Record& contract)
{
    return paragraph(doc, doc.text(t("deal_report") + QStringLiteral(": ")) + doc.userText(inst::text(contract, "title")),
                     QStringLiteral("font-size:18pt; font-weight:bold;"));
}

QString clientLine(const DocumentHtml& doc, const Words& t, const Record& contract)
{
    return paragraph(doc, doc.text(t("client_label") + QStringLiteral(": ")) + doc.userText(inst::text(contract, "client")),
                     QStringLiteral("font-size:12pt;"));
}

// Plain text to share. In Arabic every line starts right to left whatever
// its first word, amounts and dates keep their own order ("12000 SAR") and
// user text its own direction; other languages are left as they are.
struct SharedText
{
    // Set by the builders when the language is "ar"; while false, the helpers below add no
    // direction marks.
    bool rtl = false;

    // U+200F is the invisible right-to-left mark. As the first strong character it sets the
    // direction of the line, even when a Latin title or a digit follows.
    QString line(const QString& text) const { return (rtl ? QString(QChar(0x200F)) : QString()) + text + u'\n'; }
    QString figure(const QString& text) const { return rtl ? isolatedLtr(text) : text; }
    QString user(const QString& text) const { return rtl ? isolatedText(text) : text; }
    QString expense(const ContractExpense& expense, const QString& currency) const
    {
        // Description, amount and date are wrapped separately, so a Latin description cannot pull
        // the amount or the brackets out of place in an Arabic line.
        return user(expense.description) + QStringLiteral(": ") + figure(DealReport::money(expense.amount, currency))
               + QStringLiteral(" (") + figure(expense.dateText()) + QLatin1Char(')');
    }
};

}  // namespace

DealReport::Figures DealReport::figures(const Record& contract, const std::vector<ContractExpense>& expenses)
{
    Figures f;
    // remaining is measured against what was collected, netProfit against the full deal value
    // whether or not it has been paid. With a value of 1000, 400 collected and expenses of 250,
    // remaining is 600 and netProfit is 750.
    f.dealValue = ContractFinance::dealValue(contract);
    f.collected = ContractFinance::totalPaid(contract);
    f.remaining = CentSum().add(f.dealValue).subtract(f.collected).value();
    // Summed with CentSum, like the two differences, rather than by adding doubles directly, where
    // 0.1 + 0.2 already misses 0.3.
    CentSum totalExpenses;
    for (const ContractExpense& expense : expenses)
        totalExpenses.add(expense.amount);
    f.totalExpenses = totalExpenses.value();
    f.netProfit = CentSum().add(f.dealValue).subtract(f.totalExpenses).value();
    return f;
}

QString DealReport::money(double amount, const QString& currency)
{
    // The builders here format amounts through this one function, so a change to it reaches both
    // the texts and the HTML.
    return shownMoney(amount, currency);
}

QString DealReport::expenseLine(const ContractExpense& expense, const QString& currency)
{
    // Same wording as SharedText::expense, but it adds no direction marks in any language.
    return expense.description + QStringLiteral(": ") + money(expense.amount, currency) + QStringLiteral(" (")
           + expense.dateText() + QStringLiteral(")");
}

QString DealReport::expensesText(const Input& input)
{
    const Words t{input.language};
    const SharedText shared{input.language == QLatin1String("ar")};
    const Figures f = figures(input.contract, input.expenses);
    // Writes "label: amount" as one line. Only the amount is isolated, as the label is already in
    // the report's language.
    const auto line = [&](const char* key, double amount) {
        return shared.line(t(key) + QStringLiteral(": ") + shared.figure(money(amount, input.currency)));
    };
    QString out;
    out += shared.line(QStringLiteral("📊 ") + t("deal_report") + QStringLiteral(": ")
                       + shared.user(inst::text(input.contract, "title")));
    out += shared.line(t("client_label") + QStringLiteral(": ") + shared.user(inst::text(input.contract, "client")));
    out += line("deal_amount", f.dealValue);
    out += line("total_expenses", f.totalExpenses);
    out += line("net_profit", f.netProfit);
    out += u'\n';
    out += shared.line(t("deal_expenses") + QStringLiteral(":"));
    // Expenses are listed in the order the caller gives them; nothing here sorts them. With none,
    // the heading above stands alone.
    for (const ContractExpense& expense : input.expenses)
        out += shared.line(QStringLiteral("• ") + shared.expense(expense, input.currency));
    return out;
}

QString DealReport::reportText(const Input& input)
{
    const Words t{input.language};
    const SharedText shared{input.language == QLatin1String("ar")};
    const Figures f = figures(input.contract, input.expenses);
    // The sections below use this for their totals, while single expenses go through
    // shared.expense(), which adds the date.
    const auto line = [&](const char* key, double amount) {
        return shared.line(t(key) + QStringLiteral(": ") + shared.figure(money(amount, input.currency)));
    };
    QString out;
    out += shared.line(QStringLiteral("🧾 ") + t("deal_report") + QStringLiteral(": ")
                       + shared.user(inst::text(input.contract, "title")));
    out += shared.line(t("client_label") + QStringLiteral(": ") + shared.user(inst::text(input.contract, "client")));
    out += u'\n';
    out += shared.line(QStringLiteral("— ") + t("deal_revenue") + QStringLiteral(" —"));
    out += line("deal_amount", f.dealValue);
    out += line("total_collected", f.collected);
    out += line("remaining_amount", f.remaining);
    out += u'\n';
    out += shared.line(QStringLiteral("— ") + t("deal_costs") + QStringLiteral(" —"));
    out += line("total_expenses", f.totalExpenses);
    // The extra indent places the expenses under the total they add up to.
    for (const ContractExpense& expense : input.expenses)
        out += shared.line(QStringLiteral("  • ") + shared.expense(expense, input.currency));
    out += u'\n';
    out += line("net_profit", f.netProfit);
    return out;
}

QString DealReport::profitColour(double net)
{
    // Breaking even counts as a gain: 0 is green, and only a loss is red.
    return net >= 0 ? kGreen : kRed;
}

QString DealReport::expensesHtml(const Input& input)
{
    const Words t{input.language};
    const Figures f = figures(input.contract, input.expenses);
    const DocumentHtml doc(input.language == QLatin1String("ar"));
    // style is plain CSS added to the paragraph, so an empty one leaves the default look.
    const auto figure = [&](const char* key, double amount, const QString& style) {
        return paragraph(doc, doc.text(t(key) + QStringLiteral(": ") + money(amount, input.currency)), style);
    };
    QString html = doc.open();
    html += heading(doc, t, input.contract);
    html += DocumentHtml::space(6);
    html += clientLine(doc, t, input.contract);
    html += DocumentHtml::rule();
    html += figure("deal_amount", f.dealValue, QString());
    html += figure("total_expenses", f.totalExpenses, QString());
    html += figure("net_profit", f.netProfit,
                   QStringLiteral("font-weight:bold; color:%1;").arg(profitColour(f.netProfit)));
    html += DocumentHtml::space(10);
    html += paragraph(doc, doc.text(t("deal_expenses") + QStringLiteral(":")), QStringLiteral("font-weight:bold;"));
    html += DocumentHtml::space(4);
    for (const ContractExpense& expense : input.expenses)
        html += bullet(doc, expense, input.currency);
    html += DocumentHtml::close();
    return html;
}

QString DealReport::reportHtml(const Input& input)
{
    const Words t{input.language};
    const Figures f = figures(input.contract, input.expenses);
    const DocumentHtml doc(input.language == QLatin1String("ar"));
    // bold and colour default to a plain row; only the net profit at the end sets them.
    const auto row = [&](const char* key, double amount, bool bold = false, const QString& colour = QString()) {
        return reportRow(doc, doc.text(t(key)), doc.text(money(amount, input.currency)), bold, colour);
    };
    // open() starts the document and close() must end it, so new content belongs between the two.
    QString html = doc.open();
    html += heading(doc, t, input.contract);
    html += clientLine(doc, t, input.contract);
    html += DocumentHtml::rule();
    html += paragraph(doc, doc.text(t("deal_revenue")), QStringLiteral("font-weight:bold; color:%1;").arg(kTeal));
    html += row("deal_amount", f.dealValue);
    html += row("total_collected", f.collected);
    html += row("remaining_amount", f.remaining);
    html += DocumentHtml::space(8);
    html += paragraph(doc, doc.text(t("deal_costs")), QStringLiteral("font-weight:bold; color:%1;").arg(kRed));
    html += row("total_expenses", f.totalExpenses);
    // The bullets follow the total directly, and the rule after them sets the costs apart from the
    // net profit.
    for (const ContractExpense& expense : input.expenses)
        html += bullet(doc, expense, input.currency);
    html += DocumentHtml::rule();
    html += row("net_profit", f.netProfit, true, profitColour(f.netProfit));
    html += DocumentHtml::close();
    return html;
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's strings could dangle once it suspends.
QCoro::Task<QByteArray> DealReport::pdf(QString html, QString language, QString title)
{
    // Comes before the rendering starts, so the fonts are loaded by the time the worker lays out
    // the page.
    PdfDocumentWriter::loadFonts();
    PdfDocumentWriter::Page page;
    page.html = std::move(html);
    page.rightToLeft = language == QLatin1String("ar");
    page.marginPt = kMarginPt;
    // Looked up here, so the worker needs nothing beyond the page it is given.
    page.pageWord = LedgioLocalizations::t(language, QStringLiteral("page"));
    page.title = std::move(title);
    // Rendering runs on a thread pool, which keeps the calling thread free. The page is moved into
    // the lambda, so the worker owns its data and shares none of it with this coroutine.
    co_return co_await QtConcurrent::run([page = std::move(page)]() { return PdfDocumentWriter::render(page); });
}

}  // namespace ledgio
