/*
 * Keeps the institution's quotes and invoices in the store, gives them serials, records their
 * payments and builds their PDFs. Each write goes through changeStore(), which reads and decodes
 * the keys asked for, lets a callback alter them in memory and saves the same keys together; the
 * callback also fills the InstDocsChange the caller gets back. Reads go through stored(), which
 * decodes and filters on a worker thread. A serial comes from counters in the header record, so an
 * operation that numbers a document must also open and save the header key.
 */
#include "documents/inst_docs_service.h"

#include "core/audit.h"
#include "core/date_time.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "documents/documents_store_lists.h"
#include "documents/inst_inventory_service.h"
#include "documents/inst_pdf_service.h"
#include "core/record_fields.h"
#include "documents/org_serials.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ledgio {

namespace {

const QString kDocumentsKey = QString::fromLatin1(DocumentsStoreLists::kDocuments);
const QString kOrgInfoKey = QString::fromLatin1(DocumentsStoreLists::kOrgInfo);
const QString kProductsKey = QString::fromLatin1(DocumentsStoreLists::kProducts);

// One change of the stored documents, header and/or products: answers
// whether there is anything to write.
using Change = std::function<bool(std::vector<InstDocument>& documents, Record& orgInfo,
                                  std::vector<InstProduct>& products, InstDocsChange& made)>;
using Outcome = ServiceOutcome<InstDocsChange>;

// The change gets an empty vector or object for a key that is not in keys, and whatever it puts
// there is not written. It runs without awaiting anything, between the read and the save, and
// works on decoded copies, so a failure before the save leaves the store as it was.
QCoro::Task<Outcome> changeStore(QStringList keys, Change change)
{
    auto lists = std::make_unique<DocumentsStoreLists>(keys);
    if (!co_await lists->read())
        co_return Outcome::failed(ServiceFailure::StoreFailed, {}, QStringLiteral("The institution store could not be read."));
    // An unreadable key ends the operation before the change runs, so the save cannot put a new
    // list over content that was not understood. The key goes back as the detail of the failure.
    for (const QString& key : keys) {
        if (lists->unreadableKeys().contains(key))
            co_return Outcome::failed(ServiceFailure::Unreadable, {}, key);
    }
    const bool withDocuments = keys.contains(kDocumentsKey);
    const bool withOrgInfo = keys.contains(kOrgInfoKey);
    const bool withProducts = keys.contains(kProductsKey);
    std::vector<InstDocument> documents;
    if (withDocuments) {
        // One record that does not decode stops the whole change: the list is written back whole,
        // so leaving that record out would delete it.
        auto read = InstDocsService::readAll(lists->list(kDocumentsKey));
        if (!read)
            co_return Outcome::failed(ServiceFailure::Unreadable, {}, kDocumentsKey);
        documents = std::move(*read);
    }
    std::vector<InstProduct> products;
    if (withProducts) {
        auto read = InstInventoryService::readAll(lists->list(kProductsKey));
        if (!read)
            co_return Outcome::failed(ServiceFailure::Unreadable, {}, kProductsKey);
        products = std::move(*read);
    }
    Record orgInfo = withOrgInfo ? textFormsOf(lists->map(kOrgInfoKey)) : Json::object();
    InstDocsChange made;
    // When the change answers false nothing is saved, yet the outcome is done: a payment for an
    // unknown document id ends here, with made as the callback left it.
    if (!change(documents, orgInfo, products, made))
        co_return Outcome::done(std::move(made));
    // The stored list is replaced whole, so the untouched documents pass through toMap() again as
    // well.
    if (withDocuments) {
        RecordList maps;
        maps.reserve(documents.size());
        for (const auto& document : documents)
            maps.push_back(document.toMap());
        lists->editList(kDocumentsKey) = std::move(maps);
    }
    if (withOrgInfo)
        lists->editMap(kOrgInfoKey) = std::move(orgInfo);
    if (withProducts) {
        RecordList maps;
        maps.reserve(products.size());
        for (const auto& product : products)
            maps.push_back(product.toMap());
        lists->editList(kProductsKey) = std::move(maps);
    }
    // The same keys that were read are saved together, so a document, its serial and the stock it
    // takes are written in one transaction. made is handed out only after that succeeded.
    const ServiceOutcome<> saved = outcomeOfSave(co_await lists->save(keys));
    if (!saved.ok())
        co_return Outcome::failedAs(saved);
    co_return Outcome::done(std::move(made));
}

// The pointer leads into the vector and holds only until documents are added or removed, as that
// may move them.
InstDocument* findIn(std::vector<InstDocument>& documents, const std::string& id)
{
    const auto it = std::find_if(documents.begin(), documents.end(), [&](const auto& d) { return d.id == id; });
    return it == documents.end() ? nullptr : &*it;
}

// Puts a changed document in its place, stamped with the actor when one is
// given, or a new one at the end, stamped with its creation time.
void putIn(std::vector<InstDocument>& documents, InstDocument& document, const std::optional<std::string>& actorName)
{
    // The stored document is replaced whole and nothing is merged from it. The stamps are set on
    // the caller's document first, so a callback that copies it into its result afterwards hands
    // them out too.
    if (InstDocument* found = findIn(documents, document.id)) {
        if (actorName) {
            document.modifiedBy = *actorName;
            document.modifiedAt = Clock::now().toIso();
        }
        *found = document;
        return;
    }
    // A creation time that is already set is kept; only a document without one gets the present
    // time.
    if (!document.createdAt)
        document.createdAt = Clock::now().toIso();
    documents.push_back(document);
}

// Gives the document the next serial of its kind from the header's counters.
void numberIn(Record& orgInfo, InstDocument& document)
{
    // The counter moves on inside orgInfo. Unless the header key is saved in the same change, the
    // same serial would be given again.
    const int year = OrgSerials::currentYear();
    document.serial = document.isQuote() ? OrgSerials::takeQuoteSerial(orgInfo, year)
                                         : OrgSerials::takeInvoiceSerial(orgInfo, year);
}

}  // namespace

