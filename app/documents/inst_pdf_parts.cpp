/*
 * Builds the HTML fragments and pictures that the institution's printed documents are assembled
 * from. The language given at construction decides the labels, money format and reading direction,
 * and the direction decides the order in which table cells are written. Small helpers produce
 * label-value lines and two-ended rows, and the letterhead, title row, client box and signature
 * row are composed from them. Pictures are named in the HTML by fixed names, while loading and
 * scaling them are separate steps, so the caller tells the header and signature row which pictures
 * exist.
 */
#include "documents/inst_pdf_parts.h"

#include "core/date_time.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"
#include "core/shown_dates.h"
#include "kit/pdf_document_writer.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ledgio {

namespace {

using Writer = PdfDocumentWriter;

QString trimmedText(const Record& map, const char* key)
{
    return toQString(textOf(map, key)).trimmed();
}

// Anything other than "start" or "end", an empty string included, is centred; row relies on this
// for columns without an alignment.
QString alignOf(const QString& align, const DocumentHtml& doc)
{
    if (align == QLatin1String("start"))
        return doc.start();
    if (align == QLatin1String("end"))
        return doc.end();
    return QStringLiteral("center");
}

QString image(const char* name, double wPt, double hPt)
{
    // Sizes come in points and are written in the writer's pixels. The source is only a name, so
    // the document must hold a picture under it when it is laid out.
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
        .arg(QLatin1String(name), QString::number(Writer::px(wPt)), QString::number(Writer::px(hPt)));
}

}  // namespace

// Languages other than "fr" and "en" are laid out right to left. The direction is read from
// m_language, not from the parameter, which has been moved from; this depends on m_language being
// declared before m_doc.
InstPdfParts::InstPdfParts(QString language)
    : m_language(std::move(language)),
      m_doc(m_language != QLatin1String("fr") && m_language != QLatin1String("en"))
{
}

QString InstPdfParts::label(const char* key) const
{
    return LedgioLocalizations::t(m_language, QStringLiteral("inst_pdf.") + QLatin1String(key));
}

QString InstPdfParts::money(double amount, const QString& currency) const
{
    return shownMoney(std::isfinite(amount) ? amount : 0.0, currency, m_language);
}

QString InstPdfParts::taxLabel(const QString& label, double rate) const
{
    // The bracketed rate is isolated as one left-to-right piece, so a right-to-left label before
    // it cannot reorder the figure, the percent sign and the brackets.
    return label + QLatin1Char(' ') + isolatedLtr(QStringLiteral("(") + oneDecimal(rate) + QStringLiteral("%)"));
}

QString InstPdfParts::serial(const QString& serial) const
{
    // A right-to-left document needs no marks, so the serial is returned as it is.
    if (rightToLeft() || serial.isEmpty())
        return serial;
    // A left-to-right mark after each right-to-left run, so that the figures
    // after it do not join the run and print before it.
    QString out;
    out.reserve(serial.size() + 4);
    for (qsizetype i = 0; i < serial.size(); ++i) {
        const QChar c = serial.at(i);
        out += c;
        const bool rtl = c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
        const bool nextRtl = i + 1 < serial.size()
                             && (serial.at(i + 1).direction() == QChar::DirR || serial.at(i + 1).direction() == QChar::DirAL);
        // In "فا-2026-0001" the first letter is followed by another right-to-left letter and gets
        // no mark; the second is followed by the hyphen, so the mark goes between them. A serial
        // that ends in such a letter gets one at its end too.
        if (rtl && !nextRtl)
            out += QChar(0x200E);
    }
    return isolatedLtr(out);
}

QString InstPdfParts::fmt(const std::optional<std::string>& iso)
{
    return iso ? shownDayOf(std::string_view(*iso), QString()) : QString();
}

QString InstPdfParts::oneDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The bound keeps the cast within qint64. So 19.0 gives "19" and 5.5 gives "5.5", while 19.96
    // is not whole and rounds to "20.0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 1);
}

QString InstPdfParts::kv(const QString& label, const QString& valueHtml, double points) const
{
    // The value is inserted as HTML, so callers must convert plain text first; the label is
    // converted here. The colour names are resolved in the template before the texts go in, which
    // leaves an "@" in a text alone. One arg call fills the places together, so a "%1" inside a
    // value is not taken for a placeholder.
    return LedgioTheme::onPaper(QStringLiteral("<div%1 style=\"margin-bottom:%2px\"><span style=\"font-size:%3pt; font-weight:bold; "
                          "color:@label\">%4</span><span style=\"font-size:%3pt; color:@labelSoft\">%5</span></div>"))
        .arg(m_doc.dir(), QString::number(Writer::px(2)), QString::number(points), m_doc.text(label + QStringLiteral(": ")),
             valueHtml);
}

QString InstPdfParts::allowedImagePath(const Record& orgInfo, const char* key)
{
    const QString path = trimmedText(orgInfo, key);
    return isDocumentsFile(path) ? path : QString();
}

