#include "core/record_lists.h"

#include <QCoroSignal>

#include <QScopeGuard>

#include "core/audit.h"
#include "core/local_db.h"
#include "core/long_text.h"
#include "core/record_merge.h"
#include "core/store_keys.h"
#include "core/store_events.h"
#include "core/detached.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <exception>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <utility>

namespace ledgio {

namespace {

// What was read for one entry.
struct Read
{
    RecordList list;
    Record map = Json::object();
    bool unreadable = false;
    bool fromOlder = false;
    std::optional<RecordSnapshot> snapshot;  // of a long list, made as it was read
};

enum class Found { Absent, Read, Unreadable };

// A list this long takes megabytes to read or write.
constexpr std::size_t kLongList = 2048;


// Reading or writing a long list leaves the allocator holding memory as
// large as the list's text after it is freed: it is given back to the
// system rather than kept for the rest of the session.
void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Saves running in any holder: memory is not given back while one runs.
std::atomic<int> g_savesRunning{0};

// Told to every ListSaveWatch alive; `wrote` is set once the save knows.
struct SaveRunning
{
    SaveRunning()
    {
        ++g_savesRunning;
        ListSaveWatch::noteSaveStarted();
    }
    ~SaveRunning()
    {
        --g_savesRunning;
        ListSaveWatch::noteSaveEnded(wrote);
    }
    SaveRunning(const SaveRunning&) = delete;
    SaveRunning& operator=(const SaveRunning&) = delete;

    bool wrote = false;
};

std::vector<ListSaveWatch*>& saveWatches()
{
    static std::vector<ListSaveWatch*> all;
    return all;
}

// After a load or saves of long lists, once saves have stopped for a
// moment: giving memory back takes the allocator's locks for a while, which
// a save, and the screens that follow it, should not wait on. A save that
// runs when the moment comes puts it off again.
void giveBackFreedMemorySoon()
{
    if (!QCoreApplication::instance())
        return;
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (g_savesRunning > 0)
                timer->start();
            else
                (void)QtConcurrent::run(giveBackFreedMemory);
        });
    }
    timer->start();
}

// Stored text read as a value of the kind: a list of maps, or a map. Text
// that carries nothing reads as an empty value; text of any other shape
// cannot be read, exactly as the store decides when it refuses to replace it.
std::optional<Json> valueOf(RecordLists::Kind kind, const std::string& text)
{
    const bool map = kind == RecordLists::Kind::Map;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || LocalDb::isEmptyData(text))
        return map ? Json::object() : Json::array();
    std::optional<Json> parsed = parseJson(text);
    if (!parsed || (map && !parsed->is_object()) || (!map && !parsed->is_array()))
        return std::nullopt;
    if (!map && !std::all_of(parsed->begin(), parsed->end(), [](const Json& e) { return e.is_object(); }))
        return std::nullopt;
    return parsed;
}

// A glance at a long list's text while it is decoded, and where what it
// answers goes on this thread.
struct Glance
{
    RecordLists::TextGlance look;
    std::function<void(std::function<void(RecordLists&)>)> deliver;
};

// Reads a list kept by record into `read` off this thread, each record from
// its own text; a long one is glanced at first when asked.
QCoro::Task<Found> readRows(std::shared_ptr<RowTexts> rows, RecordLists::Kind kind, Read& read, Glance glance)
{
    if (glance.look && rows->bytes() >= kLongTextBytes) {
        std::function<void(RecordLists&)> took = co_await QtConcurrent::run([look = glance.look, rows]() {
            std::function<void(RecordLists&)> answer;
            try {
                answer = look(RecordLists::StoredList{{}, rows.get()});
            } catch (...) {
            }
            return answer;
        });
        if (took)
            glance.deliver(std::move(took));
    }
    const bool readable = co_await QtConcurrent::run([kind, &read, rows = std::move(rows)]() {
        // No record at all reads as the empty value of either kind, as the
        // list's text "[]" does; records never read as one map.
        if (rows->empty())
            return true;
        if (kind == RecordLists::Kind::Map)
            return false;
        auto both = RecordSnapshot::readRows(*rows);
        if (!both)
            return false;
        read.list = std::move(both->first);
        read.snapshot = std::move(both->second);
        return true;
    });
    co_return readable ? Found::Read : Found::Unreadable;
}

