/*
 * Assembles a printed page as HTML strings, one fragment per call, which the caller joins between
 * open() and close(). The constructor turns the page's direction into a start side, an end side
 * and a dir attribute, and the direction-aware fragments are built from these. Rows are written in
 * visual order, left to right, so on a right-to-left page the code swaps the cells itself.
 * Parameters named html, and the contents of rows and boxes, go in as they are and must be escaped
 * beforehand with text() or userText().
 */
#include "kit/document_html.h"
#include "kit/theme.h"

#include "kit/pdf_document_writer.h"

#include <algorithm>

namespace ledgio {

namespace {

using Writer = PdfDocumentWriter;

const QString kWholeWidth = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">");

}  // namespace

// A right-to-left page gets start "right" and end "left". m_dir begins with a space so that it can
// be pasted straight after a tag name or an attribute; on a left-to-right page it is empty and
// leaves no trace.
DocumentHtml::DocumentHtml(bool rightToLeft)
    : m_rtl(rightToLeft),
      m_start(rightToLeft ? QStringLiteral("right") : QStringLiteral("left")),
      m_end(rightToLeft ? QStringLiteral("left") : QStringLiteral("right")),
      m_dir(rightToLeft ? QStringLiteral(" dir=\"rtl\"") : QString())
{
}

QString DocumentHtml::text(const QString& value) const
{
    return Writer::htmlText(value, m_rtl);
}

QString DocumentHtml::userText(const QString& value) const
{
    return Writer::htmlUserText(value, m_rtl);
}

QString DocumentHtml::open() const
{
    // Here and below, onPaper() gets the template before arg() fills it, so inserted content never
    // passes through onPaper() and an "@" in it stays as typed.
    return LedgioTheme::onPaper(QStringLiteral("<html><body style=\"font-family:'Cairo'; font-size:11pt; color:@text\"%1>")).arg(m_dir);
}

QString DocumentHtml::close()
{
    return QStringLiteral("</body></html>");
}

QString DocumentHtml::space(double points)
{
    // The 1pt font keeps the cell's own text line from making the band taller than the height
    // asked for.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td height=\"%1\" "
                          "style=\"font-size:1pt\">&nbsp;</td></tr></table>")
        .arg(Writer::px(points));
}

QString DocumentHtml::rule()
{
    return LedgioTheme::onPaper(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"@rule\" height=\"%1\" "
                          "style=\"font-size:1pt\"></td></tr></table>"))
        .arg(Writer::px(1));
}

QString DocumentHtml::greyParagraph(const QString& html) const
{
    // The values go in through one arg() call, which fills the places in a single pass: a "%1"
    // inside the html is not taken for a place. Chained calls would replace it.
    return LedgioTheme::onPaper(QStringLiteral("<p%1 align=\"%2\" style=\"margin:0; font-size:11pt; color:@caption\">%3</p>")).arg(m_dir, m_start, html);
}

QString DocumentHtml::letterhead(const Letterhead& head) const
{
    QString column;
    if (!head.name.isEmpty())
        column += QStringLiteral("<div%1 style=\"font-size:18pt; font-weight:bold\">%2</div>").arg(m_dir, userText(head.name));
    auto greyLine = [&](const QString& value) {
        return LedgioTheme::onPaper(QStringLiteral("<div%1 style=\"font-size:11pt; color:@caption\">%2</div>")).arg(m_dir, value);
    };
    if (!head.address.isEmpty())
        column += greyLine(userText(head.address));
    if (!head.phone.isEmpty())
        column += greyLine(userText(head.phone));
    // The label is passed through userText() together with the number, so the two are isolated as
    // one run and keep their order.
    if (!head.whatsApp.isEmpty())
        column += greyLine(userText(QStringLiteral("WhatsApp: ") + head.whatsApp));
    // A logo without any text still gets a table, with an empty text cell beside it.
    if (!head.hasLogo && column.isEmpty())
        return {};

    // The image is named only by kLogoImage, so whoever renders the page has to supply it under
    // that name. Cell and picture share one width, and the picture is square.
    const QString logo = QStringLiteral("<td width=\"%1\" valign=\"middle\"><img src=\"%2\" width=\"%3\" height=\"%3\"></td>")
                             .arg(QString::number(Writer::px(70)), QLatin1String(kLogoImage), QString::number(Writer::px(70)));
    const QString gap = QStringLiteral("<td width=\"%1\"></td>").arg(Writer::px(14));
    const QString textCell = QStringLiteral("<td align=\"%1\" valign=\"middle\"%2>%3</td>").arg(m_start, m_dir, column);
    QString cells;
    if (!head.hasLogo)
        cells = textCell;
    else  // the logo at the start edge, the gap towards the text
        cells = m_rtl ? textCell + gap + logo : logo + gap + textCell;
    return kWholeWidth + QStringLiteral("<tr>") + cells + QStringLiteral("</tr></table>");
}

