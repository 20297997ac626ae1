/*
 * Parses, writes and reads JSON without exceptions for malformed text: a failed parse gives
 * nothing, a missing or non-string field an empty string.
 */
#include "utils/json.h"

namespace ledgio {

std::optional<Json> parseJson(std::string_view text)
{
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return std::optional<Json>(std::move(value));
}

std::string dumpJson(const Json& value)
{
    // Invalid UTF-8 is replaced with U+FFFD; the default handler would throw.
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
