#include "seller/owner_section.h"

#include "core/json.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"

namespace ledgio {

namespace {

bool isNonEmptyList(const std::optional<std::string>& text)
{
    if (!text)
        return false;
    const auto value = parseJson(*text);
    return value && value->is_array() && !value->empty();
}

// A map with a value that is not blank once trimmed.
bool hasFilledValue(const std::optional<std::string>& text)
{
    if (!text)
        return false;
    const auto value = parseJson(*text);
    if (!value || !value->is_object())
        return false;
    for (const auto& [key, member] : value->items()) {
        if (member.is_null())
            continue;
        if (!member.is_string() || !toQString(member.get<std::string>()).trimmed().isEmpty())
            return true;
    }
    return false;
}

// The institution's products count by the length of their stored text:
// more than the two characters of an empty list, once trimmed.
bool longerThanEmptyList(const std::optional<std::string>& text)
{
    return text && toQString(*text).trimmed().size() > 2;
}

}  // namespace

QString OwnerSection::of(const Stored& stored)
{
    if (isNonEmptyList(stored.inventory) || hasFilledValue(stored.shopInfo))
        return QString::fromLatin1(kMerchant);
    if (longerThanEmptyList(stored.instProducts) || hasFilledValue(stored.orgInfo))
        return QString::fromLatin1(kInstitution);
    return QString::fromLatin1(kMerchant);
}

QCoro::Task<QString> OwnerSection::detect()
{
    LocalDb& main = LocalDb::instance();
    LocalDb& institution = LocalDb::named(LocalDb::kInstitutionStore);
    Stored stored;
    stored.inventory = co_await main.getString(LedgioDataManager::kInventory);
    stored.shopInfo = co_await main.getString(LedgioDataManager::kShopInfo);
    stored.instProducts = co_await institution.getString("inst_products");
    stored.orgInfo = co_await institution.getString("org_info");
    co_return of(stored);
}

}  // namespace ledgio
