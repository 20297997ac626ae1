/*
 * Derives the audit entries from the records themselves and from the changes received from other
 * computers. build turns received changes, sales and products into entries in that order, then
 * sorts them by time; meta gives the text keys and icon for each kind. formatTime later shows an
 * entry's stored text, which is why an entry keeps both the parsed time and the text.
 */
#include "merchant/audit_log.h"

#include "core/audit.h"
#include "core/shown_dates.h"

#include <algorithm>

namespace ledgio {

namespace {

// A field holding null counts as absent.
bool hasField(const Record& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && !it->is_null();
}

QString textOr(const Record& record, const char* key, const QString& fallback)
{
    const std::string text = textOf(record, key);
    return text.empty() ? fallback : toQString(text);
}

// A time that does not parse leaves `time` empty but keeps the text, and the entry then sorts
// after the dated ones.
AuditLog::Entry entry(AuditLog::Kind kind, QString title, const Record& record, const char* actorKey,
                      const char* timeKey)
{
    AuditLog::Entry result;
    result.kind = kind;
    result.title = std::move(title);
    result.actor = textOr(record, actorKey, QStringLiteral("—"));
    result.timeText = textOf(record, timeKey);
    result.time = DateTime::parse(result.timeText);
    return result;
}

QString invoiceTitle(const Record& sale)
{
    const QString name = toQString(textOf(sale, "invoiceName"));
    // Trimming only serves the test for a blank name; a real name is returned with its spaces.
    return name.trimmed().isEmpty() ? QStringLiteral("#") : name;
}

}  // namespace

AuditLog::Meta AuditLog::meta(Kind kind)
{
    switch (kind) {
    case Kind::Modified:
        return {"audit_action_modified", "audit_edited_by", "✎"};
    case Kind::DeletedInvoice:
        return {"audit_action_deleted_invoice", "audit_deleted_by", "🧾"};
    // Leaves the switch for the return at the end, which also covers a value outside the enum.
    case Kind::DeletedItem:
        break;
    case Kind::Received:
        return {"audit_action_received", "audit_received_fields", "🔄"};
    }
    return {"audit_action_deleted_item", "audit_deleted_by", "📦"};
}

std::vector<AuditLog::Entry> AuditLog::build(const RecordList& sales, const RecordList& products,
                                             const std::vector<ReceivedChange>& received)
{
    std::vector<Entry> entries;
    for (const ReceivedChange& change : received) {
        if (change.list != "ledgio_sales" && change.list != "ledgio_inventory")
            continue;
        Entry made;
        made.kind = Kind::Received;
        // A sale whose label merely repeats its record value shows "#", as an unnamed invoice
        // does; a product keeps its label even then.
        made.title = change.list == "ledgio_sales" && change.label == change.record ? QStringLiteral("#")
                                                                                     : toQString(change.label);
        QStringList fields;
        for (const std::string& field : change.fields)
            fields << toQString(field);
        // No fields gives "", which marks an added record.
        made.actor = fields.join(QStringLiteral(", "));
        made.timeText = change.at;
        made.time = DateTime::parse(change.at);
        entries.push_back(std::move(made));
    }
    for (const Record& sale : sales) {
        if (!sale.is_object())
            continue;
        // Tested before the edit, so a sale both edited and trashed gives one entry, not two.
        if (Audit::isTrashed(sale)) {
            entries.push_back(entry(Kind::DeletedInvoice, invoiceTitle(sale), sale, "deletedBy", "deletedAt"));
        } else if (Audit::isModified(sale)) {
            // Falls back to "lastEditedAt" when "modifiedAt" is missing or null.
            const char* timeKey = hasField(sale, "modifiedAt") ? "modifiedAt" : "lastEditedAt";
            entries.push_back(entry(Kind::Modified, invoiceTitle(sale), sale, "modifiedBy", timeKey));
        }
    }
    for (const Record& product : products) {
        if (product.is_object() && Audit::isDeleted(product)) {
            entries.push_back(entry(Kind::DeletedItem, textOr(product, "name", QStringLiteral("—")), product,
                                    "deletedBy", "deletedAt"));
        }
    }
    // Two entries without a time compare as equal, as a sort's ordering requires, and the stable
    // sort keeps them in build order. Entries at 10:00, without time and at 12:00 come out as
    // 12:00, 10:00, without time.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.time && b.time)
            return *a.time > *b.time;
        return a.time.has_value() && !b.time.has_value();
    });
    return entries;
}

QString AuditLog::formatTime(const std::string& text)
{
    if (!DateTime::parse(text))
        return {};
    // The parser takes "YYYY-MM-DD" first, then optionally a separator and "hh:mm".
    const QString written = toQString(text);
    const auto figure = [&written](int from, int size) { return written.mid(from, size).toInt(); };
    // "2026-03-05T09:07" has 16 characters with the separator at position 10, so the hour is read
    // from 11 and the minute from 14. A date alone has 10 and shows 00:00; the length test must
    // come first to keep at(10) within the text.
    const bool hasTime = written.size() >= 16 && QStringLiteral("Tt ").contains(written.at(10));
    return shownDayTime(QDateTime(QDate(figure(0, 4), figure(5, 2), figure(8, 2)),
                                  hasTime ? QTime(figure(11, 2), figure(14, 2)) : QTime(0, 0)));
}

}  // namespace ledgio
