#include "core/server_sync_service.h"
#include "core/store_keys.h"

#include "core/platform/preferences.h"
#include "core/app_state.h"
#include "core/db_worker.h"
#include "core/http_client.h"
#include "core/local_db.h"
#include "core/long_text.h"
#include "core/store_events.h"
#include "core/sync_auth.h"
#include "core/sync_progress.h"
#include "core/app_config.h"
#include "core/detached.h"
#include "core/turns.h"
#include "core/pull_reply.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <algorithm>
#include <deque>
#include <mutex>
#include <atomic>
#include <map>
#include <set>


namespace ledgio {

namespace {

// The thread a pulled reply is read on as it arrives: one of its own, so
// that the reading never waits in line behind the long work other threads
// queue meanwhile (the lists read at a start), while the connection is held
// back.
QThreadPool& replyReadingPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("ledgio-pull"));
        return p;
    }();
    return *pool;
}

// Hands the parts of a reply, as the network gives them to the interface
// thread, to a reading stream on another thread, one part after another in
// the order they came: reading megabytes of another computer's list is never
// the interface thread's work.
class StreamFeeder : public std::enable_shared_from_this<StreamFeeder>
{
public:
    explicit StreamFeeder(std::shared_ptr<PullReplyStream> stream) : m_stream(std::move(stream)) {}

    // Whether it can take more now: while more than a few megabytes wait
    // to be read, it asks for more with `more` once they are read.
    bool add(QByteArray part, std::function<void()> more)
    {
        const std::lock_guard hold(m_lock);
        if (m_failed)
            return true;
        m_waiting += part.size();
        m_parts.push_back(std::move(part));
        const bool room = m_waiting < kMostWaiting;
        if (!room)
            m_more = std::move(more);
        if (!m_active) {
            m_active = true;
            m_reading = QtConcurrent::run(&replyReadingPool(), [self = shared_from_this()] { self->readWaiting(); });
        }
        return room;
    }

    // Whether a part could not be read.
    bool failed()
    {
        const std::lock_guard hold(m_lock);
        return m_failed;
    }

    // Completes once every part handed on so far has been read.
    QCoro::Task<> allRead()
    {
        for (;;) {
            QFuture<void> reading;
            {
                const std::lock_guard hold(m_lock);
                if (!m_active)
                    break;
                reading = m_reading;
            }
            co_await reading;
        }
    }

private:
    void readWaiting()
    {
        for (;;) {
            QByteArray part;
            std::function<void()> more;
            {
                const std::lock_guard hold(m_lock);
                if (m_more && m_waiting < kMostWaiting / 2)
                    more = std::exchange(m_more, nullptr);
                if (m_parts.empty()) {
                    m_active = false;
                    if (more)
                        more();
                    return;
                }
                part = std::move(m_parts.front());
                m_parts.pop_front();
                m_waiting -= part.size();
            }
            if (more)
                more();
            try {
                m_stream->add(std::string_view(part.constData(), static_cast<std::size_t>(part.size())));
            } catch (...) {
                // Out of memory, say: the pull fails, and is made again;
                // the rest of the reply is let through, unread.
                {
                    const std::lock_guard hold(m_lock);
                    m_failed = true;
                    m_parts.clear();
                    m_waiting = 0;
                    m_active = false;
                    more = std::exchange(m_more, nullptr);
                }
                if (more)
                    more();
                return;
            }
        }
    }

    // The most that waits to be read before the connection is held back.
    static constexpr qsizetype kMostWaiting = 8 * 1024 * 1024;

    std::shared_ptr<PullReplyStream> m_stream;
    std::mutex m_lock;
    std::deque<QByteArray> m_parts;
    qsizetype m_waiting = 0;           // the bytes of the parts waiting
    std::function<void()> m_more;      // asks for more once they are read
    bool m_active = false;  // a reading task takes the parts waiting
    bool m_failed = false;
    QFuture<void> m_reading;
};

using namespace std::chrono_literals;

