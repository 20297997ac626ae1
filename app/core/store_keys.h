#pragma once

#include "core/record_merge.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ledgio {

// Every key the three stores hold and the kind of value each holds, so that
// a value that comes from outside (a backup) can be checked before it
// replaces anything. A key that is not here is one no part of Ledgio reads
// or writes.
namespace StoreKeys {

enum class Kind {
    Records,  // a list of records (JSON objects)
    Map,      // one JSON object
    Number,   // a number as decimal text
    Base64,   // base64 text, "" for none (the profile image)
    AnyJson,  // older copies nothing reads: any JSON text
};

// The kind of value `key` holds in the store `storeName`, or nothing for a
// key that store does not know.
std::optional<Kind> kindOf(std::string_view storeName, std::string_view key);

// The field that keys a record of the list `key` of `storeName` when the
// records carry no id of their own (a product by its name); "" when the
// list has none and a record without an id is known by its content.
std::string_view naturalKeyOf(std::string_view storeName, std::string_view key);

// A list whose records carry a number that must stay unique across the
// computers (a sale's invoice number), and the counter it is drawn from.
struct NumberedList
{
    std::string_view field;
    std::string_view counter;
};
std::optional<NumberedList> numberedListOf(std::string_view storeName, std::string_view key);

// A list whose records keep in a field the moves their edits made to the
// counts of another list (a sale's lines changed after it was saved): each
// record's moves are kept in a slot of the counted list's moves named by
// the prefix and the record's key, and follow the record as the join
// leaves it.
struct MovingList
{
    std::string_view field;
    std::string_view lines;  // the record's field whose changes made the moves
    std::string_view countedList;
    std::string_view count;
    std::string_view slotPrefix;
};
std::optional<MovingList> movingListOf(std::string_view storeName, std::string_view key);
// How a join keeps such a list's moves with the lines that made them (no
// tie for any other list).
RecordMerge::Tie tieOf(std::string_view storeName, std::string_view key);

// The numbers of such a list are given by each computer from blocks of its
// own (see NumberSeries), published under the counter's key, ".series." and
// the computer's name: an entry that only that computer writes.
constexpr std::string_view kSeriesInfix = ".series.";
// Whether `counter` of the store is given in series; the key under which
// `computer` publishes its claims.
bool givenInSeries(std::string_view storeName, std::string_view counter);
std::string seriesKeyOf(std::string_view counter, std::string_view computer);
// The counter and the computer of a series key.
std::optional<std::pair<std::string_view, std::string_view>> seriesOf(std::string_view storeName, std::string_view key);

// A list whose records carry a serial as text with its number last
// ("FA-2026-0012"), drawn from counters kept in a map entry of the same
// store (each counter holding the next number to give), one counter per kind
// of record: the kind named in `kindField`, or, for every other kind, the
// counter of the kind "".
struct SerialCounter
{
    std::string_view kind;
    std::string_view counter;
};
struct SerialList
{
    std::string_view field;
    std::string_view kindField;
    std::string_view counterMap;
    std::span<const SerialCounter> counters;
};
std::optional<SerialList> serialListOf(std::string_view storeName, std::string_view key);
// The counters a map entry keeps (the next serial of a kind): whichever
// copy of the map stands, each of them keeps the higher of the two, so that
// a number is never given twice.
std::span<const std::string_view> mapCountersOf(std::string_view storeName, std::string_view key);
// Beside each list of records, the record keys removed from it for good,
// kept and synced like any entry (see RecordMerge::Removal).
constexpr std::string_view kRemovalsSuffix = ".removed";
std::string removalsKeyOf(std::string_view listKey);
// The list a removals key belongs to, or nothing for any other key.
std::optional<std::string_view> listOfRemovals(std::string_view key);

// Lists whose records hold counts that every computer moves (a product's
// units sold and units bought), and those counts' fields; none for any
// other list. Beside each such list, the moves each computer made (see
// RecordMerge::Moves), so that a count never loses a move to a list sent
// without it.
std::span<const std::string_view> countersOf(std::string_view storeName, std::string_view key);
constexpr std::string_view kMovesSuffix = ".moves";
std::string movesKeyOf(std::string_view listKey);
// The list a moves key belongs to, or nothing for any other key.
std::optional<std::string_view> listOfMoves(std::string_view key);
// Whether a key is kept beside a list (its removals, its moves, or a
// computer's series of its numbers): a restore keeps it as it stands.
bool besideList(std::string_view key);
// Whether `data` reads as a value of that kind. A text that carries nothing
// ("", "[]" or "{}") reads as an empty list or map.
bool holds(Kind kind, std::string_view data);

}  // namespace StoreKeys

}  // namespace ledgio
