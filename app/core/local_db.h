#pragma once

#include "core/list_rows.h"
#include "core/record_merge.h"
#include "core/record_snapshot.h"
#include "core/date_time.h"
#include "core/json.h"
#include "core/sync_ledger.h"
#include "core/text_mark.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <variant>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace ledgio {

// One row of a store with its time.
struct KvRow
{
    std::string key;
    std::string data;
    std::string updatedAt;
};

// A save refused because the stored value is present but cannot be read as
// the list or map being saved; nothing was changed.
class UnreadableValueError : public std::runtime_error
{
public:
    explicit UnreadableValueError(const std::string& key)
        : UnreadableValueError(std::vector<std::string>{key})
    {
    }
    // Every key of a save run whose stored value cannot be read.
    explicit UnreadableValueError(std::vector<std::string> keys)
        : std::runtime_error(describe(keys)),
          m_keys(std::move(keys))
    {
    }
    const std::string& key() const { return m_keys.front(); }
    const std::vector<std::string>& keys() const { return m_keys; }

private:
    static std::string describe(const std::vector<std::string>& keys)
    {
        std::string names;
        for (const auto& key : keys)
            names += (names.empty() ? "\"" : ", \"") + key + "\"";
        return "The saved value of " + names + " cannot be read, so it was not overwritten. Nothing was changed.";
    }

    std::vector<std::string> m_keys;
};

// A save refused because the server's copy of a key was written after the
// value being saved was read; nothing was changed.
class OutdatedValueError : public std::runtime_error
{
public:
    explicit OutdatedValueError(std::vector<std::string> keys)
        : std::runtime_error("The saved value of \"" + keys.front() + "\" changed since it was read. Nothing was changed."),
          m_keys(std::move(keys))
    {
    }
    const std::vector<std::string>& keys() const { return m_keys; }

private:
    std::vector<std::string> m_keys;
};

// A save run that failed in the store: nothing of it was written. The key
// is the one being read or written when it failed (the run's last written
// key when the commit failed).
class SaveRunError : public std::runtime_error
{
public:
    SaveRunError(std::string key, const std::string& cause)
        : std::runtime_error(cause),
          m_key(std::move(key))
    {
    }
    const std::string& key() const { return m_key; }

private:
    std::string m_key;
};

// One value of a save run: a frozen list of records, or a list or map.
struct ValueToSave
{
    std::string key;
    std::variant<RecordSnapshot, Json> value;
    // When set, the key's serverWrites() when the value was read: a run in
    // which a server's copy of any such key was written since is refused.
    std::optional<std::uint64_t> serverWritesSeen = std::nullopt;
    // The value is exactly what the stored text reads as: when the key
    // holds a text it is left as it is.
    bool asStored = false;
    std::optional<MovesSlot> movesSlot = std::nullopt;
    // The list as the saver read it from the store, exactly, with the key's
    // keyWrites() taken before that read: while nothing wrote the key since,
    // a list kept by record is written by the records that changed from it.
    std::optional<RecordSnapshot> readAs = std::nullopt;
    std::optional<std::uint64_t> writesSeen = std::nullopt;
    // The facts of `readAs` (LocalDb::factsOf), made as it was read and
    // handed over: the store keeps them while it knows none of the key and
    // nothing wrote it since, rather than making them from every record as
    // the save waits.
    std::shared_ptr<StoredListFacts> readFacts = nullptr;
};

// A store file this program must not touch: written by a newer version, or
// with its tables laid out in another way. Nothing was written to it.
class StoreLayoutError : public std::runtime_error
{
public:
    enum class Reason { Newer, OtherLayout };
    StoreLayoutError(const QString& path, Reason reason)
        : std::runtime_error(path.toStdString()), m_path(path), m_reason(reason)
    {
    }
    const QString& path() const { return m_path; }
    Reason reason() const { return m_reason; }

private:
    QString m_path;
    Reason m_reason;
};

// A stored counter that is not a number from 0 up to 2^53.
class CounterError : public std::runtime_error
{
public:
    CounterError(const std::string& key, const std::string& stored)
        : std::runtime_error("The counter \"" + key + "\" holds \"" + stored.substr(0, 40)
                             + "\", which is not a number from 0 up to 2^53: no number was given.")
    {
    }
};

