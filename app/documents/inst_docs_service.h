#pragma once

#include "core/service_outcome.h"
#include "documents/inst_document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// What a change of the institution's documents made. It comes back as a
// ServiceOutcome: a failed change changed nothing (the stored documents or
// header are present but cannot be read as such, or changed elsewhere since
// they were read, or the store failed).
struct InstDocsChange
{
    std::optional<InstDocument> document;  // upsert: as stored; conversion: the new invoice
    std::optional<InstDocument> source;    // conversion: the quote as stored
    std::string serial;                    // numbering: the document's serial
};

// The institution's quotes and invoices, one list under "inst_documents" of
// the store "institution". Every operation reads the whole list and a change
// writes the whole list back in one store transaction. Reading is lenient
// (a list that cannot be read shows as empty) but a store that fails to read
// is a StoreFailed outcome, so that a screen keeps what it shows; writing is
// strict (such a list is never written over).
class InstDocsService
{
public:
    static InstDocsService& instance();

    // The documents not in the trash, newest issue date first.
    QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> all();
    QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> ofType(std::string docType);
    QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> invoices();
    // The stored document with that id, trashed ones included; none when
    // there is no such document.
    QCoro::Task<ServiceOutcome<std::optional<InstDocument>>> byId(std::string id);

    // Stores a new document at the end (stamped with its creation time) or
    // puts a changed one in its place; with an actor (an empty one counts) a
    // change is stamped with who and when. The status is never changed here.
    QCoro::Task<ServiceOutcome<InstDocsChange>> upsert(InstDocument document,
                                                       std::optional<std::string> actorName = std::nullopt);
    // A document numbered as assignSerial numbers it and stored as upsert
    // stores it (no actor), with `fromStock` (quantities by product id)
    // taken out of the products, never below 0: the counter, the document
    // and the products in one write, every one of them checked readable
    // first.
    QCoro::Task<ServiceOutcome<InstDocsChange>> upsertNumbered(InstDocument document,
                                                               std::map<std::string, double> fromStock);
    // Replaces the payment with the same id in the document's schedule, or
    // appends it. An unknown document changes nothing.
    QCoro::Task<ServiceOutcome<InstDocsChange>> savePayment(std::string documentId, InstPayment payment);
    // Moves a document to the trash, stamped with the actor and the time.
    QCoro::Task<ServiceOutcome<InstDocsChange>> trash(std::string documentId, std::string actor);
    // Makes a draft invoice of a quote (a new id, no serial, the quote's
    // lines and payments) and marks the quote converted; both in one write.
    QCoro::Task<ServiceOutcome<InstDocsChange>> convertQuoteToInvoice(InstDocument quote);
    // The document's serial: the one it has, or the next one of its kind,
    // taken from the header's counters. Only the counter is written; the
    // caller stores the document (with `serial` set) afterwards.
    QCoro::Task<ServiceOutcome<InstDocsChange>> assignSerial(InstDocument document);
    // What a client still owes on invoices (not quotes, not trashed, not
    // `excludeId`): matched by phone when one is given, else by name.
    QCoro::Task<ServiceOutcome<double>> oldCreditForClient(QString clientName, QString clientPhone, QString excludeId = {});

    // The document's PDF in the layout that fits it: an invoice made only of
    // product lines prints as the commercial invoice (with the client's
    // old credit and the codes of the active products), every other
    // document under the invoice header. `userName` is who serves (empty
    // for the owner). Fails when the credit or the products cannot be read.
    QCoro::Task<ServiceOutcome<QByteArray>> buildPdfFor(InstDocument document, Record orgInfo, QString userName, QString currency,
                                        QString language);
    static bool printsAsCommercial(const InstDocument& document);

    // The documents of a stored list; nothing when it is not a list of
    // documents (one element that does not read spoils the whole list).
    static std::optional<std::vector<InstDocument>> readAll(const RecordList& stored);

private:
    InstDocsService() = default;
    // The stored documents that `keep` takes (all without it), in stored
    // order or newest issue date first; none when one does not read.
    QCoro::Task<ServiceOutcome<std::vector<InstDocument>>> stored(std::function<bool(const InstDocument&)> keep = {},
                                                                  bool sorted = false);
};

}  // namespace ledgio
