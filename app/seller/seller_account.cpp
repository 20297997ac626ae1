#include "seller/seller_account.h"

#include "core/number_text.h"

#include <QCryptographicHash>

namespace ledgio {

namespace {

// The text form of a member; missing or null gives nothing.
std::optional<QString> textForm(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return toQString(it->get<std::string>());
    if (it->is_boolean())
        return QString::fromLatin1(it->get<bool>() ? "true" : "false");
    if (it->is_number_float())
        return toQString(numberText(it->get<double>()));
    if (it->is_number())
        return toQString(it->dump());
    return toQString(dumpJson(*it));
}

}  // namespace

QString SellerAccount::hashPassword(const QString& password)
{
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
    account.id = textForm(map, "id").value_or(QString());
    account.name = textForm(map, "name").value_or(QString());
    account.password = textForm(map, "password").value_or(QString());
    std::optional<DateTime> created;
    if (const auto text = textForm(map, "createdAt"))
        created = DateTime::parse(toStd(*text));
    account.createdAt = created ? *created : Clock::now();
    account.role = textForm(map, "role").value_or(QString::fromLatin1(kSeller));
    return account;
}

}  // namespace ledgio
