/*
 * Moves the Google credentials between three forms: the reply of the token endpoint, the struct in
 * memory and the JSON object that is stored. Both readers check the required members before using
 * them and return nothing rather than a half-filled struct. The access token's expiry is held in
 * UTC, and the margin is taken off once, when a reply is read, so the stored value and the later
 * checks already include it.
 */
#include "services/drive_credentials.h"

#include <QByteArray>

namespace ledgio {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kExpiryMarginSeconds = 20;

// The expiry, in seconds since the epoch, named by an ID token's payload.
std::optional<std::int64_t> idTokenExpiry(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // A signed ID token has three parts joined by dots; the middle one holds the claims as JSON in
    // unpadded Base64url.
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded)
        return std::nullopt;
    const auto payload = parseJson(std::string_view(decoded.decoded.constData(), std::size_t(decoded.decoded.size())));
    if (!payload || !payload->is_object())
        return std::nullopt;
    const auto exp = payload->find("exp");
    if (exp == payload->end() || !exp->is_number())
        return std::nullopt;
    // A fractional number passes is_number() and loses its fraction here: 1700000000.9 gives
    // 1700000000.
    return exp->get<std::int64_t>();
}

// An absent key and a null both mean "no value" and leave `ok` alone; a value of another kind
// clears it. The flag is never set back to true, so one flag can collect the outcome of several
// calls.
std::optional<QString> optionalText(const Json& object, const char* key, bool& ok)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        ok = false;
        return std::nullopt;
    }
    return toQString(it->get<std::string>());
}

}  // namespace

Json DriveCredentials::toJson() const
{
    Json scopeList = Json::array();
    for (const QString& scope : scopes)
        scopeList.push_back(toStd(scope));
    Json value = Json::object();
    value["at_type"] = toStd(accessTokenType);
    value["at_data"] = toStd(accessToken);
    value["at_exp"] = expiry.toUtc().toIso();
    // A token that is not held is written as null, which optionalText() reads back as absent.
    value["refresh"] = refreshToken ? Json(toStd(*refreshToken)) : Json(nullptr);
    value["idToken"] = idToken ? Json(toStd(*idToken)) : Json(nullptr);
    value["scopes"] = scopeList;
    return value;
}

std::optional<DriveCredentials> DriveCredentials::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    // These checks must come before the value[...] reads below: on a const object, operator[]
    // needs the key to exist.
    for (const char* key : {"at_type", "at_data", "at_exp"}) {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_string())
            return std::nullopt;
    }
    const auto expiry = DateTime::parse(value["at_exp"].get<std::string>());
    if (!expiry)
        return std::nullopt;
    const auto scopes = value.find("scopes");
    if (scopes == value.end() || !scopes->is_array())
        return std::nullopt;

    DriveCredentials credentials;
    credentials.accessTokenType = toQString(value["at_type"].get<std::string>());
    credentials.accessToken = toQString(value["at_data"].get<std::string>());
    credentials.expiry = expiry->toUtc();
    bool ok = true;
    credentials.refreshToken = optionalText(value, "refresh", ok);
    credentials.idToken = optionalText(value, "idToken", ok);
    for (const Json& scope : *scopes) {
        if (!scope.is_string())
            return std::nullopt;
        credentials.scopes << toQString(scope.get<std::string>());
    }
    if (!ok)
        return std::nullopt;
    return credentials;
}

std::optional<DriveCredentials> DriveCredentials::fromTokenReply(const Json& reply, const DateTime& receivedAt)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto type = reply.find("token_type");
    const auto token = reply.find("access_token");
    const auto lifetime = reply.find("expires_in");
    const auto scope = reply.find("scope");
    if (type == reply.end() || !type->is_string() || type->get<std::string>() != "Bearer")
        return std::nullopt;
    if (token == reply.end() || !token->is_string() || token->get<std::string>().empty())
        return std::nullopt;
    if (lifetime == reply.end() || !lifetime->is_number_integer())
        return std::nullopt;
    if (scope == reply.end() || !scope->is_string())
        return std::nullopt;

    DriveCredentials credentials;
    credentials.accessToken = toQString(token->get<std::string>());
    // A reply received at 12:00:00 with a lifetime of 3600 adds 3580 seconds, so the expiry is
    // 12:59:40. A lifetime of 20 or less gives a token that counts as expired at once.
    credentials.expiry =
        receivedAt.toUtc().addMicros((lifetime->get<std::int64_t>() - kExpiryMarginSeconds) * kMicrosPerSecond);
    bool ok = true;
    credentials.refreshToken = optionalText(reply, "refresh_token", ok);
    credentials.idToken = optionalText(reply, "id_token", ok);
    if (!ok)
        return std::nullopt;
    credentials.scopes = toQString(scope->get<std::string>()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return credentials;
}

bool DriveCredentials::accessTokenExpired(const DateTime& now) const
{
    // The moment of expiry itself already counts as expired.
    return now >= expiry;
}

bool DriveCredentials::idTokenExpired(const DateTime& now) const
{
    if (!idToken)
        return false;
    const auto exp = idTokenExpiry(*idToken);
    // An ID token whose expiry cannot be read gives false, as a missing one does, so neither
    // causes a renewal. "exp" is in seconds and is scaled to microseconds; the 20-second margin
    // does not apply here.
    return exp && now.microsSinceEpoch() >= *exp * kMicrosPerSecond;
}

}  // namespace ledgio
