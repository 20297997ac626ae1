/*
 * Converts between roles and the lower-case names stored in the preferences; both directions must
 * use the same spellings, since an unknown name reads back as the owner.
 */
#include "core/app_user.h"

namespace ledgio {

UserRole userRoleFromName(const QString& name)
{
    if (name == QLatin1String("employee"))
        return UserRole::Employee;
    if (name == QLatin1String("supervisor"))
        return UserRole::Supervisor;
    return UserRole::Owner;
}

QString userRoleName(UserRole role)
{
    switch (role) {
    case UserRole::Employee:
        return QStringLiteral("employee");
    case UserRole::Supervisor:
        return QStringLiteral("supervisor");
    case UserRole::Owner:
        break;
    }
    return QStringLiteral("owner");
}

}  // namespace ledgio
