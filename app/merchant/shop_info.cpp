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
    if (!stored.is_object())
        return shop;
    for (const auto& [key, value] : stored.items())
        shop[key] = textFormOf(stored, key.c_str());
    return shop;
}

QString ShopInfo::trimmed(const Record& shop, const char* key)
{
    return toQString(textOf(shop, key)).trimmed();
}

}  // namespace ledgio
