#pragma once

#include "core/json.h"

#include <string>

namespace ledgio {

class DateTime;

// Record identifiers and the audit keys that tell whether a record is
// active, was edited, or was moved to the trash or deleted, by whom and when.
// Every operation works on a record in place; keys a record did not have are
// added at its end, keys it had keep their place.
class Audit
{
public:
    static constexpr char kActive[] = "active";
    static constexpr char kModified[] = "modified";
    static constexpr char kTrashed[] = "trashed";
    static constexpr char kDeleted[] = "deleted";

    // Microseconds since the epoch, "_", and a running counter of the process.
    static std::string newId();
    // The microseconds since the epoch of `now`, moved on past the last one
    // given in this run so that two records never share one: the id of the
    // cash register's records.
    static std::string newMicrosId(const DateTime& now);
    // The record's `id` when it is a non-empty text; otherwise a new one, written to `id`.
    static std::string ensureId(Record& record);

    static std::string statusOf(const Record& record);
    static bool isTrashed(const Record& record);
    static bool isDeleted(const Record& record);
    static bool isModified(const Record& record);

    static void stampModified(Record& record, const std::string& actor);
    static void stampDeleted(Record& record, const std::string& actor, const std::string& status = kTrashed);
    static void restore(Record& record);
};

}  // namespace ledgio
