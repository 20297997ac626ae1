#include "core/moves_text.h"

#include "core/json_list_text.h"

#include "core/json.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_set>
#include <vector>

namespace ledgio::MovesText {

namespace {

// Just past the value that starts at `at`: a map or a list to its closing
// mark, anything else to the mark that ends it. npos when it does not end.
std::size_t pastValue(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return std::string_view::npos;
    if (text[at] == '"')
        return jsonPastText(text, at);
    if (text[at] != '{' && text[at] != '[') {
        while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']'
               && jsonSkipBlanks(text, at) == at)
            ++at;
        return at;
    }
    // The closing marks awaited, innermost last. The moves' writer nests
    // a few levels; a deeper text is left to the whole reader.
    constexpr std::size_t kDeepest = 32;
    char open[kDeepest];
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = jsonPastText(text, at);
            if (at == std::string_view::npos)
                return at;
            continue;
        }
        if (c == '{' || c == '[') {
            if (depth == kDeepest)
                return std::string_view::npos;
            open[depth++] = c == '{' ? '}' : ']';
        } else if (c == '}' || c == ']') {
            if (depth == 0 || open[depth - 1] != c)
                return std::string_view::npos;
            if (--depth == 0)
                return at + 1;
        }
        ++at;
    }
    return std::string_view::npos;
}

// One record's moves in the text: its key as read, and where its member lies.
struct Member
{
    std::string_view plain;              // the key as written, when it holds no escape
    std::optional<std::string> decoded;  // the key read, when it does
    std::size_t begin = 0;  // the key's opening quote
    std::size_t end = 0;    // just past its value

    std::string_view key() const { return decoded ? std::string_view(*decoded) : plain; }
};

// Record keys, looked up by their text as it stands in the stored text too.
using KeySet = std::set<std::string, std::less<>>;

// The members of a map's text, in their order; nothing when the text is
// not one map, or holds a key twice or out of order.
std::optional<std::vector<Member>> membersOf(std::string_view text)
{
    std::vector<Member> members;
    std::size_t at = jsonSkipBlanks(text, 0);
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    at = jsonSkipBlanks(text, at + 1);
    if (at < text.size() && text[at] == '}') {
        if (jsonSkipBlanks(text, at + 1) != text.size())
            return std::nullopt;
        return members;
    }
    while (true) {
        if (at >= text.size() || text[at] != '"')
            return std::nullopt;
        Member member;
        member.begin = at;
        const std::size_t keyEnd = jsonPastText(text, at);
        if (keyEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view quoted = text.substr(at, keyEnd - at);
        if (quoted.find('\\') == std::string_view::npos) {
            member.plain = quoted.substr(1, quoted.size() - 2);
        } else {
            const std::optional<Json> key = parseJson(quoted);
            if (!key || !key->is_string())
                return std::nullopt;
            member.decoded = key->get<std::string>();
        }
        if (!members.empty() && !(members.back().key() < member.key()))
            return std::nullopt;
        at = jsonSkipBlanks(text, keyEnd);
        if (at >= text.size() || text[at] != ':')
            return std::nullopt;
        at = jsonSkipBlanks(text, at + 1);
        member.end = pastValue(text, at);
        if (member.end == std::string_view::npos || member.end == at)
            return std::nullopt;
        members.push_back(std::move(member));
        at = jsonSkipBlanks(text, members.back().end);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] == '}')
            break;
        if (text[at] != ',')
            return std::nullopt;
        at = jsonSkipBlanks(text, at + 1);
    }
    if (jsonSkipBlanks(text, at + 1) != text.size())
        return std::nullopt;
    return members;
}

// The records whose counts the moves would note: a count that is a number
// and was none, or another one.
KeySet movedKeys(const RecordMerge::Counts& before, const RecordMerge::Counts& after, std::size_t counters)
{
    KeySet keys;
    for (const auto& [key, values] : after) {
        const auto was = before.find(key);
        for (std::size_t c = 0; c < counters && c < values.size(); ++c) {
            if (!values[c].is_number())
                continue;
            const bool same = was != before.end() && c < was->second.size() && was->second[c].is_number()
                              && was->second[c] == values[c];
            if (!same) {
                keys.insert(key);
                break;
            }
        }
    }
    return keys;
}

