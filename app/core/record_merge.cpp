#include "core/record_merge.h"

#include <set>

#include "core/both_at_once.h"
#include "core/date_time.h"
#include "core/local_db.h"
#include "core/json_list_text.h"
#include "core/list_rows.h"
#include "core/number_text.h"
#include "core/record_snapshot.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ledgio {

namespace {

// The counted fields the modules named. Filled at start-up, before any
// join runs; only read after.
std::vector<std::string>& countedFields()
{
    static std::vector<std::string> fields;
    return fields;
}

constexpr const char* kStamps[] = {"updatedAt", "modifiedAt", "lastEditedAt", "deletedAt"};

bool isCounter(std::string_view name)
{
    return RecordMerge::isCounted(name);
}

// An unsigned number no signed count can hold.
bool beyondSigned(const Json& value)
{
    return value.is_number_unsigned()
           && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max());
}

// The records of a list by key, a key held twice told apart by its turn
// ("key", "key\x1f1", …); nothing when the value is not a list of maps.
struct Keyed
{
    std::vector<std::string> keys;
    std::unordered_map<std::string_view, std::size_t> index;
};

constexpr char kTurnMark = '\x1f';

// Below this many records the keys are worked out on this thread alone.
constexpr std::size_t kKeysInParts = 4096;

std::optional<Keyed> keyedOf(const Json& list, std::string_view naturalKey)
{
    if (!list.is_array())
        return std::nullopt;
    const std::size_t size = list.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (!list[i].is_object())
            return std::nullopt;
    }
    Keyed keyed;
    keyed.keys.resize(size);
    if (size < kKeysInParts) {
        for (std::size_t i = 0; i < size; ++i)
            keyed.keys[i] = RecordMerge::keyOf(list[i], naturalKey);
    } else {
        const std::size_t parts = (size + kKeysInParts - 1) / kKeysInParts;
        inParts(parts, [&](std::size_t part) {
            const std::size_t end = std::min(size, (part + 1) * kKeysInParts);
            for (std::size_t i = part * kKeysInParts; i < end; ++i)
                keyed.keys[i] = RecordMerge::keyOf(list[i], naturalKey);
        });
    }
    // Most often every key is held once: each is its own.
    keyed.index.reserve(size);
    bool once = true;
    for (std::size_t i = 0; i < size && once; ++i)
        once = keyed.index.emplace(keyed.keys[i], i).second;
    if (once)
        return keyed;
    // A key held twice: its turns are told apart.
    keyed.index.clear();
    std::unordered_map<std::string, std::size_t> turns;
    for (std::string& key : keyed.keys) {
        const std::size_t turn = turns[key]++;
        if (turn > 0)
            key += kTurnMark + std::to_string(turn);
    }
    for (std::size_t i = 0; i < size; ++i)
        keyed.index.emplace(keyed.keys[i], i);
    return keyed;
}