// One SQLite store of JSON texts by key ("ledgio", "personal" or
// "institution"), opened on first use and kept open for the life of the
// process. Every statement runs on the stores' worker thread; a failure of
// the store reaches the caller as an exception.
class LocalDb
{
public:
    static constexpr int kSchemaVersion = 4;
    static constexpr char kMainStore[] = "ledgio";
    static constexpr char kPersonalStore[] = "personal";
    static constexpr char kInstitutionStore[] = "institution";
    // Every store, in the order they are sent, copied and emptied.
    static constexpr const char* kStores[] = {kMainStore, kPersonalStore, kInstitutionStore};

    // The main store.
    static LocalDb& instance();
    // The store of that name; the same object for every call.
    static LocalDb& named(const std::string& name);
    // The store of a synchronised entry's db_name, or none for any other name.
    static LocalDb* forSyncName(const std::string& dbName);
    // The name this computer's moves of counts are kept under (its device
    // id), the same for every store.
    static void setThisComputer(std::string name);
    static std::string thisComputer();
    // thisComputer() before the computer is known.
    static constexpr std::string_view kNoComputer = "here";

    const std::string& name() const { return m_name; }
    bool isMain() const { return m_name == kMainStore; }
    // What this store and the other side know of each other: what waits to
    // be sent, what both sides held, and the join of what is pulled.
    SyncLedger& ledger() { return m_ledger; }
    const SyncLedger& ledger() const { return m_ledger; }

    // Opens the main store and moves the preferences of older versions into it once.
    QCoro::Task<> initAndMigrate();

    QCoro::Task<std::optional<std::string>> getString(std::string key);
    // What getString() reads, except that a list kept by record comes as
    // its records' texts, never joined into the list's one text.
    QCoro::Task<std::optional<StoredTexts>> getTexts(std::string key);
    // Writes with the local time; the key waits to be taken by the other side.
    QCoro::Task<> setString(std::string key, std::string data);
    // Writes an entry that came from the server, with its time, as the copy
    // both sides hold; nothing waits.
    QCoro::Task<> setStringFromServer(std::string key, std::string data, DateTime time);
    QCoro::Task<std::optional<std::string>> getUpdatedAt(std::string key);
    // A note this program keeps for itself beside the data (never synced nor
    // backed up, and wiped with the data), good while none of `keys` is
    // written: noteIfCurrent() answers it only while each key still holds
    // what it held when the note was kept, read without reading the values.
    QCoro::Task<> keepNote(std::string name, std::string text, std::vector<std::string> keys);
    QCoro::Task<std::optional<std::string>> noteIfCurrent(std::string name, std::vector<std::string> keys);

    // What a save run last wrote to a key, while the key holds exactly that
    // text: its mark and the kind it reads as (a list of maps, a map, or
    // anything else). Any other write to the key forgets it, and so does a
    // change of the file by another connection. Kept on the worker.
    struct WrittenText
    {
        TextMark mark;
        int kind = 0;
        bool operator==(const WrittenText&) const = default;
    };
    std::optional<WrittenText> writtenLast(const std::string& key) const;
    // Notes what a save run wrote, at `updatedAt`. Once somebody sends what
    // waits (ledger().waitingChanges() was asked), the text itself is kept
    // too, until the next waitingChanges() takes it instead of reading it
    // back.
    void noteWritten(const std::string& key, const WrittenText& written, std::string text, std::string updatedAt);
    // What a list kept by record holds as a save run last wrote it: its
    // records and the seqs of their rows, so that the next run writes only
    // the records that changed. Forgotten with writtenLast(). On the worker.
    struct KeptRows
    {
        RecordSnapshot records;
        std::vector<std::int64_t> seqs;
    };
    std::shared_ptr<const KeptRows> keptRows(const std::string& key) const;
    void noteKeptRows(const std::string& key, std::shared_ptr<const KeptRows> rows, bool written);
    // How many times the key was written since the start, by any writer; a
    // write of the whole store counts for every key. A count taken before a
    // read and equal at a save tells that nothing wrote the key in between.
    std::uint64_t keyWrites(const std::string& key) const;
    // The seqs of the rows of a list kept by record as getString() last
    // read them, while nothing wrote the key since. On the worker.
    std::optional<std::vector<std::int64_t>> rowsRead(const std::string& key) const;
    // On the worker, before trusting writtenLast(): forgets every text noted
    // when another connection has changed the file since the last look.
    void forgetWrittenIfChangedElsewhere(sqlite3* db);

