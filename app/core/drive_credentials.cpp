/*
 * Turns the Google tokens into one JSON text and back, and moves that text in and out of the
 * secure store. Saving goes through toJsonText() and loading through fromJsonText(), so both must
 * agree on member names and kinds. Reading is all or nothing: one bad member gives no credentials.
 * A caller of load() cannot tell a store failure from an absent entry.
 */
#include "core/drive_credentials.h"

#include "core/platform/secure_store.h"
#include "core/json.h"

namespace ledgio {

namespace {

// Absent and null both succeed and leave `out` empty; only a present value of another kind, such
// as 5, gives false.
bool readOptionalText(const Json& object, const char* key, std::optional<QString>& out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string())
        return false;
    out = toQString(it->get<std::string>());
    return true;
}

}  // namespace

std::string DriveCredentials::toJsonText() const
{
    Json object = Json::object();
    object["at_type"] = toStd(accessType);
    object["at_data"] = toStd(accessToken);
    object["at_exp"] = expiry.toUtc().toIso();
    // A missing token is written as null, which readOptionalText() turns back into nothing.
    object["refresh"] = refreshToken ? Json(toStd(*refreshToken)) : Json();
    object["idToken"] = idToken ? Json(toStd(*idToken)) : Json();
    Json list = Json::array();
    for (const QString& scope : scopes)
        list.push_back(toStd(scope));
    object["scopes"] = std::move(list);
    return dumpJson(object);
}

std::optional<DriveCredentials> DriveCredentials::fromJsonText(const QString& text)
{
    const auto parsed = parseJson(text.toStdString());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json& object = *parsed;
    DriveCredentials credentials;
    // The reads below index the object and take strings without checking, so presence and kind are
    // settled here first.
    for (const char* key : {"at_type", "at_data", "at_exp"}) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string())
            return std::nullopt;
    }
    credentials.accessType = toQString(object["at_type"].get<std::string>());
    credentials.accessToken = toQString(object["at_data"].get<std::string>());
    const auto expiry = DateTime::parse(object["at_exp"].get<std::string>());
    if (!expiry)
        return std::nullopt;
    credentials.expiry = expiry->toUtc();
    if (!readOptionalText(object, "refresh", credentials.refreshToken)
        || !readOptionalText(object, "idToken", credentials.idToken))
        return std::nullopt;
    // Unlike the two optional tokens, the list must be there, though it may be empty: no scopes
    // are written as [].
    const auto scopes = object.find("scopes");
    if (scopes == object.end() || !scopes->is_array())
        return std::nullopt;
    for (const auto& scope : *scopes) {
        if (!scope.is_string())
            return std::nullopt;
        credentials.scopes << toQString(scope.get<std::string>());
    }
    return credentials;
}

QCoro::Task<std::optional<DriveCredentials>> DriveCredentials::load()
{
    try {
        const auto stored = co_await SecureStore::get().read(QString::fromLatin1(kSecureKey));
        if (!stored)
            co_return std::nullopt;
        co_return fromJsonText(*stored);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Taken by value so that the coroutine holds its own copy while the write is suspended.
QCoro::Task<> DriveCredentials::save(DriveCredentials credentials)
{
    try {
        co_await SecureStore::get().write(QString::fromLatin1(kSecureKey),
                                          QString::fromStdString(credentials.toJsonText()));
    } catch (...) {
    }
}

}  // namespace ledgio
