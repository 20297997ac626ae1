#pragma once

#include "core/date_time.h"
#include "core/record_merge.h"
#include "core/sqlite_statement.h"
#include "core/text_mark.h"

#include <QByteArray>
#include <QCoroTask>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct sqlite3;

namespace ledgio {

class LocalDb;

// One entry from the server, ready to be merged.
struct PulledEntry
{
    std::string dbName;
    std::string key;
    std::string data;
    DateTime time;
    // Set when the data was left unread because its text on the wire bears
    // the mark of the text this computer sent last for the key, which the
    // store took (see SyncLedger::tookLast); `data` is then empty.
    std::optional<TextMark> leftOut = std::nullopt;
    // The mark of the data's text as it stood on the wire, when the reply
    // was read beside what this computer sent last.
    std::optional<TextMark> wireMark = std::nullopt;
};

// A record another computer added or changed, as a pull's join took it.
struct ReceivedChange
{
    std::string at;     // when it was taken here (local time)
    std::string list;   // the store key of its list
    std::string record; // its key in the list
    std::string label;  // what it is called for people
    std::vector<std::string> fields;  // the fields taken from the other computer
    bool added = false;
};

// A key written here that the other side has not taken yet, with what it
// holds now.
struct WaitingChange
{
    std::string key;
    std::int64_t turn = 0;  // moves on at every write of the key here
    std::string data;
    std::string updatedAt;
};

// A change the other side took: the key, the turn read and the text taken,
// with the mark of that text as it went on the wire when known.
struct TakenChange
{
    std::string key;
    std::int64_t turn = 0;
    std::string data;
    std::optional<TextMark> sent;
    // A long text may come as it went out instead, a JSON string's inside
    // in the body sent (from `wireFrom`, `wireSize` bytes), `data` empty:
    // the text is then read back out of it a piece at a time, so that it
    // is not held twice while it is sent.
    std::shared_ptr<const QByteArray> wire;
    std::size_t wireFrom = 0;
    std::size_t wireSize = 0;
};

// A pulled entry left unread as a text this side knew, which can no longer
// be joined so (it changed here meanwhile): the reply must be read whole.
class LeftOutChanged : public DbError
{
public:
    using DbError::DbError;
};

// A text about to be sent: its key, its mark, and, when the send tells
// them, the mark it bears on the wire and the key's turn as it was read.
struct SentText
{
    std::string key;
    TextMark mark;
    std::optional<TextMark> wire = std::nullopt;
    std::optional<std::int64_t> turn = std::nullopt;
};

// What a store and the other side know of each other, kept in the store's
// file beside its values: the keys written here that wait to be taken, the
// last copy of each key both sides held (a long one in pieces), what other
// computers changed in its lists (for the audit log), and the notes of the
// records that left a list or came back to it and of each computer's moves
// of its counts. It sends nothing itself: the sync reads what waits, tells
// what the other side took, and hands it what it pulled to be joined.
//
// Each store has one (LocalDb::ledger()), on the store's connection; every
// statement runs on the stores' worker. Its tables are written in the
// transaction of the store's write that they go with.
// What the store knows of a list of records it holds: its record keys
// (see RecordMerge::keyOf) and, for a list whose records hold counts every
// computer moves (see RecordMerge::Moves), those counts.
struct StoredListFacts
{
    std::unordered_set<std::string> keys;
    RecordMerge::Counts counts;
};

class SyncLedger
{
public:
    explicit SyncLedger(LocalDb& store);
    SyncLedger(const SyncLedger&) = delete;
    SyncLedger& operator=(const SyncLedger&) = delete;

    // Takes in pulled entries, in order, each read, joined and written
    // without a gap; nothing at all when `stillCurrent` answers false once
    // the job runs. A list of records is always joined with what is here
    // (RecordMerge, with the removals kept beside it), and what this side
    // holds beyond the pulled list waits to be sent back. A single value
    // not written here since the last sync takes the pulled one; written
    // here too, a serial goes on from the higher, anything else keeps the
    // later. A value that does not read as what its key holds is refused,
    // left as it is here, and named in SyncProgress. The count of keys
    // changed, or -1.
    static QCoro::Task<int> mergeFromServer(std::vector<PulledEntry> entries, std::function<bool()> stillCurrent);

