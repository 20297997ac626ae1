/*
 * Turns HTML into a paginated A4 PDF held in memory, and prepares the strings that go into that
 * HTML. Text passes through htmlText() or htmlUserText() first, then the finished HTML goes in a
 * Page to render(). There one QTextDocument lays out the whole body, and each sheet paints its own
 * slice of it and then the footer.
 */
#include "kit/pdf_document_writer.h"

#include "core/number_text.h"
#include "kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>

namespace ledgio {

namespace {

constexpr QChar kLri(0x2066);
constexpr QChar kPdi(0x2069);
constexpr double kFooterGapPt = 8.0;
constexpr double kFooterHeightPt = 14.0;

// The characters that can open and close a run. Arabic-Indic digits have a direction class of
// their own, so the last test alone would miss them.
bool isLtrChar(QChar c)
{
    if (c.isDigit() && c.unicode() < 0x80)
        return true;
    if (c.unicode() >= 0x660 && c.unicode() <= 0x669)  // Arabic-Indic digits keep their order too
        return true;
    const auto direction = c.direction();
    return direction == QChar::DirL || direction == QChar::DirEN;
}

// A run may pass through these but does not start at one, leading signs apart.
bool isJoiner(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '+': case '-': case '.': case ',': case ':': case '/': case '(': case ')':
    case '#': case '@': case '_': case '%': case '\'': case '&': case 0xB0:  // degree sign
        return true;
    default:
        return false;
    }
}

// A sign or currency symbol written against the figure it belongs to.
bool isLeadingSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c.unicode() == 0x2212 || c.category() == QChar::Symbol_Currency;
}

// Where a run that starts with signs at `i` reaches its first
// left-to-right character; -1 when the signs are not glued to one.
qsizetype gluedRunStart(const QString& text, qsizetype i)
{
    qsizetype at = i;
    while (at < text.size() && isLeadingSign(text[at]))
        ++at;
    // "+222" at 0 gives 1, the first digit; "- 5" gives -1, because a blank follows the sign.
    return at > i && at < text.size() && isLtrChar(text[at]) ? at : -1;
}

QFont cairo(double pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Cairo"));
    font.setFamilies({QStringLiteral("Cairo")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace

void PdfDocumentWriter::loadFonts()
{
    LedgioTheme::loadFonts();
}

QString PdfDocumentWriter::isolateLtrRuns(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // A run starts at its first left-to-right character, or at the signs
        // glued before it ("+222 …", "-5", "$12"), so that they print on its left.
        qsizetype first = i;
        if (!isLtrChar(text[i])) {
            first = gluedRunStart(text, i);
            if (first < 0) {
                out += text[i++];
                continue;
            }
        }
        // A run: left-to-right characters, and joiners that lead to more of them.
        qsizetype end = first + 1;
        // The scan may go past the run's real end, which is the last strong character. In "12 kg,
        // " before an Arabic word it stops at index 7, but lastStrong is 4: "12 kg" is wrapped and
        // the comma and blank are copied outside.
        qsizetype lastStrong = first;
        while (end < n && (isLtrChar(text[end]) || isJoiner(text[end]))) {
            // A closing bracket or degree sign also ends a run, so that "(kg)" or "20°" does not
            // leave its last mark outside.
            if (isLtrChar(text[end]) || text[end] == QLatin1Char(')') || text[end].unicode() == 0xB0)
                lastStrong = end;
            ++end;
        }
        out += kLri;
        out += QStringView(text).mid(i, lastStrong - i + 1);
        out += kPdi;
        // lastStrong is never below i, so each pass moves forward.
        i = lastStrong + 1;
    }
    return out;
}

QString PdfDocumentWriter::htmlText(const QString& text, bool rightToLeft)
{
    // Isolation comes before escaping: the other way round, the letters in "&amp;" would count as
    // a run and the isolate mark would split the entity.
    return (rightToLeft ? isolateLtrRuns(text) : text).toHtmlEscaped();
}

QString PdfDocumentWriter::htmlUserText(const QString& text, bool rightToLeft)
{
    if (text.isEmpty())
        return text;
    // Controls are dropped first, as a stray closing one in the text would end the isolate put
    // around it.
    const QString plain = withoutBidiControls(text);
    return (QChar(0x2068) + (rightToLeft ? isolateLtrRuns(plain) : plain) + QChar(0x2069)).toHtmlEscaped();
}

QByteArray PdfDocumentWriter::render(const Page& page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and destroys the writer before the buffer is closed.
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        // With no margins here, width() and height() cover the full sheet; the page's own margin
        // is applied by hand below.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setCreator(QStringLiteral("Ledgio"));
        writer.setTitle(page.title);

        const double pageWidth = writer.width();
        const double pageHeight = writer.height();
        const double margin = devicePx(page.marginPt);
        const double footerSpace = page.footer ? devicePx(kFooterGapPt + kFooterHeightPt) : 0;
        // With the default 28 pt margin and a footer, the height loses 2 × 116.7 + 91.7, about 325
        // device units.
        const QSizeF body(pageWidth - 2 * margin, pageHeight - 2 * margin - footerSpace);

        QTextDocument document;
        // Text is measured at the writer's resolution, the same one it is painted at.
        document.documentLayout()->setPaintDevice(&writer);
        document.setDocumentMargin(0);
        document.setDefaultFont(cairo(11));
        QTextOption option = document.defaultTextOption();
        option.setTextDirection(page.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(option);
        // Added before the HTML is set, so that its image names resolve at layout.
        for (auto it = page.images.cbegin(); it != page.images.cend(); ++it)
            document.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
        document.setPageSize(body);
        document.setHtml(page.html);

        // An empty body still gives one page.
        const int pages = std::max(1, document.pageCount());
        QPainter painter(&writer);
        painter.setLayoutDirection(page.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        for (int index = 0; index < pages; ++index) {
            if (index > 0)
                writer.newPage();
            painter.save();
            // Moves the document up by one body height per page: on the second page, its y =
            // body.height() lands at the top margin. The clip hides the neighbouring slices.
            painter.translate(margin, margin - index * body.height());
            const QRectF shown(0, index * body.height(), body.width(), body.height());
            painter.setClipRect(shown);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = shown;
            document.documentLayout()->draw(&painter, context);
            // The footer is placed in sheet coordinates, so the shift and clip must be gone first.
            painter.restore();

            if (page.footer) {
                painter.setFont(cairo(9));
                painter.setPen(QColor(LedgioTheme::paper(PaperColour::Caption)));
                const QString numbers = QString::number(index + 1) + QStringLiteral(" / ") + QString::number(pages);
                // The isolate keeps "2 / 5" from turning into "5 / 2" in a right-to-left line.
                const QString text = page.pageWord + QLatin1Char(' ')
                                     + (page.rightToLeft ? kLri + numbers + kPdi : numbers);
                const QRectF line(0, margin + body.height() + devicePx(kFooterGapPt), pageWidth, devicePx(kFooterHeightPt));
                painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
            }
        }
        painter.end();
    }
    buffer.close();
    return bytes;
}

}  // namespace ledgio
