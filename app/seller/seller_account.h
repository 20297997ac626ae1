#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

namespace ledgio {

// A seller or supervisor account of an owner. The password is kept only as
// its digest; the account is found at sign-in by that digest alone, so no two
// accounts of one owner share a password.
class SellerAccount
{
public:
    static constexpr char kSeller[] = "seller";
    static constexpr char kSupervisor[] = "supervisor";

    QString id;        // microseconds since the epoch when it was added
    QString name;      // trimmed
    QString password;  // digest, see hashPassword()
    DateTime createdAt;
    QString role = QString::fromLatin1(kSeller);

    // Every role but "supervisor" works as a seller.
    bool isSupervisor() const { return role == QLatin1String(kSupervisor); }

    // Lower-case hexadecimal SHA-256 of the password's UTF-8 bytes as typed.
    static QString hashPassword(const QString& password);

    // The stored form: "id", "name", "password", "createdAt", "role", in that order.
    Json toJson() const;
    // Lenient: missing texts read as empty, a missing or unreadable creation
    // time as now, a missing role as a seller.
    static SellerAccount fromJson(const Json& map);
};

}  // namespace ledgio
