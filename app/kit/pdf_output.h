#pragma once

#include "core/platform/printing.h"
#include "core/service_outcome.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace ledgio {

// Hands the bytes of a printed document to the user: the print dialog, a
// file in the documents folder, the share sheet. Nothing is shown here:
// a failure comes back as the outcome, for the screen to say why.
class PdfOutput
{
public:
    // The system print dialog for the document, titled and named after it
    // ("Document" when it has no name), A4; the bytes are handed over
    // unchanged. Completes when the printing is over, with how it ended: a
    // failure is for the screen to tell (printFailedBar), a cancel is not.
    static QCoro::Task<PrintOutcome> printPdf(QByteArray pdf, QString name = {});

    // Writes the bytes, flushed, to the documents folder as
    // "invoice_<cleaned name>_<milliseconds>.pdf" and gives the file's path;
    // StoreFailed, with the path as detail, when it cannot be written.
    static QCoro::Task<ServiceOutcome<QString>> savePdfToFile(QByteArray pdf, QString name);

    // The share sheet with that one file and the subject.
    static QCoro::Task<> sharePdfFile(QString path, QString subject);

    // Saves the bytes as savePdfToFile() does, then offers the file on the
    // share sheet; the sheet is not shown when the file was not written.
    static QCoro::Task<ServiceOutcome<QString>> saveAndShare(QByteArray pdf, QString name, QString subject);

    // The name part of a saved file: every run of characters other than
    // ASCII letters and digits, "_" and the Arabic block becomes one "_";
    // at most kMaxNameLength characters are kept.
    static QString cleanFileName(const QString& name);
    static constexpr int kMaxNameLength = 80;
};

}  // namespace ledgio
