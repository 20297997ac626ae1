#include "core/record_merge.h"

#include "core/date_time.h"
#include "core/json_list_text.h"
#include "core/number_text.h"
#include "core/record_snapshot.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace ledgio {

namespace {

constexpr std::string_view kCounters[] = {"sold", "quantity", "qty", "stock", "balance", "cashBalance"};
constexpr const char* kStamps[] = {"updatedAt", "modifiedAt", "lastEditedAt", "deletedAt"};

bool isCounter(std::string_view name)
{
    return std::find(std::begin(kCounters), std::end(kCounters), name) != std::end(kCounters);
}

// The position of each record of a list by its id; nothing when the value
// is not a list of maps that each carry a text id of their own.
using Index = std::unordered_map<std::string_view, std::size_t>;

std::optional<Index> indexOf(const Json& list)
{
    if (!list.is_array())
        return std::nullopt;
    Index index;
    index.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& record = list[i];
        if (!record.is_object())
            return std::nullopt;
        const auto id = record.find("id");
        if (id == record.end() || !id->is_string() || id->str().empty())
            return std::nullopt;
        if (!index.emplace(id->str(), i).second)
            return std::nullopt;
    }
    return index;
}

std::string_view idOf(const Json& record)
{
    return record.find("id")->str();
}

const Json* memberOf(const Json* record, std::string_view name)
{
    if (!record)
        return nullptr;
    const auto it = record->find(name);
    return it == record->end() ? nullptr : &*it;
}

bool sameMember(const Json* a, const Json* b)
{
    if (!a || !b)
        return a == b;
    return *a == *b;
}

std::string_view statusOf(const Json* record)
{
    const Json* status = memberOf(record, "status");
    return status && status->is_string() ? status->str() : std::string_view("active");
}

bool isGone(std::string_view status)
{
    return status == "deleted" || status == "trashed";
}

// Whether a side deleted or trashed the record since the base.
bool deletedSince(const Json& record, const Json* base)
{
    const std::string_view status = statusOf(&record);
    return isGone(status) && (!base || statusOf(base) != status);
}

// base + both moves, as an integer when all three are integers.
Json bothMoves(const Json& base, const Json& local, const Json& pulled)
{
    if (base.is_number_integer() && local.is_number_integer() && pulled.is_number_integer()) {
        const std::int64_t b = base.get<std::int64_t>();
        return Json(local.get<std::int64_t>() + pulled.get<std::int64_t>() - b);
    }
    const double b = base.get<double>();
    return Json(b + (local.get<double>() - b) + (pulled.get<double>() - b));
}

// One record held on both sides.
Json mergeRecord(const Json* base, const Json& local, const Json& pulled)
{
    if (base && pulled == *base)
        return local.share();
    if (base && local == *base)
        return pulled.share();
    // Without a base, the same record on both sides is one; with one, both
    // may have made the same move, which counts twice.
    if (!base && local == pulled)
        return local.share();

    // Changed on both sides: who wins the fields changed on both.
    const bool localDeleted = deletedSince(local, base);
    const bool pulledDeleted = deletedSince(pulled, base);
    bool localWins = false;
    if (localDeleted != pulledDeleted) {
        localWins = localDeleted;
    } else {
        const auto localStamp = RecordMerge::changeStamp(local);
        const auto pulledStamp = RecordMerge::changeStamp(pulled);
        localWins = localStamp && (!pulledStamp || *localStamp > *pulledStamp);
    }
    const Json& winner = localWins ? local : pulled;
    const Json& other = localWins ? pulled : local;
    Json merged = winner;
    if (!base)
        return merged;

    // Every field seen on any side, the winner's order first.
    std::vector<std::string> names;
    for (const auto& [name, value] : winner.items())
        names.emplace_back(name);
    for (const auto& [name, value] : other.items()) {
        if (!winner.contains(name))
            names.emplace_back(name);
    }
    for (const auto& [name, value] : base->items()) {
        if (!winner.contains(name) && !other.contains(name))
            names.emplace_back(name);
    }
    for (const std::string& name : names) {
        const Json* was = memberOf(base, name);
        const Json* here = memberOf(&local, name);
        const Json* there = memberOf(&pulled, name);
        if (isCounter(name) && was && here && there && was->is_number() && here->is_number() && there->is_number()) {
            merged[name] = bothMoves(*was, *here, *there);
            continue;
        }
        const bool hereChanged = !sameMember(here, was);
        const bool thereChanged = !sameMember(there, was);
        if (hereChanged == thereChanged)
            continue;  // the winner's value (or both the same)
        const Json* taken = hereChanged ? here : there;
        if (taken)
            merged[name] = *taken;
        else
            merged.erase(name);
    }
    return merged;
}

