#pragma once

#include "core/json.h"
#include "core/service_outcome.h"
#include "kit/pdf_output.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// Printed documents: builds the PDF of a merchant sale and hands PDF bytes
// to the user (print dialog, a file in the documents folder, the share
// sheet) or opens WhatsApp with a text. Nothing is shown here: a failure
// comes back as the outcome, for the screen to say why.
class InvoiceExportService
{
public:
    // The sale's invoice as A4 PDF bytes under the shop's letterhead, right
    // to left for "ar". Built off the interface thread.
    static QCoro::Task<QByteArray> buildPdf(QString currency, Record sale, QString language, Record shop);
    // The HTML that buildPdf lays out, without the logo.
    static QString invoiceHtml(const QString& currency, const Record& sale, const QString& language, const Record& shop);

    // The system print dialog for the document, titled and its job named
    // `name` (the invoice's name); the bytes are handed over unchanged.
    // Completes when the dialog is done.
    static QCoro::Task<PrintOutcome> printPdf(QByteArray pdf, QString name);
    // The name a sale's invoice goes by: its invoice name, or the default
    // one, without bidi controls.
    static QString documentName(const Record& sale, const QString& language);

    // Writes the bytes, flushed, to the documents folder as
    // "invoice_<cleaned name>_<milliseconds>.pdf" and gives the file's path;
    // StoreFailed, with the path as detail, when it cannot be written.
    static QCoro::Task<ServiceOutcome<QString>> savePdfToFile(QByteArray pdf, QString name);

    // The share sheet with that one file and the subject.
    static QCoro::Task<> sharePdfFile(QString path, QString subject);

    // Saves the bytes as savePdfToFile() does and offers the file on the
    // share sheet; nothing is offered when it was not written.
    static QCoro::Task<ServiceOutcome<QString>> saveAndShare(QByteArray pdf, QString name, QString subject);
    // What a screen says of a PDF that was not saved, with the file it was
    // to be written to.
    static QString notSavedText(const QString& language, const ServiceOutcome<QString>& saved);

    // Opens WhatsApp with the text, to the phone when one is given: the first
    // of whatsAppLinks that some application can open. False when none can.
    static bool shareWhatsApp(std::optional<QString> phone, const QString& text);

    // The name part of a saved file: every run of characters other than
    // ASCII letters and digits, "_" and the Arabic block becomes one "_";
    // at most kMaxNameLength characters are kept.
    static QString cleanFileName(const QString& name);
    static constexpr int kMaxNameLength = PdfOutput::kMaxNameLength;

    // The WhatsApp links to try, in order.
    static QStringList whatsAppLinks(const std::optional<QString>& phone, const QString& text);

    // The figures of a sale's invoice, as printed.
    struct SaleFigures
    {
        QString invoiceName;
        QString serial;       // padded to 4 digits, empty when none
        QString date;         // shownDayTime
        struct Line
        {
            QString name;
            qint64 qty = 0;
            double price = 0;
            double total = 0;
        };
        QList<Line> lines;
        qint64 pieces = 0;
        double total = 0;
        QString status;       // "paid", "partial" or another text
        double paid = 0;
        double remaining = 0;
        QString customerName;
        QString customerPhone;
    };
    static SaleFigures saleFigures(const Record& sale, const QString& language);
};

}  // namespace ledgio