// The key a turn of it stands for.
std::string_view plainKey(std::string_view key)
{
    const auto mark = key.find(kTurnMark);
    return mark == std::string_view::npos ? key : key.substr(0, mark);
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

// base + both moves, as an integer when all three are integers; nothing
// when the sum is beyond what a counter holds.
std::optional<Json> bothMoves(const Json& base, const Json& local, const Json& pulled)
{
    if (beyondSigned(base) || beyondSigned(local) || beyondSigned(pulled))
        return std::nullopt;
    if (base.is_number_integer() && local.is_number_integer() && pulled.is_number_integer()) {
        const std::int64_t b = base.get<std::int64_t>();
        std::int64_t sum = 0;
        std::int64_t result = 0;
        if (__builtin_add_overflow(local.get<std::int64_t>(), pulled.get<std::int64_t>(), &sum)
            || __builtin_sub_overflow(sum, b, &result))
            return std::nullopt;
        return Json(result);
    }
    const double b = base.get<double>();
    const double result = b + (local.get<double>() - b) + (pulled.get<double>() - b);
    if (!std::isfinite(result))
        return std::nullopt;
    return Json(result);
}

// One record held on both sides.
Json mergeRecord(const Json* base, const Json& local, const Json& pulled, RecordMerge::Tie tie)
{
    if (base && pulled == *base)
        return local.share();
    if (base && local == *base) {
        // A copy stamped before the version both held (or never stamped,
        // when that version was: every edit stamps) is no change of the
        // other side but an older copy the service kept over a newer one
        // (two sends that crossed): the version both held stands.
        const auto pulledStamp = RecordMerge::changeStamp(pulled);
        const auto baseStamp = RecordMerge::changeStamp(*base);
        if (baseStamp && (!pulledStamp || *pulledStamp < *baseStamp) && !deletedSince(pulled, base))
            return local.share();
        return pulled.share();
    }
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
    // The side whose value of a field the join keeps.
    const auto keptSide = [&](std::string_view name) -> const Json& {
        const Json* was = memberOf(base, name);
        const bool hereChanged = !sameMember(memberOf(&local, name), was);
        const bool thereChanged = !sameMember(memberOf(&pulled, name), was);
        if (hereChanged == thereChanged)
            return winner;
        return hereChanged ? local : pulled;
    };
    for (const std::string& name : names) {
        if (!tie.field.empty() && name == tie.field)
            continue;  // taken with the field it goes with, below
        const Json* was = memberOf(base, name);
        const Json* here = memberOf(&local, name);
        const Json* there = memberOf(&pulled, name);
        if (isCounter(name) && was && here && there && was->is_number() && here->is_number() && there->is_number()) {
            if (auto sum = bothMoves(*was, *here, *there))
                merged[name] = std::move(*sum);
            else  // beyond what a counter holds: the higher side stands, never wrapped
                merged[name] = here->get<double>() >= there->get<double>() ? *here : *there;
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
    if (!tie.field.empty()) {
        if (const Json* taken = memberOf(&keptSide(tie.with), tie.field))
            merged[tie.field] = *taken;
        else
            merged.erase(tie.field);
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


// A pulled list of at least this many records is read beside this side's.
constexpr std::size_t kReadBeside = 2048;

// The pulled list read beside this side's list as read: a record whose text
// is, byte for byte, one of this side's is that record, shared, not read
// again; only the others are read, on several threads. Most of a long list
// pulled is what this side holds. Nothing when either text is not one list
// cut into records, or a record does not read: the plain reader decides.
std::optional<Json> readBeside(std::string_view pulled, std::string_view local, const Json& localValue)
{
    if (!localValue.is_array() || localValue.size() < kReadBeside)
        return std::nullopt;
    std::optional<std::vector<ListElement>> localCut, pulledCut;
    bothAtOnce([&] { localCut = listElements(local, kMaxJsonDepth); },
               [&] { pulledCut = listElements(pulled, kMaxJsonDepth); });
    if (!localCut || !pulledCut || localCut->size() != localValue.size())
        return std::nullopt;
    const auto textOf = [](std::string_view text, const ListElement& element) {
        return text.substr(element.first, element.second - element.first);
    };
    std::unordered_map<std::string_view, std::size_t> held;
    held.reserve(localCut->size());
    for (std::size_t i = 0; i < localCut->size(); ++i)
        held.emplace(textOf(local, (*localCut)[i]), i);
    std::vector<Json> records(pulledCut->size());
    std::vector<std::size_t> toRead;
    for (std::size_t j = 0; j < pulledCut->size(); ++j) {
        if (const auto it = held.find(textOf(pulled, (*pulledCut)[j])); it != held.end())
            records[j] = localValue[it->second].share();
        else
            toRead.push_back(j);
    }
    std::atomic<bool> readable{true};
    constexpr std::size_t kPart = 256;
    inParts((toRead.size() + kPart - 1) / kPart, [&](std::size_t part) {
        const std::size_t end = std::min(toRead.size(), (part + 1) * kPart);
        for (std::size_t k = part * kPart; k < end && readable.load(std::memory_order_relaxed); ++k) {
            Json read = readListElement(textOf(pulled, (*pulledCut)[toRead[k]]));
            if (read.is_discarded())
                readable.store(false, std::memory_order_relaxed);
            else
                records[toRead[k]] = std::move(read);
        }
    });
    if (!readable.load())
        return std::nullopt;
    return Json(std::move(records));
}

std::optional<double> wholeNumber(std::string_view text)
{
    const auto number = parseNumber(text);
    if (!number || *number < 0 || std::trunc(*number) != *number)
        return std::nullopt;
    return number;
}

}  // namespace

void RecordMerge::countFields(std::initializer_list<std::string_view> fields)
{
    std::vector<std::string>& counted = countedFields();
    for (std::string_view field : fields) {
        if (std::find(counted.begin(), counted.end(), field) == counted.end())
            counted.emplace_back(field);
    }
}

bool RecordMerge::isCounted(std::string_view field)
{
    const std::vector<std::string>& counted = countedFields();
    return std::find(counted.begin(), counted.end(), field) != counted.end();
}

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

// The names of the fields in which two versions of a record differ.
std::vector<std::string> changedFields(const Json& from, const Json& to)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : to.items()) {
        const auto was = from.find(name);
        if (was == from.end() || !(*was == value))
            names.emplace_back(name);
    }
    for (const auto& [name, value] : from.items()) {
        if (!to.contains(name))
            names.emplace_back(name);
    }
    return names;
}

// What a record is called for people: its name or title, else its key.
std::string labelOf(const Json& record, std::string_view key)
{
    for (const char* field : {"name", "title", "customerName", "personName", "description", "supplier"}) {
        const auto it = record.find(field);
        if (it != record.end() && it->is_string() && !it->str().empty())
            return std::string(it->str());
    }
    return std::string(key);
}

void observeStamp(const Json& record)
{
    if (const auto stamp = RecordMerge::changeStamp(record))
        Clock::observe(DateTime::fromMicros(*stamp));
}

// `asPulled`, when given, tells whether the joined list is the pulled one,
// record for record and in its order.
std::optional<std::vector<Json>> mergeRecords(const Json* base, const Json& local, const Json& pulled,
                                              std::string_view naturalKey, const RecordMerge::Removals* removals,
                                              std::vector<RecordMerge::Received>* received, RecordMerge::Tie tie,
                                              bool* asPulled = nullptr)
{
    std::optional<Keyed> localKeys, pulledKeys;
    bothAtOnce([&] { localKeys = keyedOf(local, naturalKey); }, [&] { pulledKeys = keyedOf(pulled, naturalKey); });
    if (!localKeys || !pulledKeys)
        return std::nullopt;
    // Most often the base is this side's list itself, keyed already.
    std::optional<Keyed> baseRead;
    const Keyed* baseKeys = nullptr;
    if (base == &local) {
        baseKeys = &*localKeys;
    } else if (base) {
        baseRead = keyedOf(*base, naturalKey);
        baseKeys = baseRead ? &*baseRead : nullptr;
    }
    auto baseRecord = [&](std::string_view key) -> const Json* {
        if (!baseKeys)
            return nullptr;
        const auto it = baseKeys->index.find(key);
        return it == baseKeys->index.end() ? nullptr : &(*base)[it->second];
    };
    const auto removed = [&](const std::string& key) {
        return removals && RecordMerge::removedBy(*removals, std::string(plainKey(key)));
    };

    // The pulled side's own records go after the record they follow there
    // (that this side holds too), or at the top.
    std::vector<std::size_t> atTop;
    std::unordered_map<std::size_t, std::vector<std::size_t>> following;
    std::optional<std::size_t> anchor;
    for (std::size_t j = 0; j < pulled.size(); ++j) {
        const std::string& key = pulledKeys->keys[j];
        if (const auto held = localKeys->index.find(key); held != localKeys->index.end()) {
            anchor = held->second;
            continue;
        }
        const Json* was = baseRecord(key);
        if (was && pulled[j] == *was)
            continue;  // removed here, left as it was there
        if (removed(key))
            continue;
        (anchor ? following[*anchor] : atTop).push_back(j);
    }

    std::vector<Json> merged;
    merged.reserve(local.size() + atTop.size() + following.size());
    // Whether each record joined so far is the pulled record of its place.
    bool inOrder = true;
    const auto follows = [&](std::size_t j) { inOrder = inOrder && j == merged.size(); };
    const auto takeNew = [&](std::size_t j) {
        follows(j);
        observeStamp(pulled[j]);
        if (received)
            received->push_back({std::string(plainKey(pulledKeys->keys[j])),
                                 labelOf(pulled[j], plainKey(pulledKeys->keys[j])), {}, true});
        merged.push_back(pulled[j].share());
    };
    for (std::size_t j : atTop)
        takeNew(j);
    for (std::size_t i = 0; i < local.size(); ++i) {
        const Json& record = local[i];
        const std::string& key = localKeys->keys[i];
        if (!removed(key)) {
            // A record the pulled side lacks stays: absence never deletes.
            if (const auto there = pulledKeys->index.find(key); there != pulledKeys->index.end()) {
                const Json& theirs = pulled[there->second];
                const Json* was = baseRecord(key);
                // The same on both sides is one record, unless both moved
                // it from the base (each sold one of a product).
                if (theirs == record && (!was || *was == record)) {
                    follows(there->second);
                    merged.push_back(record.share());
                } else {
                    observeStamp(theirs);
                    Json joined = mergeRecord(was, record, theirs, tie);
                    if (received && !(joined == record))
                        received->push_back({std::string(plainKey(key)), labelOf(joined, plainKey(key)),
                                             changedFields(record, joined), false});
                    if (joined == theirs)
                        follows(there->second);
                    else
                        inOrder = false;
                    merged.push_back(std::move(joined));
                }
            } else {
                inOrder = false;
                merged.push_back(record.share());
            }
        }
        if (const auto after = following.find(i); after != following.end()) {
            for (std::size_t j : after->second)
                takeNew(j);
        }
    }
    if (asPulled)
        *asPulled = inOrder && merged.size() == pulled.size();
    return merged;
}

}  // namespace

std::string RecordMerge::keyOf(const Json& record, std::string_view naturalKey)
{
    if (!record.is_object())
        return {};
    const auto asText = [](const Json& value) -> std::optional<std::string> {
        if (value.is_string())
            return value.str().empty() ? std::nullopt : std::optional<std::string>(std::string(value.str()));
        if (value.is_number())
            return value.dump();
        return std::nullopt;
    };
    if (!naturalKey.empty()) {
        if (const auto it = record.find(naturalKey); it != record.end()) {
            if (auto text = asText(*it))
                return *text;
        }
    }
    if (const auto it = record.find("id"); it != record.end()) {
        if (auto text = asText(*it))
            return *text;
    }
    // No key of its own: the same content on both computers is one record.
    const std::string text = record.dump();
    const TextMark mark = TextMark::of(text);
    char name[48];
    std::snprintf(name, sizeof name, "~%zx.%zx", mark.hash, mark.length);
    return name;
}

RecordMerge::Removals RecordMerge::readRemovals(std::string_view text)
{
    Removals removals;
    const auto value = parseJson(text);
    if (!value || !value->is_object())
        return removals;
    for (const auto& [key, entry] : value->items()) {
        if (!entry.is_object())
            continue;
        const auto gone = entry.find("gone");
        const auto at = entry.find("at");
        if (gone == entry.end() || !gone->is_boolean() || at == entry.end() || !at->is_string())
            continue;
        const auto time = DateTime::parse(at->str());
        if (!time)
            continue;
        removals[std::string(key)] = Removal{gone->get<bool>(), time->microsSinceEpoch()};
    }
    return removals;
}

std::string RecordMerge::writeRemovals(const Removals& removals)
{
    std::vector<const std::pair<const std::string, Removal>*> sorted;
    sorted.reserve(removals.size());
    for (const auto& entry : removals)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->first < b->first; });
    Json value = Json::object();
    for (const auto* entry : sorted) {
        Json one = Json::object();
        one["gone"] = entry->second.gone;
        one["at"] = DateTime::fromMicros(entry->second.at, true).toIso();
        value[entry->first] = std::move(one);
    }
    return dumpJson(value);
}

