#include "core/number_series.h"

#include "core/json.h"

#include <algorithm>

namespace ledgio {

namespace {

// Claims stop well short of what a counter holds; a list numbered that far
// is refused by the counter itself.
constexpr std::int64_t kLastNumber = std::int64_t(1) << 52;

std::optional<std::int64_t> wholeIn(const Json& record, const char* name)
{
    const Json& value = record.value(name, Json());
    if (!value.is_number_integer())
        return std::nullopt;
    const std::int64_t number = value.get<std::int64_t>();
    if (number < 0 || number > kLastNumber)
        return std::nullopt;
    return number;
}

bool overlap(const NumberSeries::Block& a, const NumberSeries::Block& b)
{
    return a.from <= b.to && b.from <= a.to;
}

// The first block that still has a number to give.
const NumberSeries::Block* withRoom(const NumberSeries::Claim& claim)
{
    for (const NumberSeries::Block& block : claim.blocks) {
        if (block.to >= claim.next)
            return &block;
    }
    return nullptr;
}

void claimAfter(NumberSeries::Claim& mine, const NumberSeries::Others& others, std::int64_t given, std::int64_t now)
{
    const std::int64_t from = std::max(given, NumberSeries::highestClaimed(mine, others)) + 1;
    if (from + NumberSeries::kBlockSize > kLastNumber)
        return;  // the counter refuses to go on
    mine.blocks.push_back({from, from + NumberSeries::kBlockSize - 1, now});
}

}  // namespace

std::optional<NumberSeries::Claim> NumberSeries::read(std::string_view text)
{
    const auto value = parseJson(text);
    if (!value || !value->is_object())
        return std::nullopt;
    Claim claim;
    claim.next = wholeIn(*value, "next").value_or(0);
    const Json& blocks = value->value("blocks", Json());
    if (blocks.is_array()) {
        for (const Json& block : blocks) {
            if (!block.is_object())
                continue;
            const auto from = wholeIn(block, "from");
            const auto to = wholeIn(block, "to");
            const Json& claimed = block.value("claimed", Json());
            if (!from || !to || *to < *from || !claimed.is_number_integer())
                continue;
            claim.blocks.push_back({*from, *to, claimed.get<std::int64_t>()});
        }
    }
    return claim;
}

std::string NumberSeries::write(const Claim& claim)
{
    Json value = Json::object();
    value["next"] = Json(claim.next);
    Json blocks = Json::array();
    for (const Block& block : claim.blocks) {
        Json written = Json::object();
        written["from"] = Json(block.from);
        written["to"] = Json(block.to);
        written["claimed"] = Json(block.claimedAt);
        blocks.push_back(std::move(written));
    }
    value["blocks"] = std::move(blocks);
    return dumpJson(value);
}

bool NumberSeries::lost(const Block& block, std::string_view device, const Others& others)
{
    for (const auto& [name, claim] : others) {
        if (name == device)
            continue;
        for (const Block& theirs : claim.blocks) {
            if (overlap(block, theirs)
                && (theirs.claimedAt < block.claimedAt || (theirs.claimedAt == block.claimedAt && name < device)))
                return true;
        }
    }
    return false;
}

std::int64_t NumberSeries::highestClaimed(const Claim& mine, const Others& others)
{
    std::int64_t highest = 0;
    for (const Block& block : mine.blocks)
        highest = std::max(highest, block.to);
    for (const auto& [name, claim] : others) {
        for (const Block& block : claim.blocks)
            highest = std::max(highest, block.to);
    }
    return highest;
}

bool NumberSeries::settle(Claim& mine, std::string_view device, const Others& others, std::int64_t given,
                          std::int64_t now)
{
    const Claim before = mine;
    // A block lost to an earlier claim gives nothing more; a used-up block
    // is forgotten once a later one follows it (the last stays, so that
    // others keep claiming after it).
    std::erase_if(mine.blocks, [&](const Block& block) { return lost(block, device, others); });
    while (mine.blocks.size() > 1 && mine.blocks.front().to < mine.next)
        mine.blocks.erase(mine.blocks.begin());
    const Block* room = withRoom(mine);
    // Numbers of this computer's own block that the list already holds (a
    // copy of the claims older than the list, from a backup) are not given
    // again.
    if (room && given >= mine.next && given >= room->from && given <= room->to) {
        mine.next = given + 1;
        room = withRoom(mine);
    }
    if (!room) {
        claimAfter(mine, others, given, now);
    } else if (room == &mine.blocks.back() && room->to - std::max(mine.next, room->from) + 1 <= kClaimAhead) {
        claimAfter(mine, others, given, now);
    }
    if (mine.blocks.size() > 1 && mine.blocks.front().to < mine.next)
        mine.blocks.erase(mine.blocks.begin());
    return !(mine == before);
}

std::int64_t NumberSeries::take(Claim& mine, std::string_view device, const Others& others, std::int64_t given,
                                std::int64_t now)
{
    settle(mine, device, others, given, now);
    const Block* room = withRoom(mine);
    if (!room)
        return 0;  // nothing left to claim: the counter refuses
    const std::int64_t number = std::max(mine.next, room->from);
    mine.next = number + 1;
    settle(mine, device, others, std::max(given, number), now);
    return number;
}

}  // namespace ledgio
