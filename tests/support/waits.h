#pragma once

#include <QTest>

#include <functional>

namespace ledgio::test {

// How long a test watches for something that must not happen.
inline constexpr int kQuietMs = 300;

// A bounded wait for something that must not happen, where no signal or
// state shows that its moment has passed: true when `happened` stayed false
// for `ms`. Wherever such a signal or state exists, wait for that instead.
inline bool neverWithin(const std::function<bool()>& happened, int ms = kQuietMs)
{
    return !QTest::qWaitFor(happened, ms);
}

}  // namespace ledgio::test
