/*
 * Builds text for comparison rather than for parsing: it recurses depth first, writes objects
 * through a sorted map and leaves a comma after each item.
 */
#include "support/canonical_json.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ledgio::test {

std::string canonicalJson(const Json& value, bool anyOrder)
{
    if (value.is_object()) {
        std::map<std::string, std::string> fields;
        for (const auto& [key, field] : value.items())
            fields[std::string(key)] = canonicalJson(field, anyOrder);
        std::string text = "{";
        for (const auto& [key, field] : fields)
            text += Json(key).dump() + ":" + field + ",";
        return text + "}";
    }
    if (value.is_array()) {
        std::vector<std::string> items;
        for (const Json& item : value)
            items.push_back(canonicalJson(item, anyOrder));
        // Sorts the items' finished text, not their values, so 10 comes before 9; with it, [9,10]
        // and [10,9] both give "[10,9,]".
        if (anyOrder)
            std::sort(items.begin(), items.end());
        std::string text = "[";
        for (const std::string& item : items)
            text += item + ",";
        return text + "]";
    }
    return value.dump();
}

}  // namespace ledgio::test
