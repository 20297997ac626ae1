#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/local_db.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// Who edited or deleted merchant invoices and who deleted products, and
// when, read from the audit keys the records carry. No log of its own.
class AuditLog
{
public:
    // Received: a sale or product another computer added or changed, as
    // this computer's pull took it.
    enum class Kind { Modified, DeletedInvoice, DeletedItem, Received };
    static constexpr int kKindCount = 4;

    struct Entry
    {
        Kind kind = Kind::Modified;
        QString title;
        QString actor;
        std::optional<DateTime> time;
        std::string timeText;  // as written in the record
    };

    // How a kind is shown: its badge and actor label (text table keys) and icon.
    struct Meta
    {
        const char* badgeKey;
        const char* actorKey;
        const char* glyph;
    };
    static Meta meta(Kind kind);

    // A trashed sale gives one "invoice deleted" entry whatever else it
    // carries; another sale that was edited gives an "invoice edited" entry;
    // a product with the status "deleted" gives an "item deleted" entry.
    // Entries with a time come first, newest first; those without follow.
    // A change received from another computer gives a "changed on another
    // computer" entry: the record, and the fields taken (or "added").
    // Its actor is the fields taken, "" for a record added.
    static std::vector<Entry> build(const RecordList& sales, const RecordList& products,
                                    const std::vector<ReceivedChange>& received = {});

    // The day and time as every date is shown (shownDayTime), with the figures
    // as written in the text; "" when the text does not read as a date and
    // time.
    static QString formatTime(const std::string& text);
};

}  // namespace ledgio
