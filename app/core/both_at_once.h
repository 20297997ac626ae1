#pragma once

#include <functional>

namespace ledgio {

// Runs `first` on this thread and `second` on a thread of its own meanwhile
// (here after it, when no thread is to be had), and waits for both; the
// first exception either throws is thrown again.
void bothAtOnce(const std::function<void()>& first, const std::function<void()>& second);

}  // namespace ledgio