// Time that travels is the service's: each reply's Date header tells how far
// this computer's clock is off. The header counts whole seconds, so the
// offset moves only when it is off by more than a second.
void noteServiceClock(const HttpResponse& response)
{
    if (!response.serverDate || response.status == 0)
        return;
    const std::int64_t sent = response.sentAt.microsSinceEpoch();
    const std::int64_t answered = response.answeredAt.microsSinceEpoch();
    const std::int64_t middle = sent + (answered - sent) / 2;
    const std::int64_t offset = response.serverDate->microsSinceEpoch() + 500'000 - middle;
    const std::int64_t known = Clock::serviceOffset();
    if (std::llabs(offset - known) > 1'000'000) {
        Clock::setServiceOffset(offset);
        SyncProgress::instance().setClockOffset(offset);
    }
}

// The time of a change as it goes on the wire: on the service's clock.
std::string wireTime(const std::string& written)
{
    const auto time = DateTime::parse(written);
    if (!time)
        return written;
    // Written as the store keeps it: local time without a zone.
    return time->isUtc() ? written : Clock::toService(*time).toIso();
}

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


// Pulls and sends take turns: a send never overlaps a pull, so what a pull
// joined is what is sent, and what was sent is taken before the next pull.
Turns& syncTurns()
{
    static Turns* turns = new Turns;
    return *turns;
}

// When the last pull succeeded; a send right after one needs no other.
QElapsedTimer& lastPull()
{
    static QElapsedTimer timer;
    return timer;
}
constexpr qint64 kFreshPullMs = 1000;

// A text longer than this is not kept beside the body that sends it.
constexpr std::size_t kLongText = 1 << 20;
// Whether that pull asked for everything the service holds.
bool g_lastPullWhole = false;

bool g_sendRequested = false;
int g_initialPushHolds = 0;  // once-only pushes being read or sent
QTimer* g_retryTimer = nullptr;

// Writes that follow each other within sendPause() go out in one send of
// what their keys hold when it leaves; a send is never put off longer than
// longestSendDelay() after the first write it carries.
QTimer* g_writesTimer = nullptr;
QElapsedTimer g_firstWriteWaiting;

// A single-shot timer, made once, that asks for a send when it runs out.
QTimer& sendTimer(QTimer*& timer)
{
    if (!timer) {
        timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { ServerSyncService::requestSend(); });
    }
    return *timer;
}

QTimer& writesTimer()
{
    return sendTimer(g_writesTimer);
}

// A write here was committed: the send that carries it leaves once writes
// pause.
void sendOnceWritesPause()
{
    if (!ServerSyncService::isReady() || !ServerSyncService::pulledOnce())
        return;  // the first pull sends what waits
    QTimer& timer = writesTimer();
    if (!timer.isActive())
        g_firstWriteWaiting.start();
    const std::chrono::milliseconds waited{g_firstWriteWaiting.elapsed()};
    const std::chrono::milliseconds longest = ServerSyncService::longestSendDelay();
    if (waited >= longest) {
        timer.stop();
        ServerSyncService::requestSend();
        return;
    }
    timer.start(std::min(ServerSyncService::sendPause(), longest - waited));
}

QTimer& retryTimer()
{
    return sendTimer(g_retryTimer);
}

// Whether a key waits in any store without a copy the service is known to
// hold (new here, or restored): such a key is joined with the service's
// copy, however old.
bool anyWaitsWithoutSyncedCopy()
{
    for (const char* name : LocalDb::kStores) {
        if (LocalDb::named(name).ledger().waitsWithoutSyncedCopy())
            return true;
    }
    return false;
}