// Reads one key of a store into `read`; the text is parsed off this thread,
// and a long one glanced at meanwhile when asked.
QCoro::Task<Found> readKey(LocalDb& store, std::string key, RecordLists::Kind kind, Read& read, Glance glance = {})
{
    std::optional<StoredTexts> stored = co_await store.getTexts(std::move(key));
    if (!stored)
        co_return Found::Absent;
    if (stored->rows)
        co_return co_await readRows(std::move(stored->rows), kind, read, std::move(glance));
    auto shared = std::make_shared<std::string>(std::move(stored->text));
    stored.reset();
    // A glance runs beside the decoding, which gives back none of the text
    // before the glance has read it. A glance that fails tells nothing.
    std::shared_ptr<std::atomic<bool>> glanced;
    std::optional<QFuture<std::function<void(RecordLists&)>>> glancing;
    if (glance.look && shared->size() >= kLongTextBytes) {
        glanced = std::make_shared<std::atomic<bool>>(false);
        glancing = QtConcurrent::run([look = glance.look, shared, glanced]() {
            std::function<void(RecordLists&)> took;
            try {
                took = look(RecordLists::StoredList{*shared});
            } catch (...) {
            }
            glanced->store(true, std::memory_order_release);
            return took;
        });
    }
    // The glance has every core first: what it tells shows at once, and the
    // decoding, which nobody waits on yet, comes after it.
    if (glancing) {
        if (std::function<void(RecordLists&)> took = co_await std::move(*glancing))
            glance.deliver(std::move(took));
        glancing.reset();
    }
    QFuture<bool> decoding = QtConcurrent::run([kind, &read, shared = std::move(shared), glanced]() {
        std::string& text = *shared;
        // A long list is read with its snapshot, each record's stored text,
        // and the text given back as it is decoded.
        if (kind == RecordLists::Kind::List) {
            bool spent = false;
            if (auto both = RecordSnapshot::readSpentList(text, spent, glanced.get())) {
                read.list = std::move(both->first);
                read.snapshot = std::move(both->second);
                return true;
            }
            if (spent)
                return false;  // not a list of maps, as its whole text would have told
        }
        std::optional<Json> value = valueOf(kind, text);
        if (!value)
            return false;
        if (kind == RecordLists::Kind::Map) {
            read.map = std::move(*value);
        } else {
            read.list.reserve(value->size());
            for (Json& record : *value)
                read.list.push_back(std::move(record));
        }
        return true;
    });
    if (glancing) {
        if (std::function<void(RecordLists&)> took = co_await std::move(*glancing))
            glance.deliver(std::move(took));
    }
    const bool readable = co_await std::move(decoding);
    co_return readable ? Found::Read : Found::Unreadable;
}

// Gives the records read without an id one (when the entry does) and
// answers the list's first snapshot. Touches every record: run off the
// interface thread.
RecordSnapshot withIdsAndSnapshot(Read& read, bool giveIds)
{
    std::vector<std::pair<std::size_t, Record>> given;  // records that got an id
    std::size_t gaveIds = 0;
    if (giveIds) {
        RecordList& list = read.list;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (!textOf(list[k], "id").empty())
                continue;
            // The id the join already knows the record by (its content, or
            // a number id as text): every computer gives the same one.
            list[k]["id"] = RecordMerge::keyOf(list[k]);
            ++gaveIds;
            if (read.snapshot)
                given.emplace_back(k, list[k]);
        }
    }
    RecordSnapshot made = read.snapshot ? read.snapshot->with(std::move(given))
                                        : RecordSnapshot::copyOf(read.list, gaveIds == 0);
    read.snapshot.reset();
    return made;
}

// Whether the list holds exactly the records of the snapshot, in its order.
bool holdsExactly(const RecordList& list, const RecordSnapshot& snapshot)
{
    if (list.size() != snapshot.size())
        return false;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (!RecordSnapshot::same(list[i], snapshot.at(i)))
            return false;
    }
    return true;
}

QCoro::Task<Read> readEntry(LocalDb& store, RecordLists::Entry entry, Glance glance = {})
{
    Read read;
    const Found found = co_await readKey(store, toStd(entry.key), entry.kind, read, std::move(glance));
    read.unreadable = found == Found::Unreadable;
    const bool empty = found == Found::Read && read.list.empty() && read.map.empty();
    if ((found == Found::Absent || (entry.olderWhenEmpty && empty)) && !entry.olderKey.isEmpty()) {
        LocalDb& olderStore = entry.olderStore.isEmpty() ? store : LocalDb::named(toStd(entry.olderStore));
        if (co_await readKey(olderStore, toStd(entry.olderKey), entry.kind, read) == Found::Read)
            read.fromOlder = !read.list.empty() || !read.map.empty();
        else
            read = Read{};
    }
    co_return read;
}

}  // namespace

std::optional<std::size_t> findAgain(const RecordList& list, const Record& asked, std::size_t hint)
{
    const std::string id = asked.is_object() ? textOf(asked, "id") : std::string();
    const auto same = [&asked, &id](const Record& record) {
        return id.empty() ? record == asked : record.is_object() && textOf(record, "id") == id;
    };
    if (hint < list.size() && same(list[hint]))
        return hint;
    const auto found = std::find_if(list.begin(), list.end(), same);
    if (found == list.end())
        return std::nullopt;
    return std::size_t(found - list.begin());
}

RecordLists::Busy::Busy(RecordLists* lists)
    : m_lists(lists)
{
}

RecordLists::Busy::Busy(Busy&& other) noexcept
    : m_lists(std::exchange(other.m_lists, nullptr))
{
}

RecordLists::Busy& RecordLists::Busy::operator=(Busy&& other) noexcept
{
    if (this != &other) {
        release();
        m_lists = std::exchange(other.m_lists, nullptr);
    }
    return *this;
}

void RecordLists::Busy::release()
{
    if (RecordLists* lists = std::exchange(m_lists, nullptr))
        lists->endBusy();
}