    // What this store knows of a list of records it holds without reading
    // it again after it wrote or joined it: its record keys (see
    // RecordMerge::keyOf) and, for a list whose records hold counts every
    // computer moves (see RecordMerge::Moves), those counts. Read when not
    // known. On the worker.
    using RecordKeySet = SyncLedger::RecordKeySet;
    using ListFacts = SyncLedger::ListFacts;
    // `held`, when given, is what the key holds: its facts are made from it
    // rather than from the stored text.
    std::shared_ptr<const ListFacts> storedFacts(sqlite3* db, const std::string& key,
                                                 const RecordSnapshot* held = nullptr);
    // The store keeps `facts` as its own: it moves them in place later.
    void keepStoredFacts(const std::string& key, std::shared_ptr<ListFacts> facts);
    // Keeps `facts` as the list's while none are kept; they are moved in
    // place from then on, and nobody else may hold them. On the worker.
    void offerStoredFacts(const std::string& key, const std::shared_ptr<ListFacts>& facts);
    // The facts kept of a list, moved in place by keys that left it and came
    // to it, and given the counts of the records that changed (`counts`, by
    // key): a list of many records is not copied for a few keys.
    void moveStoredFacts(const std::string& key, const RecordKeySet& left, const RecordKeySet& came,
                         const RecordMerge::Counts* counts = nullptr);
    static std::shared_ptr<ListFacts> factsOf(const std::string& storeName, const std::string& key, const Json& list);
    static std::shared_ptr<ListFacts> factsOf(const std::string& storeName, const std::string& key,
                                              const RecordSnapshot& list);
    // Whether a key of this store holds a list of records that is joined
    // and keeps its removals.
    bool keepsRemovals(const std::string& key) const;

    // Counts a stored number on by one (its fraction dropped) and stores it;
    // refused with CounterError when the stored text is no number in range.
    // A counter given in series (StoreKeys::givenInSeries) gives the next
    // number of this computer's own series instead, once the computer is
    // known, and stores the higher of the two.
    QCoro::Task<std::int64_t> nextCounter(std::string key);
    // Claims this computer's block of a counter given in series ahead of its
    // first number, so that other computers learn of it before it is used.
    QCoro::Task<> prepareSeries(std::string counter);
    static constexpr double kMaxCounter = 9007199254740992.0;  // 2^53
    QCoro::Task<> remove(std::string key);

    // Saves a list or map as JSON text. Refused with UnreadableValueError when
    // the stored value is present but cannot be read as a value of that kind.
    QCoro::Task<> saveList(std::string key, Json value);
    // Saves the values of one save run (lists, maps or frozen lists of
    // records, encoded on the worker) together, in one transaction: every
    // stored value is checked before any is written, so either every changed
    // value is written or none is. Refused with UnreadableValueError (naming
    // every such key) when any stored value cannot be read as the kind being
    // saved; SaveRunError when the store fails. A value whose text equals the
    // stored text is neither written nor waits; the others wait to be taken
    // in their order, written at one time. For each value,
    // whether it was written. Refused with OutdatedValueError when a value
    // carries the server writes it saw and its key has had one since.
    QCoro::Task<std::vector<bool>> saveRunIfChanged(std::vector<ValueToSave> values);
    // How many times a server's copy of the key was written since the start;
    // a count taken before a read tells whether a pull landed after it.
    std::uint64_t serverWrites(const std::string& key) const;
    // How many times the store's content changed since the start: every
    // write, pull, removal, wipe or restore counts. Equal counts before
    // and after a holder's read tell that what it read is still stored.
    std::uint64_t changeCount() const { return m_changes.load(); }
    // How many times the whole store was replaced (a restore) since the
    // start, counted as it is replaced, before the news of it goes out.
    std::uint64_t replacements() const { return m_replacements.load(); }
    // Ends once what a pull or a restore asked of the store before it
    // wrote is counted: at once while none is under way, else once all the
    // work asked of the store before it has run.
    QCoro::Task<> caughtUp();
    // A write of a pull or a restore under way, from the moment it is asked
    // for until it is done: what caughtUp waits for.
    class CountedWrite
    {
    public:
        explicit CountedWrite(LocalDb& store);
        ~CountedWrite();
        CountedWrite(const CountedWrite&) = delete;
        CountedWrite& operator=(const CountedWrite&) = delete;

