#pragma once

#include "core/json.h"
#include "documents/inst_doc_line.h"
#include "documents/inst_payment.h"

#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// An institution quote or invoice with its lines and payment schedule. Its
// figures are worked out from the lines and payments on every call.
class InstDocument
{
public:
    static constexpr char kQuote[] = "quote";
    static constexpr char kInvoice[] = "invoice";

    // A new document of that type, issued now.
    InstDocument(std::string id, std::string docType);

    std::string id;
    std::string docType;
    std::string serial;
    std::string status = "draft";  // draft, sent, approved, rejected, converted, trashed
    std::string clientName;
    std::string clientPhone;
    std::string projectName;
    std::optional<std::string> contractId;
    std::string issueDate;
    std::optional<std::string> dueDate;
    std::vector<InstDocLine> lines;
    double taxRate = 0;
    std::string paymentMode = "full";  // full, partial or deferred
    std::vector<InstPayment> payments;
    std::string notes;
    std::optional<std::string> convertedToId;
    std::optional<std::string> quoteSourceId;
    std::optional<std::string> sellerId;
    std::optional<std::string> seller;
    std::optional<std::string> payMethod;
    std::optional<std::string> createdAt;
    std::optional<std::string> modifiedBy;
    std::optional<std::string> modifiedAt;
    std::optional<std::string> deletedBy;
    std::optional<std::string> deletedAt;

    bool isQuote() const { return docType == kQuote; }
    bool isInvoice() const { return docType == kInvoice; }

    // The document's figures, worked out once in whole cents: each line's
    // total rounded to the cent, their sum, the tax on that sum rounded to
    // the cent, the total, what the paid payments add up to (planned ones
    // do not count) and what is still owed (never below 0). So
    // total = subtotal + tax and, while it is not overpaid,
    // total = collected + remaining, on every screen and paper.
    struct Figures
    {
        double subtotal = 0;
        double tax = 0;
        double total = 0;
        double paid = 0;
        double remaining = 0;
    };
    Figures figures() const;  // in the currency, each a whole number of cents

    double subtotal() const;
    double taxAmount() const;
    double total() const;
    double paidTotal() const;
    double remaining() const;
    // The paid share of the total, 0 to 100; 0 for a total of 0 or less.
    double progressPercent() const;
    // "unpaid", "partial" or "paid".
    std::string paymentState() const;
    // Whether the payment `paymentId` (a new one when no payment has that
    // id) at `amount` makes the payments, paid and planned, come to more
    // than the total, to the cent. A payment kept at or below its stored
    // amount never does, so that a schedule left above a total the lines
    // were later lowered to can still be put right.
    bool passesTotal(const std::string& paymentId, double amount) const;
    // The total less every payment but `paymentId`, never below 0.
    double leftToSchedule(const std::string& paymentId) const;

    // The members in their fixed order; optional ones only when set, the
    // figures as reals.
    Record toMap() const;
    // Nothing when the map is not a map or a member holds a value of
    // another kind (a number for a text, a text for a list, a line or
    // payment that is not a map). Missing members take their defaults: a
    // new id, type "invoice", status "draft", issued now.
    static std::optional<InstDocument> fromMap(const Json& map);
    // A deep copy through the map: same id, new lines and payments.
    InstDocument clone() const;

    bool operator==(const InstDocument&) const = default;
};

}  // namespace ledgio