RecordMerge::Removals RecordMerge::joinRemovals(const Removals& a, const Removals& b)
{
    Removals joined = a;
    for (const auto& [key, removal] : b) {
        auto [it, added] = joined.emplace(key, removal);
        if (added)
            continue;
        Removal& held = it->second;
        if (removal.at > held.at || (removal.at == held.at && removal.gone))
            held = removal;
    }
    return joined;
}

bool RecordMerge::removedBy(const Removals& removals, const std::string& key)
{
    const auto it = removals.find(key);
    return it != removals.end() && it->second.gone;
}

bool RecordMerge::settleNumbersIn(Json& records, std::string_view field, std::int64_t floor, std::int64_t* highest)
{
    if (!records.is_array())
        return false;
    const auto numberOf = [&](const Json& record) -> std::optional<std::int64_t> {
        if (!record.is_object())
            return std::nullopt;
        const auto it = record.find(field);
        if (it == record.end() || !it->is_number_integer())
            return std::nullopt;
        if (beyondSigned(*it))
            return std::nullopt;
        return it->get<std::int64_t>();
    };
    std::int64_t listTop = 0;
    std::map<std::int64_t, std::vector<std::pair<std::string, std::size_t>>> holders;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (const auto number = numberOf(records[i])) {
            listTop = std::max(listTop, *number);
            holders[*number].emplace_back(keyOf(records[i]), i);
        }
    }
    std::int64_t top = std::max(floor, listTop);
    std::vector<std::pair<std::string, std::size_t>> renumbered;
    for (auto& [number, held] : holders) {
        if (held.size() < 2)
            continue;
        std::sort(held.begin(), held.end());
        renumbered.insert(renumbered.end(), held.begin() + 1, held.end());
    }
    if (highest)
        *highest = listTop;
    if (renumbered.empty())
        return false;
    std::sort(renumbered.begin(), renumbered.end());
    for (const auto& [key, at] : renumbered) {
        if (top == std::numeric_limits<std::int64_t>::max())
            break;
        records[at][field] = ++top;
    }
    if (highest)
        *highest = top;
    return true;
}