InstDocsService& InstDocsService::instance()
{
    static InstDocsService service;
    return service;
}

// Nothing when a single record does not decode, and an empty vector for an empty list, so callers
// can tell damage from a store without documents.
std::optional<std::vector<InstDocument>> InstDocsService::readAll(const RecordList& stored)
{
    std::vector<InstDocument> documents;
    documents.reserve(stored.size());
    for (const Record& map : stored) {
        auto document = InstDocument::fromMap(map);
        if (!document)
            return std::nullopt;
        documents.push_back(std::move(*document));
    }
    return documents;
}

// keep chooses the documents to hand back, and an empty one takes them all, trashed ones included.
// Without sorted they come in stored order.
QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> InstDocsService::stored(
    std::function<bool(const InstDocument&)> keep, bool sorted)
{
    using Outcome = ServiceOutcome<std::vector<InstDocument>>;
    const auto byDate = [](std::vector<InstDocument>& documents) {
        // The greatest issueDate comes first, and the stable sort leaves documents with equal
        // dates in stored order.
        std::stable_sort(documents.begin(), documents.end(),
                         [](const InstDocument& a, const InstDocument& b) { return a.issueDate > b.issueDate; });
    };
    DocumentsStoreLists lists({kDocumentsKey});
    if (!co_await lists.read())
        co_return Outcome::failed(ServiceFailure::StoreFailed, {}, kDocumentsKey);
    // Thousands of documents are read into their records off the interface
    // thread, and those not asked for are dropped there as each is read, so
    // that they never all stand at once; the lists stay in this frame until
    // it is done. One document that does not read spoils the whole list.
    // Handed back behind a pointer: awaiting a future copies its result.
    const RecordList& list = lists.list(kDocumentsKey);
    // keep is called on the worker thread, so it may use only what it carries itself and must not
    // touch interface objects. list is a reference into lists, which this frame holds until the
    // awaited work ends.
    const auto read = co_await QtConcurrent::run([&list, keep = std::move(keep), sorted, byDate] {
        auto documents = std::make_shared<std::vector<InstDocument>>();
        for (const Record& map : list) {
            std::optional<InstDocument> document = InstDocument::fromMap(map);
            if (!document) {
                documents->clear();
                break;
            }
            if (!keep || keep(*document))
                documents->push_back(std::move(*document));
        }
        if (sorted)
            byDate(*documents);
        return documents;
    });
    co_return Outcome::done(std::move(*read));
}

QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> InstDocsService::all()
{
    // Trashing only marks a document, so trashed ones are still in the stored list and have to be
    // dropped here.
    co_return co_await stored([](const InstDocument& d) { return d.status != Audit::kTrashed; }, true);
}

QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> InstDocsService::ofType(std::string docType)
{
    co_return co_await stored(
        [docType = std::move(docType)](const InstDocument& d) { return d.status != Audit::kTrashed && d.docType == docType; },
        true);
}

QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> InstDocsService::invoices()
{
    co_return co_await ofType(InstDocument::kInvoice);
}

