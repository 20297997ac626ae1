/*
 * Carries the institution's header between the store and its settings form. load() reads the
 * stored map and fromOrgInfo() turns it into form fields; save() reads the map afresh and lets
 * writtenOver() lay the form on top, so members the form does not hold survive. Both conversions
 * first turn the stored values into texts, which is why tax is "1" or "0" and the rate a string.
 */
#include "documents/invoice_header.h"

#include "documents/documents_store_lists.h"
#include "core/record_fields.h"
#include "documents/org_serials.h"

#include <memory>

namespace ledgio {

namespace {

QString textIn(const Record& map, const char* key)
{
    return toQString(textOf(map, key));
}

}  // namespace

InvoiceHeader InvoiceHeader::fromOrgInfo(const Record& stored)
{
    const Record orgInfo = textFormsOf(stored);
    InvoiceHeader form;
    form.name = textIn(orgInfo, "name");
    form.city = textIn(orgInfo, "city");
    form.nif = textIn(orgInfo, "nif");
    form.rc = textIn(orgInfo, "rc");
    form.email = textIn(orgInfo, "email");
    form.branch = textIn(orgInfo, "branch");
    form.iban = textIn(orgInfo, "iban");
    form.legalRep = textIn(orgInfo, "legalRep");
    form.legalNote = textIn(orgInfo, "legalNote");
    form.paymentTerms = textIn(orgInfo, "paymentTerms");
    form.serialPrefix = textIn(orgInfo, "serialPrefix");
    form.defaultTaxRate = textIn(orgInfo, "defaultTaxRate");
    form.taxEnabled = textIn(orgInfo, "taxEnabled") == QLatin1String("1");
    form.logo = textIn(orgInfo, "logo");
    form.stamp = textIn(orgInfo, "stamp");
    form.signature = textIn(orgInfo, "signature");
    if (orgInfo.contains(OrgSerials::kInvoiceCounter))
        form.nextSerial = textIn(orgInfo, OrgSerials::kInvoiceCounter);
    return form;
}

Record InvoiceHeader::writtenOver(const Record& stored) const
{
    Record orgInfo = textFormsOf(stored);
    const auto put = [&orgInfo](const char* key, const QString& value) { orgInfo[key] = toStd(value); };
    put("name", name.trimmed());
    put("city", city.trimmed());
    put("nif", nif.trimmed());
    put("rc", rc.trimmed());
    put("email", email.trimmed());
    put("branch", branch.trimmed());
    put("iban", iban.trimmed());
    put("legalRep", legalRep.trimmed());
    put("legalNote", legalNote.trimmed());
    put("paymentTerms", paymentTerms.trimmed());
    put("serialPrefix", serialPrefix.trimmed());
    put("taxEnabled", taxEnabled ? QStringLiteral("1") : QStringLiteral("0"));
    // Turning tax off also empties the stored rate, so it is not there to come back when tax is
    // turned on again.
    put("defaultTaxRate", taxEnabled ? defaultTaxRate.trimmed() : QString());
    put("logo", logo);
    put("stamp", stamp);
    put("signature", signature);
    // The counter is written only when none is stored: a form opened at 12 would otherwise set
    // back a counter that has since moved to 14, and numbers would be given twice.
    if (!orgInfo.contains(OrgSerials::kInvoiceCounter))
        put(OrgSerials::kInvoiceCounter, nextSerial);
    return orgInfo;
}

QCoro::Task<InvoiceHeader> InvoiceHeader::load()
{
    const QString key = QString::fromLatin1(DocumentsStoreLists::kOrgInfo);
    DocumentsStoreLists lists({key});
    co_await lists.read();
    co_return fromOrgInfo(lists.map(key));
}

QCoro::Task<ServiceOutcome<>> InvoiceHeader::save() const
{
    // A copy, because the caller's form may change or be gone by the time the reads below resume.
    const InvoiceHeader form = *this;
    const QString key = QString::fromLatin1(DocumentsStoreLists::kOrgInfo);
    auto lists = std::make_unique<DocumentsStoreLists>(QStringList{key});
    if (!co_await lists->read())
        co_return ServiceOutcome<>::failed(ServiceFailure::StoreFailed);
    // Stops before editing, so content that could not be read is left in the store as it is.
    if (lists->unreadableKeys().contains(key))
        co_return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, key);
    lists->editMap(key) = form.writtenOver(lists->map(key));
    co_return outcomeOfSave(co_await lists->save({key}));
}

}  // namespace ledgio
