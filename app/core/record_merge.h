#pragma once

#include "core/json.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ledgio {

// Where the moves of a counted list written by one save are kept: by
// default this computer's own slot; a save that moves counts on behalf of
// one record of another list (the edit of a sale's lines) keeps them in
// that record's slot, stamped as that record's change, so that of two
// computers' edits of one record the moves of the version the join keeps
// are the ones counted.
struct MovesSlot
{
    std::string name;
    std::int64_t at = 0;  // microseconds since the epoch
    // What the slot holds once written, for each record of the counted list
    // it moves (by record key, on the count named): the value of the record
    // that moves it, set rather than added to (the copy of the slot here may
    // be another version's), also for records the written list does not
    // hold here yet (a sale of a product this computer has not taken).
    std::string count;
    std::map<std::string, std::int64_t> moved;
};

// Joins what two computers did to one stored value since they last agreed
// on it: the last copy both held (the base, absent when there is none),
// this computer's copy and the copy pulled from the other side.
//
// A list of records is always joined record by record, each record known
// by its key (see keyOf): its `id`, the list's natural key where its
// records carry no id, else its whole content. Keys compare as text, and a
// key held twice in one list names two records (the first and the second
// of that key).
// - a record added on either side is kept, in the list's own order (this
//   computer's order, the pulled side's new records beside the records they
//   follow there, or at the top);
// - absence never deletes: a record the pulled side lacks is kept, whatever
//   the base held, since the other computer may simply never have seen it;
//   a record leaves only when this computer removed it itself (it is in the
//   base, not here, and the pulled side left it as it was), or when the
//   list's removals (see Removal) name it;
// - a record changed on one side only takes that side's version; changed
//   on both, the fields changed on one side only take that side's value and
//   the fields changed on both take the version with the later change stamp
//   (`updatedAt`, `modifiedAt`, `lastEditedAt`, `deletedAt`), else the
//   pulled one; a side that deleted or trashed the record wins over a side
//   that only changed it, so a record never comes back from a delete;
// - counters (the fields the modules declare as counts, see CountedFields,
//   held as numbers) take both moves: base + this side's move + the other
//   side's move, unless the sum is beyond what a counter holds, when the
//   higher side's value stands.
// A whole number counted on from the base by both sides (a serial) takes
// the higher of the two. Any other value (a map, a text) is not joined: the
// caller keeps its whole-value rule.
class RecordMerge
{
public:
    // Names fields of a module's records that hold a count every computer
    // moves (units sold, a balance), in whatever list they stand. Each
    // module names its own from its registration, which start-up calls
    // before anything is joined; a field named again changes nothing.
    static void countFields(std::initializer_list<std::string_view> fields);
    // Whether a field is one that some module counts.
    static bool isCounted(std::string_view field);

    // A record key's last removal or return, on the service's clock: a
    // record removed for good leaves a removal beside its list, and a record
    // added again under that key later leaves a return. The later of the
    // two stands on every computer; at the same time the removal does.
    struct Removal
    {
        bool gone = true;
        std::int64_t at = 0;  // microseconds since the epoch
        bool operator==(const Removal&) const = default;
    };
    using Removals = std::unordered_map<std::string, Removal>;

    // What the other side changed in a list, as the join took it: each
    // record it added or whose fields it changed here, by key, with the
    // names of the fields taken from it (none for a record added).
    struct Received
    {
        std::string key;
        std::string label;  // what the record is called, for people
        std::vector<std::string> fields;
        bool added = false;
    };

    // A field whose value belongs with another field's: a record joined
    // field by field takes both from the same side (a sale's moved stock
    // goes with the lines that moved it).
    struct Tie
    {
        std::string_view field;
        std::string_view with;
    };

    // The joined list or number, as stored text; nothing when the value is
    // not of a kind that is joined. `naturalKey` names the field that keys
    // a record without an id; `removals` are the list's removals, joined
    // from both sides; `received`, when given, gets what the other side
    // changed; `tie`, when its field is named, keeps that field with the
    // field it goes with.
    static std::optional<std::string> merge(const std::optional<std::string>& base, std::string_view local,
                                            std::string_view pulled, std::string_view naturalKey = {},
                                            const Removals* removals = nullptr,
                                            std::vector<Received>* received = nullptr, Tie tie = {});