// Searches trashed documents too, since nothing is filtered out. An id that is not found is a
// success holding nothing, apart from a store that could not be read, which is a failure.
QCoro::Task<ServiceOutcome<std::optional<InstDocument>>> InstDocsService::byId(std::string id)
{
    using Outcome = ServiceOutcome<std::optional<InstDocument>>;
    ServiceOutcome<std::vector<InstDocument>> documents = co_await stored();
    if (!documents.ok())
        co_return Outcome::failedAs(documents);
    if (InstDocument* found = findIn(*documents.value, id))
        co_return Outcome::done(*found);
    co_return Outcome::done(std::nullopt);
}

QCoro::Task<ServiceOutcome<InstDocsChange>> InstDocsService::upsert(InstDocument document, std::optional<std::string> actorName)
{
    co_return co_await changeStore({kDocumentsKey}, [document, actorName](auto& documents, Record&, auto&,
                                                                         InstDocsChange& result) mutable {
        // putIn() stamps document in place, so the copy for the result is taken after it; this is
        // also why the lambda is mutable.
        putIn(documents, document, actorName);
        result.document = document;
        return true;
    });
}

// Numbers the document when it has no serial, stores it and takes the sold quantities out of
// stock, all in one save. A failed save therefore uses up no number and moves no stock.
QCoro::Task<ServiceOutcome<InstDocsChange>> InstDocsService::upsertNumbered(InstDocument document,
                                                                            std::map<std::string, double> fromStock)
{
    const QString set = QString::fromStdString(document.serial).trimmed();
    QStringList keys{kDocumentsKey};
    // The header is opened only when a number is needed, so an unreadable header does not stop a
    // document that has its serial. A serial made only of spaces counts as missing.
    if (set.isEmpty())
        keys << kOrgInfoKey;
    keys << kProductsKey;
    co_return co_await changeStore(keys, [document, fromStock = std::move(fromStock), numbered = set.isEmpty()](
                                                 auto& documents, Record& orgInfo, auto& products,
                                                 InstDocsChange& result) mutable {
        // The serial has to be set before putIn(), which copies the document into the list.
        if (numbered)
            numberIn(orgInfo, document);
        // No actor is passed, so a document that replaces a stored one gets no new modification
        // stamp here.
        putIn(documents, document, std::nullopt);
        InstInventoryService::takeOutOfStock(products, fromStock);
        result.serial = document.serial;
        result.document = document;
        return true;
    });
}

QCoro::Task<ServiceOutcome<InstDocsChange>> InstDocsService::savePayment(std::string documentId, InstPayment payment)
{
    co_return co_await changeStore({kDocumentsKey}, [documentId, payment](auto& documents, Record&, auto&,
                                                                          InstDocsChange& result) {
        InstDocument* found = findIn(documents, documentId);
        if (!found)
            return false;
        auto& payments = found->payments;
        // Payments are matched by id: saving one again replaces it in its place, so a repeated
        // save does not count the money twice.
        const auto it = std::find_if(payments.begin(), payments.end(), [&](const auto& p) { return p.id == payment.id; });
        if (it == payments.end())
            payments.push_back(payment);
        else
            *it = payment;
        result.document = *found;
        return true;
    });
}

QCoro::Task<ServiceOutcome<InstDocsChange>> InstDocsService::trash(std::string documentId, std::string actor)
{
    co_return co_await changeStore({kDocumentsKey}, [documentId, actor](auto& documents, Record&, auto&,
                                                                        InstDocsChange& result) {
        InstDocument* found = findIn(documents, documentId);
        if (!found)
            return false;
        // The deletion stamp is put on a record, so the document goes through its map and back. It
        // keeps its place in the list.
        Record map = found->toMap();
        Audit::stampDeleted(map, actor);
        if (auto trashed = InstDocument::fromMap(map))
            *found = std::move(*trashed);
        result.document = *found;
        return true;
    });
}

// Makes a draft invoice from the quote under a new id and links the two both ways: quoteSourceId
// on the invoice, convertedToId on the quote. Both go into the same save, so neither link is
// stored without the other.
QCoro::Task<ServiceOutcome<InstDocsChange>> InstDocsService::convertQuoteToInvoice(InstDocument quote)
{
    co_return co_await changeStore({kDocumentsKey}, [quote](auto& documents, Record&, auto&,
                                                            InstDocsChange& result) mutable {
        InstDocument invoice = quote.clone();
        invoice.id = Audit::newId();
        invoice.docType = InstDocument::kInvoice;
        // The quote's serial comes from another counter. Left empty, the invoice can get its own
        // from upsertNumbered() or assignSerial().
        invoice.serial.clear();
        invoice.status = "draft";
        invoice.quoteSourceId = quote.id;
        invoice.convertedToId.reset();
        // The clock is read once, so issueDate and createdAt are exactly equal.
        invoice.issueDate = Clock::now().toIso();
        invoice.createdAt = invoice.issueDate;
        invoice.modifiedBy.reset();
        invoice.modifiedAt.reset();
        quote.status = "converted";
        quote.convertedToId = invoice.id;
        // The quote is written before the invoice is added, because push_back may move the vector
        // and the found pointer would no longer hold. A quote that is not in the list is not
        // added, while the invoice still is.
        if (InstDocument* found = findIn(documents, quote.id))
            *found = quote;
        documents.push_back(invoice);
        result.document = invoice;
        result.source = quote;
        return true;
    });
}

