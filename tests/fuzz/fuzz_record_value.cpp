// The record value against the reference library, on any text: the same
// texts accepted and refused, the same kinds, the same output at every
// indent, a round trip to the same value, reals written alike, shared and
// deep copies changed on one side while the other stays as it was, and the
// input read as the inside of a text.
#include "core/json.h"
#include "fuzz_checks.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace ledgio;

namespace {

using Reference = nlohmann::ordered_json;

const fuzz::Check check{"record value differs from the reference"};
using fuzz::depthOf;

std::string referenceText(const Reference& value, int indent = -1, bool ascii = false)
{
    return value.dump(indent, ' ', ascii, Reference::error_handler_t::replace);
}

// The same kinds, member names and numbers in both, walked in step.
bool sameKinds(const Json& value, const Reference& reference)
{
    std::vector<std::pair<const Json*, const Reference*>> left{{&value, &reference}};
    while (!left.empty()) {
        const auto [ours, theirs] = left.back();
        left.pop_back();
        if (static_cast<int>(ours->type()) != static_cast<int>(theirs->type()))
            return false;
        if (ours->is_array()) {
            if (ours->size() != theirs->size())
                return false;
            for (std::size_t i = 0; i < ours->size(); ++i)
                left.push_back({&(*ours)[i], &(*theirs)[i]});
        } else if (ours->is_object()) {
            if (ours->memberCount() != theirs->size())
                return false;
            std::size_t i = 0;
            for (const auto& [name, member] : theirs->items()) {
                if (ours->memberName(i) != name)
                    return false;
                left.push_back({&ours->memberValue(i), &member});
                ++i;
            }
        }
    }
    return true;
}

// Paths to the lists and maps of a value, at most `limit` of them.
template <typename Value>
std::vector<Value*> containers(Value& root, std::size_t limit)
{
    std::vector<Value*> found;
    std::vector<Value*> left{&root};
    while (!left.empty() && found.size() < limit) {
        Value* at = left.back();
        left.pop_back();
        if (!at->is_structured())
            continue;
        found.push_back(at);
        for (auto& item : *at)
            left.push_back(&item);
    }
    return found;
}

// One change, made alike to our value and to the reference.
void change(Json& ours, Reference& theirs, std::mt19937& random)
{
    const auto ourPlaces = containers(ours, 64);
    const auto theirPlaces = containers(theirs, 64);
    if (ourPlaces.empty()) {
        ours = Json::array({1, "a text longer than fourteen bytes"});
        theirs = Reference::array({1, "a text longer than fourteen bytes"});
        return;
    }
    const std::size_t pick = random() % ourPlaces.size();
    Json& a = *ourPlaces[pick];
    Reference& b = *theirPlaces[pick];
    const int n = static_cast<int>(random() % 1000);
    if (a.is_object()) {
        switch (random() % 5) {
        case 0:
            a["k" + std::to_string(n % 7)] = n;
            b["k" + std::to_string(n % 7)] = n;
            break;
        case 1:
            if (!a.empty()) {
                const std::string name(a.memberName(std::size_t(n) % a.size()));
                a.erase(name);
                b.erase(name);
            }
            break;
        case 2:
            a["t"] = std::string(std::size_t(n % 40), 'x');
            b["t"] = std::string(std::size_t(n % 40), 'x');
            break;
        case 3:
            a.clear();
            b.clear();
            break;
        default: {
            const Json addOurs{{"u", n / 7.0}, {"k1", nullptr}};
            const Reference addTheirs{{"u", n / 7.0}, {"k1", nullptr}};
            a.update(addOurs);
            b.update(addTheirs);
        }
        }
    } else {
        switch (random() % 5) {
        case 0:
            a.push_back(Json::object({{"n", n}}));
            b.push_back(Reference::object({{"n", n}}));
            break;
        case 1:
            if (!a.empty()) {
                a.erase(std::size_t(n) % a.size());
                b.erase(std::size_t(n) % b.size());
            }
            break;
        case 2: {
            const std::size_t at = a.empty() ? 0 : std::size_t(n) % (a.size() + 1);
            a.insert(a.cbegin() + std::ptrdiff_t(at), Json(-n));
            b.insert(b.cbegin() + std::ptrdiff_t(at), Reference(-n));
            break;
        }
        case 3:
            if (!a.empty()) {
                a[std::size_t(n) % a.size()] = "changed";
                b[std::size_t(n) % b.size()] = "changed";
            }
            break;
        default:
            a.clear();
            b.clear();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The first eight bytes as a real, written alike.
    if (size >= 8) {
        double real;
        std::memcpy(&real, data, 8);
        check(Json(real).dump() == referenceText(Reference(real)), "a real's text", text);
    }

    // The input as the inside of a text: the quick reader of long texts
    // reads it as the reference does, or leaves it to the careful reader.
    {
        const std::string quoted = "\"" + std::string(text) + "\"";
        if (const auto plain = readPlainJsonText(quoted)) {
            const Reference inside = Reference::parse(quoted, nullptr, false);
            check(inside.is_string() && inside.get<std::string>() == *plain, "a text read quickly", text);
        }
    }

    const Reference reference = Reference::parse(text, nullptr, false);
    Json value = Json::parse(text, nullptr, false);
    check(value.is_discarded() == reference.is_discarded(), "accepted or refused", text);
    if (value.is_discarded()) {
        check(!parseJson(text), "the store's reader accepts what the reference refuses", text);
        return 0;
    }
    const std::size_t depth = depthOf(value);
    // The store's reader also refuses a NUL after the value, which the
    // reference takes for the end of the input.
    const bool stored = depth <= std::size_t(kMaxJsonDepth) && text.find('\0') == std::string_view::npos;
    check(parseJson(text).has_value() == stored, "the store's reader", text);
    // Writing and comparing recurse once per level, in the reference too:
    // a value deeper than any record is only read and destroyed.
    if (depth > 1000)
        return 0;

    check(sameKinds(value, reference), "kinds, names or sizes", text);
    const std::string written = value.dump();
    check(written == referenceText(reference), "compact text", text);
    check(dumpJson(value) == written, "dumpJson", text);
    const int indent = size > 0 ? data[size - 1] % 5 : 2;
    check(value.dump(indent) == referenceText(reference, indent), "indented text", text);
    check(value.dump(-1, ' ', true) == referenceText(reference, -1, true), "ASCII text", text);

    const Json again = Json::parse(written, nullptr, false);
    // Kind for kind, but for -0, read as a signed 0 and written as 0.
    check(again == value, "round trip", text);
    check(again.dump() == written, "round trip text", text);

    // Changes on one side of a shared copy, a deep copy, and the original.
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string_view>()(text)));
    for (int round = 0; round < 3; ++round) {
        Json shared = value.share();
        Json deep = value;
        Reference expected = Reference::parse(written);
        const std::string before = value.dump();
        Json& changed = round == 0 ? shared : round == 1 ? deep : value;
        const Json& kept = round == 2 ? shared : value;
        for (int n = 0; n < 4; ++n)
            change(changed, expected, random);
        check(changed.dump() == referenceText(expected), "a changed copy", text);
        check(kept.dump() == before, "the side not changed", text);
        // Numbers set by the program keep the kind they were given, so the
        // copy read back equals it as a value rather than kind for kind.
        check(Json::parse(changed.dump()) == changed, "a changed copy's round trip", text);
    }
    return 0;
}