RecordLists::RecordLists(LocalDb& store, std::vector<Entry> entries, QObject* parent)
    : QObject(parent),
      m_store(store)
{
#if defined(__GLIBC__)
    // The texts of long lists (megabytes, made at every save) are mapped
    // apart and unmapped as soon as they are freed, rather than left in
    // the heap where the next ones only add to what the process holds.
    static const bool textsApart = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
    Q_UNUSED(textsApart);
#endif
    m_held.reserve(entries.size());
    for (Entry& entry : entries) {
        m_outdated.insert(entry.key);
        m_held.emplace_back().entry = std::move(entry);
    }
    connect(&StoreEvents::instance(), &StoreEvents::serverWrote, this, &RecordLists::onServerWrote);
    connect(&StoreEvents::instance(), &StoreEvents::storeReplaced, this, &RecordLists::onStoreReplaced);
}

QStringList RecordLists::words() const
{
    QStringList words;
    for (const Held& held : m_held)
        words << held.entry.word;
    return words;
}

QString RecordLists::keyOf(const QString& word) const
{
    const Held* held = heldOf(word);
    return held ? held->entry.key : QString();
}

QString RecordLists::wordOf(const QString& key) const
{
    for (const Held& held : m_held) {
        if (held.entry.key == key)
            return held.entry.word;
    }
    return {};
}

RecordLists::Held* RecordLists::heldOf(const QString& word)
{
    for (Held& held : m_held) {
        if (held.entry.word == word)
            return &held;
    }
    return nullptr;
}

const RecordLists::Held* RecordLists::heldOf(const QString& word) const
{
    return const_cast<RecordLists*>(this)->heldOf(word);
}

namespace {

// Whether a pull wrote one of the entries' keys since their counts were
// taken: the store counts it as it writes, before the news of it reaches
// this thread.
bool pulledSince(const LocalDb& store, const std::vector<RecordLists::Entry>& entries,
                 const std::vector<std::uint64_t>& counts, std::uint64_t replacements)
{
    if (store.replacements() != replacements)
        return true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (store.serverWrites(toStd(entries[i].key)) != counts[i])
            return true;
    }
    return false;
}

// Lists read and not kept (replaced, or read before a pull wrote them) are
// freed off this thread: a shop's sales are a hundred thousand records.
void freeOffThread(std::vector<Read> reads, std::vector<RecordSnapshot> snapshots = {})
{
    (void)QtConcurrent::run([old = std::make_shared<std::pair<std::vector<Read>, std::vector<RecordSnapshot>>>(
                                 std::move(reads), std::move(snapshots))]() mutable { old.reset(); });
}

}  // namespace

QCoro::Task<> RecordLists::load()
{
    return readLists(true);
}

