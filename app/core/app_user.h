#pragma once

#include <QString>

namespace ledgio {

enum class UserRole { Owner, Employee, Supervisor };

// "owner", "employee" or "supervisor"; any other text reads as the owner.
UserRole userRoleFromName(const QString& name);
QString userRoleName(UserRole role);

// The signed-in user's role.
struct AppUser
{
    UserRole role = UserRole::Owner;

    bool canSeeOrgReports() const { return role == UserRole::Owner; }
};

}  // namespace ledgio
