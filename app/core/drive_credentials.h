#pragma once

#include "core/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// The Google tokens of the desktop sign-in, kept in the secure store under
// "drive_desktop_creds" as one JSON object.
struct DriveCredentials
{
    static constexpr char kSecureKey[] = "drive_desktop_creds";

    QString accessType = QStringLiteral("Bearer");
    QString accessToken;
    DateTime expiry;  // UTC
    std::optional<QString> refreshToken;
    std::optional<QString> idToken;
    QStringList scopes;

    // {"at_type", "at_data", "at_exp", "refresh", "idToken", "scopes"} in that order.
    std::string toJsonText() const;
    // Nothing when the text is not such an object or a member has the wrong kind.
    static std::optional<DriveCredentials> fromJsonText(const QString& text);

    // The stored entry, or nothing when absent or unreadable.
    static QCoro::Task<std::optional<DriveCredentials>> load();
    // Failures are ignored.
    static QCoro::Task<> save(DriveCredentials credentials);
};

}  // namespace ledgio
