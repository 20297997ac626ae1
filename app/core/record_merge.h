#pragma once

#include "core/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace ledgio {

// Joins what two computers did to one stored value since they last agreed
// on it: the last copy both held (the base, absent when there is none),
// this computer's copy and the copy pulled from the other side.
//
// A list of records that each carry a text `id` is joined record by record:
// - a record added on either side is kept, in the list's own order (this
//   computer's order, the pulled side's new records beside the records they
//   follow there, or at the top);
// - a record changed on one side only takes that side's version; changed
//   on both, the fields changed on one side only take that side's value and
//   the fields changed on both take the version with the later change stamp
//   (`updatedAt`, `modifiedAt`, `lastEditedAt`, `deletedAt`), else the
//   pulled one; a side that deleted or trashed the record wins over a side
//   that only changed it, so a record never comes back from a delete;
// - counters (`sold`, `quantity`, `qty`, `stock`, `balance`, `cashBalance`
//   held as numbers) take both moves: base + this side's move + the other
//   side's move;
// - a record leaves only when a side removed it from the base and the other
//   side did not change it; being absent from a side that never had it is
//   no removal.
// A whole number counted on from the base by both sides (a serial) takes
// the higher of the two. Any other value (a map, a text, a list whose
// records lack ids) is not joined: the caller keeps its whole-value rule.
class RecordMerge
{
public:
    // The joined list or number, as stored text; nothing when the value is
    // not of a kind that is joined.
    static std::optional<std::string> merge(const std::optional<std::string>& base, std::string_view local,
                                            std::string_view pulled);

    // The same on values already read: nothing when they are not lists of
    // records with ids.
    static std::optional<Json> mergeLists(const Json* base, const Json& local, const Json& pulled);

    // The change stamp of a record: its latest `updatedAt`, `modifiedAt`,
    // `lastEditedAt` or `deletedAt`, as microseconds; nothing without one.
    static std::optional<std::int64_t> changeStamp(const Json& record);
};

}  // namespace ledgio