QCoro::Task<> RecordLists::readLists(bool every)
{
    QPointer<RecordLists> self(this);
    const std::uint64_t run = ++m_loadRun;
    m_reading = true;
    LocalDb& store = m_store;
    m_handedOver.clear();
    m_pulledWhileReading.clear();
    // The lists are read in batches, each handed over whole once read: one
    // batch of every list, or, for a holder that hands each list over as it
    // is read, one batch a list in its order. Such a holder's reload after a
    // pull reads only the lists written elsewhere since they were read, the
    // others staying as they are.
    every = every || !m_loaded || !m_eachAsRead;
    const auto due = [this, every](std::size_t i) { return every || m_outdated.contains(m_held[i].entry.key); };
    std::vector<std::size_t> order;
    for (const QString& word : m_readOrder) {
        for (std::size_t i = 0; i < m_held.size(); ++i) {
            if (m_held[i].entry.word == word && due(i) && std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
        }
    }
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        if (due(i) && std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    }
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        if (std::find(order.begin(), order.end(), i) == order.end())
            m_handedOver.insert(m_held[i].entry.key);
    }
    std::deque<std::vector<std::size_t>> pending;
    const auto plan = [this, &pending](const std::vector<std::size_t>& indices) {
        if (indices.empty())
            return;
        if (!m_eachAsRead) {
            pending.push_back(indices);
            return;
        }
        for (const std::size_t i : indices)
            pending.push_back({i});
    };
    plan(order);
    // Every list due is asked of the store at once, and each is decoded as
    // soon as its text comes, beside the others: a long list is read and
    // decoded while the ones before it are, not after them. The store's
    // count of a key's pulls is taken before its read is asked for.
    struct Early
    {
        QCoro::Task<Read> read;
        std::uint64_t serverWrites = 0;
        std::uint64_t replacements = 0;
        std::uint64_t writes = 0;
    };
    // The first load may glance at a long list while decoding it; such a
    // list is asked of the store first, since what the glance tells is what
    // shows first. The lists are still handed over in their order.
    std::map<std::size_t, RecordLists::TextGlance> looks;
    if (!m_loaded) {
        for (const std::size_t i : order) {
            if (RecordLists::TextGlance look = glanceOnRead(m_held[i].entry.word))
                looks.emplace(i, std::move(look));
        }
    }
    std::vector<std::size_t> asked = order;
    std::stable_partition(asked.begin(), asked.end(), [&looks](std::size_t i) { return looks.contains(i); });
    std::map<std::size_t, Early> early;
    for (const std::size_t i : asked) {
        const std::uint64_t count = store.serverWrites(toStd(m_held[i].entry.key));
        const std::uint64_t replacements = store.replacements();
        const std::uint64_t writes = store.keyWrites(toStd(m_held[i].entry.key));
        Glance glance;
        if (const auto look = looks.find(i); look != looks.end()) {
            glance.look = std::move(look->second);
            glance.deliver = [self, run](std::function<void(RecordLists&)> took) {
                if (self && self->m_loadRun == run)
                    took(*self);
            };
        }
        early.emplace(i, Early{readEntry(store, m_held[i].entry, std::move(glance)), count, replacements, writes});
    }
    bool longList = false;  // the load read or replaced megabytes
    for (;;) {
        if (pending.empty()) {
            // A list a pull wrote after it was handed over is read again
            // before the load ends, unless a screen holds the lists: then
            // it is read once they are let go, and not saved until then.
            if (m_busy == 0) {
                std::vector<std::size_t> outdated;
                for (std::size_t i = 0; i < m_held.size(); ++i) {
                    if (m_outdated.contains(m_held[i].entry.key)) {
                        outdated.push_back(i);
                        m_handedOver.remove(m_held[i].entry.key);
                    }
                }
                plan(outdated);
            }
            if (pending.empty())
                break;
        }
        const std::vector<std::size_t> batch = pending.front();
        pending.pop_front();
        std::vector<Entry> entries;
        std::vector<std::uint64_t> serverWrites;  // taken before the reads: a later pull is seen by the save
        std::vector<std::uint64_t> keyWrites;     // the same for every write
        std::uint64_t replacements = store.replacements();  // the same for a restore
        std::vector<std::optional<QCoro::Task<Read>>> asked;  // reads asked for before
        for (const std::size_t i : batch) {
            entries.push_back(m_held[i].entry);
            const auto found = early.find(i);
            if (found != early.end()) {
                asked.emplace_back(std::move(found->second.read));
                serverWrites.push_back(found->second.serverWrites);
                keyWrites.push_back(found->second.writes);
                replacements = std::min(replacements, found->second.replacements);
                early.erase(found);
                continue;
            }
            asked.emplace_back();
            m_pulledWhileReading.remove(entries.back().key);
            serverWrites.push_back(store.serverWrites(toStd(entries.back().key)));
            keyWrites.push_back(store.keyWrites(toStd(entries.back().key)));
        }
        // A pull or a restore that lands before a batch is handed over may
        // have come after its key was read: the batch is read again.
        const auto pulled = [this, &store, &entries, &serverWrites, &replacements] {
            for (const Entry& entry : entries) {
                if (m_pulledWhileReading.contains(entry.key))
                    return true;
            }
            return pulledSince(store, entries, serverWrites, replacements);
        };
        std::vector<Read> reads;
        std::optional<QString> failure;
        try {
            for (std::size_t k = 0; k < entries.size(); ++k) {
                reads.push_back(asked[k] ? co_await std::move(*asked[k]) : co_await readEntry(store, entries[k]));
                if (!self)
                    co_return;
            }
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self || run != m_loadRun)
            co_return;
        if (failure) {
            // The batches handed over so far stay as read; the others as they were.
            m_reading = false;
            Q_EMIT loadFailed(*failure);
            co_return;
        }
        // The reads were asked for together, before work the store may have
        // been given since: a pull or a restore asked for by now is counted
        // once the store has caught up, which it does while the lists are
        // worked on below.
        QCoro::Task<> caughtUp = store.caughtUp();
        if (pulled()) {
            freeOffThread(std::move(reads));
            pending.push_front(batch);
            continue;
        }
        // Ids and first snapshots touch every record: done off this thread.
        const ReadWork work = workOnRead();
        std::function<void(RecordLists&)> worked;
        std::vector<RecordSnapshot> snapshots = co_await QtConcurrent::run([&reads, &entries, &work, &worked]() {
            std::vector<RecordSnapshot> made;
            for (std::size_t k = 0; k < reads.size(); ++k)
                made.push_back(withIdsAndSnapshot(reads[k], entries[k].giveIds));
            if (work) {
                worked = work([&reads, &entries](const QString& word) -> const RecordList* {
                    for (std::size_t k = 0; k < entries.size(); ++k) {
                        if (entries[k].word == word)
                            return &reads[k].list;
                    }
                    return nullptr;
                });
            }
            return made;
        });
        if (!self || run != m_loadRun)
            co_return;
        try {
            co_await std::move(caughtUp);
        } catch (const std::exception&) {
            // The store read the lists; whatever stopped it since is told by its next work.
        }
        if (!self || run != m_loadRun)
            co_return;
        if (pulled()) {
            freeOffThread(std::move(reads), std::move(snapshots));
            pending.push_front(batch);
            continue;
        }
        for (std::size_t k = 0; k < batch.size(); ++k) {
            Held& held = m_held[batch[k]];
            Read& read = reads[k];
            longList = longList || read.list.size() >= kLongList || held.list.size() >= kLongList;
            std::swap(held.list, read.list);
            std::swap(held.map, read.map);
            std::swap(held.lastSnapshot, snapshots[k]);
            held.stored = held.lastSnapshot;
            held.fromOlder = read.fromOlder;
            held.serverWritesSeen = serverWrites[k];
            held.writesSeen = keyWrites[k];
            held.storedFacts.reset();
            // The store's facts of a long list, which its first save would
            // otherwise make from every record while the user waits.
            if (held.entry.kind == Kind::List && held.stored.size() >= kLongList && !read.fromOlder
                && store.keepsRemovals(toStd(held.entry.key))) {
                auto making = std::make_shared<FactsMaking>();
                held.storedFacts = making;
                (void)QtConcurrent::run([making, name = store.name(), key = toStd(held.entry.key), records = held.stored] {
                    making->facts = LocalDb::factsOf(name, key, records);
                    making->made.store(true, std::memory_order_release);
                });
            }
            if (read.unreadable)
                m_unreadable.insert(held.entry.key);
            else
                m_unreadable.remove(held.entry.key);
            m_outdated.remove(held.entry.key);
            m_pulled.remove(held.entry.key);
            m_replaced.remove(held.entry.key);
            m_handedOver.insert(held.entry.key);
        }
        freeOffThread(std::move(reads), std::move(snapshots));
        if (worked)
            worked(*this);
        if (m_eachAsRead) {
            for (const Entry& entry : entries) {
                Q_EMIT listRead(entry.word);
                if (!self || run != m_loadRun)
                    co_return;
            }
        }
    }
    if (longList)
        giveBackFreedMemorySoon();
    m_pulledWhileReading.clear();
    m_handedOver.clear();
    m_loaded = true;
    m_reading = false;
    afterLoad();
    Q_EMIT loaded();
    reloadWhenIdle();
}

