/*
 * Takes a document to paper or to a shared file in three coroutines that keep no state between
 * them. The first reads the organisation's header, the second sees to it that the document has a
 * serial, and the last builds the PDF and carries out the user's pick. The results of the first
 * two are arguments of the last, so they have to be awaited before it. The page can be deleted
 * during a wait, so each coroutine watches it through a QPointer.
 */
#include "documents/screens/inst_document_output.h"

#include "documents/documents_store_lists.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_texts.h"
#include "kit/desktop_layout.h"
#include "kit/message_dialog.h"
#include "kit/navigator.h"
#include "kit/pdf_output.h"
#include "kit/snack.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace ledgio {

QCoro::Task<std::optional<Record>> printableHeader(QWidget* page, QString language)
{
    QPointer<QWidget> self(page);
    const QString key = QString::fromLatin1(DocumentsStoreLists::kOrgInfo);
    DocumentsStoreLists lists({key});
    const bool read = co_await lists.read();
    if (!self)
        co_return std::nullopt;
    if (!read) {
        showAppSnack(page, SnackBar::coloured(itr(language, QStringLiteral("pdf_read_failed")), SnackBar::kFailure));
        co_return std::nullopt;
    }
    Record header = lists.map(key);
    const auto name = header.find("name");
    // The order matters: the iterator may be used only after the end() check, and
    // get<std::string>() throws on a value that is not a string. A name of blanks trims to nothing
    // and counts as missing.
    if (name == header.end() || !name->is_string() || QString::fromStdString(name->get<std::string>()).trimmed().isEmpty()) {
        co_await MessageDialog::show(page, language, QString(), itr(language, QStringLiteral("header_incomplete")));
        co_return std::nullopt;
    }
    co_return header;
}

QCoro::Task<std::optional<InstDocument>> numberedDocument(QWidget* page, InstDocument document, QString language)
{
    if (!QString::fromStdString(document.serial).trimmed().isEmpty())
        co_return document;
    QPointer<QWidget> self(page);
    const auto fail = [&] {
        showAppSnack(page, SnackBar::coloured(itr(language, QStringLiteral("save_failed")), SnackBar::kFailure));
    };
    const ServiceOutcome<InstDocsChange> numbered = co_await InstDocsService::instance().assignSerial(document);
    if (!self)
        co_return std::nullopt;
    if (!numbered.ok()) {
        fail();
        co_return std::nullopt;
    }
    // The serial goes into this copy before the write, so the stored document and the one returned
    // carry the same number.
    document.serial = numbered.value->serial;
    const ServiceOutcome<InstDocsChange> written = co_await InstDocsService::instance().upsert(document);
    if (!self)
        co_return std::nullopt;
    if (!written.ok()) {
        fail();
        co_return std::nullopt;
    }
    co_return document;
}

QCoro::Task<> printOrShareDocument(QWidget* page, InstDocument document, Record header, QString servedBy,
                                   QString currency, QString language)
{
    QPointer<QWidget> self(page);
    // Tests the page itself, because its second use follows the wait for the share.
    const auto failed = [&self, &language](const char* key) {
        if (self)
            showAppSnack(self, SnackBar::coloured(itr(language, QString::fromLatin1(key)), SnackBar::kFailure));
    };
    // Built before the question is asked: a failed build ends here without opening the sheet, and
    // both choices use the same bytes.
    const ServiceOutcome<QByteArray> pdf =
            co_await InstDocsService::instance().buildPdfFor(document, header, servedBy, currency, language);
    if (!self)
        co_return;
    if (!pdf.ok()) {
        failed("pdf_read_failed");
        co_return;
    }
    const auto choice = co_await showAdaptiveSheet<QString>(page, [language](QWidget* sheet) -> QWidget* {
        auto* content = new QWidget(sheet);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 16, 20, 20);
        for (const auto& [key, glyph, name] : {std::tuple{"print", "🖨", "printEntry"}, std::tuple{"share", "📤", "shareEntry"}}) {
            auto* button = new QPushButton(QString::fromUtf8(glyph) + QStringLiteral("  ") + itr(language, QString::fromLatin1(key)), content);
            button->setObjectName(QString::fromLatin1(name));
            button->setMinimumSize(260, 40);
            // The key is both the text key of the label and the value the sheet closes with, so it
            // must match the comparisons below. A result that matches neither does nothing.
            const QString value = QString::fromLatin1(key);
            QObject::connect(button, &QPushButton::clicked, button, [button, value] { Navigator::closeRoute(button, value); });
            column->addWidget(button);
        }
        return content;
    });
    const QString serial = QString::fromStdString(document.serial);
    const bool quote = document.isQuote();
    if (choice == QStringLiteral("print")) {
        const PrintOutcome printed = co_await PdfOutput::printPdf(*pdf.value);
        tellPrintOutcome(self, language, printed);
    } else if (choice == QStringLiteral("share")) {
        // A quote with serial 12 gives "quote_12" and "Quote 12".
        const ServiceOutcome<QString> shared =
                co_await PdfOutput::saveAndShare(*pdf.value, (quote ? QStringLiteral("quote_") : QStringLiteral("invoice_")) + serial,
                                                 (quote ? QStringLiteral("Quote ") : QStringLiteral("Invoice ")) + serial);
        if (!shared.ok())
            failed("pdf_not_written");
    }
}

}  // namespace ledgio
