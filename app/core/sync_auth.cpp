/*
 * Keeps the bearer grant in one copy in memory, shared by the whole process and backed by the
 * secure store. loadGrant fills it, and until then grant() gives nothing; saveGrant changes memory
 * first and the store after it.
 */
#include "core/sync_auth.h"

#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/http_client.h"

#include <QNetworkRequest>

namespace ledgio {

namespace {
std::optional<QString>& heldGrant()
{
    static std::optional<QString> grant;
    return grant;
}
}  // namespace

QCoro::Task<> SyncAuth::loadGrant()
{
    auto stored = co_await SecureStore::get().read(kGrantKey);
    if (!stored || stored->isEmpty()) {
        Preferences& prefs = Preferences::get();
        const auto old = prefs.getString(kGrantKey);
        if (old && !old->isEmpty()) {
            // Written to the secure store before it leaves the preferences, so an interruption
            // between the two steps cannot lose the grant.
            co_await SecureStore::get().write(kGrantKey, *old);
            co_await prefs.remove(kGrantKey);
            stored = old;
        }
    }
    if (stored && !stored->isEmpty())
        heldGrant() = stored;
    else
        heldGrant().reset();
}

QCoro::Task<> SyncAuth::saveGrant(QString grant)
{
    if (grant.isEmpty()) {
        heldGrant().reset();
        co_await SecureStore::get().remove(kGrantKey);
        Preferences& prefs = Preferences::get();
        // The older copy goes too, or the next loadGrant would bring the removed grant back.
        if (prefs.contains(kGrantKey))
            co_await prefs.remove(kGrantKey);
        co_return;
    }
    heldGrant() = grant;
    co_await SecureStore::get().write(kGrantKey, grant);
}

std::optional<QString> SyncAuth::grant()
{
    return heldGrant();
}

void SyncAuth::attach(HttpClient& client)
{
    // The grant is looked up at each request, so one saved or removed after attach counts from the
    // next request on.
    client.addRequestHook([](QNetworkRequest& request) {
        const auto& grant = heldGrant();
        if (grant && !grant->isEmpty())
            request.setRawHeader("Authorization", "Bearer " + grant->toUtf8());
    });
}

}  // namespace ledgio