void RecordLists::handOverAsRead(QStringList order)
{
    m_eachAsRead = true;
    m_readOrder = std::move(order);
}

bool RecordLists::readNow(const Held& held) const
{
    return (m_loaded && !m_reading) || m_handedOver.contains(held.entry.key);
}

bool RecordLists::readable(const QStringList& words) const
{
    for (const QString& word : words) {
        const Held* held = heldOf(word);
        if (held && (!readNow(*held) || m_outdated.contains(held->entry.key)))
            return false;
    }
    return true;
}

RecordList* RecordLists::listToEdit(const QString& word)
{
    Held* held = heldOf(word);
    return held && held->entry.kind == Kind::List ? &held->list : nullptr;
}

Record* RecordLists::mapToEdit(const QString& word)
{
    Held* held = heldOf(word);
    return held && held->entry.kind == Kind::Map ? &held->map : nullptr;
}

void RecordLists::startEmpty()
{
    if (m_loaded || m_reading)
        return;
    for (Held& held : m_held)
        held.serverWritesSeen = m_store.serverWrites(toStd(held.entry.key));
    m_outdated.clear();
}

bool RecordLists::readFromOlder(const QString& word) const
{
    const Held* held = heldOf(word);
    return held && held->fromOlder;
}

bool RecordLists::changedSinceTaken(const QString& word) const
{
    const Held* held = heldOf(word);
    return held && held->entry.kind == Kind::List && !holdsExactly(held->list, held->lastSnapshot);
}

const RecordList& RecordLists::list(const QString& word) const
{
    static const RecordList none;
    const Held* held = heldOf(word);
    return held ? held->list : none;
}

std::optional<Record> RecordLists::find(const QString& word, const std::string& id) const
{
    const Held* held = heldOf(word);
    if (!held || id.empty())
        return std::nullopt;
    for (const Record& record : held->list) {
        if (textOf(record, "id") == id)
            return record;
    }
    return std::nullopt;
}

const Record& RecordLists::map(const QString& word) const
{
    static const Record none = Json::object();
    const Held* held = heldOf(word);
    return held ? held->map : none;
}

RecordLists::Held* RecordLists::changeable(const QString& word, Kind kind)
{
    Held* held = heldOf(word);
    if (!held || held->entry.kind != kind || !readNow(*held))
        return nullptr;
    return held;
}

std::string RecordLists::insert(const QString& word, Record record, At at)
{
    Held* held = changeable(word, Kind::List);
    if (!held || !record.is_object())
        return {};
    std::string id = Audit::ensureId(record);
    held->list.insert(at == At::Front ? held->list.begin() : held->list.end(), std::move(record));
    return id;
}

bool RecordLists::replace(const QString& word, Record record)
{
    const std::string id = record.is_object() ? textOf(record, "id") : std::string();
    return update(word, id, [&record](Record& stored) { stored = std::move(record); });
}

bool RecordLists::update(const QString& word, const std::string& id, const std::function<void(Record&)>& change)
{
    Held* held = changeable(word, Kind::List);
    if (!held || id.empty())
        return false;
    const auto it = std::find_if(held->list.begin(), held->list.end(),
                                 [&id](const Record& record) { return textOf(record, "id") == id; });
    if (it == held->list.end())
        return false;
    change(*it);
    return true;
}

std::size_t RecordLists::remove(const QString& word, const std::string& id)
{
    Held* held = changeable(word, Kind::List);
    if (!held || id.empty())
        return 0;
    return std::erase_if(held->list, [&id](const Record& record) { return textOf(record, "id") == id; });
}