namespace {

// a + b (or a - b): whole when both are, nothing beyond what a count holds.
// Fractions are kept to the millionth, so that a count set and moved back
// and forth does not gather binary dust.
std::optional<Json> addCounts(const Json& a, const Json& b, bool subtract = false)
{
    if (!a.is_number() || !b.is_number() || beyondSigned(a) || beyondSigned(b))
        return std::nullopt;
    if (a.is_number_integer() && b.is_number_integer()) {
        std::int64_t result = 0;
        const bool overflow = subtract ? __builtin_sub_overflow(a.get<std::int64_t>(), b.get<std::int64_t>(), &result)
                                       : __builtin_add_overflow(a.get<std::int64_t>(), b.get<std::int64_t>(), &result);
        if (overflow)
            return std::nullopt;
        return Json(result);
    }
    double result = subtract ? a.get<double>() - b.get<double>() : a.get<double>() + b.get<double>();
    if (!std::isfinite(result) || std::fabs(result) > 9e15)
        return std::nullopt;
    result = std::round(result * 1e6) / 1e6;
    if (result == std::trunc(result))
        return Json(std::int64_t(result));
    return Json(result);
}

}  // namespace

RecordMerge::Moves RecordMerge::readMoves(std::string_view text)
{
    Moves moves;
    const auto value = parseJson(text);
    if (!value || !value->is_object())
        return moves;
    for (const auto& [key, counts] : value->items()) {
        if (!counts.is_object())
            continue;
        for (const auto& [field, slotsOf] : counts.items()) {
            if (!slotsOf.is_object())
                continue;
            for (const auto& [name, slot] : slotsOf.items()) {
                if (!slot.is_array() || slot.size() != 2 || !slot[0].is_number() || beyondSigned(slot[0])
                    || !slot[1].is_number_integer() || beyondSigned(slot[1]))
                    continue;
                moves[std::string(key)][std::string(field)][std::string(name)] = Slot{slot[0], slot[1].get<std::int64_t>()};
            }
        }
    }
    return moves;
}

std::string RecordMerge::writeMoves(const Moves& moves)
{
    // Written as the map's own text would be, member after member: the
    // keys are already in order and each once, and a long list's moves are
    // not gathered into a map that looks up every key it is given.
    std::string text = "{";
    const auto name = [&text](std::string_view key) {
        text += Json(key).dump();
        text += ':';
    };
    for (auto record = moves.begin(); record != moves.end(); ++record) {
        if (record != moves.begin())
            text += ',';
        name(record->first);
        text += '{';
        for (auto field = record->second.begin(); field != record->second.end(); ++field) {
            if (field != record->second.begin())
                text += ',';
            name(field->first);
            text += '{';
            for (auto slot = field->second.begin(); slot != field->second.end(); ++slot) {
                if (slot != field->second.begin())
                    text += ',';
                name(slot->first);
                text += '[';
                text += slot->second.value.dump();
                text += ',';
                text += Json(slot->second.at).dump();
                text += ']';
            }
            text += '}';
        }
        text += '}';
    }
    text += '}';
    return text;
}

bool RecordMerge::joinMoves(Moves& into, const Moves& other)
{
    bool changed = false;
    for (const auto& [key, counts] : other) {
        auto& heldCounts = into[key];
        for (const auto& [field, slotsOf] : counts) {
            auto& heldSlots = heldCounts[field];
            for (const auto& [name, slot] : slotsOf) {
                auto [it, added] = heldSlots.emplace(name, slot);
                if (added) {
                    changed = true;
                } else if (slot.at > it->second.at
                           || (slot.at == it->second.at && slot.value.dump() > it->second.value.dump())) {
                    it->second = slot;
                    changed = true;
                }
            }
        }
    }
    return changed;
}

std::optional<Json> RecordMerge::countOf(const Slots& slotsOf)
{
    const auto set = slotsOf.find(kSetSlot);
    if (set == slotsOf.end())
        return std::nullopt;
    std::optional<Json> count = set->second.value;
    for (const auto& [name, slot] : slotsOf) {
        if (name == kSetSlot)
            continue;
        count = addCounts(*count, slot.value);
        if (!count)
            return std::nullopt;
    }
    return count;
}

RecordMerge::Counts RecordMerge::countsOf(std::size_t size, const std::function<const Json&(std::size_t)>& recordAt,
                                          std::string_view naturalKey, std::span<const std::string_view> counters)
{
    Counts counts;
    if (counters.empty())
        return counts;
    counts.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const Json& record = recordAt(i);
        if (!record.is_object())
            continue;
        auto [it, added] = counts.try_emplace(keyOf(record, naturalKey));
        if (!added)
            continue;  // the first record of a key holds its counts
        it->second.reserve(counters.size());
        for (std::string_view field : counters) {
            const auto member = record.find(field);
            it->second.push_back(member != record.end() && member->is_number() ? *member : Json());
        }
    }
    return counts;
}

