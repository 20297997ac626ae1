/*
 * Takes one contract instalment to a printed or shared invoice PDF. generate() runs as a single
 * coroutine: it marks the instalment as running, reads the stored header, insists on a name in it,
 * finds or draws the serial, builds the PDF and asks where it should go. The helpers before it
 * read the header, draw the number and build the sheet. The screen and the lists belong to the
 * caller and may vanish during a wait, so the flow follows them through QPointer.
 */
#include "documents/screens/inst_invoice_flow.h"

#include "core/audit.h"
#include "core/detached.h"
#include "institution/inst_data_manager.h"
#include "core/record_lists.h"
#include "documents/documents_store_lists.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_texts.h"
#include "documents/inst_invoice_service.h"
#include "documents/inst_pdf_service.h"
#include "documents/screens/inst_invoice_settings_screen.h"
#include "kit/app_dialog.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/pdf_output.h"
#include "kit/snack.h"
#include "l10n/app_localizations.h"
#include "kit/plain_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <exception>

namespace ledgio {

namespace {

const QString kOrgInfoKey = QString::fromLatin1(DocumentsStoreLists::kOrgInfo);

// Keys of the instalments whose flow is under way, shared by all calls of generate(). The set has
// no lock, so it must be used from one thread only.
QSet<QString>& running()
{
    static QSet<QString> issuing;
    return issuing;
}

// Reads the header record afresh from the store. A failed read gives an empty object, which
// generate() treats like a header without a name.
QCoro::Task<Record> loadOrgInfo()
{
    DocumentsStoreLists lists({kOrgInfoKey});
    if (!co_await lists.read())
        co_return Json::object();
    co_return lists.map(kOrgInfoKey);
}

// The serial of a new invoice: the counter that numbers every institution
// invoice, advanced and stored in one write before the serial is given.
// Fails, giving none, when the header could not be written.
QCoro::Task<ServiceOutcome<std::string>> nextInvoiceSerial()
{
    const ServiceOutcome<InstDocsChange> write =
            co_await InstDocsService::instance().assignSerial(InstDocument(Audit::newId(), InstDocument::kInvoice));
    if (!write.ok())
        co_return ServiceOutcome<std::string>::failedAs(write);
    // An empty serial counts as a failure even after a good write: generate() reads an empty
    // serial as none given yet, so storing one would draw another number at the next press.
    if (write.value->serial.empty())
        co_return ServiceOutcome<std::string>::failed(ServiceFailure::Refused);
    co_return ServiceOutcome<std::string>::done(write.value->serial);
}

// Builds the sheet's title and two buttons. Each button closes the route with a word that must
// match the ones generate() compares with.
QWidget* outputChoice(QWidget* sheet, const QString& language)
{
    auto* content = new QWidget(sheet);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(10);
    auto* title = plainLabel(itr(language, QStringLiteral("instalment_sheet_title")), content);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    layout->addWidget(title);
    auto entry = [&](const char* name, const QString& text, const QString& value) {
        auto* button = new QPushButton(buttonText(text), content);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(40);
        button->setMinimumWidth(260);
        QObject::connect(button, &QPushButton::clicked, button, [button, value] { Navigator::closeRoute(button, value); });
        layout->addWidget(button);
    };
    entry("printEntry", itr(language, QStringLiteral("instalment_print")), QStringLiteral("print"));
    entry("shareEntry", itr(language, QStringLiteral("instalment_save_share")), QStringLiteral("share"));
    return content;
}

}  // namespace

QCoro::Task<> InstitutionInvoiceFlow::generate(QWidget* context, RecordLists& lists, std::string contractId,
                                               int paymentIndex, QString currency, QString language,
                                               std::function<void()> serialGiven)
{
    // Contract and position together name the run: contract c7 with index 2 gives "c7#2", so
    // another instalment of the same contract can be issued meanwhile.
    const QString runKey = QString::fromStdString(contractId) + QLatin1Char('#') + QString::number(paymentIndex);
    // Leaves before the release object exists; otherwise a second press would remove the key of
    // the first one still at work.
    if (running().contains(runKey))
        co_return;
    running().insert(runKey);
    // Takes the key out again however the coroutine ends, by an early return or an exception as
    // well; a key left behind would block this instalment from then on.
    struct Release
    {
        QString key;
        ~Release() { running().remove(key); }
    } release{runKey};

    QPointer<QWidget> guard(context);
    QPointer<RecordLists> heldLists(&lists);
    // The lists are not read again under this flow: the instalment is
    // written back into the same lists.
    RecordLists::Busy busy = lists.busy();

    const Record orgInfo = co_await loadOrgInfo();
    if (!guard || !heldLists)
        co_return;
    // The type is checked before the value is read, since get<std::string>() throws on a number or
    // null. A name of spaces alone is trimmed to nothing and counts as missing.
    const QString name = orgInfo.is_object() && orgInfo.contains("name") && orgInfo["name"].is_string()
                                 ? QString::fromStdString(orgInfo["name"].get<std::string>()).trimmed()
                                 : QString();
    // Without a name no serial is drawn. The flow ends here even when the user goes on to the
    // settings, so the invoice has to be asked for again.
    if (name.isEmpty()) {
        const bool open = co_await AppDialog::confirm(guard, itr(language, QStringLiteral("instalment_header_title")),
                                                      itr(language, QStringLiteral("instalment_header_text")),
                                                      LedgioLocalizations::t(language, QStringLiteral("cancel")),
                                                      itr(language, QStringLiteral("instalment_open_settings")), false);
        if (open && guard)
            co_await DesktopLayout::showPage(guard, new InstitutionInvoiceSettingsScreen(language),
                                             LedgioLocalizations::t(language, QStringLiteral("nav.back")));
        co_return;
    }

    using Service = InstitutionInvoiceService;
    std::optional<Record> instalment = Service::instalmentOf(lists, contractId, paymentIndex);
    if (!instalment)
        co_return;
    // A serial already on the instalment is used again, so printing the same invoice twice does
    // not use up a second number.
    QString serial = Service::serialOf(*instalment);

    if (serial.isEmpty()) {
        // Copied before the wait and before the serial is added, so setSerial() receives the
        // instalment as it stood when the number was asked for.
        const Record asked = *instalment;
        const ServiceOutcome<std::string> given = co_await nextInvoiceSerial();
        if (!given.ok()) {
            if (guard)
                showAppSnack(guard, SnackBar::coloured(itr(language, QStringLiteral("instalment_failed")), SnackBar::kFailure));
            co_return;
        }
        serial = QString::fromStdString(*given.value);
        (*instalment)["serial"] = *given.value;
        if (!heldLists)
            co_return;
        if (const std::optional<Record> written = Service::setSerial(lists, contractId, paymentIndex, asked, *given.value)) {
            instalment = written;
            if (serialGiven)
                serialGiven();
        }
    }
    // No wait lies between the last check of heldLists and this lookup, so the reference is still
    // good.
    const std::optional<Record> contract = lists.find(QString::fromLatin1(InstitutionDataManager::kContracts), contractId);
    if (!contract)
        co_return;

    const QByteArray pdf =
            co_await InstitutionPdfService::buildInstitutionInvoicePdf(*contract, currency, *instalment, language, orgInfo);
    if (!guard)
        co_return;
    const auto choice = co_await showAdaptiveSheet<QString>(guard, [language](QWidget* sheet) {
        return outputChoice(sheet, language);
    });
    if (choice == QStringLiteral("print")) {
        const PrintOutcome printed = co_await PdfOutput::printPdf(pdf);
        tellPrintOutcome(guard, language, printed);
    } else if (choice == QStringLiteral("share")) {
        const ServiceOutcome<QString> shared =
                co_await PdfOutput::saveAndShare(pdf, Service::fileName(serial), Service::subject(serial));
        if (!shared.ok() && guard)
            showAppSnack(guard, SnackBar::coloured(itr(language, QStringLiteral("pdf_not_written")), SnackBar::kFailure));
    }
}

}  // namespace ledgio
