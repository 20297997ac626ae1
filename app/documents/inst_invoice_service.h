#pragma once

#include "core/json.h"

#include <QString>

#include <optional>
#include <string>

namespace ledgio {

class RecordLists;

// The official invoice of one contract instalment: the instalment gets an
// invoice serial the first time (from the counter every institution
// invoice shares, InstDocsService::assignSerial) and keeps it.
class InstitutionInvoiceService
{
public:
    // The serial an instalment holds, trimmed; "" when it has none.
    static QString serialOf(const Json& instalment);
    // The instalment at `paymentIndex` of the contract with that id in the
    // lists' "contracts"; nothing when there is none.
    static std::optional<Record> instalmentOf(const RecordLists& lists, const std::string& contractId, int paymentIndex);
    // Writes `serial` into the instalment that was `asked` at `paymentIndex`
    // (found again by its content when the list moved meanwhile). The
    // instalment as written; nothing when it is no longer there.
    static std::optional<Record> setSerial(RecordLists& lists, const std::string& contractId, int paymentIndex,
                                           const Record& asked, const std::string& serial);

    // The name and subject of the saved and shared file of a serial.
    static QString fileName(const QString& serial) { return QStringLiteral("invoice_") + serial; }
    static QString subject(const QString& serial) { return QStringLiteral("Invoice ") + serial; }
};

}  // namespace ledgio