bool RecordLists::setMap(const QString& word, Record map)
{
    Held* held = changeable(word, Kind::Map);
    if (!held || !map.is_object())
        return false;
    held->map = std::move(map);
    return true;
}

QCoro::Task<ListsSaveOutcome> RecordLists::save(QStringList words, std::optional<MovesSlot> movesSlot)
{
    QPointer<RecordLists> self(this);
    ListsSaveOutcome outcome;
    std::vector<Held*> run;
    QStringList keys;  // the save's store keys, in order, each once
    for (const QString& word : words) {
        Held* held = heldOf(word);
        if (!held || keys.contains(held->entry.key))
            continue;
        run.push_back(held);
        keys << held->entry.key;
    }
    Busy running = busy();
    SaveRunning counted;
    ++m_saving;
    const auto ended = qScopeGuard([self] {
        if (self)
            --self->m_saving;
    });
    // The lists as they stand now; later changes go with a later save. What
    // changed is told before the save shows, whether it is written or not:
    // the snapshot stands for the lists as they are, not as they are stored.
    // A list a running load has not handed over yet is neither taken nor written.
    const auto settledNow = [this](const Held& held) { return !m_reading || m_handedOver.contains(held.entry.key); };
    {
        for (Held* held : run) {
            if (held->entry.kind != Kind::List || !settledNow(*held))
                continue;
            RecordSnapshot::Changes changes;
            RecordSnapshot before = std::move(held->lastSnapshot);
            held->lastSnapshot = RecordSnapshot::take(held->list, before, &changes);
            if (!changes.came.empty() || !changes.gone.empty())
                listChanged(held->entry.word, held->list, changes.came, before, changes.gone);
        }
    }
    Q_EMIT saveStarted(keys);
    // Every key is checked before any is written. A list a pull wrote is
    // joined with the store's copy first.
    std::vector<std::size_t> toJoin;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const QString& key = keys.at(qsizetype(i));
        if (m_unreadable.contains(key))
            outcome.refused << key;
        else if (!settledNow(*run[i]))
            outcome.outdated << key;
        else if (m_outdated.contains(key))
            (joinable(*run[i]) ? toJoin.push_back(i) : void(outcome.outdated << key));
    }
    if (outcome.refused.isEmpty() && outcome.outdated.isEmpty()) {
        const std::optional<QStringList> notJoined = co_await joinWithStore(run, toJoin);
        if (!notJoined)
            co_return outcome;
        outcome.outdated << *notJoined;
    }
    if (!outcome.refused.isEmpty() || !outcome.outdated.isEmpty()) {
        outcome.notWritten = keys;
        if (!outcome.outdated.isEmpty())
            dropRefused(keys);
        Q_EMIT saveFinished(outcome);
        co_return outcome;  // wrote nothing
    }
    bool longList = false;  // the run writes megabytes
    std::vector<std::pair<LocalDb*, std::string>> olderKeys;  // dropped when their entry is written
    // A pull that lands after the check and before the write refuses the
    // write; the lists it wrote are joined and the save is tried again.
    for (int attempt = 0;; ++attempt) {
        std::vector<ValueToSave> values;
        std::vector<RecordSnapshot> writing;  // each list's snapshot as it is written
        olderKeys.clear();
        for (Held* held : run) {
            const Entry& entry = held->entry;
            if (entry.kind == Kind::List) {
                longList = longList || held->lastSnapshot.size() >= kLongList;
                RecordSnapshot toStore = toWrite(entry.word, held->lastSnapshot);
                // A list still exactly as its stored text read is not written
                // again: the stored text stays as it is, byte for byte.
                const bool asStored = toStore.asStored() && !held->fromOlder;
                writing.push_back(toStore);
                // What was read, for the store to write only what changed since.
                std::optional<RecordSnapshot> readAs;
                std::shared_ptr<StoredListFacts> readFacts;
                if (!held->fromOlder && held->stored.asStored() && held->writesSeen) {
                    readAs = held->stored;
                    if (held->storedFacts && held->storedFacts->made.load(std::memory_order_acquire)) {
                        readFacts = std::move(held->storedFacts->facts);
                        held->storedFacts.reset();
                    }
                }
                values.push_back({toStd(entry.key), std::move(toStore), held->serverWritesSeen, asStored, movesSlot,
                                  std::move(readAs), held->writesSeen, std::move(readFacts)});
            } else {
                writing.emplace_back();
                values.push_back({toStd(entry.key), Json(held->map), held->serverWritesSeen});
            }
            olderKeys.emplace_back(nullptr, std::string());
            if (held->fromOlder)
                olderKeys.back() = {entry.olderStore.isEmpty() ? &m_store : &LocalDb::named(toStd(entry.olderStore)),
                                    toStd(entry.olderKey)};
        }
        if (values.empty())
            break;
        std::vector<std::size_t> pulledMeanwhile;
        try {
            const std::vector<bool> written = co_await m_store.saveRunIfChanged(std::move(values));
            for (qsizetype i = 0; i < keys.size(); ++i)
                (written[std::size_t(i)] ? outcome.written : outcome.unchanged) << keys.at(i);
            if (self) {
                // The snapshots stored before go off this thread: the last
                // holder of a shop's sales lets go of every record.
                std::vector<RecordSnapshot> before;
                for (std::size_t i = 0; i < run.size(); ++i) {
                    if (run[i]->entry.kind == Kind::List) {
                        before.push_back(std::exchange(run[i]->stored, writing[i]));
                        run[i]->storedFacts.reset();
                    }
                }
                freeOffThread({}, std::move(before));
            }
        } catch (const UnreadableValueError& error) {
            // Became unreadable since the load: another program wrote it.
            for (const std::string& key : error.keys()) {
                outcome.refused << QString::fromStdString(key);
                if (self)
                    m_unreadable.insert(QString::fromStdString(key));
            }
            outcome.notWritten = keys;
        } catch (const OutdatedValueError& error) {
            // A pull was merged after the lists were checked: its lists are
            // joined and written again, or read again when they cannot be.
            for (const std::string& key : error.keys()) {
                const QString outdated = QString::fromStdString(key);
                if (self) {
                    m_outdated.insert(outdated);
                    const qsizetype at = keys.indexOf(outdated);
                    if (at >= 0 && attempt < 2 && !m_replaced.contains(outdated)) {
                        m_pulled.insert(outdated);
                        if (joinable(*run[std::size_t(at)])) {
                            pulledMeanwhile.push_back(std::size_t(at));
                            continue;
                        }
                    }
                }
                outcome.outdated << outdated;
            }
            if (!outcome.outdated.isEmpty())
                pulledMeanwhile.clear();
            outcome.notWritten = keys;
        } catch (const SaveRunError& error) {
            outcome.failedKey = QString::fromStdString(error.key());
            outcome.error = QString::fromUtf8(error.what());
            outcome.notWritten = keys;
        } catch (const std::exception& error) {
            outcome.failedKey = keys.front();
            outcome.error = QString::fromUtf8(error.what());
            outcome.notWritten = keys;
        }
        if (pulledMeanwhile.empty() || !self)
            break;
        const std::optional<QStringList> notJoined = co_await joinWithStore(run, pulledMeanwhile);
        if (!notJoined)
            co_return outcome;
        outcome.outdated << *notJoined;
        if (!outcome.outdated.isEmpty())
            break;
        outcome.notWritten.clear();
    }
    // An older key is read only while the entry's own key is absent, which
    // it no longer is: it is dropped, and left as it was if that fails.
    for (std::size_t i = 0; i < olderKeys.size(); ++i) {
        auto& [olderStore, olderKey] = olderKeys[i];
        if (!olderStore || !outcome.written.contains(keys.at(qsizetype(i))))
            continue;
        try {
            co_await olderStore->remove(olderKey);
        } catch (const std::exception&) {
        }
        if (self) {
            if (Held* held = heldOf(wordOf(keys.at(qsizetype(i)))))
                held->fromOlder = false;
        }
    }
    if (self && !outcome.outdated.isEmpty())
        dropRefused(keys);
    if (longList)
        giveBackFreedMemorySoon();
    counted.wrote = outcome.ok();
    if (self)
        Q_EMIT saveFinished(outcome);
    co_return outcome;  // the reload a pull asked for may run now

}