bool RecordMerge::noteMoves(Moves& moves, const Counts& before, const Counts& after,
                            std::span<const std::string_view> counters, std::string_view slot, std::int64_t at)
{
    bool changed = false;
    for (const auto& [key, values] : after) {
        const auto was = before.find(key);
        for (std::size_t c = 0; c < counters.size() && c < values.size(); ++c) {
            const Json& now = values[c];
            if (!now.is_number())
                continue;
            const Json* then = was != before.end() && c < was->second.size() && was->second[c].is_number()
                                   ? &was->second[c]
                                   : nullptr;
            if (then && *then == now)
                continue;
            Slots& slotsOf = moves[key][std::string(counters[c])];
            const bool isSet = slotsOf.count(kSetSlot) > 0;
            // What the other slotsOf add up to, the set value aside.
            Json others(std::int64_t(0));
            bool readable = true;
            for (const auto& [name, one] : slotsOf) {
                if (name == kSetSlot)
                    continue;
                if (auto sum = addCounts(others, one.value))
                    others = std::move(*sum);
                else
                    readable = false;
            }
            if (!readable)
                continue;
            if (!then || !isSet) {
                // Made here, or moved here for the first time: the count as
                // it was (as it is, for a record made) is set, so that the
                // moves of every computer add to it.
                const Json& from = then ? *then : now;
                if (auto set = addCounts(from, others, true)) {
                    const auto held = slotsOf.find(kSetSlot);
                    const std::int64_t setAt = held == slotsOf.end() ? at : std::max(at, held->second.at + 1);
                    slotsOf[std::string(kSetSlot)] = Slot{std::move(*set), setAt};
                    changed = true;
                }
                if (!then)
                    continue;
            }
            const auto own = slotsOf.find(slot);
            const Json ownValue = own == slotsOf.end() ? Json(std::int64_t(0)) : own->second.value;
            const auto delta = addCounts(now, *then, true);
            const auto moved = delta ? addCounts(ownValue, *delta) : std::nullopt;
            if (!moved)
                continue;
            // Always after this computer's last move, whatever its clock did
            // since (a restart forgets the stamps made before it).
            const std::int64_t movedAt = own == slotsOf.end() ? at : std::max(at, own->second.at + 1);
            slotsOf[std::string(slot)] = Slot{std::move(*moved), movedAt};
            changed = true;
        }
        if (const auto it = moves.find(key); it != moves.end()) {
            std::erase_if(it->second, [](const auto& field) { return field.second.empty(); });
            if (it->second.empty())
                moves.erase(it);
        }
    }
    return changed;
}

bool RecordMerge::setSlot(Moves& moves, std::string_view count, const std::string& slot,
                          const std::map<std::string, std::int64_t>& moved, std::int64_t at)
{
    std::set<std::string> keys;
    for (const auto& [key, counts] : moves) {
        if (const auto held = counts.find(count); held != counts.end() && held->second.count(slot))
            keys.insert(key);
    }
    for (const auto& [key, value] : moved)
        keys.insert(key);
    bool changed = false;
    for (const std::string& key : keys) {
        const auto wanted = moved.find(key);
        const std::int64_t value = wanted == moved.end() ? 0 : wanted->second;
        Slots& slotsOf = moves[key][std::string(count)];
        const auto held = slotsOf.find(slot);
        if (held == slotsOf.end() ? value == 0 : held->second.value == Json(value))
            continue;
        const std::int64_t stamped = held != slotsOf.end() && held->second.at > at ? held->second.at + 1 : at;
        slotsOf[slot] = Slot{Json(value), stamped};
        changed = true;
    }
    return changed;
}

std::optional<std::string> RecordMerge::withCounts(std::string_view list, std::string_view naturalKey,
                                                   std::span<const std::string_view> counters, const Moves& moves)
{
    if (moves.empty() || counters.empty() || !looksLikeList(list))
        return std::nullopt;
    auto value = readValue(list);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<Json> records;
    records.reserve(value->size());
    std::unordered_set<std::string> seen;
    bool changed = false;
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& record = (*value)[i];
        records.push_back(record.share());
        if (!record.is_object())
            continue;
        const auto counts = moves.find(keyOf(record, naturalKey));
        if (counts == moves.end() || !seen.insert(counts->first).second)
            continue;
        for (std::string_view field : counters) {
            const auto slotsOf = counts->second.find(field);
            const auto member = record.find(field);
            if (slotsOf == counts->second.end() || member == record.end() || !member->is_number())
                continue;
            const auto count = countOf(slotsOf->second);
            if (!count || *count == *member)
                continue;
            records.back()[std::string(field)] = *count;
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;
    return dumpList(records.data(), records.size());
}

namespace {

// A serial's text before its number and the number, when it ends in digits.
std::optional<std::pair<std::string, std::int64_t>> serialParts(std::string_view serial)
{
    std::size_t digits = serial.size();
    while (digits > 0 && serial[digits - 1] >= '0' && serial[digits - 1] <= '9')
        --digits;
    const std::size_t count = serial.size() - digits;
    if (count == 0 || count > 15)
        return std::nullopt;
    return std::pair{std::string(serial.substr(0, digits)), std::stoll(std::string(serial.substr(digits)))};
}

// A counter held as a whole number or as its text.
std::optional<std::int64_t> counterIn(const Json& map, std::string_view name)
{
    const auto it = map.find(name);
    if (it == map.end())
        return std::nullopt;
    if (it->is_number_integer() && !beyondSigned(*it))
        return it->get<std::int64_t>();
    if (it->is_string()) {
        if (const auto number = wholeNumber(it->str()); number && *number < 9e15)
            return std::int64_t(*number);
    }
    return std::nullopt;
}

}  // namespace

bool RecordMerge::settleSerialsIn(Json& records, std::string_view field, std::string_view kindField,
                                  const std::map<std::string, std::int64_t>& floors,
                                  std::map<std::string, std::int64_t>* highest)
{
    if (!records.is_array())
        return false;
    const auto groupOf = [&](const Json& record) {
        const auto kind = record.find(kindField);
        if (kind != record.end() && kind->is_string() && floors.count(std::string(kind->str())))
            return std::string(kind->str());
        return std::string();
    };
    std::map<std::string, std::int64_t> top = floors;
    // Each serial's holders, by group, with their keys.
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, std::size_t>>> holders;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json& record = records[i];
        if (!record.is_object())
            continue;
        const auto serial = record.find(field);
        if (serial == record.end() || !serial->is_string())
            continue;
        const auto parts = serialParts(serial->str());
        if (!parts)
            continue;
        const std::string group = groupOf(record);
        top[group] = std::max(top[group], parts->second);
        holders[{group, std::string(serial->str())}].emplace_back(keyOf(record), i);
    }
    std::vector<std::tuple<std::string, std::string, std::size_t>> renumbered;  // group, key, index
    for (auto& [serial, held] : holders) {
        if (held.size() < 2)
            continue;
        std::sort(held.begin(), held.end());
        for (std::size_t k = 1; k < held.size(); ++k)
            renumbered.emplace_back(serial.first, held[k].first, held[k].second);
    }
    if (highest)
        *highest = top;
    if (renumbered.empty())
        return false;
    std::sort(renumbered.begin(), renumbered.end());
    for (const auto& [group, key, at] : renumbered) {
        const std::string old(records[at][std::string(field)].str());
        const auto parts = serialParts(old);
        const std::size_t width = std::max<std::size_t>(4, old.size() - parts->first.size());
        std::string number = std::to_string(++top[group]);
        if (number.size() < width)
            number.insert(0, width - number.size(), '0');
        records[at][std::string(field)] = parts->first + number;
    }
    if (highest)
        *highest = top;
    return true;
}

