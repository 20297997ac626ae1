#pragma once

#include "core/record_merge.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace MovesText

}  // namespace ledgio
