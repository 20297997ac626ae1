/*
 * Turns stored sale records into the positions, texts and colours that a list of saved invoices
 * shows, and marks a sale as paid or trashed. visibleSales() picks the rows; their count and the
 * row number then feed invoiceName(), and the text from statusOf() feeds the status label and
 * colour. The functions keep no state between calls, and the two that change a sale do so in the
 * record passed in, leaving its saving to the caller.
 */
#include "merchant/saved_invoices.h"
#include "core/shown_dates.h"
#include "core/record_fields.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/audit.h"
#include "merchant/audit_log.h"
#include "merchant/inventory_item.h"
#include "core/date_time.h"
#include "core/number_text.h"

#include <QDateTime>

namespace ledgio {

namespace {

const QString kDash = QStringLiteral("—");

}  // namespace

// The positions point into the full list, so a row must be translated through them before its sale
// is changed. With three sales and the middle one trashed, the result is 0 and 2, and row 1 means
// sale 2.
std::vector<std::size_t> SavedInvoices::visibleSales(const RecordList& sales)
{
    std::vector<std::size_t> positions;
    positions.reserve(sales.size());
    for (std::size_t i = 0; i < sales.size(); ++i) {
        if (sales[i].is_object() && !Audit::isTrashed(sales[i]))
            positions.push_back(i);
    }
    return positions;
}

std::string SavedInvoices::statusOf(const Record& sale)
{
    const FieldRead<std::string> status = readTextField(sale, "paymentStatus");
    // Only a sale without the field counts as paid. Any other text is passed on and shown as debt
    // when it is neither "paid" nor "partial".
    return status.absent() ? "paid" : status.value;
}

QString SavedInvoices::statusLabel(const std::string& status, const QString& language)
{
    if (status == "paid")
        return LedgioLocalizations::t(language, QStringLiteral("status_paid"));
    if (status == "partial")
        return LedgioLocalizations::t(language, QStringLiteral("status_partial"));
    return LedgioLocalizations::t(language, QStringLiteral("status_debt"));
}

// Branches as statusLabel() does, so that text and colour agree; a new status needs a case in
// both.
QColor SavedInvoices::statusColor(const std::string& status)
{
    if (status == "paid")
        return QColor::fromRgba(LedgioTheme::rgb(ColourRole::Success));
    if (status == "partial")
        return QColor::fromRgba(LedgioTheme::rgb(ColourRole::Warning));
    return QColor::fromRgba(LedgioTheme::rgb(ColourRole::Danger));
}

// Unnamed sales are numbered downwards: of 5 visible rows, row 0 is #5 and row 4 is #1. The number
// is not stored, so it can shift when another sale is trashed. `row` must be below `visibleCount`,
// as the unsigned subtraction would wrap.
QString SavedInvoices::invoiceName(const Record& sale, std::size_t visibleCount, std::size_t row)
{
    const auto it = sale.find("invoiceName");
    if (it != sale.end() && !it->is_null())
        return toQString(textOf(sale, "invoiceName"));
    return QStringLiteral("فاتورة #") + QString::number(visibleCount - row);
}

int SavedInvoices::lineCount(const Record& sale)
{
    const auto it = sale.find("items");
    // Counts lines, not units: one product sold three times over on a single line counts as 1.
    return it != sale.end() && it->is_array() ? static_cast<int>(it->size()) : 0;
}

QString SavedInvoices::customerText(const Record& sale)
{
    const QString name = toQString(textOf(sale, "customerName"));
    return name.isEmpty() ? kDash : name;
}

QString SavedInvoices::dateText(const Record& sale)
{
    const auto when = DateTime::parse(textOf(sale, "date"));
    if (!when)
        return kDash;
    return shownDay(*when);
}

QString SavedInvoices::totalText(const Record& sale, const QString& currency)
{
    return shownMoney(numberOf(sale, "total"), currency);
}

QString SavedInvoices::auditFmtDateTime(const std::string& text)
{
    return AuditLog::formatTime(text);
}

std::optional<QString> SavedInvoices::modifiedLine(const Record& sale, const QString& language)
{
    if (!Audit::isModified(sale))
        return std::nullopt;
    const std::string actor = textOf(sale, "modifiedBy");
    QString line = LedgioLocalizations::t(language, QStringLiteral("audit_edited_by")) + QStringLiteral(": ")
                   + (actor.empty() ? kDash : toQString(actor));
    const auto modifiedAt = sale.find("modifiedAt");
    // `lastEditedAt` is used only when `modifiedAt` is missing or null; an empty `modifiedAt`
    // still wins, and the time may then be left off.
    const bool hasModifiedAt = modifiedAt != sale.end() && !modifiedAt->is_null();
    const QString time = auditFmtDateTime(textOf(sale, hasModifiedAt ? "modifiedAt" : "lastEditedAt"));
    if (!time.isEmpty())
        line += QStringLiteral(" | ") + time;
    return line;
}

void SavedInvoices::markAsPaid(Record& sale)
{
    sale["paymentStatus"] = "paid";
    // Set along with the status, so that a sale marked paid does not keep an older partial amount.
    sale["paidAmount"] = numberOf(sale, "total");
}

void SavedInvoices::moveToTrash(Record& sale, const std::string& actor)
{
    // The record stays in its list; it is visibleSales() that leaves trashed sales out.
    Audit::ensureId(sale);
    Audit::stampDeleted(sale, actor);
}

QString SavedInvoices::pdfName(const Record& sale)
{
    const auto it = sale.find("invoiceName");
    // No row is known here, so an unnamed sale gets a fixed name instead of the number that
    // invoiceName() would give it.
    if (it == sale.end() || it->is_null())
        return QStringLiteral("invoice");
    return toQString(textOf(sale, "invoiceName"));
}

QString SavedInvoices::deleteQuestion(const Record& sale, const QString& language)
{
    return LedgioLocalizations::t(language, QStringLiteral("delete")) + QStringLiteral(" \"")
           + toQString(textOf(sale, "invoiceName")) + QStringLiteral("\"؟");
}

}  // namespace ledgio