std::optional<std::string> RecordMerge::withHigherCounters(std::string_view map, std::string_view other,
                                                           std::span<const std::string_view> counters)
{
    auto value = parseJson(map);
    const auto theirs = parseJson(other);
    if (!value || !value->is_object() || !theirs || !theirs->is_object())
        return std::nullopt;
    bool raised = false;
    for (std::string_view name : counters) {
        const auto there = counterIn(*theirs, name);
        if (!there)
            continue;
        const auto here = counterIn(*value, name);
        if (here && *here >= *there)
            continue;
        (*value)[std::string(name)] = (*theirs)[std::string(name)];
        raised = true;
    }
    if (!raised)
        return std::nullopt;
    return dumpJson(*value);
}

bool RecordMerge::looksLikeList(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '[';
}

std::optional<std::string> RecordMerge::withoutRemoved(std::string_view list, std::string_view naturalKey,
                                                       const Removals& removals)
{
    if (removals.empty() || !looksLikeList(list))
        return std::nullopt;
    const auto value = readValue(list);
    if (!value)
        return std::nullopt;
    const auto keyed = keyedOf(*value, naturalKey);
    if (!keyed)
        return std::nullopt;
    std::vector<Json> kept;
    kept.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        if (!removedBy(removals, std::string(plainKey(keyed->keys[i]))))
            kept.push_back((*value)[i].share());
    }
    if (kept.size() == value->size())
        return std::nullopt;
    return dumpList(kept.data(), kept.size());
}

std::optional<Json> RecordMerge::mergeLists(const Json* base, const Json& local, const Json& pulled,
                                            std::string_view naturalKey, const Removals* removals,
                                            std::vector<Received>* received, Tie tie)
{
    auto merged = mergeRecords(base, local, pulled, naturalKey, removals, received, tie);
    if (!merged)
        return std::nullopt;
    return Json(std::move(*merged));
}

std::optional<Json> RecordMerge::mergeListTexts(const std::optional<std::string>& base, std::string_view local,
                                                std::string_view pulled, std::string_view naturalKey,
                                                const Removals* removals, std::vector<Received>* received, Tie tie,
                                                bool* asPulled)
{
    if (!looksLikeList(local) || !looksLikeList(pulled))
        return std::nullopt;
    std::optional<Json> localValue = readValue(local);
    if (!localValue)
        return std::nullopt;
    std::optional<Json> pulledValue = readBeside(pulled, local, *localValue);
    if (!pulledValue)
        pulledValue = readValue(pulled);
    if (!pulledValue)
        return std::nullopt;
    // Most often nothing changed here since both sides last agreed: the
    // base is this side's list, read once.
    const Json* baseValue = nullptr;
    std::optional<Json> baseRead;
    if (base && *base == local) {
        baseValue = &*localValue;
    } else if (base && looksLikeList(*base)) {
        baseRead = readValue(*base);
        baseValue = baseRead ? &*baseRead : nullptr;
    }
    auto merged = mergeRecords(baseValue, *localValue, *pulledValue, naturalKey, removals, received, tie, asPulled);
    if (!merged)
        return std::nullopt;
    return Json(std::move(*merged));
}

namespace {

// One side's list as its records' texts, each known by its key, and the
// number each holds in the field asked for. Keys are found through a table
// of their hashes, made without a node for each.
struct TextKeyed
{
    std::vector<std::string_view> texts;
    std::vector<std::string_view> keys;  // each in `keyTexts`
    std::vector<std::string> keyTexts;   // the keys of a run of records, one after another
    std::vector<std::int64_t> numbers;   // kNoNumber where a record holds none
    std::vector<std::uint32_t> table;    // a record's index + 1, or 0 for none
    std::size_t mask = 0;

    static constexpr std::int64_t kNoNumber = std::numeric_limits<std::int64_t>::min();

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }

    std::optional<std::int64_t> numberAt(std::size_t i) const
    {
        return numbers.empty() || numbers[i] == kNoNumber ? std::nullopt : std::optional<std::int64_t>(numbers[i]);
    }

    // Where the key is held.
    std::optional<std::size_t> find(std::string_view key) const
    {
        if (table.empty())
            return std::nullopt;
        for (std::size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = table[at];
            if (slot == 0)
                return std::nullopt;
            if (keys[slot - 1] == key)
                return slot - 1;
        }
    }

    // Makes the table; false when a key is held twice.
    bool index()
    {
        std::size_t room = 16;
        while (room < 2 * keys.size())
            room *= 2;
        table.assign(room, 0);
        mask = room - 1;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::size_t at = hashOf(keys[i]) & mask;
            for (; table[at] != 0; at = (at + 1) & mask) {
                if (keys[table[at] - 1] == keys[i])
                    return false;
            }
            table[at] = std::uint32_t(i + 1);
        }
        return true;
    }
};

// Records glanced at on one thread at a time.
constexpr std::size_t kGlanceRun = 1024;

// A number settleNumbersIn counts: a whole number within what a signed count holds.
std::optional<std::int64_t> countedNumber(const Json* value)
{
    if (!value || !value->is_number_integer() || beyondSigned(*value))
        return std::nullopt;
    return value->get<std::int64_t>();
}