    // Every write made here (set, save, count on, import) also notes its key
    // as waiting, in the same transaction, and tells StoreEvents once it is
    // committed. The keys waiting, in the order they were written, with what
    // they hold now; read on the worker.
    QCoro::Task<std::vector<WaitingChange>> waitingChanges();
    // How many keys wait.
    QCoro::Task<int> waitingCount();
    // Whether a waiting key has no copy the other side is known to hold: the
    // other side's copy must then be read whole before it is joined.
    // Known without a wait (kept as the store is written); false for a store
    // not opened yet.
    bool waitsWithoutSyncedCopy() const { return m_waitsUnsynced.load(); }
    // The other side took these: each becomes the key's synced copy, and a
    // key not written again since stops waiting.
    QCoro::Task<> markTaken(std::vector<TakenChange> taken);
    // What is about to be sent, each key with the mark of its text, noted
    // before it leaves: should the service take it and its answer never come
    // (the program ends, the network breaks), a pull that brings the same
    // text back finds it here and takes it as what both sides hold, never as
    // another computer's change (joined as one, every count moved here would
    // be moved twice). Forgotten once taken, or so found. While the key
    // holds the text sent (its turn has not moved since), tookLast() also
    // answers true for the text's mark on the wire, after a restart too.
    QCoro::Task<> noteSent(std::vector<SentText> sent);
    QCoro::Task<> forgetSent(std::vector<SentText> taken);
    // The last copy of a key both sides held, or nothing.
    QCoro::Task<std::optional<std::string>> syncedCopy(std::string key);
    // What other computers changed in this store's lists, newest first.
    QCoro::Task<std::vector<ReceivedChange>> receivedChanges(int limit = 200);
    // Whether a pulled entry of the key whose text on the wire bears this
    // mark would change nothing here: it is the text this computer sent
    // last, which the other side took, and the key was written since only
    // here. Answered from memory, on any thread; false whenever unsure.
    // Also true for a text sent whose answer never came, while the key
    // holds it (see noteSent).
    bool tookLast(const std::string& key, const TextMark& wireMark) const;
    // The marks tookLast() answers true for: the synced copy's, then the
    // text sent whose answer never came.
    std::vector<TextMark> tookLastMarks(const std::string& key) const;
    // Whether `wireMark` is the mark on the wire of a text sent whose answer
    // never came, which the key holds still (see noteSent), rather than the
    // synced copy's.
    bool answerLost(const std::string& key, const TextMark& wireMark) const;
    // Forgets the text sent whose answer never came for the key, once this
    // side no longer holds it.
    void forgetAnswerLost(const std::string& key);

    // What the store knows of a list of records it holds: its record keys
    // (see RecordMerge::keyOf) and, for a list whose records hold counts
    // every computer moves (see RecordMerge::Moves), those counts.
    using RecordKeySet = std::unordered_set<std::string>;
    using ListFacts = StoredListFacts;
    // Notes beside a list of records what changed here between what it held
    // (`before`) and what is written now, in the write's own transaction, so
    // that it travels: records that left it or came back to it, and this
    // computer's moves of its counts. On the worker.
    void noteChanges(sqlite3* db, const std::string& key, const ListFacts& before, const ListFacts& after,
                     const MovesSlot* slot = nullptr);
    void noteRemovals(sqlite3* db, const std::string& key, const RecordKeySet& before, const RecordKeySet& after);
    void noteMoves(sqlite3* db, const std::string& key, const RecordMerge::Counts& before,
                   const RecordMerge::Counts& after, const MovesSlot* slot = nullptr);
    // How long a removal is kept beside its list.
    static constexpr std::int64_t kRemovalsKeptMicros = std::int64_t(180) * 24 * 3600 * 1'000'000;

