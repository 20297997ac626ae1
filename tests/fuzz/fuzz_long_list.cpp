// The long-list reader against the plain reader, on any text: whatever the
// splitter cuts and the elements read alone give is exactly what the plain
// reader gives for the whole text (the store's reader refuses any NUL), and
// a list the plain reader takes is never refused by it unless the text holds
// bytes beyond ASCII.
#include "core/json.h"
#include "fuzz_checks.h"
#include "core/json_list_text.h"
#include "core/record_snapshot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

using namespace ledgio;

namespace {

const fuzz::Check check{"long-list reader differs from the plain reader"};
using fuzz::depthOf;

// What the one-thread reader makes of the whole text.
std::optional<Json> plainRead(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || depthOf(value) > std::size_t(kMaxJsonDepth))
        return std::nullopt;
    return value;
}

bool ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Json> plain = plainRead(text);
    const bool listOfSome = plain && plain->is_array() && !plain->empty();
    const bool listOfRecords =
        listOfSome && std::all_of(plain->begin(), plain->end(), [](const Json& e) { return e.is_object(); });

    // The store's reader, which takes the long-list path for long texts.
    const std::optional<Json> stored = parseJson(text);
    check(stored.has_value() == plain.has_value(), "parseJson accepts or refuses otherwise", text);
    if (stored)
        check(Json::same(*stored, *plain), "parseJson reads otherwise", text);

    // Cut in stretches of any size, the list's elements are the ones a cut
    // from its start finds.
    const auto whole = listElements(text, kMaxJsonDepth);
    for (std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(64), size / 2 + 1})
        check(listElements(text, kMaxJsonDepth, stretch) == whole, "a cut in stretches finds other elements", text);

    const std::optional<Json> cut = parseListElements(text, 1);
    if (cut)
        check(plain && Json::same(*cut, *plain), "the elements read alone give another value", text);
    else
        check(!listOfSome || !ascii(text), "a list the plain reader takes is refused", text);

    const auto records = RecordSnapshot::readElements(text, 1);
    if (records) {
        check(listOfRecords && records->first.size() == plain->size(), "the records read alone", text);
        for (std::size_t i = 0; i < plain->size(); ++i) {
            check(Json::same(records->first[i], (*plain)[i]), "a record read alone", text);
            check(Json::same(records->second.at(i), (*plain)[i]), "a record's snapshot", text);
        }
        check(records->second.dump() == dumpJson(*plain), "the snapshot's text", text);
    } else {
        check(!listOfRecords || !ascii(text), "a list of records the plain reader takes is refused", text);
    }

    if (const auto longList = RecordSnapshot::readList(text)) {
        check(listOfRecords && longList->first.size() == plain->size(), "a long list", text);
        check(longList->second.dump() == dumpJson(*plain), "a long list's text", text);
    }
    return 0;
}