QImage InstPdfParts::loadImg(const QString& allowedPath)
{
    // An empty path is what allowedImagePath returns for a refused picture, so the two calls can
    // be chained without a check between them.
    if (allowedPath.isEmpty())
        return {};
    QImageReader reader(allowedPath);
    QImage picture = reader.read();
    return picture.isNull() ? QImage() : picture;
}

QImage InstPdfParts::fitted(const QImage& source, int side, bool rounded)
{
    if (source.isNull() || side < 1)
        return {};
    const QImage scaled = source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the fill makes the margins around a picture that is not
    // square transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    if (rounded) {
        // The radius is 12% of the side, 12 pixels for a side of 100. The clip follows the square
        // and not the picture, so a wide or tall picture loses its corners only where it reaches
        // those of the square.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, side, side), side * 0.12, side * 0.12);
        painter.setClipPath(clip);
    }
    // Centres the picture: 200 by 100 fitted to a side of 74 becomes 74 by 37 and is drawn at x 0,
    // y 18.
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    // Painting must be finished before the image is handed out.
    painter.end();
    return out;
}

// Fields left empty here are what later makes the letterhead, the signature caption and the legal
// note skip a line or fall back to a label.
InstPdfParts::Org InstPdfParts::Org::of(const Record& orgInfo)
{
    Org org;
    org.name = trimmedText(orgInfo, "name");
    org.branch = trimmedText(orgInfo, "branch");
    org.city = trimmedText(orgInfo, "city");
    org.nif = trimmedText(orgInfo, "nif");
    org.rc = trimmedText(orgInfo, "rc");
    org.email = trimmedText(orgInfo, "email");
    org.iban = trimmedText(orgInfo, "iban");
    org.paymentTerms = trimmedText(orgInfo, "paymentTerms");
    org.legalRep = trimmedText(orgInfo, "legalRep");
    org.legalNote = trimmedText(orgInfo, "legalNote");
    return org;
}

// Cells are inserted as HTML, so the caller converts plain text beforehand. The two colours matter
// only for a header row.
QString InstPdfParts::row(const QStringList& cells, const QStringList& aligns, bool header, const QString& headerBg,
                          const QString& headerColour, const QStringList& widths) const
{
    QList<int> order;
    for (int i = 0; i < cells.size(); ++i)
        order << i;
    // Only the writing order is reversed: three columns are written 2, 1, 0. Widths and alignments
    // are still looked up by the original index, so they stay with their column.
    if (rightToLeft())  // the first column at the right edge
        std::reverse(order.begin(), order.end());
    QString out = QStringLiteral("<tr>");
    for (const int i : order) {
        const QString width = i < widths.size() ? QStringLiteral(" width=\"") + widths[i] + QLatin1Char('"') : QString();
        const QString align = alignOf(i < aligns.size() ? aligns[i] : QString(), m_doc);
        if (header)
            out += QStringLiteral("<th%1 align=\"%2\" bgcolor=\"%3\" style=\"color:%4; font-weight:bold\"%5>%6</th>")
                       .arg(width, align, headerBg, headerColour, m_doc.dir(), cells[i]);
        else
            out += QStringLiteral("<td%1 align=\"%2\"%3>%4</td>").arg(width, align, m_doc.dir(), cells[i]);
    }
    return out + QStringLiteral("</tr>");
}

// Each block keeps its own alignment, and only the order of the two cells depends on the
// direction; this puts the start block at the right edge in a right-to-left document.
QString InstPdfParts::ends(const QString& atStart, const QString& atEnd, const QString& valign) const
{
    const QString first = QStringLiteral("<td align=\"%1\" valign=\"%2\"%3>%4</td>").arg(m_doc.start(), valign, m_doc.dir(), atStart);
    const QString second = QStringLiteral("<td align=\"%1\" valign=\"%2\"%3>%4</td>").arg(m_doc.end(), valign, m_doc.dir(), atEnd);
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
           + (rightToLeft() ? second + first : first + second) + QStringLiteral("</tr></table>");
}

