#pragma once

#include "core/record_merge.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

// The stored text of a list's moves (RecordMerge::writeMoves), changed in
// place: a save that moves the counts of a few records of a long list
// reads and writes the moves of those records alone, and leaves the text
// of every other record as it is, rather than reading and writing the
// moves of the whole list.
namespace MovesText {

struct Noted
{
    bool changed = false;
    std::string text;  // the whole text with the moves noted; empty when nothing changed
};

// RecordMerge::noteMoves on the moves `stored` holds, touching only the
// records whose counts differ between `before` and `after`. Nothing when
// the text is not one the moves' writer makes (one map, its records each
// once and in order): it is then read and written whole.
std::optional<Noted> noteMoves(std::string_view stored, const RecordMerge::Counts& before,
                               const RecordMerge::Counts& after, std::span<const std::string_view> counters,
                               std::string_view slot, std::int64_t at);

// One slot of a count set to what a record of another list says it moved
// (RecordMerge::setSlot): `moved` by record key.
struct SlotToSet
{
    std::string name;
    std::map<std::string, std::int64_t> moved;
    std::int64_t at = 0;
};

struct SlotsSet
{
    bool changed = false;
    std::string text;           // the whole text with the slots set; empty when nothing changed
    RecordMerge::Moves touched;  // every move of the records the slots touched, as they now stand
};

// RecordMerge::setSlot of each slot in turn on the moves `stored` holds,
// reading and writing only the records that hold one of the slots or are
// named by one. Nothing when the text is not one the moves' writer makes,
// or a slot's name is one the writer would escape: it is then read and
// written whole.
std::optional<SlotsSet> setSlots(std::string_view stored, std::string_view count, const std::vector<SlotToSet>& toSet);

}  // namespace MovesText

}  // namespace ledgio
