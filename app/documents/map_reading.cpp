/*
 * Copies a JSON object with each member as text: 5 becomes "5", null an empty text; a value that
 * is no object gives an empty one.
 */
#include "documents/map_reading.h"

namespace ledgio {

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