void RecordLists::dropRefused(const QStringList& keys)
{
    // What a save refused over a newer store was to write is not in the
    // store: its lists are read again once nothing holds them, so that no
    // change shows as made that was never saved. (A save refused over an
    // unreadable list keeps its change showing: reading that list again
    // reads it no better.)
    for (const QString& key : keys)
        m_outdated.insert(key);
}

bool RecordLists::joinable(const Held& held) const
{
    // A key a restore replaced is never among the pulled ones.
    return held.entry.kind == Kind::List && m_loaded && !m_reading && !held.fromOlder &&
           m_pulled.contains(held.entry.key);
}

QCoro::Task<std::optional<QStringList>> RecordLists::joinWithStore(std::vector<Held*> run, std::vector<std::size_t> which)
{
    QPointer<RecordLists> self(this);
    QStringList notJoined;
    for (const std::size_t i : which) {
        const bool joined = co_await joinWithStore(std::size_t(run[i] - m_held.data()));
        if (!self)
            co_return std::nullopt;
        if (!joined)
            notJoined << run[i]->entry.key;
    }
    co_return notJoined;
}

QCoro::Task<bool> RecordLists::joinWithStore(std::size_t index)
{
    QPointer<RecordLists> self(this);
    const std::string key = toStd(m_held[index].entry.key);
    // The count first: a pull that lands after the read refuses the write.
    const std::uint64_t count = m_store.serverWrites(key);
    // The store's copy, read as a load reads it; absent, it is an empty list.
    auto read = std::make_shared<Read>();
    try {
        if (co_await readKey(m_store, key, Kind::List, *read) == Found::Unreadable)
            co_return false;
    } catch (const std::exception&) {
        co_return false;
    }
    if (!self)
        co_return false;
    struct Joined
    {
        RecordList list;
        RecordSnapshot stored;  // the store's copy, the base of a later join
    };
    const RecordSnapshot base = m_held[index].stored;
    const RecordSnapshot local = m_held[index].lastSnapshot;
    const std::string naturalKey(StoreKeys::naturalKeyOf(m_store.name(), key));
    const RecordMerge::Tie tie = StoreKeys::tieOf(m_store.name(), key);
    const bool giveIds = m_held[index].entry.giveIds;
    std::optional<Joined> joined = co_await QtConcurrent::run([base, local, read, naturalKey, tie, giveIds]() -> std::optional<Joined> {
        Joined made;
        // Ids given as a load gives them, so that a record the load gave
        // one is the same record in the store's copy.
        made.stored = withIdsAndSnapshot(*read, giveIds);
        const auto asList = [](const RecordSnapshot& snapshot) {
            Json list = Json::array();
            for (std::size_t i = 0; i < snapshot.size(); ++i)
                list.push_back(snapshot.at(i).share());
            return list;
        };
        const Json baseList = asList(base);
        std::optional<Json> merged = RecordMerge::mergeLists(&baseList, asList(local), asList(made.stored), naturalKey,
                                                                  nullptr, nullptr, tie);
        if (!merged)
            return std::nullopt;
        made.list.reserve(merged->size());
        for (Json& record : *merged)
            made.list.push_back(std::move(record));
        return made;
    });
    if (!self || !joined)
        co_return false;
    Held& held = m_held[index];
    // Changed here while it was joined: it is not joined over that change.
    if (!holdsExactly(held.list, local))
        co_return false;
    std::swap(held.list, joined->list);
    RecordSnapshot::Changes changes;
    RecordSnapshot before = std::move(held.lastSnapshot);
    held.lastSnapshot = RecordSnapshot::take(held.list, before, &changes);
    held.stored = std::move(joined->stored);
    held.storedFacts.reset();
    held.serverWritesSeen = count;
    m_outdated.remove(held.entry.key);
    m_pulled.remove(held.entry.key);
    if (!changes.came.empty() || !changes.gone.empty())
        listChanged(held.entry.word, held.list, changes.came, before, changes.gone);
    // What was replaced is freed off this thread.
    (void)QtConcurrent::run([old = std::make_shared<RecordList>(std::move(joined->list))]() mutable { old.reset(); });
    co_return true;
}

