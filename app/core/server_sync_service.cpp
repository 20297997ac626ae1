#include "core/server_sync_service.h"

#include "core/platform/preferences.h"
#include "core/app_state.h"
#include "core/db_worker.h"
#include "core/detached.h"
#include "core/http_client.h"
#include "core/local_db.h"
#include "core/sync_auth.h"
#include "core/app_config.h"

#include <atomic>


namespace ledgio {

namespace {

using namespace std::chrono_literals;

struct SyncIdentity
{
    std::optional<QString> workspaceId;
    std::optional<QString> deviceId;
    std::optional<QString> platform;
    bool pulledOnce = false;
};

// Moves on at every sign-out; a request started under an older value is
// fenced off. Read on the worker by the merge, hence atomic.
std::atomic<std::uint64_t> g_epoch{0};

int g_pushesInFlight = 0;
struct PushCount
{
    ~PushCount() { --g_pushesInFlight; }
};

SyncIdentity& identity()
{
    static SyncIdentity id;
    return id;
}

Json baseBody()
{
    Json body = Json::object();
    body["workspace_id"] = toStd(identity().workspaceId.value_or(QString()));
    body["device_id"] = toStd(identity().deviceId.value_or(QString()));
    return body;
}

HttpClient::QueryParams baseQuery()
{
    return {{QStringLiteral("workspace_id"), identity().workspaceId.value_or(QString())},
            {QStringLiteral("device_id"), identity().deviceId.value_or(QString())}};
}

Json toJsonList(const std::vector<SyncBlob>& blobs)
{
    Json list = Json::array();
    for (const auto& blob : blobs)
        list.push_back(blob.toJson());
    return list;
}

bool readText(const Json& blob, const char* key, std::string& out)
{
    const auto it = blob.find(key);
    if (it == blob.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

Json SyncBlob::toJson() const&
{
    return SyncBlob(*this).toJson();
}

Json SyncBlob::toJson() &&
{
    Json blob = Json::object();
    blob["db_name"] = std::move(dbName);
    blob["key"] = std::move(key);
    blob["data"] = std::move(data);
    blob["updated_at"] = std::move(updatedAt);
    return blob;
}

void ServerSyncService::setIdentity(QString workspaceId, QString deviceId, QString platform)
{
    identity().workspaceId = std::move(workspaceId);
    identity().deviceId = std::move(deviceId);
    identity().platform = std::move(platform);
}

std::optional<QString> ServerSyncService::workspaceId()
{
    return identity().workspaceId;
}

std::optional<QString> ServerSyncService::deviceId()
{
    return identity().deviceId;
}

bool ServerSyncService::isReady()
{
    const auto& id = identity();
    return id.workspaceId && !id.workspaceId->isEmpty() && id.deviceId && !id.deviceId->isEmpty();
}

bool ServerSyncService::pulledOnce()
{
    return identity().pulledOnce;
}

HttpClient& ServerSyncService::client()
{
    static HttpClient client([] { return AppConfig::serviceUrl() + QStringLiteral("/api/sync"); }, 10s, 30s, 30s);
    return client;
}

void ServerSyncService::initAuth()
{
    static bool attached = false;
    if (attached)
        return;
    attached = true;
    SyncAuth::attach(client());
}

QCoro::Task<bool> ServerSyncService::pullAndMerge(MergePulled merge)
{
    if (!isReady())
        co_return false;
    if (!merge)
        merge = &LocalDb::mergeFromServer;
    const std::uint64_t epoch = g_epoch.load();
    auto stillCurrent = [epoch]() { return g_epoch.load() == epoch; };
    const QString since = Preferences::get().getString(kLastServerSyncAt).value_or(QString::fromLatin1(kFirstSince));
    HttpClient::QueryParams query = baseQuery();
    query.emplace_back(QStringLiteral("since"), since);

    // Taken before the request leaves: whatever another device pushes while
    // this pull is under way is asked for again by the next pull.
    const DateTime requestedAt = Clock::nowUtc();
    HttpResponse response = co_await client().get(QStringLiteral("/pull"), query);
    if (!response.ok() || !stillCurrent())
        co_return false;

    // A reply can be megabytes: it is read on the worker. Entries are taken
    // in order up to the first malformed one, which ends the pull.
    auto pulled = co_await onDbThread([body = std::move(response.body)]() {
        std::pair<std::vector<PulledEntry>, bool> result{{}, false};
        const auto reply = parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        if (!reply || !reply->is_object() || reply->value("success", Json()) != Json(true))
            return result;
        const auto blobsIt = reply->find("blobs");
        if (blobsIt != reply->end() && !blobsIt->is_null()) {
            if (!blobsIt->is_array())
                return result;
            result.first.reserve(blobsIt->size());
            for (const auto& blob : *blobsIt) {
                PulledEntry entry;
                std::string updatedAt;
                if (!blob.is_object() || !readText(blob, "db_name", entry.dbName) || !readText(blob, "key", entry.key)
                    || !readText(blob, "data", entry.data) || !readText(blob, "updated_at", updatedAt))
                    return result;
                const auto serverTime = DateTime::parse(updatedAt);
                if (!serverTime)
                    return result;
                entry.time = *serverTime;
                result.first.push_back(std::move(entry));
            }
        }
        result.second = true;
        return result;
    });
    auto& [entries, complete] = pulled;
    if (!stillCurrent())
        co_return false;

    try {
        if (!entries.empty() && co_await merge(std::move(entries), stillCurrent) < 0)
            co_return false;
    } catch (...) {
        co_return false;
    }
    if (!complete || !stillCurrent())
        co_return false;

    // The store is looked up again after every wait, never held across one.
    co_await Preferences::get().setString(kLastServerSyncAt, toQString(requestedAt.toIso()));
    identity().pulledOnce = true;
    co_return true;
}

QCoro::Task<bool> ServerSyncService::push(Json blobs)
{
    const std::uint64_t epoch = g_epoch.load();
    Json body = baseBody();
    body["blobs"] = std::move(blobs);
    ++g_pushesInFlight;
    const PushCount counted;
    // The text of a full push can be megabytes: it is written on the worker.
    QByteArray payload = co_await onDbThread([body = std::move(body)]() { return QByteArray::fromStdString(dumpJson(body)); });
    const HttpResponse response = co_await client().postRaw(QStringLiteral("/push"), std::move(payload));
    co_return response.ok() && g_epoch.load() == epoch;
}

void ServerSyncService::pushBlobAsync(const std::string& dbName, const std::string& key, std::string data,
                                      DateTime time)
{
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back(key, std::move(data));
    pushBlobsAsync(dbName, std::move(entries), time);
}

void ServerSyncService::pushBlobsAsync(const std::string& dbName,
                                       std::vector<std::pair<std::string, std::string>> entries, DateTime time)
{
    if (entries.empty() || !isReady() || !identity().pulledOnce)
        return;
    // The texts a save wrote can be megabytes: they are put into the
    // request on the worker, and only moved here. Runs on by itself; a
    // failed push is dropped and the entries go with the next write of
    // their keys, the initial push or a full push.
    auto send = [](std::string dbName, std::vector<std::pair<std::string, std::string>> entries, std::string at,
                   std::uint64_t epoch) -> QCoro::Task<> {
        ++g_pushesInFlight;  // from here: the push is under way while its request is made
        const PushCount counted;
        Json blobs = co_await onDbThread([dbName = std::move(dbName), entries = std::move(entries), at = std::move(at)]() mutable {
            Json list = Json::array();
            for (auto& [key, data] : entries)
                list.push_back(SyncBlob{dbName, std::move(key), std::move(data), at}.toJson());
            return list;
        });
        if (g_epoch.load() == epoch && isReady())
            co_await push(std::move(blobs));
    };
    detached(send(dbName, std::move(entries), time.toLocal().toIso(), g_epoch.load()));
}

QCoro::Task<bool> ServerSyncService::pushOneNow(std::string data, DateTime time)
{
    if (!isReady())
        co_return false;
    Json blobs = Json::array();
    blobs.push_back(SyncBlob{LocalDb::kMainStore, AppState::kAvatarKey, std::move(data), time.toIso()}.toJson());
    co_return co_await push(std::move(blobs));
}

QCoro::Task<> ServerSyncService::initialPushIfNeeded(std::vector<SyncBlob> blobs)
{
    if (!isReady() || Preferences::get().getBool(kInitialPushDone).value_or(false))
        co_return;
    if (blobs.empty()) {
        co_await Preferences::get().setBool(kInitialPushDone, true);
        co_return;
    }
    if (co_await push(toJsonList(blobs)))
        co_await Preferences::get().setBool(kInitialPushDone, true);  // push() answers false once fenced off
}

QCoro::Task<bool> ServerSyncService::pushAllToServer(std::vector<SyncBlob> blobs)
{
    if (!isReady())
        co_return false;
    if (blobs.empty())
        co_return true;
    if (!co_await push(toJsonList(blobs)))
        co_return false;
    co_await Preferences::get().remove(kLastServerSyncAt);
    co_return true;
}

QCoro::Task<LinkOutcome> ServerSyncService::linkDevice(bool claim)
{
    if (!isReady())
        co_return LinkOutcome::Failed;
    Json body = baseBody();
    body["platform"] = toStd(identity().platform.value_or(QStringLiteral("desktop")));
    body["claim"] = claim;
    const HttpResponse response = co_await client().post(QStringLiteral("/link"), std::move(body));
    const auto reply = response.json();
    if (response.ok())
        co_return (reply && reply->is_object() && reply->value("success", Json()) == Json(true)) ? LinkOutcome::Ok
                                                                                                  : LinkOutcome::Failed;
    if (response.status != 0 && reply && reply->is_object()) {
        if (reply->value("evicted", Json()) == Json(true) || reply->value("message", Json()) == Json("device_evicted"))
            co_return LinkOutcome::Evicted;
    }
    co_return LinkOutcome::Failed;
}

QCoro::Task<Json> ServerSyncService::fetchLinkedDevices()
{
    Json result = Json::object();
    result["devices"] = Json::array();
    if (!isReady())
        co_return result;
    const HttpResponse response = co_await client().get(QStringLiteral("/devices"), baseQuery());
    const auto reply = response.json();
    if (response.ok() && reply && reply->is_object() && reply->value("success", Json()) == Json(true)) {
        const auto devices = reply->find("devices");
        if (devices != reply->end() && devices->is_array())
            result["devices"] = *devices;
    }
    co_return result;
}

QCoro::Task<bool> ServerSyncService::unlinkDevice(QString targetDeviceId)
{
    if (!isReady())
        co_return false;
    Json body = baseBody();
    body["target_device_id"] = toStd(targetDeviceId);
    const HttpResponse response = co_await client().deleteWithBody(QStringLiteral("/unlink"), std::move(body));
    co_return response.ok();
}

void ServerSyncService::fence()
{
    ++g_epoch;
}

int ServerSyncService::pushesInFlight()
{
    return g_pushesInFlight;
}

QCoro::Task<> ServerSyncService::resetForLogout()
{
    fence();
    identity() = SyncIdentity{};
    co_await Preferences::get().remove(kLastServerSyncAt);
    co_await Preferences::get().remove(kInitialPushDone);
}

QCoro::Task<bool> forceLogoutEvicted(AppState& state)
{
    if (!state.isLoggedIn())
        co_return false;
    // Before anything else: a pull answered from now on writes nothing.
    ServerSyncService::fence();
    co_await LocalDb::wipeAllDatabases();
    co_await ServerSyncService::resetForLogout();
    co_await state.clearForAccountSwitch();
    co_await Preferences::get().setBool(ServerSyncService::kEvictedNotice, true);
    co_await state.setLoggedIn(false);
    co_return true;
}

}  // namespace ledgio
