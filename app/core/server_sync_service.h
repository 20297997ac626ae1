#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/local_db.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ledgio {

class AppState;
class HttpClient;

// One store entry on the synchronisation wire.
struct SyncBlob
{
    std::string dbName;
    std::string key;
    std::string data;
    std::string updatedAt;

    Json toJson() const&;
    // The same, taking the texts over rather than copying them.
    Json toJson() &&;
};

enum class LinkOutcome { Ok, Failed, Evicted };

// Exchanges the store entries with the service's synchronisation interface:
// pulls and merges what changed on the server (the later time wins, a tie
// keeps the local copy), pushes each local write, pushes every entry once
// after a sign-in, and links, lists and unlinks devices.
class ServerSyncService
{
public:
    static constexpr char kLastServerSyncAt[] = "lastServerSyncAt";
    static constexpr char kInitialPushDone[] = "server_initial_push_done";
    static constexpr char kEvictedNotice[] = "evicted_notice";
    static constexpr char kFirstSince[] = "2000-01-01T00:00:00.000Z";

    // Merges the pulled entries, in order, into the stores: each is written
    // when its time is later than the local one. Nothing is written once
    // `stillCurrent` answers false. The count written, or -1 when fenced off.
    using MergePulled = std::function<QCoro::Task<int>(std::vector<PulledEntry>, std::function<bool()> stillCurrent)>;

    static void setIdentity(QString workspaceId, QString deviceId, QString platform = QStringLiteral("desktop"));
    static std::optional<QString> workspaceId();
    static std::optional<QString> deviceId();
    static bool isReady();
    static bool pulledOnce();

    static void initAuth();
    static HttpClient& client();

    // Pulls what changed since the last pull and merges it (into the local
    // stores unless another merge is given).
    static QCoro::Task<bool> pullAndMerge(MergePulled merge = {});
    static void pushBlobAsync(const std::string& dbName, const std::string& key, std::string data,
                              DateTime time);
    // Pushes the entries written together, in their order, in one request.
    static void pushBlobsAsync(const std::string& dbName, std::vector<std::pair<std::string, std::string>> entries,
                               DateTime time);
    static QCoro::Task<bool> pushOneNow(std::string data, DateTime time);
    static QCoro::Task<> initialPushIfNeeded(std::vector<SyncBlob> blobs);
    static QCoro::Task<bool> pushAllToServer(std::vector<SyncBlob> blobs);
    static QCoro::Task<LinkOutcome> linkDevice(bool claim);
    static QCoro::Task<Json> fetchLinkedDevices();
    static QCoro::Task<bool> unlinkDevice(QString targetDeviceId);
    static QCoro::Task<> resetForLogout();

    // Ends every pull and push under way: a reply that arrives after this
    // changes no store and no preference. Called first by every sign-out.
    static void fence();
    // Pushes started and not yet answered (quitting gives them a moment).
    static int pushesInFlight();

private:
    static QCoro::Task<bool> push(Json blobs);
};

// Signs an evicted device out: empties the stores, forgets the
// synchronisation identity and the account's choices, leaves a notice for
// the login screen. False when nobody was signed in.
QCoro::Task<bool> forceLogoutEvicted(AppState& state);

}  // namespace ledgio