// The records of a list's text, keyed from a glance at their key members.
// Nothing when the text is not exactly its records joined, a record is no
// map or has no key of its own, or a key is held twice.
std::optional<TextKeyed> textKeyedOf(std::string_view text, std::string_view naturalKey, std::string_view numberField)
{
    TextKeyed keyed;
    if (text != "[]") {
        auto cut = ListRows::cut(text);
        if (!cut)
            return std::nullopt;
        keyed.texts = std::move(*cut);
    }
    const std::size_t size = keyed.texts.size();
    std::vector<std::string_view> names{"id"};
    if (!naturalKey.empty())
        names.push_back(naturalKey);
    if (!numberField.empty())
        names.push_back(numberField);
    if (size >= std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    keyed.keys.resize(size);
    keyed.keyTexts.resize((size + kGlanceRun - 1) / kGlanceRun);
    if (!numberField.empty())
        keyed.numbers.assign(size, TextKeyed::kNoNumber);
    std::atomic<bool> keyedAll{true};
    const auto usable = [](const Json* value) {
        return value && ((value->is_string() && !value->str().empty()) || value->is_number());
    };
    inParts((size + kGlanceRun - 1) / kGlanceRun, [&](std::size_t part) {
        const std::size_t end = std::min(size, (part + 1) * kGlanceRun);
        // The run's keys are kept in one text, each seen through a view.
        std::vector<std::string> runKeys;
        runKeys.reserve(end - part * kGlanceRun);
        for (std::size_t i = part * kGlanceRun; i < end && keyedAll.load(std::memory_order_relaxed); ++i) {
            const std::optional<Json> glanced = glanceMembers(keyed.texts[i], names);
            // Without a key of its own a record is known by its whole
            // content, which only reading it tells.
            if (!glanced
                || !(usable(memberOf(&*glanced, "id")) || (!naturalKey.empty() && usable(memberOf(&*glanced, naturalKey))))) {
                keyedAll.store(false, std::memory_order_relaxed);
                return;
            }
            runKeys.push_back(RecordMerge::keyOf(*glanced, naturalKey));
            if (!numberField.empty()) {
                const std::optional<std::int64_t> number = countedNumber(memberOf(&*glanced, numberField));
                if (number == TextKeyed::kNoNumber) {
                    // The one number that stands for none here: the join by value counts it.
                    keyedAll.store(false, std::memory_order_relaxed);
                    return;
                }
                keyed.numbers[i] = number.value_or(TextKeyed::kNoNumber);
            }
        }
        std::string& texts = keyed.keyTexts[part];
        std::size_t bytes = 0;
        for (const std::string& key : runKeys)
            bytes += key.size();
        texts.reserve(bytes);
        for (const std::string& key : runKeys)
            texts += key;
        std::size_t at = 0;
        for (std::size_t k = 0; k < runKeys.size(); ++k) {
            keyed.keys[part * kGlanceRun + k] = std::string_view(texts).substr(at, runKeys[k].size());
            at += runKeys[k].size();
        }
    });
    if (!keyedAll.load())
        return std::nullopt;
    if (!keyed.index())
        return std::nullopt;
    return keyed;
}

// A record that has to be read and does not: the join by value decides.
struct Unreadable
{
};

// The records of one side read as the join needs them, each once.
class ReadRecords
{
public:
    explicit ReadRecords(const TextKeyed& keyed) : m_keyed(keyed) {}

    const Json& at(std::size_t i)
    {
        auto it = m_read.find(i);
        if (it == m_read.end()) {
            Json read = readListElement(m_keyed.texts[i]);
            if (!read.is_object())
                throw Unreadable{};
            it = m_read.emplace(i, std::move(read)).first;
        }
        return it->second;
    }

private:
    const TextKeyed& m_keyed;
    std::unordered_map<std::size_t, Json> m_read;
};

}  // namespace