    // The store's side, on the worker, in the transaction of its write.
    // Makes the tables when a file is opened, so that files of earlier
    // versions read the same.
    static void ensureChangeTables(sqlite3* db);
    // A file put back whole from a copy: it gains the tables it lacks, and
    // a synced copy being written in pieces learns that the copies changed.
    static void prepareReplaced(sqlite3* db);
    // A key written here waits, with a turn later than any other; a key
    // that took the other side's value stops waiting.
    static void noteWaiting(sqlite3* db, const std::string& key);
    static void dropWaiting(sqlite3* db, const std::string& key);
    // What both sides hold of a key.
    static void writeSynced(sqlite3* db, const std::string& key, std::string_view data);
    // How many pieces of long synced copies this process wrote, and how many
    // it took over from the copy before (for tests and benchmarks).
    struct PiecesWritten
    {
        std::int64_t written = 0;
        std::int64_t takenOver = 0;
    };
    static PiecesWritten piecesWritten();
    // Notes the mark the synced copy of `key` bore on the wire: the text the
    // service holds for the key, as far as this computer knows.
    static void markSynced(sqlite3* db, const std::string& key, const TextMark& wire);
    // What tookLast() answers, as the synced copies' marks and the texts
    // sent unanswered tell when a store is opened.
    void recallTookLast(sqlite3* db);
    // Forgets what both sides held of a key, or of every key, so that what
    // the other side holds is joined whole with what is here.
    static void dropSynced(sqlite3* db, const std::string& key);
    static void dropAllSynced(sqlite3* db);
    // Empties every table, with the store's values.
    void wipe(sqlite3* db);
    // After a write: whether a waiting key has no synced copy.
    void recountUnsynced(sqlite3* db);
    // What tookLast() answers from: kept as changes are taken or sent,
    // forgotten for a key written here or from elsewhere, removed or joined
    // afresh.
    void forgetTookLast(const std::string& key);
    void forgetAllTookLast();
    // The store closed: nothing is known to wait until it is opened again.
    void closed();
    // A text a save run wrote: once somebody sends what waits
    // (waitingChanges() was asked), it is kept until the next
    // waitingChanges() takes it instead of reading it back.
    void keepForSending(const std::string& key, std::string text, std::string updatedAt);
    // Lets go of the text kept for sending of a key, which is about to be
    // written again; the key still waits, and what it holds is read when it
    // is sent. dropAllKeptTexts() does it for every key.
    void dropKeptText(const std::string& key);
    void dropAllKeptTexts();

private:
    QCoro::Task<sqlite3*> database();
    void noteTookLast(const std::string& key, const TextMark& wireMark);
    // A kept text of a key with its time, handed over once.
    std::optional<std::pair<std::string, std::string>> takeToSend(const std::string& key);
    static bool isWaiting(sqlite3* db, const std::string& key);
    // Drops the pieces of one copy of a key.
    static void dropPieces(sqlite3* db, const std::string& key, std::int64_t copy);
    // A copy of a synced text kept in pieces: a new one, and one piece of it.
    static std::int64_t nextCopy(sqlite3* db, const std::string& key);
    // Writes a long synced copy in pieces, inside the caller's savepoint.
    static void writePieces(sqlite3* db, const std::string& key, std::string_view data);
    // `hash`: the hash of the part's mark, when known already.
    static void writePiece(sqlite3* db, const std::string& key, std::int64_t copy, std::size_t piece,
                           std::string_view part, std::optional<std::size_t> hash = std::nullopt);

    LocalDb& m_store;
    const std::string m_name;
    std::atomic<bool> m_waitsUnsynced{false};
    mutable std::mutex m_tookLastMutex;
    std::map<std::string, TextMark> m_tookLast;
    // The texts sent whose answers have not come, each with its mark and
    // its mark on the wire, while their keys hold them.
    std::map<std::string, std::pair<TextMark, TextMark>> m_sentUnanswered;
    // Texts a save run wrote that wait to be sent, with their times; only
    // while the key still holds them.
    std::map<std::string, std::pair<std::string, std::string>> m_toSend;
    std::atomic<bool> m_sends{false};
};

}  // namespace ledgio