    // The same for stored texts of lists, giving the joined list as read, for
    // whatever follows the join to work on before its text is made once. A
    // base that is this side's text again is read once. Nothing when they
    // are not lists of records. `asPulled`, when given, tells whether the
    // joined list is the pulled list as read, record for record and in its
    // order (its text then reads as the pulled text does).
    static std::optional<Json> mergeListTexts(const std::optional<std::string>& base, std::string_view local,
                                              std::string_view pulled, std::string_view naturalKey = {},
                                              const Removals* removals = nullptr,
                                              std::vector<Received>* received = nullptr, Tie tie = {},
                                              bool* asPulled = nullptr);
    // A list joined from its records' texts: a record whose text is the same
    // on the sides it is compared with is never read, only the records that
    // differ are. `numbers`: the join's records' numbers in that field (see
    // numberedListOf), for the caller to settle.
    struct TextJoin
    {
        std::string text;  // the joined list's text; empty when it is the pulled text
        bool asPulled = false;
        std::vector<Received> received;
        // The records the join read (those it took from the other side or
        // joined), in the joined list's order.
        std::vector<Json> read;
        std::int64_t highestNumber = 0;  // of the records' numbers, 0 without any
        // The texts of the records of this side's and the pulled list, and
        // where each record of `text` stands in it (offset, length): for
        // what the join's writes compare, without cutting them again.
        std::vector<std::string_view> localRecords;
        std::vector<std::string_view> pulledRecords;
        std::vector<std::pair<std::size_t, std::size_t>> joinedAt;
    };
    // Joins as mergeListTexts does, by the records' texts. Nothing when a
    // text is not exactly its records joined, a record has no key of its own
    // (`naturalKey` or its id), a key is held twice in one list, a record
    // that has to be read does not read, or, with `numberField`, a record
    // taken from the other side leaves a number held by two records: the
    // join by value decides those. The base is let go of as soon as the
    // join needs it no more (emptied once the join is made): a copy of a
    // long list less is held while the joined text is made. With
    // `localIsBase`, the base is `local` itself, and `base` is not read.
    static std::optional<TextJoin> joinTexts(std::optional<std::string>& base, std::string_view local,
                                             std::string_view pulled, std::string_view naturalKey,
                                             const Removals* removals, Tie tie, std::string_view numberField = {},
                                             bool localIsBase = false);
    // The same on values already read: nothing when they are not lists of records.
    static std::optional<Json> mergeLists(const Json* base, const Json& local, const Json& pulled,
                                          std::string_view naturalKey = {}, const Removals* removals = nullptr,
                                          std::vector<Received>* received = nullptr, Tie tie = {});

    // The list without the records the removals name; nothing when it names
    // none of them, or the text is no list of records.
    static std::optional<std::string> withoutRemoved(std::string_view list, std::string_view naturalKey,
                                                     const Removals& removals);

    // Whether a stored text is a JSON list (its first mark is "[").
    static bool looksLikeList(std::string_view text);

    // The key of a record: its natural key's value when the list has one
    // and the record holds it, else its `id` (a number read as its text),
    // else a mark of its whole content. Empty for a value that is no record.
    static std::string keyOf(const Json& record, std::string_view naturalKey = {});

    // The removals a stored text holds: lenient, nothing for text of any
    // other shape.
    static Removals readRemovals(std::string_view text);
    // As stored: keys in order, each {"gone":…,"at":"…Z"}.
    static std::string writeRemovals(const Removals& removals);
    // Both sides' removals: the later of each key's.
    static Removals joinRemovals(const Removals& a, const Removals& b);
    // Whether the removals take `record` out of its list.
    static bool removedBy(const Removals& removals, const std::string& key);