// Returns a bare row, which the caller must place inside a table. With "Total" at the start and
// "50" at the end, a right-to-left page gets the "50" cell first, aligned left, then the "Total"
// cell, aligned right.
QString DocumentHtml::endsRow(const QString& atStart, const QString& atEnd, const QString& cellStyle) const
{
    const QString first = QStringLiteral("<td align=\"%1\"%2 style=\"%3\">%4</td>").arg(m_start, m_dir, cellStyle, atStart);
    const QString second = QStringLiteral("<td align=\"%1\"%2 style=\"%3\">%4</td>").arg(m_end, m_dir, cellStyle, atEnd);
    return QStringLiteral("<tr>") + (m_rtl ? second + first : first + second) + QStringLiteral("</tr>");
}

QString DocumentHtml::endsTable(const QString& atStart, const QString& atEnd) const
{
    const QString first = QStringLiteral("<td align=\"%1\" valign=\"middle\"%2>%3</td>").arg(m_start, m_dir, atStart);
    const QString second = QStringLiteral("<td align=\"%1\" valign=\"middle\"%2>%3</td>").arg(m_end, m_dir, atEnd);
    return kWholeWidth + QStringLiteral("<tr>") + (m_rtl ? second + first : first + second) + QStringLiteral("</tr></table>");
}

// Gives the opening tag alone: rows from linesRow() follow, and the caller adds the closing tag.
QString DocumentHtml::linesTableOpen()
{
    return LedgioTheme::onPaper(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" "
                          "style=\"border-collapse:collapse; border-color:@rule; border-style:solid; font-size:11pt\">"))
        .arg(QString::number(Writer::px(4)));
}

QString DocumentHtml::linesRow(QStringList cells, bool header, const QString& headerColour, QStringList widths) const
{
    // Both lists are reversed so that each width stays with its column: A, B, C at 10%, 60%, 30%
    // become C, B, A at 30%, 60%, 10%. This pairing needs either no widths or one for each cell.
    // The lists are taken by value, so the caller's own keep their order.
    if (m_rtl) {  // the first column at the right edge
        std::reverse(cells.begin(), cells.end());
        std::reverse(widths.begin(), widths.end());
    }
    QString out = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // A column without an entry in the widths gets no width attribute and is sized by the
        // layout.
        const QString width = i < widths.size() ? QStringLiteral(" width=\"") + widths[i] + QLatin1Char('"') : QString();
        // headerColour is used in this branch only; for a body row its value does not matter.
        if (header)
            out += QStringLiteral("<th") + width + QStringLiteral(" align=\"center\" bgcolor=\"") + headerColour
                   + LedgioTheme::onPaper(QStringLiteral("\" style=\"color:@onColour; font-weight:bold\"")) + m_dir + QLatin1Char('>') + cells[i]
                   + QStringLiteral("</th>");
        else
            out += QStringLiteral("<td") + width + QStringLiteral(" align=\"center\"") + m_dir + QLatin1Char('>') + cells[i]
                   + QStringLiteral("</td>");
    }
    return out + QStringLiteral("</tr>");
}

QString DocumentHtml::totalWord(const QString& html)
{
    return QStringLiteral("<span style=\"font-size:14pt; font-weight:bold\">%1</span>").arg(html);
}

QString DocumentHtml::totalFigure(const QString& html, const QString& colour)
{
    return QStringLiteral("<span style=\"font-size:16pt; font-weight:bold; color:%1\">%2</span>").arg(colour, html);
}

QString DocumentHtml::framedBox(const QString& inner, const QString& background, const QString& border)
{
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" bgcolor=\"%2\" "
                          "style=\"border-collapse:collapse; border-color:%3; border-style:solid\"><tr><td>%4</td></tr></table>")
        .arg(QString::number(Writer::px(8)), background, border, inner);
}

QString DocumentHtml::amountInWords(const QString& label, const QString& words) const
{
    // A figure with no words (beyond what words are written for) prints no
    // label left hanging.
    if (words.trimmed().isEmpty())
        return {};
    // Label and words are escaped here, so they come in as plain text, unlike the html that
    // totalWord() or framedBox() take. Escaping them beforehand would print the entities.
    return LedgioTheme::onPaper(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" bgcolor=\"@shade\"><tr><td align=\"%2\"%3>"
                          "<b>%4</b>%5</td></tr></table>"))
        .arg(QString::number(Writer::px(8)), m_start, m_dir, text(label + QStringLiteral(": ")), text(words));
}

}  // namespace ledgio
