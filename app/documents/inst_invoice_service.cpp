/*
 * Finds one instalment in a contract's "invoices" list and writes an invoice serial into it. Both
 * work on lists the caller holds, and saving them is left to the caller. The copy instalmentOf
 * returns can be handed to setSerial as `asked`; it must be unchanged, since it is compared whole.
 */
#include "documents/inst_invoice_service.h"

#include "core/record_fields.h"
#include "core/record_lists.h"
#include "institution/inst_data_manager.h"

namespace ledgio {

namespace {

const QString kContracts = QString::fromLatin1(InstitutionDataManager::kContracts);

// The contract's instalments: its "invoices" list.
Json* instalmentsOf(Record& contract)
{
    // The result points into the given contract, so writing through it changes that record, and it
    // must not outlive it.
    if (!contract.is_object() || !contract.contains("invoices") || !contract["invoices"].is_array())
        return nullptr;
    return &contract["invoices"];
}

}  // namespace

QString InstitutionInvoiceService::serialOf(const Json& instalment)
{
    return toQString(textOf(instalment, "serial")).trimmed();
}

std::optional<Record> InstitutionInvoiceService::instalmentOf(const RecordLists& lists, const std::string& contractId,
                                                              int paymentIndex)
{
    std::optional<Record> contract = lists.find(kContracts, contractId);
    if (!contract)
        return std::nullopt;
    const Json* instalments = instalmentsOf(*contract);
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!instalments || paymentIndex < 0 || std::size_t(paymentIndex) >= instalments->size())
        return std::nullopt;
    return (*instalments)[std::size_t(paymentIndex)];
}

std::optional<Record> InstitutionInvoiceService::setSerial(RecordLists& lists, const std::string& contractId,
                                                           int paymentIndex, const Record& asked,
                                                           const std::string& serial)
{
    std::optional<Record> written;
    lists.update(kContracts, contractId, [&](Record& live) {
        Json* list = instalmentsOf(live);
        if (!list)
            return;
        std::size_t at = std::size_t(paymentIndex);
        // If an entry was inserted ahead, the instalment asked at 2 is now at 3, and the search
        // from 0 finds it. Among identical entries the first one is taken.
        if (at >= list->size() || (*list)[at] != asked) {
            at = 0;
            while (at < list->size() && (*list)[at] != asked)
                ++at;
        }
        if (at < list->size()) {
            (*list)[at]["serial"] = serial;
            // Copied after the serial is set; it stays empty when the search ran off the end.
            written = (*list)[at];
        }
    });
    return written;
}

}  // namespace ledgio
