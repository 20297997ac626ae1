/*
 * Gives records their identifiers and keeps their audit keys. The checks go through statusOf,
 * while the stamps and restore write the same keys in place; saving the record is left to the
 * caller.
 */
#include "core/audit.h"
#include "core/record_fields.h"

#include "core/date_time.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace ledgio {

namespace {
std::atomic<std::uint64_t> g_idCounter{0};

bool hasValue(const Record& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && !it->is_null();
}
}  // namespace

std::string Audit::newId()
{
    // The atomic counter keeps IDs apart within one microsecond: 1000_0 is followed by 1000_1.
    const std::uint64_t count = g_idCounter.fetch_add(1);
    return std::to_string(Clock::now().microsSinceEpoch()) + "_" + std::to_string(count);
}

std::string Audit::newMicrosId(const DateTime& now)
{
    static std::int64_t last = 0;
    // With 500 given last, a clock at 500 or set back to 400 gives 501, so the numbers keep
    // rising.
    last = std::max(now.microsSinceEpoch(), last + 1);
    return std::to_string(last);
}

std::string Audit::ensureId(Record& record)
{
    const std::string current = textOf(record, "id");
    if (!current.empty())
        return current;
    std::string id = newId();
    record["id"] = id;
    return id;
}

std::string Audit::statusOf(const Record& record)
{
    const FieldRead<std::string> status = readTextField(record, "status");
    // A status that could not be read counts as active.
    return status.read() ? status.value : std::string(kActive);
}

bool Audit::isTrashed(const Record& record)
{
    return statusOf(record) == kTrashed;
}

bool Audit::isDeleted(const Record& record)
{
    return statusOf(record) == kDeleted;
}

bool Audit::isModified(const Record& record)
{
    // Any one sign is enough, so a record edited before it was trashed still counts as modified
    // after restore, which leaves modifiedAt in place.
    return statusOf(record) == kModified || hasValue(record, "modifiedAt") || hasValue(record, "lastEditedAt");
}

void Audit::stampModified(Record& record, const std::string& actor)
{
    record["status"] = kModified;
    record["modifiedBy"] = actor;
    record["modifiedAt"] = Clock::stamp().toIso();
}

void Audit::stampDeleted(Record& record, const std::string& actor, const std::string& status)
{
    record["status"] = status;
    record["deletedBy"] = actor;
    record["deletedAt"] = Clock::stamp().toIso();
}

void Audit::restore(Record& record)
{
    record["status"] = kActive;
    record.erase("deletedBy");
    record.erase("deletedAt");
}

}  // namespace ledgio
