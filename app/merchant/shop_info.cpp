#include "merchant/shop_info.h"

#include "core/number_text.h"

namespace ledgio {

namespace {

std::string asText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number_float())
        return numberText(value.get<double>());
    return value.dump();
}

}  // namespace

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
        shop[key] = asText(value);
    return shop;
}

QString ShopInfo::trimmed(const Record& shop, const char* key)
{
    return toQString(textOf(shop, key)).trimmed();
}

}  // namespace ledgio
