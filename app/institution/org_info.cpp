/*
 * Holds the header as one object of texts, which set() changes and value() and counter() read.
 */
#include "institution/org_info.h"

#include "core/record_fields.h"

namespace ledgio {

OrgInfo OrgInfo::fromMap(const Json& stored)
{
    OrgInfo info;
    info.map = textFormsOf(stored);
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
    // A text of " 12 " gives 12 and "0" gives 0; an empty or non-numeric one gives 1.
    return ok ? count : 1;
}

}  // namespace ledgio
