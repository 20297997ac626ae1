#pragma once

#include "core/json.h"
#include "core/service_outcome.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// The institution's document header ("org_info" of the store
// "institution") as its settings form holds it, and how the form is loaded
// and saved over what is stored.
class InvoiceHeader
{
public:
    QString name;
    QString city;
    QString nif;
    QString rc;
    QString email;
    QString branch;
    QString iban;
    QString legalRep;
    QString legalNote;
    QString paymentTerms;
    QString serialPrefix;
    QString defaultTaxRate;
    bool taxEnabled = false;
    QString logo;
    QString stamp;
    QString signature;
    QString nextSerial = QStringLiteral("1");  // shown only; the numbering advances it

    bool operator==(const InvoiceHeader&) const = default;

    // The form of a stored header (every value as text); missing keys give
    // empty texts, tax off and next serial "1".
    static InvoiceHeader fromOrgInfo(const Record& orgInfo);
    // The stored header with the form written over it: the texts trimmed,
    // tax "1"/"0" with the rate only while tax is on, the image paths as
    // they are, and the stored next serial kept ("1" when there is none).
    // Keys already stored keep their place; keys the form does not know
    // (the quote counter) stay as they are.
    Record writtenOver(const Record& orgInfo) const;

    // The stored header, leniently: an unreadable one reads empty.
    static QCoro::Task<InvoiceHeader> load();

    // Reads the stored header again and writes the form over it in one
    // store transaction. A stored header that is not a map, or one changed
    // by a pull meanwhile, is not written over: the outcome says which.
    QCoro::Task<ServiceOutcome<>> save() const;
};

}  // namespace ledgio