// The stored text with the moves of `keys` put as `moves` holds them, in
// the order of the keys; every other record's moves stay as they are
// written.
std::string spliced(std::string_view stored, const std::vector<Member>& members, const KeySet& keys,
                    const RecordMerge::Moves& moves)
{
    std::string text;
    text.reserve(stored.size() + 256);
    text += '{';
    const auto put = [&text](std::string_view member) {
        if (text.size() > 1)
            text += ',';
        text.append(member);
    };
    auto next = moves.begin();
    const auto putNotedBefore = [&](std::optional<std::string_view> key) {
        for (; next != moves.end() && (!key || std::string_view(next->first) < *key); ++next) {
            RecordMerge::Moves one;
            one.emplace(next->first, next->second);
            const std::string written = RecordMerge::writeMoves(one);
            put(std::string_view(written).substr(1, written.size() - 2));
        }
    };
    for (const Member& member : members) {
        putNotedBefore(member.key());
        if (keys.count(member.key()))
            continue;  // noted: put in its place above, or gone
        put(stored.substr(member.begin, member.end - member.begin));
    }
    putNotedBefore(std::nullopt);
    text += '}';
    return text;
}

// The member of a record, found among the members in their order.
const Member* memberOf(const std::vector<Member>& members, const std::string& key)
{
    const auto found = std::lower_bound(members.begin(), members.end(), key,
                                        [](const Member& member, const std::string& k) { return member.key() < k; });
    return found != members.end() && found->key() == key ? &*found : nullptr;
}

// The moves of the records `keys` names that the text holds, read.
RecordMerge::Moves movesOf(std::string_view stored, const std::vector<Member>& members, const KeySet& keys)
{
    std::string held = "{";
    for (const std::string& key : keys) {
        if (const Member* member = memberOf(members, key)) {
            if (held.size() > 1)
                held += ',';
            held.append(stored.substr(member->begin, member->end - member->begin));
        }
    }
    held += '}';
    return RecordMerge::readMoves(held);
}

// Whether the moves' writer writes `name` as it stands between quotes.
bool writtenPlain(std::string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

}  // namespace

std::optional<Noted> noteMoves(std::string_view stored, const RecordMerge::Counts& before,
                               const RecordMerge::Counts& after, std::span<const std::string_view> counters,
                               std::string_view slot, std::int64_t at)
{
    const std::optional<std::vector<Member>> members = membersOf(stored);
    if (!members)
        return std::nullopt;
    const KeySet keys = movedKeys(before, after, counters.size());
    if (keys.empty())
        return Noted{};
    // The moves of those records alone, read, noted and written as the whole would be.
    RecordMerge::Counts beforeOf, afterOf;
    for (const std::string& key : keys) {
        if (const auto was = before.find(key); was != before.end())
            beforeOf.emplace(key, was->second);
        afterOf.emplace(key, after.at(key));
    }
    RecordMerge::Moves moves = movesOf(stored, *members, keys);
    if (!RecordMerge::noteMoves(moves, beforeOf, afterOf, counters, slot, at))
        return Noted{};

    Noted noted;
    noted.changed = true;
    noted.text = spliced(stored, *members, keys, moves);
    return noted;
}

std::optional<SlotsSet> setSlots(std::string_view stored, std::string_view count, const std::vector<SlotToSet>& toSet)
{
    if (toSet.empty())
        return SlotsSet{};
    const std::optional<std::vector<Member>> members = membersOf(stored);
    if (!members)
        return std::nullopt;
    // The records that hold one of the slots: wherever its name stands
    // between quotes (a record whose text only seems to hold it is read for
    // nothing), with those the slots name.
    std::unordered_set<std::string_view> names;
    for (const SlotToSet& slot : toSet) {
        if (!writtenPlain(slot.name))
            return std::nullopt;
        names.insert(slot.name);
    }
    std::string lead = "\"" + toSet.front().name;
    for (const SlotToSet& slot : toSet) {
        std::size_t same = 1;
        while (same < lead.size() && same <= slot.name.size() && lead[same] == slot.name[same - 1])
            ++same;
        lead.resize(same);
    }
    KeySet keys;
    for (std::size_t at = stored.find(lead); at != std::string_view::npos; at = stored.find(lead, at + 1)) {
        const std::size_t end = stored.find('"', at + 1);
        if (end == std::string_view::npos)
            break;
        if (!names.count(stored.substr(at + 1, end - at - 1)))
            continue;
        const auto after = std::upper_bound(members->begin(), members->end(), at,
                                            [](std::size_t place, const Member& member) { return place < member.begin; });
        if (after != members->begin() && at < std::prev(after)->end)
            keys.emplace(std::prev(after)->key());
    }
    for (const SlotToSet& slot : toSet) {
        for (const auto& [key, moved] : slot.moved)
            keys.insert(key);
    }
    SlotsSet set;
    set.touched = movesOf(stored, *members, keys);
    for (const SlotToSet& slot : toSet)
        set.changed = RecordMerge::setSlot(set.touched, count, slot.name, slot.moved, slot.at) || set.changed;
    if (set.changed)
        set.text = spliced(stored, *members, keys, set.touched);
    return set;
}

}  // namespace ledgio::MovesText