    // The moves of the counts of a list (a product's units sold and bought),
    // kept beside it: for each record key and count, the count as it was
    // set (the record made here, or first moved here: the slot "~") and
    // each computer's net moves since then, in a slot of its own that only
    // that computer writes. Every slot carries the time it was written, and
    // of two copies of a slot the later stands, so the count (the set value
    // plus every computer's moves) comes out the same on every computer,
    // whichever copies of the list reached it, and a list sent without a
    // move can never take it away.
    struct Slot
    {
        Json value;
        std::int64_t at = 0;  // microseconds since the epoch
        bool operator==(const Slot& other) const { return at == other.at && value == other.value; }
    };
    static constexpr std::string_view kSetSlot = "~";
    using Slots = std::map<std::string, Slot, std::less<>>;
    using Moves = std::map<std::string, std::map<std::string, Slots, std::less<>>, std::less<>>;
    // Each record's counts, by record key (the first record of a key), in
    // the order of the counters asked for; null where it holds no number.
    using Counts = std::unordered_map<std::string, std::vector<Json>>;

    static Moves readMoves(std::string_view text);
    // As stored: {"key": {"sold": {"~": [5, at], "<computer>": [2, at]}}}.
    static std::string writeMoves(const Moves& moves);
    // Takes the later copy of each slot of `other`; whether any changed.
    static bool joinMoves(Moves& into, const Moves& other);
    // The count a record's slots give: nothing without a set value, or
    // beyond what a count holds.
    static std::optional<Json> countOf(const Slots& held);
    static Counts countsOf(std::size_t size, const std::function<const Json&(std::size_t)>& recordAt,
                           std::string_view naturalKey, std::span<const std::string_view> counters);
    // Notes this computer's moves (`slot`) from a list's counts as stored
    // to its counts as written: a record made, or moved here for the first
    // time, sets its count; a count that changed moves this computer's
    // slot. Whether the moves changed.
    static bool noteMoves(Moves& moves, const Counts& before, const Counts& after,
                          std::span<const std::string_view> counters, std::string_view slot, std::int64_t at);
    // Sets the slot `slot` of `count` to what a record of another list says
    // it moved (a sale's edits): `moved` by record key, 0 for a record that
    // holds the slot but `moved` no longer names. A slot changed is stamped
    // `at`, or just after the copy it replaces when that one is later.
    // Whether any changed.
    static bool setSlot(Moves& moves, std::string_view count, const std::string& slot,
                        const std::map<std::string, std::int64_t>& moved, std::int64_t at);
    // The list with every count its moves give; nothing when none differs
    // or the text is no list of records.
    static std::optional<std::string> withCounts(std::string_view list, std::string_view naturalKey,
                                                 std::span<const std::string_view> counters, const Moves& moves);

    // Two records of a list that hold the same whole number in `field` (two
    // sales numbered on two computers before either took the other's): the
    // one with the smaller key keeps it, every other one takes the next
    // number after the highest the list holds and `floor`, in the order of
    // their keys, so that every computer settles the clash the same way.
    // Settled where the list stands: whether a record was renumbered;
    // `highest` gets the highest number the list then holds.
    static bool settleNumbersIn(Json& list, std::string_view field, std::int64_t floor,
                                std::int64_t* highest = nullptr);

    // The same for serials kept as text with their number last
    // ("FA-2026-0012"), in groups of their own: the records whose
    // `kindField` names a group are numbered in it, every other record in
    // the group "". A record renumbered keeps its serial's text and takes
    // the next number after the highest of its group and its `floors`
    // entry, written with at least as many digits. `highest` gets each
    // group's highest number. Whether a record was renumbered.
    static bool settleSerialsIn(Json& list, std::string_view field, std::string_view kindField,
                                const std::map<std::string, std::int64_t>& floors,
                                std::map<std::string, std::int64_t>* highest = nullptr);
    // A map's text with each of `counters` (a whole number, as a number or
    // a text) at least what `other` holds; nothing when none is raised.
    static std::optional<std::string> withHigherCounters(std::string_view map, std::string_view other,
                                                         std::span<const std::string_view> counters);

    // The change stamp of a record: its latest `updatedAt`, `modifiedAt`,
    // `lastEditedAt` or `deletedAt`, as microseconds; nothing without one.
    static std::optional<std::int64_t> changeStamp(const Json& record);
};

}  // namespace ledgio