ListSaveWatch::ListSaveWatch()
    : m_waiting(g_savesRunning.load())
{
    saveWatches().push_back(this);
}

ListSaveWatch::~ListSaveWatch()
{
    std::erase(saveWatches(), this);
}

void ListSaveWatch::noteSaveStarted()
{
    for (ListSaveWatch* watch : saveWatches())
        ++watch->m_waiting;
}

void ListSaveWatch::noteSaveEnded(bool wrote)
{
    // A copy: a watch told it settled may go away meanwhile.
    const std::vector<ListSaveWatch*> watches = saveWatches();
    for (ListSaveWatch* watch : watches) {
        if (watch->m_waiting <= 0)
            continue;
        watch->m_wrote = watch->m_wrote && wrote;
        if (--watch->m_waiting == 0)
            Q_EMIT watch->ended();
    }
}

QCoro::Task<bool> ListSaveWatch::settled()
{
    QPointer<ListSaveWatch> self(this);
    if (m_waiting > 0)
        co_await qCoro(this, &ListSaveWatch::ended);
    co_return self && m_wrote;
}

RecordLists::Busy RecordLists::busy()
{
    ++m_busy;
    return Busy(this);
}

void RecordLists::endBusy()
{
    if (--m_busy == 0)
        reloadWhenIdle();
}

void RecordLists::watch(const QStringList& keys)
{
    for (const QString& key : keys)
        m_watched.insert(key);
}

void RecordLists::onServerWrote(const QString& storeName, const QString& key)
{
    const QString thisStore = QString::fromStdString(m_store.name());
    if (storeName == thisStore && m_watched.contains(key))
        Q_EMIT changedElsewhere(key);
    for (const Held& held : m_held) {
        const Entry& entry = held.entry;
        const QString olderStore = entry.olderStore.isEmpty() ? thisStore : entry.olderStore;
        const bool own = storeName == thisStore && key == entry.key;
        const bool older = !entry.olderKey.isEmpty() && storeName == olderStore && key == entry.olderKey;
        if (!own && !older)
            continue;
        m_outdated.insert(entry.key);
        if (own && !older && !m_replaced.contains(entry.key))
            m_pulled.insert(entry.key);
        if (m_reading)
            m_pulledWhileReading.insert(entry.key);
        Q_EMIT changedElsewhere(entry.key);
    }
    reloadWhenIdle();
}

void RecordLists::onStoreReplaced(const QString& storeName)
{
    if (storeName != QString::fromStdString(m_store.name()))
        return;
    for (const Held& held : m_held) {
        m_outdated.insert(held.entry.key);
        m_pulled.remove(held.entry.key);
        m_replaced.insert(held.entry.key);
        if (m_reading)
            m_pulledWhileReading.insert(held.entry.key);
    }
    Q_EMIT replacedElsewhere();
    reloadWhenIdle();
}

void RecordLists::reloadWhenIdle()
{
    // Before the first load nobody reads the lists yet; a running load
    // looks again when it ends, and a busy holder when the last token goes.
    if (!m_loaded || m_reading || m_busy > 0 || m_outdated.isEmpty())
        return;
    detached(readLists(false));
}

}  // namespace ledgio
