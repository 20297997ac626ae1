#pragma once

#include "core/date_time.h"
#include "core/http_client.h"
#include "core/json.h"
#include "core/local_db.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ledgio {

class AppState;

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

// Exchanges the store entries with the service's synchronisation interface.
// A pull asks for what the service received since a little before the last
// pull and joins it into the stores (a key written here since the last sync
// is joined record by record, see RecordMerge). Every write here waits in
// its store until the service took it: the service listens to the stores,
// and sends what waits after a pull, so that it is joined with what others
// sent first; a failed send is tried again after a growing pause and at the
// next start. It also links, lists and unlinks devices.
class ServerSyncService
{
public:
    static constexpr char kLastServerSyncAt[] = "lastServerSyncAt";
    static constexpr char kInitialPushDone[] = "server_initial_push_done";
    static constexpr char kEvictedNotice[] = "evicted_notice";
    static constexpr char kFirstSince[] = "2000-01-01T00:00:00.000Z";

    // Merges the pulled entries, in order, into the stores. Nothing is
    // written once `stillCurrent` answers false. The count written, or -1
    // when fenced off.
    using MergePulled = std::function<QCoro::Task<int>(std::vector<PulledEntry>, std::function<bool()> stillCurrent)>;

    static void setIdentity(QString workspaceId, QString deviceId, QString platform = QStringLiteral("desktop"));
    static std::optional<QString> workspaceId();
    static std::optional<QString> deviceId();
    static bool isReady();
    static bool pulledOnce();

    static void initAuth();
    static HttpClient& client();

    // How far before the last pull the next one asks: an entry received
    // while the last pull was under way is asked for again, and joining an
    // entry twice changes nothing.
    static constexpr std::int64_t kPullOverlapMicros = 5LL * 60 * 1'000'000;

    // The one way in for every pull: pulls what the service received since
    // a little before the last pull (everything when a waiting key has no
    // synced copy) and merges it (into the local stores unless another merge
    // is given); then what waits is sent, without waiting for it.
    static QCoro::Task<bool> pullAndMerge(MergePulled merge = {});
    // Sends every change that waits in the stores, after a pull that joins
    // what others sent; true when nothing waits any more. A failure is tried
    // again after a pause that grows with each failure in a row.
    static QCoro::Task<bool> sendWaiting();
    // Starts a send soon (once pulled in this run); many calls make one send.
    static void requestSend();
    // Held while the once-only push of every store is read and sent: the
    // sends of waiting writes hold back meanwhile (that push carries them),
    // and one is asked for when the last hold ends.
    class [[nodiscard]] InitialPushHold
    {
    public:
        InitialPushHold();
        ~InitialPushHold();
        InitialPushHold(const InitialPushHold&) = delete;
        InitialPushHold& operator=(const InitialPushHold&) = delete;
    };
    // A write here is sent once writes have paused this long (and at the
    // latest a few seconds after it), so that writes of a key that follow
    // each other closely go as one send of its latest text. Tests set it.
    static std::chrono::milliseconds& sendPause();
    // The longest a send is held back after the first write it carries.
    static std::chrono::milliseconds& longestSendDelay();
    // A send held back for writes to pause leaves now (quitting).
    static void sendHeldWritesNow();
    // The pause before the first retry; doubled at each failure in a row up
    // to kMaxRetryPause. Tests shorten it.
    static std::chrono::milliseconds& retryPause();
    // How long after a claim of numbers is sent a pull checks it against
    // the claims other computers sent at the same moment. Tests that play
    // every pull themselves put it off.
    static std::chrono::milliseconds& claimCheckPause();
    static constexpr std::chrono::milliseconds kMaxRetryPause{300'000};
    static QCoro::Task<bool> pushOneNow(std::string data, DateTime time);
    // Sends the given keys once after a sign-in, as they are after a pull
    // joined what the service holds.
    static QCoro::Task<> initialPushIfNeeded(std::vector<SyncBlob> blobs);
    // Sends the given keys as they are after a pull joined what the service
    // holds (the data of the entries is read again); a key that was waiting
    // stops waiting.
    static QCoro::Task<bool> pushAllToServer(std::vector<SyncBlob> blobs);
    static QCoro::Task<LinkOutcome> linkDevice(bool claim);
    static QCoro::Task<Json> fetchLinkedDevices();
    static QCoro::Task<bool> unlinkDevice(QString targetDeviceId);
    static QCoro::Task<> resetForLogout();
    // Ends the syncing of this run, as quitting does: fenced, no identity,
    // no retry; what waits stays in the stores for the next start.
    static void stop();

    // Ends every pull and push under way: a reply that arrives after this
    // changes no store and no preference. Called first by every sign-out.
    static void fence();
    // Pushes started and not yet answered (quitting gives them a moment).
    static int pushesInFlight();
    // Whether a pull or a send is under way or asked for, a send waiting
    // for writes to pause included (a pause before a retry does not count).
    static bool busy();

private:
    // Changes of each store, in the stores' order.
    using StoreChanges = std::vector<std::pair<const char*, std::vector<WaitingChange>>>;

    // Sends the changes in one request, each text with the mark it bears on
    // the wire, and once the service took them marks them taken in their
    // stores (a change of turn 0 waited for nothing: it only becomes the
    // key's synced copy). The service's answer; nothing is marked when the
    // request was fenced off meanwhile.
    static QCoro::Task<HttpResponse> sendChanges(StoreChanges changes);
    static QCoro::Task<HttpResponse> pushText(QByteArray payload);
    static QCoro::Task<bool> pullOnce(MergePulled merge);
    static QCoro::Task<bool> sendStores();
    static QCoro::Task<bool> pushCurrent(std::vector<SyncBlob> blobs);
    static void listen();
    static QCoro::Task<> countWaiting();
};

// Signs an evicted device out: empties the stores, forgets the
// synchronisation identity and the account's choices, leaves a notice for
// the login screen. False when nobody was signed in.
QCoro::Task<bool> forceLogoutEvicted(AppState& state);

}  // namespace ledgio
