#pragma once

// What the fuzz targets share: a check that stops the run with the input that
// broke it, and the depth of a value.
#include "core/json.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgio::fuzz {

// A target's check: `check(holds, what, text)` stops the run when `holds` is
// false, saying what differs and showing the start of the input.
struct Check
{
    const char* differs;  // what the target compares, as a failure says it

    [[noreturn]] void fail(const char* what, std::string_view text) const
    {
        std::fprintf(stderr, "%s: %s\ninput (%zu bytes): %.*s\n", differs, what, text.size(),
                     int(std::min<std::size_t>(text.size(), 400)), text.data());
        std::abort();
    }

    void operator()(bool holds, const char* what, std::string_view text) const
    {
        if (!holds)
            fail(what, text);
    }
};

// The deepest nesting of lists and maps in the value, walked without recursion.
inline std::size_t depthOf(const Json& value)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const Json*, std::size_t>> left{{&value, 1}};
    while (!left.empty()) {
        const auto [at, depth] = left.back();
        left.pop_back();
        if (!at->is_structured())
            continue;
        deepest = std::max(deepest, depth);
        for (const Json& item : *at)
            left.push_back({&item, depth + 1});
    }
    return deepest;
}

}  // namespace ledgio::fuzz
