/*
 * Passes finished PDF bytes on to the platform's printing, file and sharing services as
 * coroutines. Arguments are taken by value and moved along, so they stay alive while a coroutine
 * is suspended. saveAndShare() chains the saving and sharing steps.
 */
#include "kit/pdf_output.h"

#include "core/file_io.h"
#include "core/platform/folders.h"
#include "core/platform/printing.h"
#include "core/platform/share_sheet.h"

#include <QDir>

#include <chrono>

namespace ledgio {

QCoro::Task<PrintOutcome> PdfOutput::printPdf(QByteArray pdf, QString name)
{
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Document");
    co_return co_await Printing::get().printPdf(std::move(pdf), std::move(name));
}

QString PdfOutput::cleanFileName(const QString& name)
{
    // inRun is true while replaced characters follow one another: "A & B" gives "A_B". A typed "_"
    // is kept and ends the run, so "a_ b" gives "a__b".
    QString out;
    bool inRun = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                          || (u >= 0x0600 && u <= 0x06FF);
        if (kept) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char('_');
            inRun = true;
        }
    }
    return out.left(kMaxNameLength);
}

QCoro::Task<ServiceOutcome<QString>> PdfOutput::savePdfToFile(QByteArray pdf, QString name)
{
    const QString folder = Folders::get().documents();
    // The time keeps two saves under one name apart, unless they fall in the same millisecond.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const QString path = QDir(folder).filePath(QStringLiteral("invoice_") + cleanFileName(name) + QLatin1Char('_')
                                               + QString::number(millis) + QStringLiteral(".pdf"));
    if (!co_await writeFileAsync(path, std::move(pdf)))
        co_return ServiceOutcome<QString>::failed(ServiceFailure::StoreFailed, {}, path);
    co_return ServiceOutcome<QString>::done(path);
}

QCoro::Task<> PdfOutput::sharePdfFile(QString path, QString subject)
{
    co_await ShareSheet::get().shareFile(std::move(path), std::move(subject));
}

QCoro::Task<ServiceOutcome<QString>> PdfOutput::saveAndShare(QByteArray pdf, QString name, QString subject)
{
    ServiceOutcome<QString> saved = co_await savePdfToFile(std::move(pdf), std::move(name));
    // The path is copied, not moved, since saved is returned afterwards. That outcome tells of the
    // save alone.
    if (saved.ok())
        co_await sharePdfFile(*saved.value, std::move(subject));
    co_return saved;
}

}  // namespace ledgio
