/*
 * Builds the shop's record of texts and reads them trimmed.
 */
#include "merchant/shop_info.h"

#include "core/record_fields.h"

namespace ledgio {

Record ShopInfo::defaults()
{
    Record shop = Json::object();
    for (const char* key : kKeys)
        shop[key] = "";
    return shop;
}

Record ShopInfo::layOver(const Record& stored)
{
    Record shop = defaults();
    // Kept in a variable, because items() only refers to its object and a temporary could be gone
    // before the loop runs.
    const Record texts = textFormsOf(stored);
    for (const auto& [key, text] : texts.items())
        shop[key] = text;
    return shop;
}

QString ShopInfo::trimmed(const Record& shop, const char* key)
{
    return toQString(textOf(shop, key)).trimmed();
}

}  // namespace ledgio