QString reasonOf(const HttpResponse& response)
{
    if (response.status == 0)
        return response.error.isEmpty() ? QStringLiteral("no answer") : response.error;
    return QStringLiteral("HTTP %1").arg(response.status);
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

// The body of a push of what waits in the stores, written as dumpJson
// writes it, with the mark each data text bears on the wire.
struct PushBody
{
    QByteArray text;
    std::vector<std::vector<TextMark>> marks;  // by store, then by change
    // Where each change's text lies in the body, as a JSON string's inside.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> slices;
};

// Appends a text as a JSON string. A long text is written a part at a time,
// each part ending before a character's first byte, so that the body is
// written once, where it is sent from. With `letGo`, the text is never read
// again: what was written of it goes back to the system as it is, so that a
// long list and its body never stand whole in memory side by side.
void appendText(std::string_view text, QByteArray& out, bool quoted = true, bool letGo = false)
{
    constexpr std::size_t kPart = 1 << 20;
    std::string part;
    if (quoted)
        out.append('"');
    const char* unread = text.data();
    while (!text.empty()) {
        if (letGo)
            unread += letGoOfRead(unread, std::size_t(text.data() - unread));
        std::size_t end = std::min(kPart, text.size());
        for (std::size_t back = 0; end < text.size() && back < 4 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        part.clear();
        appendJsonText(text.substr(0, end), part);
        out.append(part.data() + 1, qsizetype(part.size() - 2));
        text.remove_prefix(end);
    }
    if (quoted)
        out.append('"');
}

// The long texts of the changes are let go of as they are written
// (appendText), and left empty: they are read back out of the body.
PushBody pushBody(const std::string& workspaceId, const std::string& deviceId,
                  std::vector<std::pair<const char*, std::vector<WaitingChange>>>& waiting)
{
    PushBody body;
    std::size_t room = 128;
    for (const auto& [name, changes] : waiting) {
        for (const auto& change : changes)
            room += change.data.size() + change.data.size() / 4 + change.key.size() + 96;
    }
    QByteArray& out = body.text;
    out.reserve(qsizetype(room));
    adviseLargePages(out.data(), std::size_t(out.capacity()));
    out += "{\"workspace_id\":";
    appendText(workspaceId, out);
    out += ",\"device_id\":";
    appendText(deviceId, out);
    out += ",\"blobs\":[";
    bool first = true;
    for (auto& [name, changes] : waiting) {
        auto& marks = body.marks.emplace_back();
        auto& slices = body.slices.emplace_back();
        for (auto& change : changes) {
            out += first ? "{\"db_name\":" : ",{\"db_name\":";
            first = false;
            appendText(name, out);
            out += ",\"key\":";
            appendText(change.key, out);
            out += ",\"data\":\"";
            const qsizetype from = out.size();
            const bool longText = change.data.size() > kLongText;
            appendText(change.data, out, false, longText);
            if (longText)
                std::string().swap(change.data);
            marks.push_back(TextMark::of(std::string_view(out.constData() + from, std::size_t(out.size() - from))));
            slices.emplace_back(std::size_t(from), std::size_t(out.size() - from));
            out += "\",\"updated_at\":";
            appendText(wireTime(change.updatedAt), out);
            out += "}";
        }
    }
    out += "]}";
    return body;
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
    listen();
    LocalDb::setThisComputer(deviceId.toStdString());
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
    listen();
}

void ServerSyncService::listen()
{
    static bool listening = false;
    if (listening)
        return;
    listening = true;
    QObject::connect(&StoreEvents::instance(), &StoreEvents::wroteLocally, [] {
        detached(countWaiting());
        sendOnceWritesPause();
    });
}

QCoro::Task<> ServerSyncService::countWaiting()
{
    int count = 0;
    for (const char* name : LocalDb::kStores)
        count += co_await LocalDb::named(name).ledger().waitingCount();
    SyncProgress::instance().setWaiting(count);
}

void ServerSyncService::sendHeldWritesNow()
{
    if (!g_writesTimer || !g_writesTimer->isActive())
        return;
    g_writesTimer->stop();
    requestSend();
}

std::chrono::milliseconds& ServerSyncService::longestSendDelay()
{
    static std::chrono::milliseconds delay{5000};
    return delay;
}

std::chrono::milliseconds& ServerSyncService::sendPause()
{
    static std::chrono::milliseconds pause{500};
    return pause;
}

std::chrono::milliseconds& ServerSyncService::retryPause()
{
    static std::chrono::milliseconds pause{2000};
    return pause;
}

std::chrono::milliseconds& ServerSyncService::claimCheckPause()
{
    static std::chrono::milliseconds pause{2000};
    return pause;
}

void ServerSyncService::requestSend()
{
    if (!isReady() || !identity().pulledOnce || g_sendRequested || g_initialPushHolds > 0)
        return;
    g_sendRequested = true;
    QTimer::singleShot(0, [] {
        g_sendRequested = false;
        detached(sendWaiting());
    });
}

ServerSyncService::InitialPushHold::InitialPushHold()
{
    ++g_initialPushHolds;
}

ServerSyncService::InitialPushHold::~InitialPushHold()
{
    if (--g_initialPushHolds == 0)
        requestSend();
}

QCoro::Task<bool> ServerSyncService::sendWaiting()
{
    if (!isReady())
        co_return false;
    const std::uint64_t epoch = g_epoch.load();
    auto turn = co_await syncTurns().take();
    if (g_epoch.load() != epoch || !isReady())
        co_return false;
    bool sent = false;
    try {
        // Nothing waits (a write that a restore put back, say): nothing to
        // send, and nothing to pull for it.
        int waiting = 0;
        for (const char* name : LocalDb::kStores)
            waiting += co_await LocalDb::named(name).ledger().waitingCount();
        if (waiting == 0 && g_epoch.load() == epoch) {
            turn.release();
            retryTimer().stop();
            SyncProgress::instance().succeeded();
            SyncProgress::instance().setWaiting(0);
            co_return true;
        }
        // What others sent meanwhile is joined first, so that it is sent on
        // rather than written over.
        const bool fresh = (!anyWaitsWithoutSyncedCopy() || g_lastPullWhole) && lastPull().isValid() && lastPull().elapsed() < kFreshPullMs;
        const bool pulled = fresh || co_await pullOnce({});
        if (!pulled) {
            if (g_epoch.load() == epoch)
                SyncProgress::instance().failed(QStringLiteral("pull"));
        } else {
            sent = co_await sendStores();
        }
    } catch (const std::exception& error) {
        SyncProgress::instance().failed(QString::fromUtf8(error.what()));
    }
    turn.release();
    if (g_epoch.load() != epoch)
        co_return false;
    co_await countWaiting();
    if (sent) {
        SyncProgress::instance().succeeded();
        retryTimer().stop();
    } else {
        const int failures = std::max(1, SyncProgress::instance().failuresInARow());
        auto pause = retryPause() * (1LL << std::min(failures - 1, 16));
        retryTimer().start(std::min<std::chrono::milliseconds>(pause, kMaxRetryPause));
    }
    co_return sent;
}

QCoro::Task<bool> ServerSyncService::sendStores()
{
    const std::uint64_t epoch = g_epoch.load();
    // What waits in every store goes out in one request.
    StoreChanges waiting;
    for (const char* name : LocalDb::kStores) {
        std::vector<WaitingChange> changes = co_await LocalDb::named(name).ledger().waitingChanges();
        if (!changes.empty())
            waiting.emplace_back(name, std::move(changes));
    }
    if (waiting.empty())
        co_return true;
    const HttpResponse response = co_await sendChanges(std::move(waiting));
    if (g_epoch.load() != epoch)
        co_return false;
    if (!response.ok()) {
        SyncProgress::instance().failed(reasonOf(response));
        co_return false;
    }
    co_return true;
}

QCoro::Task<HttpResponse> ServerSyncService::sendChanges(StoreChanges changes)
{
    const std::uint64_t epoch = g_epoch.load();
    // The body is written off this thread, and off the stores' worker, from
    // the texts the stores read; they come back with it to be marked as
    // taken, each with the mark of its text as sent, so that a pull that
    // brings it back need not read it.
    // A long text is let go once written into the body: while it is sent,
    // and while it is marked taken, it is read back out of the body rather
    // than held twice.
    auto sent = std::make_shared<StoreChanges>(std::move(changes));
    const bool claimSent = std::any_of(sent->begin(), sent->end(), [](const auto& store) {
        return std::any_of(store.second.begin(), store.second.end(), [](const WaitingChange& change) {
            return change.key.find(StoreKeys::kSeriesInfix) != std::string::npos;
        });
    });
    // Each text sent, by store, noted before it leaves.
    auto marks = std::make_shared<std::vector<std::vector<SentText>>>(sent->size());
    PushBody body = co_await QtConcurrent::run([sent, marks, workspace = toStd(identity().workspaceId.value_or(QString())),
                                                device = toStd(identity().deviceId.value_or(QString()))]() {
        // Marked before the body is written, which lets go of the long texts.
        for (std::size_t s = 0; s < sent->size(); ++s) {
            for (const auto& change : (*sent)[s].second)
                (*marks)[s].push_back({change.key, TextMark::of(change.data), std::nullopt, change.turn});
        }
        return pushBody(workspace, device, *sent);
    });
    for (std::size_t s = 0; s < sent->size(); ++s) {
        for (std::size_t c = 0; c < (*marks)[s].size(); ++c)
            (*marks)[s][c].wire = body.marks[s][c];
    }
    for (std::size_t s = 0; s < sent->size(); ++s)
        co_await LocalDb::named((*sent)[s].first).ledger().noteSent((*marks)[s]);
    // Signed out or the stores replaced meanwhile: nothing of them leaves.
    if (g_epoch.load() != epoch)
        co_return HttpResponse();
    const auto wire = std::make_shared<const QByteArray>(body.text);  // shares the body, no copy
    HttpResponse response = co_await pushText(std::move(body.text));
    if (g_epoch.load() != epoch || !response.ok())
        co_return response;
    for (std::size_t s = 0; s < sent->size(); ++s) {
        auto& [name, storeChanges] = (*sent)[s];
        std::vector<TakenChange> taken;
        taken.reserve(storeChanges.size());
        for (std::size_t c = 0; c < storeChanges.size(); ++c) {
            auto& change = storeChanges[c];
            TakenChange took{std::move(change.key), change.turn, std::move(change.data), body.marks[s][c]};
            const auto [from, size] = body.slices[s][c];
            if (took.data.empty() && size > 0) {
                took.wire = wire;
                took.wireFrom = from;
                took.wireSize = size;
            }
            taken.push_back(std::move(took));
        }
        co_await LocalDb::named(name).ledger().markTaken(std::move(taken));
        co_await LocalDb::named(name).ledger().forgetSent(std::move((*marks)[s]));
    }
    if (claimSent) {
        // A claim another computer sent at the same moment is then seen
        // before this computer's first number of the block is likely given.
        QTimer::singleShot(claimCheckPause(), [epoch] {
            if (g_epoch.load() == epoch && isReady())
                detached(pullAndMerge());
        });
    }
    co_return response;
}

QCoro::Task<bool> ServerSyncService::pullAndMerge(MergePulled merge)
{
    if (!isReady())
        co_return false;
    const std::uint64_t epoch = g_epoch.load();
    auto turn = co_await syncTurns().take();
    if (g_epoch.load() != epoch)
        co_return false;
    bool pulled = false;
    try {
        pulled = co_await pullOnce(std::move(merge));
    } catch (...) {
        pulled = false;
    }
    turn.release();
    if (pulled)
        requestSend();
    co_return pulled;
}

QCoro::Task<bool> ServerSyncService::pullOnce(MergePulled merge)
{
    if (!isReady())
        co_return false;
    // Entries left unread are understood by the stores' own merge only.
    SentLast sentLast;
    if (!merge) {
        merge = [](std::vector<PulledEntry> entries, std::function<bool()> stillCurrent) {
            return SyncLedger::mergeFromServer(std::move(entries), std::move(stillCurrent));
        };
        std::vector<std::pair<std::string, const LocalDb*>> stores;
        for (const char* name : LocalDb::kStores)
            stores.emplace_back(name, &LocalDb::named(name));
        sentLast = [stores](const std::string& dbName, const std::string& key, const TextMark& mark) {
            for (const auto& [name, store] : stores) {
                if (name == dbName)
                    return store->ledger().tookLast(key, mark);
            }
            return false;
        };
    }
    const std::uint64_t epoch = g_epoch.load();
    auto stillCurrent = [epoch]() { return g_epoch.load() == epoch; };
    const bool whole = anyWaitsWithoutSyncedCopy();
    QString since = QString::fromLatin1(kFirstSince);
    if (const auto last = Preferences::get().getString(kLastServerSyncAt); last && !whole) {
        if (const auto time = DateTime::parse(toStd(*last)))
            since = toQString(time->toUtc().addMicros(-kPullOverlapMicros).toIso());
    }
    HttpClient::QueryParams query = baseQuery();
    query.emplace_back(QStringLiteral("since"), since);

    // Taken before the request leaves, on the service's clock: whatever
    // another device pushes while this pull is under way is asked for again
    // by the next pull. The service's own time of its answer is taken
    // instead when it tells it.
    DateTime requestedAt = Clock::serviceNow().toUtc();
    bool complete = false;
    // Read as it arrives first; read again whole should a text left unread
    // prove to have changed here before it could be joined.
    for (bool again = false;; again = true) {
        std::shared_ptr<PullReply> pulled;
        if (sentLast && !again) {
            // The reply is taken as it arrives, and what this computer sent
            // last (its own sales coming back, megabytes) is never held: each
            // such text is only marked as it passes, and read as left out.
            // Whatever else comes, another computer's entry above all, is kept
            // and read. Should a text left out prove not to be the one sent, the
            // reply is asked for again, from the same time, and kept whole.
            std::map<std::string, const LocalDb*> stores;
            for (const char* name : LocalDb::kStores)
                stores.emplace(name, &LocalDb::named(name));
            auto stream = std::make_shared<PullReplyStream>(
                [stores](const std::string& dbName, const std::string& key) {
                    const auto store = stores.find(dbName);
                    return store == stores.end() ? std::vector<TextMark>() : store->second->ledger().tookLastMarks(key);
                });
            auto feeder = std::make_shared<StreamFeeder>(stream);
            const HttpResponse response = co_await client().getStreamed(
                QStringLiteral("/pull"), query, [feeder](QByteArray part, std::function<void()> more) {
                    return feeder->add(std::move(part), std::move(more));
                });
            co_await feeder->allRead();
            noteServiceClock(response);
            if (response.ok() && response.serverDate)
                requestedAt = std::min(requestedAt, *response.serverDate);
            if (!response.ok() || feeder->failed() || !stillCurrent())
                co_return false;
            if (!stream->lost()) {
                pulled = co_await QtConcurrent::run([stream, sentLast]() {
                    auto reply = std::make_shared<PullReply>(readPullReply(*stream, sentLast));
                    stream->dropKept();
                    return reply;
                });
                if (!stillCurrent())
                    co_return false;
            }
            if (pulled && pulled->askAgainWhole)
                pulled.reset();
        }
        if (!pulled) {
            HttpResponse response = co_await client().getInPlace(QStringLiteral("/pull"), query);
            noteServiceClock(response);
            if (response.ok() && response.serverDate)
                requestedAt = std::min(requestedAt, *response.serverDate);
            if (!response.ok() || !stillCurrent())
                co_return false;

            // A reply can be megabytes: it is read off this thread, and off the
            // stores' worker, which goes on with the saves meanwhile. Entries are
            // taken in order up to the first malformed one, which ends the pull;
            // what this computer sent last comes back unread. The reply is read
            // where the network thread received it, never copied, and let go once
            // read. Handed back behind a pointer: a future's result is copied out.
            pulled = co_await QtConcurrent::run([body = std::move(response.body), room = std::move(response.room),
                                                 sentLast]() {
                return std::make_shared<PullReply>(
                    readPullReply(std::string_view(body.constData(), static_cast<std::size_t>(body.size())), sentLast));
            });
        }
        auto& entries = pulled->entries;
        complete = pulled->complete;
        if (!stillCurrent())
            co_return false;

        try {
            if (!entries.empty() && co_await merge(std::move(entries), stillCurrent) < 0)
                co_return false;
        } catch (const LeftOutChanged&) {
            if (again)
                co_return false;
            continue;
        } catch (...) {
            co_return false;
        }
        break;
    }
    if (!complete || !stillCurrent())
        co_return false;

    // The store is looked up again after every wait, never held across one.
    co_await Preferences::get().setString(kLastServerSyncAt, toQString(requestedAt.toIso()));
    identity().pulledOnce = true;
    lastPull().start();
    g_lastPullWhole = since == QLatin1String(kFirstSince);
    co_return true;
}

QCoro::Task<HttpResponse> ServerSyncService::pushText(QByteArray payload)
{
    ++g_pushesInFlight;
    const PushCount counted;
    HttpResponse response = co_await client().postRaw(QStringLiteral("/push"), std::move(payload));
    noteServiceClock(response);
    co_return response;
}

QCoro::Task<bool> ServerSyncService::pushOneNow(std::string data, DateTime time)
{
    if (!isReady())
        co_return false;
    const std::uint64_t epoch = g_epoch.load();
    StoreChanges changes;
    changes.emplace_back(LocalDb::kMainStore,
                         std::vector<WaitingChange>{WaitingChange{AppState::kAvatarKey, 0, std::move(data), time.toIso()}});
    const HttpResponse response = co_await sendChanges(std::move(changes));
    co_return response.ok() && g_epoch.load() == epoch;
}

QCoro::Task<> ServerSyncService::initialPushIfNeeded(std::vector<SyncBlob> blobs)
{
    if (!isReady() || Preferences::get().getBool(kInitialPushDone).value_or(false))
        co_return;
    if (blobs.empty()) {
        co_await Preferences::get().setBool(kInitialPushDone, true);
        co_return;
    }
    if (co_await pushCurrent(std::move(blobs)))
        co_await Preferences::get().setBool(kInitialPushDone, true);  // answers false once fenced off
}

QCoro::Task<bool> ServerSyncService::pushCurrent(std::vector<SyncBlob> blobs)
{
    const std::uint64_t epoch = g_epoch.load();
    auto turn = co_await syncTurns().take();
    if (g_epoch.load() != epoch || !co_await pullOnce({}))
        co_return false;
    // The entries as they are now that the pull joined what the service
    // holds (the data handed in may be older), every store in one request:
    // a key that waits goes as it waits, and stops waiting once sent.
    std::map<std::string, std::set<std::string>> keys;
    for (const auto& blob : blobs)
        keys[blob.dbName].insert(blob.key);
    StoreChanges changes;
    for (const char* name : LocalDb::kStores) {
        const auto wantedIt = keys.find(name);
        if (wantedIt == keys.end())
            continue;
        const std::set<std::string>& wanted = wantedIt->second;
        LocalDb& store = LocalDb::named(name);
        std::map<std::string, WaitingChange> waiting;
        for (WaitingChange& change : co_await store.ledger().waitingChanges()) {
            if (wanted.count(change.key))
                waiting.emplace(change.key, std::move(change));
        }
        std::vector<WaitingChange> storeChanges;
        for (auto& row : co_await store.exportAllWithTimestamps()) {
            if (!wanted.count(row.key))
                continue;
            const auto waits = waiting.find(row.key);
            if (waits != waiting.end())
                storeChanges.push_back(std::move(waits->second));
            else
                storeChanges.push_back(WaitingChange{std::move(row.key), 0, std::move(row.data), std::move(row.updatedAt)});
        }
        if (!storeChanges.empty())
            changes.emplace_back(name, std::move(storeChanges));
    }
    if (changes.empty())
        co_return g_epoch.load() == epoch;
    const HttpResponse response = co_await sendChanges(std::move(changes));
    co_return response.ok() && g_epoch.load() == epoch;
}

QCoro::Task<bool> ServerSyncService::pushAllToServer(std::vector<SyncBlob> blobs)
{
    if (!isReady())
        co_return false;
    if (blobs.empty())
        co_return true;
    if (!co_await pushCurrent(std::move(blobs)))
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
    lastPull().invalidate();
}

int ServerSyncService::pushesInFlight()
{
    return g_pushesInFlight;
}

bool ServerSyncService::busy()
{
    return g_sendRequested || (g_writesTimer && g_writesTimer->isActive()) || g_pushesInFlight > 0 ||
           syncTurns().busy();
}

void ServerSyncService::stop()
{
    fence();
    identity() = SyncIdentity{};
    retryTimer().stop();
    writesTimer().stop();
    SyncProgress::instance().reset();
}

QCoro::Task<> ServerSyncService::resetForLogout()
{
    stop();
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
