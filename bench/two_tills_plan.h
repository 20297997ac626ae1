#pragma once

// What the two tills of the two-tills run agree on without talking: when each
// sells, drawn from one seed, and the products the first till makes.

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace ledgio::bench {

constexpr int kTillProducts = 12;
// Enough stock that no sale of the run is ever refused for want of it.
constexpr int kTillStock = 100000;

inline QString tillProductName(int index)
{
    return QStringLiteral("Till product %1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// The moments (milliseconds since the epoch) at which each till sells: every
// 2 to 8 seconds from `start` until `end`. Now and then the second till's
// next sale is put in the very second of one of the first till's, so that
// both number a sale before either has taken the other's.
struct SaleTimes
{
    std::vector<std::int64_t> first;
    std::vector<std::int64_t> second;
};

inline SaleTimes saleTimes(std::uint32_t seed, std::int64_t start, std::int64_t end)
{
    std::mt19937 random(seed);
    auto gap = [&random] { return std::uniform_int_distribution<std::int64_t>(2000, 8000)(random); };
    SaleTimes times;
    for (std::int64_t at = start + gap(); at < end; at += gap())
        times.first.push_back(at);
    std::int64_t previous = start;
    for (;;) {
        std::int64_t at = previous + gap();
        // One time in four, the first till's sale that falls in this gap, if any.
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            for (const std::int64_t other : times.first) {
                if (other >= previous + 2000 && other <= previous + 8000) {
                    at = other + std::uniform_int_distribution<std::int64_t>(0, 300)(random);
                    break;
                }
            }
        }
        if (at >= end)
            break;
        times.second.push_back(at);
        previous = at;
    }
    return times;
}

}  // namespace ledgio::bench
