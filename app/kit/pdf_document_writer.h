#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

namespace ledgio {

// Lays an HTML body out on A4 portrait pages and writes the PDF file in
// memory: the same margins on the four sides, the bundled Cairo font, right
// to left when asked, and a centred "page n / N" footer on every page.
// Safe on a worker thread (images are QImage, never QPixmap).
class PdfDocumentWriter
{
public:
    struct Page
    {
        QString html;
        QHash<QString, QImage> images;  // by the name the HTML's <img src> uses
        bool rightToLeft = false;
        double marginPt = 28.0;
        bool footer = true;
        QString pageWord;  // the footer's word before the numbers
        QString title;
    };

    // The device resolution of the documents: fine enough for text placement.
    static constexpr int kDpi = 300;
    // Points as HTML lengths: the layout reads those as pixels of a 96 dpi
    // screen and scales them to the device.
    static int px(double points) { return int(points * 96.0 / 72.0 + 0.5); }
    // Points as device units.
    static double devicePx(double points) { return points * kDpi / 72.0; }

    static QByteArray render(const Page& page);

    // Keeps runs of digits and Latin letters (with the blanks and signs
    // between them) in their own left-to-right order inside right-to-left
    // text: each run is wrapped in a left-to-right isolate (U+2066 ... U+2069).
    static QString isolateLtrRuns(const QString& text);

    // Our own text for the HTML (labels, figures, dates): its left-to-right
    // runs isolated when right to left, escaped.
    static QString htmlText(const QString& text, bool rightToLeft);
    // User-entered text for the HTML (a name, a phone, a note): its own bidi
    // controls dropped, its left-to-right runs isolated when right to left,
    // the whole in a first-strong isolate (U+2068 ... U+2069), escaped.
    static QString htmlUserText(const QString& text, bool rightToLeft);

    // The Cairo faces, added once; call on the interface thread first.
    static void loadFonts();
};

}  // namespace ledgio
