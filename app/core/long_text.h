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

// The pages letGoOfRead gives back: a text shorter than this gives none.
constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

// Tells the system that the text of `bytes` bytes at `data` is read and
// will not be read again (it is let go of as soon as it is written
// elsewhere): its whole large pages are given back at once, and read as
// zeros should they be. Answers how many bytes from `data` that reaches, so
// that the next call can go on from there; nothing given back, 0.
std::size_t letGoOfRead(const char* data, std::size_t bytes);

}  // namespace ledgio
