#include "core/json.h"

namespace ledgio {

namespace {

// Whether lists and maps nest deeper than `limit` anywhere in the text.
// Brackets inside strings do not count.
bool nestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text)
{
    // Copying, comparing and writing a value recurses once per level: a
    // value nested thousands of levels deep would overflow the stack, so it
    // reads as unreadable instead.
    if (nestsDeeperThan(text, kMaxJsonDepth))
        return std::nullopt;
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return std::optional<Json>(std::move(value));
}

std::string dumpJson(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

}  // namespace ledgio