QString InstPdfParts::header(const Org& org, bool hasLogo) const
{
    const QString dir = m_doc.dir();
    QString column;
    if (!org.name.isEmpty())
        column += QStringLiteral("<div%1 style=\"font-size:19pt; font-weight:bold\">%2</div>").arg(dir, m_doc.userText(org.name));
    if (!org.branch.isEmpty())
        column += LedgioTheme::onPaper(QStringLiteral("<div%1 style=\"font-size:11pt; color:@caption\">%2%3</div>"))
                      .arg(dir, m_doc.text(label("branch") + QStringLiteral(": ")),
                           m_doc.userText(org.branch));
    column += DocumentHtml::space(4);
    if (!org.nif.isEmpty())
        column += kv(label("nif"), m_doc.userText(org.nif));
    if (!org.rc.isEmpty())
        column += kv(label("rc"), m_doc.userText(org.rc));
    if (!org.email.isEmpty())
        column += kv(label("email"),
                     m_doc.userText(org.email));
    if (!org.iban.isEmpty())
        column += kv(QStringLiteral("IBAN"), m_doc.userText(org.iban));

    // The text cell has no width, so it takes what the logo and the gap leave, or the whole row
    // without a logo.
    const QString textCell = QStringLiteral("<td align=\"%1\" valign=\"middle\"%2>%3</td>").arg(m_doc.start(), dir, column);
    QString cells = textCell;
    if (hasLogo) {
        const QString logo = QStringLiteral("<td width=\"%1\" valign=\"middle\">%2</td>")
                                 .arg(QString::number(Writer::px(74)), image(kLogo, 74, 74));
        const QString gap = QStringLiteral("<td width=\"%1\"></td>").arg(Writer::px(14));
        // The logo sits at the start edge, so in a right-to-left document it is written last.
        cells = rightToLeft() ? textCell + gap + logo : logo + gap + textCell;
    }
    // The accent line is a one-cell table with a background colour, 2 points high. The 1pt font
    // keeps the empty text line from stretching the cell.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>") + cells
           + QStringLiteral("</tr></table>") + DocumentHtml::space(12)
           + QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"%1\" height=\"%2\" "
                            "style=\"font-size:1pt\"></td></tr></table>")
                 .arg(LedgioTheme::paper(PaperColour::InstitutionBrand), QString::number(Writer::px(2)));
}

QString InstPdfParts::titleRow(const QString& title, const QString& numberLabel, const QString& serial,
                               const QList<QPair<QString, QString>>& endLines) const
{
    const QString dir = m_doc.dir();
    QString start = QStringLiteral("<div%1 style=\"font-size:18pt; font-weight:bold; color:%2\">%3</div>")
                        .arg(dir, LedgioTheme::paper(PaperColour::InstitutionBrand), m_doc.text(title));
    // The serial is printed as passed in; the parameter hides the method of the same name, so
    // callers apply its ordering beforehand.
    if (!serial.isEmpty())
        start += QStringLiteral("<div%1 style=\"font-size:12pt; font-weight:bold\">%2</div>")
                     .arg(dir, m_doc.text(numberLabel + QStringLiteral(": ") + serial));
    QString end;
    // kv leaves its block without an alignment, so each line is wrapped in one that carries the
    // end alignment.
    for (const auto& [label, value] : endLines)
        end += QStringLiteral("<div%1 align=\"%2\">%3</div>").arg(dir, m_doc.end(), kv(label, m_doc.text(value)));
    return ends(start, end);
}

QString InstPdfParts::clientBox(const QList<QPair<QString, QString>>& lines) const
{
    QString inner;
    for (const auto& [label, value] : lines) {
        if (!value.isEmpty())
            inner += kv(label, m_doc.userText(value), 11);
    }
    // Lines without a value were skipped above, so a client with nothing filled in prints no empty
    // frame.
    if (inner.isEmpty())
        return {};
    return LedgioTheme::onPaper(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"1\" bgcolor=\"@shade\" "
                          "style=\"border-collapse:collapse; border-color:@rule; border-style:solid\"><tr><td align=\"%2\"%3>%4"
                          "</td></tr></table>"))
        .arg(QString::number(Writer::px(8)), m_doc.start(), m_doc.dir(), inner);
}

QString InstPdfParts::signatureRow(const Org& org, bool hasSignature, bool hasStamp) const
{
    QString start;
    if (hasSignature)
        start += QStringLiteral("<div>%1</div>").arg(image(kSignature, 110, 50));
    // The representative's name replaces the generic signature label when there is one.
    const QString caption = org.legalRep.isEmpty()
                                    ? m_doc.text(label("signature"))
                                    : m_doc.userText(org.legalRep);
    // The line and caption are printed without a signature picture too, which leaves a place to
    // sign by hand. Line and caption share one 140-point table, so the caption is centred under
    // the line and not across the page.
    start += LedgioTheme::onPaper(QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"@ruleStrong\" height=\"1\" "
                            "style=\"font-size:1pt\"></td></tr><tr><td align=\"center\"%2 style=\"font-size:10pt; "
                            "color:@labelSoft\">%3</td></tr></table>"))
                 .arg(QString::number(Writer::px(140)), m_doc.dir(), caption);
    // Without a stamp the end cell is still written, only empty, so the signature keeps its side.
    const QString end = hasStamp ? image(kStamp, 90, 90) : QString();
    return ends(start, end, QStringLiteral("bottom"));
}

QString InstPdfParts::legalNote(const Org& org, double spaceBefore) const
{
    // Returning before the space is added means a missing note leaves no gap or rule behind.
    if (org.legalNote.isEmpty())
        return {};
    return DocumentHtml::space(spaceBefore) + DocumentHtml::rule()
           + LedgioTheme::onPaper(QStringLiteral("<p align=\"center\"%1 style=\"margin:0; font-size:9pt; color:@caption\">%2</p>"))
                 .arg(m_doc.dir(), m_doc.userText(org.legalNote));
}

}  // namespace ledgio
