/*
 * Turns a seller account into its stored JSON and back, and makes the digest that stands for a
 * password.
 */
#include "seller/seller_account.h"

#include "core/number_text.h"
#include "core/record_fields.h"

#include <QCryptographicHash>

namespace ledgio {

QString SellerAccount::hashPassword(const QString& password)
{
    // Nothing is trimmed or case-folded first, so "abc" and "abc " give two different digests,
    // each 64 characters long.
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Json SellerAccount::toJson() const
{
    Json map = Json::object();
    map["id"] = toStd(id);
    map["name"] = toStd(name);
    map["password"] = toStd(password);
    map["createdAt"] = createdAt.toLocal().toIso();
    map["role"] = toStd(role);
    return map;
}

SellerAccount SellerAccount::fromJson(const Json& map)
{
    SellerAccount account;
    if (!map.is_object()) {
        account.createdAt = Clock::now();
        return account;
    }
    account.id = fieldText(map, "id");
    account.name = fieldText(map, "name");
    account.password = fieldText(map, "password");
    const std::optional<DateTime> created = DateTime::parse(textFormOf(map, "createdAt"));
    // Reading a record without a usable time twice gives two different times, as the clock is
    // asked at each read.
    account.createdAt = created ? *created : Clock::now();
    account.role = toQString(textFormOf(map, "role", kSeller));
    return account;
}

}  // namespace ledgio
