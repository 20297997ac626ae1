/*
 * Builds long strings in large pages and gives such pages back once read, using Linux memory
 * advice; elsewhere the advice does nothing.
 */
#include "core/long_text.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ledgio {

// Only whole large pages inside the room can be held so.
void adviseLargePages([[maybe_unused]] const char* data, [[maybe_unused]] std::size_t bytes)
{
    if (bytes < kLongTextBytes)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down: 4 MiB starting at address 3 MiB gives 4 to 6 MiB, one
    // whole page.
    const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (start + bytes) & ~(kLargePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a refusal leaves small pages
#endif
}

std::size_t letGoOfRead([[maybe_unused]] const char* data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    constexpr std::uintptr_t kLargePage = kLargePageBytes;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (start + bytes) & ~(kLargePage - 1);
    // Rounding inward spares neighbouring data, which this call would discard too. The answer
    // counts from `data`, including the unreleased bytes before `from`.
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0)
        return std::size_t(to - start);
#endif
    return 0;
}

std::string roomForText(std::size_t bytes)
{
    std::string text;
    if (bytes >= kLongTextBytes) {
        // Reserving first lets the advice come before resize touches the pages by zeroing them;
        // resize then stays within this room.
        text.reserve(bytes);
        adviseLargePages(text.data(), bytes);
    }
    text.resize(bytes);
    return text;
}

}  // namespace ledgio