// Only the header's counter is saved here; the numbered document goes back to the caller and is
// not put in the store. One that already has a serial returns unchanged without the store being
// opened.
QCoro::Task<ServiceOutcome<InstDocsChange>> InstDocsService::assignSerial(InstDocument document)
{
    const QString set = QString::fromStdString(document.serial).trimmed();
    if (!set.isEmpty()) {
        InstDocsChange kept;
        kept.serial = document.serial;
        kept.document = std::move(document);
        co_return ServiceOutcome<InstDocsChange>::done(std::move(kept));
    }
    co_return co_await changeStore({kOrgInfoKey}, [document](auto&, Record& orgInfo, auto&,
                                                             InstDocsChange& result) mutable {
        numberIn(orgInfo, document);
        result.serial = document.serial;
        result.document = document;
        return true;
    });
}

QCoro::Task<ServiceOutcome<double>> InstDocsService::oldCreditForClient(QString clientName, QString clientPhone,
                                                                        QString excludeId)
{
    using Outcome = ServiceOutcome<double>;
    const std::string name = clientName.trimmed().toStdString();
    const std::string phone = clientPhone.trimmed().toStdString();
    // With neither name nor phone, the comparison below would match each invoice stored without a
    // client name.
    if (name.empty() && phone.empty())
        co_return Outcome::done(0.0);
    const std::string excluded = excludeId.toStdString();
    const ServiceOutcome<std::vector<InstDocument>> documents = co_await stored();
    if (!documents.ok())
        co_return Outcome::failedAs(documents);
    CentSum owed;
    for (const InstDocument& document : *documents.value) {
        // The excluded id keeps the invoice being printed out of its own old credit; quotes and
        // trashed invoices owe nothing.
        if (document.id == excluded || !document.isInvoice() || document.status == Audit::kTrashed)
            continue;
        // A given phone decides alone: an invoice with the same name but another phone does not
        // count. The name is compared only when no phone was given, and both are trimmed on either
        // side.
        const bool matches = !phone.empty()
                                     ? QString::fromStdString(document.clientPhone).trimmed().toStdString() == phone
                                     : QString::fromStdString(document.clientName).trimmed().toStdString() == name;
        if (matches)
            owed.add(document.remaining());
    }
    co_return Outcome::done(owed.value());
}

bool InstDocsService::printsAsCommercial(const InstDocument& document)
{
    // all_of is true for an empty range, so an invoice without lines must be ruled out first. Two
    // product lines make it commercial; one service line among them does not.
    return document.isInvoice() && !document.lines.empty()
           && std::all_of(document.lines.begin(), document.lines.end(), [](const InstDocLine& line) { return line.kind == "product"; });
}

QCoro::Task<ServiceOutcome<QByteArray>> InstDocsService::buildPdfFor(InstDocument document, Record orgInfo,
                                                                      QString userName, QString currency,
                                                                      QString language)
{
    using Outcome = ServiceOutcome<QByteArray>;
    // The old credit and the product codes go only into the commercial form, so other documents
    // are built without those reads and cannot fail on them.
    if (!printsAsCommercial(document))
        co_return Outcome::done(
                co_await InstitutionPdfService::buildInstitutionDocumentPdf(currency, document, language, orgInfo));
    const ServiceOutcome<double> oldCredit = co_await oldCreditForClient(QString::fromStdString(document.clientName),
                                                                         QString::fromStdString(document.clientPhone),
                                                                         QString::fromStdString(document.id));
    if (!oldCredit.ok())
        co_return Outcome::failedAs(oldCredit);
    const ServiceOutcome<std::vector<InstProduct>> products = co_await InstInventoryService::instance().active();
    if (!products.ok())
        co_return Outcome::failedAs(products);
    QHash<QString, QString> codes;
    for (const InstProduct& product : *products.value) {
        const QString code = QString::fromStdString(product.code).trimmed();
        // A product with a blank code gets no entry, so the map holds only codes that can be
        // printed.
        if (!code.isEmpty())
            codes.insert(QString::fromStdString(product.id), code);
    }
    co_return Outcome::done(co_await InstitutionPdfService::buildCommercialInvoicePdf(
            userName, currency, document, language, orgInfo, codes, *oldCredit.value));
}

}  // namespace ledgio
