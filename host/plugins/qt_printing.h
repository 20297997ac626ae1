#pragma once

#include "core/platform/printing.h"

class QPrintDialog;
class QPrinter;
class QWidget;

namespace ledgio {

// Prints PDF documents through Qt's print dialog: each page is drawn by the
// PDF renderer and laid on the paper at its proportions.
class QtPrinting : public Printing
{
public:
    QCoro::Task<PrintOutcome> printPdf(QByteArray pdf, QString jobName) override;

    // Draws pages `from` to `to` (from 1) of the PDF file on the printer, one
    // sheet each. False when the file cannot be read or the printer refuses.
    // Safe on a worker thread.
    static bool paintPages(QPrinter& printer, const QString& pdfPath, int from, int to);
    // The print dialog for `printer`, titled `jobName` (the document's
    // name), offering pages 1 to `pageCount`.
    static QPrintDialog* makeDialog(QPrinter* printer, const QString& jobName, int pageCount, QWidget* parent);
};

}  // namespace ledgio