    private:
        LocalDb& m_store;
    };
    // The stored list of maps; empty for a missing key or content of any other shape.
    QCoro::Task<RecordList> loadList(std::string key);
    // The stored map with every value as text; empty for missing or other content.
    QCoro::Task<Record> loadMap(std::string key);
    QCoro::Task<> saveDouble(std::string key, double value);
    QCoro::Task<double> loadDouble(std::string key);

    QCoro::Task<Json> exportAll();  // object: key -> data
    QCoro::Task<std::vector<KvRow>> exportAllWithTimestamps();
    // Replaces every entry (object: key -> data text) and tells open screens.
    // Every imported key waits to be taken and forgets its synced copy, so
    // that what the other side holds is joined with it whole.
    QCoro::Task<> importAll(Json entries);

    // Makes the store hold exactly `entries` (key, data text), in one
    // transaction: a key it does not name is removed, an entry whose text
    // is stored already is left as it is, every other one is written with
    // the time `at`. The store is read back before the commit; a store
    // that does not hold exactly the entries throws and, like any failure,
    // leaves the store as it was. Gives the entries written.
    // Nothing is pushed and nobody is told: the caller hands the entries on
    // with pushLocalWrites() once the whole change it belongs to has held.
    QCoro::Task<std::vector<std::pair<std::string, std::string>>> replaceEntries(
        std::vector<std::pair<std::string, std::string>> entries, DateTime at);
    // Tells that entries this computer wrote wait to be sent, as a save
    // does after its commit (replaceEntries noted them as waiting).
    void pushLocalWrites(std::vector<std::pair<std::string, std::string>> entries, DateTime time);
    // Copies the whole store (every table) into a file of its own, made for
    // the owner only; an earlier file there is replaced.
    QCoro::Task<> copyTo(QString path);
    // Makes the store what a copy made by copyTo holds, every table, and
    // tells open screens.
    QCoro::Task<> putBack(QString path);
    // The store's file.
    QString filePath() const;
    QCoro::Task<> wipeAll();

    static QCoro::Task<> wipeAllDatabases();
    // Closes every store opened (after the jobs already queued); the next
    // use opens the file again from the folder the platform gives then, as
    // a new start does.
    static QCoro::Task<> closeAll();
    static QCoro::Task<bool> hasAnyData();

    // A row whose data carries nothing: "", "[]" or "{}".
    static bool isEmptyData(std::string_view data);

private:
    // The notifications table lives in the main store's file.
    friend class NotificationStore;
    // The store's ledger reads and writes the store's file beside it.
    friend class SyncLedger;

    explicit LocalDb(std::string name);
    LocalDb(const LocalDb&) = delete;
    LocalDb& operator=(const LocalDb&) = delete;

    QCoro::Task<sqlite3*> database();
    QCoro::Task<> migrateOldPreferences();
    // Counted on the worker, as the server's copy is written.
    void countServerWrite(const std::string& key);
    // Tells StoreEvents that keys were written here.
    void announceLocalWrite() const;
    // Forgets what writtenLast() knows of a key, or of every key: called
    // by every write that is not a save run's.
    void forgetWritten(const std::string& key);
    void forgetAllWritten();

    std::string m_name;
    SyncLedger m_ledger{*this};
    sqlite3* m_db = nullptr;
    std::optional<QFuture<std::variant<sqlite3*, std::exception_ptr>>> m_pendingOpen;
    int m_openAttempt = 0;
    mutable std::mutex m_serverWritesMutex;
    std::map<std::string, std::uint64_t> m_serverWrites;
    mutable std::atomic<std::uint64_t> m_changes{0};
    std::atomic<std::uint64_t> m_replacements{0};
    std::atomic<int> m_countedWrites{0};  // CountedWrite under way
    // Guards what the store knows of its writes (the maps below), asked
    // from any thread.
    mutable std::mutex m_tookLastMutex;
    std::map<std::string, WrittenText> m_written;
    // Handed out read-only by storedFacts; moved in place only between jobs,
    // when no job holds them.
    std::map<std::string, std::shared_ptr<ListFacts>> m_storedFacts;
    std::map<std::string, std::shared_ptr<const KeptRows>> m_keptRows;
    std::map<std::string, std::vector<std::int64_t>> m_rowsRead;
    std::map<std::string, std::uint64_t> m_keyWrites;
    std::uint64_t m_storeWrites = 0;
    std::int64_t m_dataVersionSeen = -1;
};

// The store objects are the table of one file each.
using KvStore = LocalDb;

}  // namespace ledgio
