#pragma once

#include <cstddef>
#include <string>

namespace ledgio {

// A text of megabytes (a long list as stored or sent) touches thousands of
// fresh pages, and here a fresh page costs far more to touch than to fill.
// Room for such a text is asked of the system in large pages where it gives
// them.

// From this length on a text is long.
constexpr std::size_t kLongTextBytes = std::size_t(1) << 20;

// A text of `bytes` bytes, all zero, to be written over; held in large pages
// when it is long and the system gives them.
std::string roomForText(std::size_t bytes);

// Asks that the room of `bytes` bytes at `data`, made and not yet written,
// be held in large pages when it is long; a refusal leaves small pages.
void adviseLargePages(const char* data, std::size_t bytes);

}  // namespace ledgio
