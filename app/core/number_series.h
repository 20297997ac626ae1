#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

// Numbers that several computers give to the records of one list (the
// shop's invoice numbers) without asking each other first: each computer
// gives the numbers of a block it claimed for itself (a hundred at a time),
// and publishes its claims in an entry of its own that only it writes. A
// claim starts after every number and every claim the computer knows of, so
// two computers online, which learn each other's claims within seconds,
// never give the same number. Two computers that claimed the same numbers
// before either saw the other's claim settle it the same way on both: the
// earlier claim keeps them (at the same moment, the computer whose name
// comes first), the other moves on to a block of its own. A number already
// given from a block that was lost is settled by the list itself.
class NumberSeries
{
public:
    static constexpr std::int64_t kBlockSize = 100;
    // A new block is claimed while this many numbers of the last are left,
    // so that others learn of it long before it is used.
    static constexpr std::int64_t kClaimAhead = 20;

    struct Block
    {
        std::int64_t from = 0;
        std::int64_t to = 0;         // the last number of the block
        std::int64_t claimedAt = 0;  // microseconds, on the service's clock
        bool operator==(const Block&) const = default;
    };
    // One computer's claims: its blocks in the order claimed, and the first
    // number it has not given yet.
    struct Claim
    {
        std::vector<Block> blocks;
        std::int64_t next = 0;
        bool operator==(const Claim&) const = default;
    };
    using Others = std::map<std::string, Claim, std::less<>>;

    // Lenient: nothing for a text of any other shape.
    static std::optional<Claim> read(std::string_view text);
    // {"next":N,"blocks":[{"from":…,"to":…,"claimed":"…Z"}]}
    static std::string write(const Claim& claim);

    // Whether another computer's claim takes the block from `device`.
    static bool lost(const Block& block, std::string_view device, const Others& others);
    // The highest number that any of the claims reaches (0 for none).
    static std::int64_t highestClaimed(const Claim& mine, const Others& others);

    // Drops the blocks that were lost or are used up, and claims a block
    // when none has a number left, or ahead of need. `given` is the highest
    // number the list is known to hold. Whether the claim changed.
    static bool settle(Claim& mine, std::string_view device, const Others& others, std::int64_t given,
                       std::int64_t now);
    // The next number of this computer's series, after settling.
    static std::int64_t take(Claim& mine, std::string_view device, const Others& others, std::int64_t given,
                             std::int64_t now);
};

}  // namespace ledgio
