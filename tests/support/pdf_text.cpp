/*
 * Writes the document to a temporary file, runs pdftotext on it and returns what the program
 * prints, failing the running test and returning an empty text when a step goes wrong.
 */
#include "support/pdf_text.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace ledgio::test {

QString pdfText(const QByteArray& pdf, const QStringList& options)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    // A short write counts as a failure too, so a truncated document is never read.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        QTest::qFail("pdfText: cannot write the document to a temporary file", __FILE__, __LINE__);
        return {};
    }
    // Flushes the buffered bytes before another process opens the file.
    file.close();
    QProcess process;
    // The final "-" sends the text to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), options + QStringList{path, QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The error string explains a program that never started and so printed nothing.
        const QByteArray why = "pdfText: pdftotext failed: " + process.readAllStandardError() + process.errorString().toUtf8();
        QTest::qFail(why.constData(), __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace ledgio::test
