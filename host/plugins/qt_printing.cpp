/*
 * Prints a PDF by rendering its pages to images and painting them on a printer. The document is
 * written to a temporary file and opened once to learn its page count and first page size, which
 * set up the printer and the print dialog. The chosen range is then painted on a worker thread
 * that opens the file again by its path. The worker's job shares ownership of the printer and the
 * file, so both last until painting ends.
 */
#include "qt_printing.h"

#include "plugin_texts.h"

#include <QCoroFuture>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QtConcurrent>

#include <algorithm>
#include <memory>

namespace ledgio {

namespace {

// Finer than this does not show on paper and costs memory.
constexpr double kRenderDpi = 300.0;

}  // namespace

bool QtPrinting::paintPages(QPrinter& printer, const QString& pdfPath, int from, int to)
{
    QPdfDocument document;
    if (document.load(pdfPath) != QPdfDocument::Error::None)
        return false;
    // The range is cut to the document: pages 3 to 99 of a 5-page file become 3 to 5, and 7 to 9
    // leave nothing to print.
    from = std::max(from, 1);
    to = std::min(to, document.pageCount());
    if (from > to)
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF sheet(0, 0, printer.width(), printer.height());
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (int page = from - 1; page < to; ++page) {
        // Beginning to paint already opens the first sheet, so a new one is asked for only before
        // the later pages.
        if (page > from - 1 && !printer.newPage()) {
            painter.end();
            return false;
        }
        const QSizeF points = document.pagePointSize(page);
        // A page without a size cannot be scaled; its sheet stays blank.
        if (points.isEmpty())
            continue;
        // A page of 600 x 600 points on a sheet of 4960 x 7016 pixels becomes 4960 x 4960, placed
        // (7016 - 4960) / 2 = 1028 pixels from the top.
        const QSizeF fitted = points.scaled(sheet.size(), Qt::KeepAspectRatio);
        const QRectF place(sheet.x() + (sheet.width() - fitted.width()) / 2,
                           sheet.y() + (sheet.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        // PDF points are 1/72 inch, so a page of 595 x 842 points renders at 2479 x 3508 pixels.
        // The limit avoids rendering more pixels than the printer will show.
        const QSize pixels = (points * (kRenderDpi / 72.0)).toSize().boundedTo(fitted.toSize());
        const QImage rendered = document.render(page, pixels, options);
        if (rendered.isNull()) {
            painter.end();
            return false;
        }
        // The renderer leaves the paper transparent; print it on white.
        QImage flat(rendered.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        {
            // The inner scope ends this painter before the image is drawn on the printer.
            QPainter onWhite(&flat);
            onWhite.drawImage(0, 0, rendered);
        }
        painter.drawImage(place, flat);
    }
    return painter.end();
}

QPrintDialog* QtPrinting::makeDialog(QPrinter* printer, const QString& jobName, int pageCount, QWidget* parent)
{
    auto* dialog = new QPrintDialog(printer, parent);
    dialog->setWindowTitle(jobName);
    dialog->setMinMax(1, pageCount);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog;
}

QCoro::Task<PrintOutcome> QtPrinting::printPdf(QByteArray pdf, QString jobName)
{
    // The renderer reads from a file: a private temporary one, removed when
    // printing is over.
    auto file = std::make_shared<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("ledgio-print-XXXXXX.pdf")));
    // The renderer opens the file by its path, so the bytes must have left the buffer first. A
    // short write counts as a failure.
    if (!file->open() || file->write(pdf) != pdf.size() || !file->flush())
        co_return PrintOutcome::Failed;
    const QString path = file->fileName();

    int pageCount = 0;
    QSizeF firstPage;
    {
        QPdfDocument document;
        if (document.load(path) != QPdfDocument::Error::None)
            co_return PrintOutcome::Failed;
        pageCount = document.pageCount();
        if (pageCount > 0)
            firstPage = document.pagePointSize(0);
    }
    if (pageCount == 0)
        co_return PrintOutcome::Failed;

    // Offer the paper of the document's first page.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    // Makes the printer's width and height cover the whole paper, which the centring of pages
    // relies on.
    printer->setFullPage(true);
    if (!firstPage.isEmpty()) {
        const bool landscape = firstPage.width() > firstPage.height();
        // The paper is described upright and the orientation given apart: a first page of 842 x
        // 595 points becomes 595 x 842 paper in landscape.
        const QSizeF portrait = landscape ? firstPage.transposed() : firstPage;
        printer->setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                           QMarginsF()));
    }

    // The dialog may be destroyed with its parent window while it is open; the null pointer then
    // counts as a cancellation.
    QPointer<QPrintDialog> dialog = makeDialog(printer.get(), jobName, pageCount, PluginTexts::dialogParent());
    const int result = dialog->exec();
    const bool accepted = dialog && result == QDialog::Accepted;
    delete dialog.data();
    if (!accepted)
        co_return PrintOutcome::Cancelled;

    int from = 1;
    int to = pageCount;
    // A first page of 0 means that no range was set, and the whole document is printed.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = printer->fromPage();
        // An end before the start gives a single page: from 3 to 0 prints page 3.
        to = std::max(from, printer->toPage());
    }
    // Drawing pages at print resolution takes long: it runs on a worker thread.
    const bool printed = co_await QtConcurrent::run(
            [printer, file, from, to]() { return paintPages(*printer, file->fileName(), from, to); });
    co_return printed ? PrintOutcome::Printed : PrintOutcome::Failed;
}

}  // namespace ledgio
