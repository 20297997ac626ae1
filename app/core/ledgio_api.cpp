/*
 * Sends the application's account requests to the service as coroutines and turns its JSON answers
 * into optional values or flags. Requests share one HTTP client, and the sign-in handling is
 * attached to that client, so it should be in place before the first request. Account replies
 * count only when their success member is true, while flags and the version reply are judged by
 * their own content.
 */
#include "core/ledgio_api.h"

#include "core/http_client.h"
#include "core/sync_auth.h"
#include "core/app_config.h"


namespace ledgio {

namespace {

using namespace std::chrono_literals;

// A reply that is missing, is no object or lacks the member counts as a refusal, the same as an
// explicit false.
bool succeeded(const std::optional<Json>& reply)
{
    return reply && reply->is_object() && reply->value("success", Json()) == Json(true);
}

// The strings are taken by value because the coroutine may outlive the caller's own. The member is
// a bare pointer, so callers pass literals. False means either an unset flag or a failed request.
QCoro::Task<bool> flagOf(QString path, QString deviceId, QString userHandle, const char* member)
{
    const HttpResponse response = co_await LedgioApi::client().get(
        path, {{QStringLiteral("device_id"), deviceId}, {QStringLiteral("user_handle"), userHandle}});
    if (!response.ok())
        co_return false;
    const auto reply = response.json();
    co_return reply && reply->is_object() && reply->value(member, Json()) == Json(true);
}

}  // namespace

HttpClient& LedgioApi::client()
{
    // The address is given as a function, so AppConfig is asked when the client calls it and not
    // here.
    static HttpClient client([] { return AppConfig::serviceUrl() + QStringLiteral("/api"); }, 15s, 60s, 30s);
    return client;
}

void LedgioApi::initAuth()
{
    static bool attached = false;
    if (attached)
        return;
    // Raised before attaching, so that a repeated call never attaches a second time.
    attached = true;
    SyncAuth::attach(client());
}

QCoro::Task<> LedgioApi::registerHandle(QString deviceId, QString userHandle)
{
    Json body = Json::object();
    body["device_id"] = toStd(deviceId);
    body["user_handle"] = toStd(userHandle);
    // The response is dropped: a caller cannot tell a refusal from a success.
    co_await client().post(QStringLiteral("/subscriptions/register-handle"), std::move(body));
}

QCoro::Task<std::optional<Json>> LedgioApi::googleLink(QString deviceId, QString email, QString idToken,
                                                       QString userHandle)
{
    Json body = Json::object();
    body["email"] = toStd(email);
    body["device_id"] = toStd(deviceId);
    body["user_handle"] = toStd(userHandle);
    body["platform"] = "desktop";
    // The member is left out altogether when there is no token, rather than sent empty.
    if (!idToken.isEmpty())
        body["id_token"] = toStd(idToken);
    const HttpResponse response = co_await client().post(QStringLiteral("/auth/google-link"), std::move(body));
    if (!response.ok())
        co_return std::nullopt;
    auto reply = response.json();
    if (!succeeded(reply))
        co_return std::nullopt;
    const std::string grant = textOf(*reply, "link_grant");
    // Stored before the reply is handed back. A reply without a grant saves nothing.
    if (!grant.empty())
        co_await SyncAuth::saveGrant(toQString(grant));
    co_return reply;
}

QCoro::Task<std::optional<Json>> LedgioApi::restoreAccount(QString deviceId, QString userHandle)
{
    Json body = Json::object();
    body["user_handle"] = toStd(userHandle);
    body["device_id"] = toStd(deviceId);
    const HttpResponse response = co_await client().post(QStringLiteral("/subscriptions/restore"), std::move(body));
    // Tested before the general failure below, which would otherwise throw for an unknown account
    // too.
    if (response.status == 404)
        co_return std::nullopt;
    if (!response.ok()) {
        // Status 0 carries no answer to quote, so the client's own error text is used; a 500 gives
        // "The service answered 500".
        const std::string reason = response.status == 0 ? response.error.toStdString()
                                                        : "The service answered " + std::to_string(response.status);
        throw ServiceError(response.status, reason);
    }
    auto reply = response.json();
    if (!succeeded(reply))
        co_return std::nullopt;
    co_return reply;
}

QCoro::Task<bool> LedgioApi::checkAppLockReset(QString deviceId, QString userHandle)
{
    co_return co_await flagOf(QStringLiteral("/subscriptions/app-lock-reset"), deviceId, userHandle, "app_lock_reset");
}

QCoro::Task<bool> LedgioApi::checkInvPwdReset(QString deviceId, QString userHandle)
{
    co_return co_await flagOf(QStringLiteral("/subscriptions/inv-pwd-reset"), deviceId, userHandle, "inv_pwd_reset");
}

QCoro::Task<std::optional<Json>> LedgioApi::checkForUpdate()
{
    const HttpResponse response = co_await client().get(QStringLiteral("/version"));
    if (!response.ok())
        co_return std::nullopt;
    auto reply = response.json();
    // No success member is asked for here: any object is passed on as it came.
    if (!reply || !reply->is_object())
        co_return std::nullopt;
    co_return reply;
}

}  // namespace ledgio