// A stored text read as a value: a long list on several threads.
std::optional<Json> readValue(std::string_view text)
{
    if (auto list = RecordSnapshot::readList(text))
        return Json(std::move(list->first));
    return parseJson(text);
}

bool looksLikeList(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '[';
}

std::optional<double> wholeNumber(std::string_view text)
{
    const auto number = parseNumber(text);
    if (!number || *number < 0 || std::trunc(*number) != *number)
        return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::int64_t> RecordMerge::changeStamp(const Json& record)
{
    std::optional<std::int64_t> latest;
    for (const char* name : kStamps) {
        const auto it = record.find(name);
        if (it == record.end() || !it->is_string())
            continue;
        const auto time = DateTime::parse(it->str());
        if (time && (!latest || time->microsSinceEpoch() > *latest))
            latest = time->microsSinceEpoch();
    }
    return latest;
}

namespace {

std::optional<std::vector<Json>> mergeRecords(const Json* base, const Json& local, const Json& pulled)
{
    const auto localIndex = indexOf(local);
    if (!localIndex)
        return std::nullopt;
    const auto pulledIndex = indexOf(pulled);
    if (!pulledIndex)
        return std::nullopt;
    std::optional<Index> baseIndex;
    if (base)
        baseIndex = indexOf(*base);
    auto baseRecord = [&](std::string_view id) -> const Json* {
        if (!baseIndex)
            return nullptr;
        const auto it = baseIndex->find(id);
        return it == baseIndex->end() ? nullptr : &(*base)[it->second];
    };

    // The pulled side's own records go after the record they follow there
    // (that this side holds too), or at the top.
    std::vector<std::size_t> atTop;
    std::unordered_map<std::size_t, std::vector<std::size_t>> following;
    std::optional<std::size_t> anchor;
    for (std::size_t j = 0; j < pulled.size(); ++j) {
        const std::string_view id = idOf(pulled[j]);
        if (const auto held = localIndex->find(id); held != localIndex->end()) {
            anchor = held->second;
            continue;
        }
        const Json* was = baseRecord(id);
        if (was && pulled[j] == *was)
            continue;  // removed here, left as it was there
        (anchor ? following[*anchor] : atTop).push_back(j);
    }

    std::vector<Json> merged;
    merged.reserve(local.size() + atTop.size() + following.size());
    for (std::size_t j : atTop)
        merged.push_back(pulled[j].share());
    for (std::size_t i = 0; i < local.size(); ++i) {
        const Json& record = local[i];
        const std::string_view id = idOf(record);
        const Json* was = baseRecord(id);
        if (const auto there = pulledIndex->find(id); there != pulledIndex->end())
            merged.push_back(mergeRecord(was, record, pulled[there->second]));
        else if (!was || record != *was)
            merged.push_back(record.share());  // added here, or changed here while removed there
        if (const auto after = following.find(i); after != following.end()) {
            for (std::size_t j : after->second)
                merged.push_back(pulled[j].share());
        }
    }
    return merged;
}

}  // namespace

std::optional<Json> RecordMerge::mergeLists(const Json* base, const Json& local, const Json& pulled)
{
    auto merged = mergeRecords(base, local, pulled);
    if (!merged)
        return std::nullopt;
    return Json(std::move(*merged));
}

std::optional<std::string> RecordMerge::merge(const std::optional<std::string>& base, std::string_view local,
                                              std::string_view pulled)
{
    if (looksLikeList(local) && looksLikeList(pulled)) {
        const auto localValue = readValue(local);
        const auto pulledValue = readValue(pulled);
        if (!localValue || !pulledValue)
            return std::nullopt;
        std::optional<Json> baseValue;
        if (base && looksLikeList(*base))
            baseValue = readValue(*base);
        const auto merged = mergeRecords(baseValue ? &*baseValue : nullptr, *localValue, *pulledValue);
        if (!merged)
            return std::nullopt;
        return dumpList(merged->data(), merged->size());
    }
    // A serial counted on by both sides goes on from the higher one.
    const auto here = wholeNumber(local);
    const auto there = wholeNumber(pulled);
    if (!here || !there || !base)
        return std::nullopt;
    const auto was = wholeNumber(*base);
    if (!was || *here < *was || *there < *was)
        return std::nullopt;
    return numberText(std::max(*here, *there));
}

}  // namespace ledgio
