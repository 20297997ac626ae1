/*
 * Works out what a quote or invoice comes to and carries it to and from its stored map. The money
 * answers go back to one calculation in whole cents, so subtotal, tax, paid and remaining cannot
 * disagree, and nothing computed is kept that could go stale when lines or payments change. The
 * schedule checks use the same cent amounts to fit one payment around the others. Reading a map is
 * all or nothing, with defaults filled in once every member has been read.
 */
#include "documents/inst_document.h"

#include "core/audit.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "core/record_fields.h"

#include <algorithm>
#include <utility>

namespace ledgio {

namespace {

// An unset optional leaves its key out altogether, so a reader can tell "never set" from an empty
// text.
void putOptional(Record& map, const char* key, const std::optional<std::string>& value)
{
    if (value)
        map[key] = *value;
}

// A list member read element by element; false when it is not a list or an
// element does not read.
template <typename Element>
bool readList(const Json& map, const char* key, std::vector<Element>& out)
{
    const auto it = map.find(key);
    // A missing or null list counts as empty, so a document stored without payments still reads.
    if (it == map.end() || it->is_null())
        return true;
    if (!it->is_array())
        return false;
    // Elements read before a bad one stay in `out`, so on false the caller has to discard it, as
    // fromMap does with the whole document.
    for (const Json& element : *it) {
        auto read = Element::fromMap(element);
        if (!read)
            return false;
        out.push_back(std::move(*read));
    }
    return true;
}

}  // namespace

InstDocument::InstDocument(std::string id, std::string docType)
    : id(std::move(id)),
      docType(std::move(docType)),
      issueDate(Clock::now().toIso())
{
}

InstDocument::Figures InstDocument::figures() const
{
    double subtotal = 0;
    for (const auto& line : lines)
        subtotal += line.amountCents();
    // The subtotal is in cents and the rate in percent, so dividing by 10000 gives the tax in
    // currency, which moneyCents turns back into cents: 10000 cents at 19 gives 19.00, then 1900
    // cents.
    const double tax = moneyCents(subtotal * taxRate / 10000);
    double paid = 0;
    for (const auto& payment : payments)
        if (payment.isPaid())
            paid += moneyCents(payment.amount);
    const double total = subtotal + tax;
    Figures figures;
    figures.subtotal = subtotal / 100;
    figures.tax = tax / 100;
    figures.total = total / 100;
    figures.paid = paid / 100;
    // Subtracted while both are still whole cents; dividing first could leave a tiny remainder
    // that makes a settled invoice look partly paid.
    figures.remaining = std::max(0.0, total - paid) / 100;
    return figures;
}

double InstDocument::subtotal() const
{
    return figures().subtotal;
}

double InstDocument::taxAmount() const
{
    return figures().tax;
}

double InstDocument::total() const
{
    return figures().total;
}

namespace {

// What the payments but `paymentId` come to, in whole cents; the stored
// amount of `paymentId`, when there is one.
std::pair<double, std::optional<double>> othersAndOwn(const std::vector<InstPayment>& payments,
                                                     const std::string& paymentId)
{
    double others = 0;
    std::optional<double> own;
    for (const auto& payment : payments) {
        // A payment with the wanted id never counts among the others. `own` stays empty when no
        // payment has that id, which is how passesTotal recognises a new one.
        if (payment.id == paymentId)
            own = moneyCents(payment.amount);
        else
            others += moneyCents(payment.amount);
    }
    return {others, own};
}

}  // namespace

bool InstDocument::passesTotal(const std::string& paymentId, double amount) const
{
    const auto [others, own] = othersAndOwn(payments, paymentId);
    const double cents = moneyCents(amount);
    // Lowering comes before the limit check. With a total of 100, others of 60 and a stored 50, a
    // change to 45 is accepted although it makes 105, while a new payment of 45 is refused.
    if (own && cents <= *own)
        return false;
    return others + cents > moneyCents(total());
}

// The payment's own stored amount is left out, so editing it offers that money again: a total of
// 100 with 60 in other payments leaves 40, whatever this one holds now.
double InstDocument::leftToSchedule(const std::string& paymentId) const
{
    return std::max(0.0, moneyCents(total()) - othersAndOwn(payments, paymentId).first) / 100;
}

double InstDocument::paidTotal() const
{
    return figures().paid;
}

double InstDocument::remaining() const
{
    return figures().remaining;
}

// The early return avoids dividing by zero, and the clamp holds an overpaid document at 100.
double InstDocument::progressPercent() const
{
    const double whole = total();
    if (whole <= 0)
        return 0;
    return std::clamp(paidTotal() / whole * 100, 0.0, 100.0);
}

// Nothing paid is tested first, so a document with a total of 0 and no payments is "unpaid", not
// "paid". An overpaid one has 0 remaining and is "paid".
std::string InstDocument::paymentState() const
{
    if (paidTotal() <= 0)
        return "unpaid";
    return remaining() > 0 ? "partial" : "paid";
}

Record InstDocument::toMap() const
{
    Record map = Json::object();
    map["id"] = id;
    map["docType"] = docType;
    map["serial"] = serial;
    map["status"] = status;
    map["clientName"] = clientName;
    map["clientPhone"] = clientPhone;
    map["projectName"] = projectName;
    putOptional(map, "contractId", contractId);
    map["issueDate"] = issueDate;
    putOptional(map, "dueDate", dueDate);
    Json lineMaps = Json::array();
    for (const auto& line : lines)
        lineMaps.push_back(line.toMap());
    map["lines"] = std::move(lineMaps);
    map["taxRate"] = taxRate;
    map["paymentMode"] = paymentMode;
    Json paymentMaps = Json::array();
    for (const auto& payment : payments)
        paymentMaps.push_back(payment.toMap());
    map["payments"] = std::move(paymentMaps);
    map["notes"] = notes;
    putOptional(map, "convertedToId", convertedToId);
    putOptional(map, "quoteSourceId", quoteSourceId);
    putOptional(map, "sellerId", sellerId);
    putOptional(map, "seller", seller);
    putOptional(map, "payMethod", payMethod);
    putOptional(map, "createdAt", createdAt);
    putOptional(map, "modifiedBy", modifiedBy);
    putOptional(map, "modifiedAt", modifiedAt);
    putOptional(map, "deletedBy", deletedBy);
    putOptional(map, "deletedAt", deletedAt);
    return map;
}

std::optional<InstDocument> InstDocument::fromMap(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    // The constructor has already set the issue date to now; the value read below replaces it only
    // when there is one.
    InstDocument doc({}, {});
    std::string status;
    std::string paymentMode;
    std::optional<std::string> issueDate;
    bool ok = readField(map, "id", doc.id) && readField(map, "docType", doc.docType)
              && readField(map, "serial", doc.serial) && readField(map, "status", status)
              && readField(map, "clientName", doc.clientName) && readField(map, "clientPhone", doc.clientPhone)
              && readField(map, "projectName", doc.projectName)
              && readField(map, "contractId", doc.contractId)
              && readField(map, "issueDate", issueDate)
              && readField(map, "dueDate", doc.dueDate) && readField(map, "taxRate", doc.taxRate)
              && readField(map, "paymentMode", paymentMode) && readField(map, "notes", doc.notes);
    // Pairs each key with the member it fills. A new optional text needs an entry here and a
    // matching putOptional in toMap, or it is lost on the next write.
    const std::pair<const char*, std::optional<std::string>*> optionals[] = {
            {"convertedToId", &doc.convertedToId}, {"quoteSourceId", &doc.quoteSourceId},
            {"sellerId", &doc.sellerId},           {"seller", &doc.seller},
            {"payMethod", &doc.payMethod},         {"createdAt", &doc.createdAt},
            {"modifiedBy", &doc.modifiedBy},       {"modifiedAt", &doc.modifiedAt},
            {"deletedBy", &doc.deletedBy},         {"deletedAt", &doc.deletedAt}};
    for (const auto& [key, field] : optionals)
        ok = ok && readField(map, key, *field);
    if (!ok || !readList(map, "lines", doc.lines) || !readList(map, "payments", doc.payments))
        return std::nullopt;

    // Defaults come after all members have read. An empty id is treated like a missing one and
    // gets a fresh id at every read until the document is stored.
    if (doc.id.empty())
        doc.id = Audit::newId();
    if (doc.docType.empty())
        doc.docType = kInvoice;
    doc.status = status.empty() ? "draft" : status;
    doc.paymentMode = paymentMode.empty() ? "full" : paymentMode;
    if (issueDate)
        doc.issueDate = *issueDate;
    return doc;
}

// The result is dereferenced unchecked, so fromMap must accept whatever toMap writes; change the
// two together. An empty id would not survive the copy, since fromMap replaces it.
InstDocument InstDocument::clone() const
{
    return *fromMap(toMap());
}

}  // namespace ledgio