std::optional<RecordMerge::TextJoin> RecordMerge::joinTexts(std::optional<std::string>& base,
                                                            std::string_view local, std::string_view pulled,
                                                            std::string_view naturalKey, const Removals* removals,
                                                            Tie tie, std::string_view numberField,
                                                            bool localIsBase)
{
    if (!looksLikeList(local) || !looksLikeList(pulled))
        return std::nullopt;
    if (localIsBase)
        base.reset();
    const bool baseIsLocal = localIsBase || (base && *base == local);
    if (base && !baseIsLocal && !looksLikeList(*base))
        return std::nullopt;
    std::optional<TextKeyed> localKeys, pulledKeys, baseRead;
    bothAtOnce([&] { localKeys = textKeyedOf(local, naturalKey, numberField); },
               [&] {
                   const auto pulledKeyed = [&] { pulledKeys = textKeyedOf(pulled, naturalKey, numberField); };
                   if (base && !baseIsLocal)
                       bothAtOnce(pulledKeyed, [&] { baseRead = textKeyedOf(*base, naturalKey, {}); });
                   else
                       pulledKeyed();
               });
    if (!localKeys || !pulledKeys || (base && !baseIsLocal && !baseRead))
        return std::nullopt;
    const TextKeyed* baseKeys = baseIsLocal ? &*localKeys : baseRead ? &*baseRead : nullptr;
    ReadRecords localRecords(*localKeys), pulledRecords(*pulledKeys);
    std::optional<ReadRecords> baseOwn;
    if (baseRead)
        baseOwn.emplace(*baseRead);
    // Asked for only where the base holds the key.
    ReadRecords* baseRecords = baseIsLocal ? &localRecords : baseOwn ? &*baseOwn : nullptr;
    const auto baseAt = [&](std::string_view key) -> std::optional<std::size_t> {
        return baseKeys ? baseKeys->find(key) : std::nullopt;
    };
    const auto removed = [&](std::string_view key) {
        return removals && !removals->empty() && removedBy(*removals, std::string(key));
    };
    // The same text is the same record; another text may still read as it.
    const auto same = [](std::string_view aText, std::string_view bText, const auto& a, const auto& b) {
        return aText == bText || a() == b();
    };

    TextJoin join;
    try {
        // The pulled side's own records go after the record they follow
        // there (that this side holds too), or at the top.
        std::vector<std::size_t> atTop;
        std::unordered_map<std::size_t, std::vector<std::size_t>> following;
        std::optional<std::size_t> anchor;
        for (std::size_t j = 0; j < pulledKeys->texts.size(); ++j) {
            const std::string_view key = pulledKeys->keys[j];
            if (const auto held = localKeys->find(key)) {
                anchor = *held;
                continue;
            }
            if (const auto was = baseAt(key);
                was && same(pulledKeys->texts[j], baseKeys->texts[*was], [&]() -> const Json& { return pulledRecords.at(j); },
                            [&]() -> const Json& { return baseRecords->at(*was); }))
                continue;  // removed here, left as it was there
            if (removed(key))
                continue;
            (anchor ? following[*anchor] : atTop).push_back(j);
        }

        // Each record of the joined list: its text where it is one side's
        // record as it stands, else the record made by the join.
        struct Joined
        {
            std::string_view text;
            std::optional<std::size_t> made;  // in `made`
            std::optional<std::int64_t> number;
        };
        std::vector<Joined> joined;
        std::vector<Json> made;
        joined.reserve(localKeys->texts.size() + atTop.size() + following.size());
        bool inOrder = true;
        const auto follows = [&](std::size_t j) { inOrder = inOrder && j == joined.size(); };
        const auto takeNew = [&](std::size_t j) {
            follows(j);
            const Json& record = pulledRecords.at(j);
            observeStamp(record);
            const std::string key(pulledKeys->keys[j]);
            join.received.push_back({key, labelOf(record, key), {}, true});
            join.read.push_back(record.share());
            joined.push_back({pulledKeys->texts[j], std::nullopt, pulledKeys->numberAt(j)});
        };
        for (std::size_t j : atTop)
            takeNew(j);
        for (std::size_t i = 0; i < localKeys->texts.size(); ++i) {
            const std::string_view key = localKeys->keys[i];
            if (!removed(key)) {
                // A record the pulled side lacks stays: absence never deletes.
                if (const auto there = pulledKeys->find(key)) {
                    const auto was = baseIsLocal ? std::optional<std::size_t>(i) : baseAt(key);
                    const auto record = [&]() -> const Json& { return localRecords.at(i); };
                    const auto theirs = [&]() -> const Json& { return pulledRecords.at(*there); };
                    // The same on both sides is one record, unless both moved
                    // it from the base (each sold one of a product).
                    if (same(pulledKeys->texts[*there], localKeys->texts[i], theirs, record)
                        && (!was || same(baseKeys->texts[*was], localKeys->texts[i],
                                         [&]() -> const Json& { return baseRecords->at(*was); }, record))) {
                        follows(*there);
                        joined.push_back({localKeys->texts[i], std::nullopt, localKeys->numberAt(i)});
                    } else {
                        observeStamp(theirs());
                        Json one = mergeRecord(was ? &baseRecords->at(*was) : nullptr, record(), theirs(), tie);
                        if (!(one == record()))
                            join.received.push_back({std::string(key), labelOf(one, key), changedFields(record(), one), false});
                        if (one == theirs())
                            follows(*there);
                        else
                            inOrder = false;
                        const std::optional<std::int64_t> number =
                            numberField.empty() ? std::nullopt : countedNumber(memberOf(&one, numberField));
                        join.read.push_back(one.share());
                        joined.push_back({{}, made.size(), number});
                        made.push_back(std::move(one));
                    }
                } else {
                    inOrder = false;
                    joined.push_back({localKeys->texts[i], std::nullopt, localKeys->numberAt(i)});
                }
            }
            if (following.empty())
                continue;
            if (const auto after = following.find(i); after != following.end()) {
                for (std::size_t j : after->second)
                    takeNew(j);
            }
        }
        join.asPulled = inOrder && joined.size() == pulledKeys->texts.size();
        if (!numberField.empty()) {
            std::unordered_set<std::int64_t> numbers;
            numbers.reserve(joined.size());
            bool twice = false;
            for (const Joined& one : joined) {
                if (!one.number)
                    continue;
                join.highestNumber = std::max(join.highestNumber, *one.number);
                twice = twice || !numbers.insert(*one.number).second;
            }
            // Numbers are settled only against records taken from the other side.
            if (twice && !join.received.empty())
                return std::nullopt;
        }
        // The joined list holds texts of this side's list and the pulled one
        // only, and records the join read: the rest goes before its text is made.
        baseRecords = nullptr;
        baseOwn.reset();
        baseRead.reset();
        base.reset();
        for (TextKeyed* keyed : {&*localKeys, &*pulledKeys}) {
            std::vector<std::string_view>().swap(keyed->keys);
            std::vector<std::string>().swap(keyed->keyTexts);
            std::vector<std::int64_t>().swap(keyed->numbers);
            std::vector<std::uint32_t>().swap(keyed->table);
        }
        if (!join.asPulled) {
            // The records the join made are written as every joined list's
            // records are; the others are as their side holds them.
            std::vector<std::string> madeTexts;
            madeTexts.reserve(made.size());
            std::size_t bytes = 2;
            for (const Json& one : made)
                madeTexts.push_back(dumpJson(one));
            for (const Joined& one : joined)
                bytes += (one.made ? madeTexts[*one.made].size() : one.text.size()) + 1;
            join.text.reserve(bytes);
            join.joinedAt.reserve(joined.size());
            join.text.push_back('[');
            for (std::size_t k = 0; k < joined.size(); ++k) {
                if (k > 0)
                    join.text.push_back(',');
                const std::string_view one = joined[k].made ? std::string_view(madeTexts[*joined[k].made]) : joined[k].text;
                join.joinedAt.emplace_back(join.text.size(), one.size());
                join.text.append(one);
            }
            join.text.push_back(']');
        }
        join.localRecords = std::move(localKeys->texts);
        join.pulledRecords = std::move(pulledKeys->texts);
    } catch (const Unreadable&) {
        return std::nullopt;
    }
    return join;
}

std::optional<std::string> RecordMerge::merge(const std::optional<std::string>& base, std::string_view local,
                                              std::string_view pulled, std::string_view naturalKey,
                                              const Removals* removals, std::vector<Received>* received, Tie tie)
{
    if (looksLikeList(local) && looksLikeList(pulled)) {
        const auto merged = mergeListTexts(base, local, pulled, naturalKey, removals, received, tie);
        if (!merged)
            return std::nullopt;
        return dumpJson(*merged);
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
