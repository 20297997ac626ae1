#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ledgio {

// The pieces of a printed document's HTML for PdfDocumentWriter: the page,
// the letterhead, two-ended rows, the lines table, framed boxes and the
// amount in words. Everything is laid out from the start side of the page's
// language, so a right-to-left page puts its first cell at the right edge.
// Our own words go through text(), what the user typed through userText().
class DocumentHtml
{
public:
    explicit DocumentHtml(bool rightToLeft);

    bool rightToLeft() const { return m_rtl; }
    // "right" or "left": where a line of the page's language starts and ends.
    const QString& start() const { return m_start; }
    const QString& end() const { return m_end; }
    // ` dir="rtl"` on a right-to-left page, else nothing.
    const QString& dir() const { return m_dir; }

    // Our own text, escaped, its left-to-right runs isolated on a right-to-left page.
    QString text(const QString& value) const;
    // Text the user typed: escaped and isolated as a whole.
    QString userText(const QString& value) const;

    // The opening of the page in the bundled font, and its end.
    QString open() const;
    static QString close();

    // An empty band `points` high.
    static QString space(double points);
    // A thin grey rule across the page.
    static QString rule();
    // A paragraph in the grey of secondary text.
    QString greyParagraph(const QString& html) const;

    // The shop or institution at the top of the page: its name in large bold
    // with the address, phone and WhatsApp number in grey below, beside the
    // logo (at the start side). Empty when there is neither logo nor text.
    struct Letterhead
    {
        QString name;
        QString address;
        QString phone;
        QString whatsApp;
        bool hasLogo = false;  // the page carries the logo under kLogoImage
    };
    static constexpr char kLogoImage[] = "shop-logo";
    QString letterhead(const Letterhead& head) const;

    // One table row of two cells: `atStart` on the start side, `atEnd` on the
    // other; each cell carries `cellStyle`.
    QString endsRow(const QString& atStart, const QString& atEnd, const QString& cellStyle = QString()) const;
    // A whole-width table holding one such row, both cells centred vertically.
    QString endsTable(const QString& atStart, const QString& atEnd) const;

    // The bordered table of the lines, its header row and its rows. `cells`
    // and `widths` (none: free widths) run from the start side.
    static QString linesTableOpen();
    QString linesRow(QStringList cells, bool header, const QString& headerColour, QStringList widths = {}) const;

    // The "Total" word and the figure of a totals block.
    static QString totalWord(const QString& html);
    static QString totalFigure(const QString& html, const QString& colour);
    // `inner` in a whole-width box with a coloured border on a pale ground.
    static QString framedBox(const QString& inner, const QString& background, const QString& border);

    // The grey band with the amount written out in words; nothing when there
    // are no words.
    QString amountInWords(const QString& label, const QString& words) const;

private:
    bool m_rtl;
    QString m_start;
    QString m_end;
    QString m_dir;
};

}  // namespace ledgio
