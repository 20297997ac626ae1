#include "institution/org_info.h"

namespace ledgio {

OrgInfo OrgInfo::fromMap(const Json& stored)
{
    OrgInfo info;
    if (!stored.is_object())
        return info;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const Json& value = it.value();
        if (value.is_string())
            info.map[it.key()] = value.get<std::string>();
        else if (value.is_null())
            info.map[it.key()] = "";
        else
            info.map[it.key()] = dumpJson(value);
    }
    return info;
}

QString OrgInfo::value(const char* key) const
{
    return toQString(textOf(map, key));
}

void OrgInfo::set(const char* key, const QString& value)
{
    if (!map.is_object())
        map = Json::object();
    map[key] = toStd(value);
}

qint64 OrgInfo::counter(const char* key) const
{
    bool ok = false;
    const qint64 count = value(key).trimmed().toLongLong(&ok);
    return ok ? count : 1;
}

}  // namespace ledgio
