#include "documents/map_reading.h"

#include <cmath>

namespace ledgio {

bool readTextMember(const Json& map, const char* key, std::string& out)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

bool readOptionalTextMember(const Json& map, const char* key, std::optional<std::string>& out)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

bool readRealMember(const Json& map, const char* key, double& out)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return true;
    if (!it->is_number())
        return false;
    const double value = it->get<double>();
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

Record textsOnly(const Json& map)
{
    Record texts = Json::object();
    if (!map.is_object())
        return texts;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->is_string())
            texts[it.key()] = it->get<std::string>();
        else if (it->is_null())
            texts[it.key()] = "";
        else
            texts[it.key()] = dumpJson(*it);
    }
    return texts;
}

}  // namespace ledgio
