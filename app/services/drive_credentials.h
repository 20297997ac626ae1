#pragma once

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// The Google credentials of the desktop sign-in, kept in the secure store
// under "drive_desktop_creds" as a JSON object.
struct DriveCredentials
{
    QString accessTokenType = QStringLiteral("Bearer");
    QString accessToken;
    DateTime expiry;  // UTC
    std::optional<QString> refreshToken;
    std::optional<QString> idToken;
    QStringList scopes;

    // {"at_type", "at_data", "at_exp", "refresh", "idToken", "scopes"}, in this order.
    Json toJson() const;
    // Nothing when a member is missing or of the wrong kind.
    static std::optional<DriveCredentials> fromJson(const Json& value);

    // Reads a reply of the token endpoint received at `receivedAt`. The
    // access token counts as expired 20 seconds before its lifetime ends.
    // Nothing when the reply lacks a member or has another token type.
    static std::optional<DriveCredentials> fromTokenReply(const Json& reply, const DateTime& receivedAt);

    bool accessTokenExpired(const DateTime& now) const;
    // True when the ID token names an expiry ("exp") that has passed.
    bool idTokenExpired(const DateTime& now) const;
};

}  // namespace ledgio
