#pragma once

#include "core/json.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgio {

// What reading and writing long lists share: a list's text is cut at its
// elements, which are read on several threads.

// The [begin, end) offsets of each element of a text that is one list
// nesting no deeper than `limit`, blanks around an element included;
// nothing for any other text, which is left to parseJson to judge.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> listElements(std::string_view text, int limit);

// A list of at least `fewest` elements read element by element on several
// threads: the same value the plain reader gives, or nothing when the text is
// not one listElements cuts or an element does not read. parseJson reads long
// texts with it.
std::optional<Json> parseListElements(std::string_view text, std::size_t fewest);

// Runs `work(part)` for parts 0..parts-1 on as many threads as there are
// cores but one (left to the interface), this one included, and waits for
// all of them. The first exception
// thrown by any part stops the parts not yet begun and is thrown again here.
void inParts(std::size_t parts, const std::function<void(std::size_t)>& work);

// The compact text of a list of `count` values, as dumpJson writes it; a
// long list is written on several threads.
std::string dumpList(const Json* elements, std::size_t count);

}  // namespace ledgio
