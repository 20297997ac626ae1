#include "core/sync_ledger.h"

#include "core/both_at_once.h"
#include "core/db_worker.h"
#include "core/local_db.h"
#include "core/long_text.h"
#include "core/moves_text.h"
#include "core/number_series.h"
#include "core/number_text.h"
#include "core/pulled_writes.h"
#include "core/sqlite_statement.h"
#include "core/store_events.h"
#include "core/store_keys.h"
#include "core/store_rows.h"
#include "core/sync_progress.h"
#include "core/text_mark.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <tuple>

#include <sqlite3.h>

namespace ledgio {

namespace {

// The store's own words for a value that carries nothing and for this
// computer, as its join and its notes use them.
bool isEmptyData(std::string_view data)
{
    return LocalDb::isEmptyData(data);
}

constexpr std::string_view kNoComputer = LocalDb::kNoComputer;

std::string thisComputer()
{
    return LocalDb::thisComputer();
}

// A synced copy longer than this is written in pieces of at most this size
// (see SyncLedger::markTaken).
constexpr std::size_t kSyncedPieceBytes = 2 * 1024 * 1024;
// A piece ends where the bytes before it say, not at a fixed length: a text
// that changed in a few records is cut into the same pieces but around
// them, and a copy of it keeps every other piece as the copy before held it
// rather than writing it again. Pieces are this long at least, and about
// 2^kPieceCutBits bytes longer on average.
constexpr std::size_t kShortestPiece = 64 * 1024;
constexpr int kPieceCutBits = 18;  // a cut once in about 2^18 bytes

// Sixty-four bits for each byte, mixed from its value alone.
constexpr std::array<std::uint64_t, 256> pieceCutTable()
{
    std::array<std::uint64_t, 256> table{};
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (std::uint64_t& one : table) {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t mixed = state;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
        one = mixed ^ (mixed >> 31);
    }
    return table;
}

// The length of the piece that begins `rest`, the rest of a synced copy or
// at least its next kSyncedPieceBytes bytes: it ends after the first byte
// (past the shortest length) whose last sixty-four bytes hash to a top of
// kPieceCutBits zeros, at the longest length, or where the copy ends.
std::size_t pieceLength(std::string_view rest)
{
    static constexpr std::array<std::uint64_t, 256> kTable = pieceCutTable();
    if (rest.size() <= kShortestPiece)
        return rest.size();
    const std::size_t until = std::min(rest.size(), kSyncedPieceBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(rest.data());
    // Each step shifts a byte's bits out: the hash is that of the last
    // sixty-four bytes alone, wherever it started.
    std::uint64_t hash = 0;
    for (std::size_t i = kShortestPiece - 64; i < until; ++i) {
        hash = (hash << 1) + kTable[bytes[i]];
        if (i >= kShortestPiece && (hash >> (64 - kPieceCutBits)) == 0)
            return i + 1;
    }
    return until;
}

std::atomic<std::int64_t> g_piecesWritten{0};
std::atomic<std::int64_t> g_piecesTakenOver{0};

std::int64_t syncedEdits(sqlite3* db)
{
    SqliteStatement query(db, "SELECT n FROM synced_edits");
    return query.step() ? query.integer(0) : 0;
}

// Reads the inside of a JSON string (a text as a push body carries it) back
// into the text: from `at`, until `most` bytes were added or the inside
// ends, never stopping within an escape. False when it is not the inside
// of a JSON string.
bool readWireText(std::string_view wire, std::size_t& at, std::size_t most, std::string& out)
{
    const auto hex4 = [&wire](std::size_t from, unsigned& code) {
        if (from + 4 > wire.size())
            return false;
        code = 0;
        for (std::size_t i = from; i < from + 4; ++i) {
            const char c = wire[i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            code = code * 16 + unsigned(digit);
        }
        return true;
    };
    const std::size_t until = out.size() + most;
    while (at < wire.size() && out.size() < until) {
        const std::size_t escape = std::min(wire.find('\\', at), wire.size());
        const std::size_t plain = std::min(escape - at, until - out.size());
        out.append(wire.substr(at, plain));
        at += plain;
        if (at < escape || at == wire.size())
            continue;
        if (at + 1 >= wire.size())
            return false;
        const char kind = wire[at + 1];
        at += 2;
        switch (kind) {
        case '"':
        case '\\':
        case '/':
            out.push_back(kind);
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u': {
            unsigned code = 0;
            if (!hex4(at, code))
                return false;
            at += 4;
            if (code >= 0xDC00 && code <= 0xDFFF)
                return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                unsigned low = 0;
                if (at + 6 > wire.size() || wire[at] != '\\' || wire[at + 1] != 'u' || !hex4(at + 2, low) || low < 0xDC00
                    || low > 0xDFFF)
                    return false;
                at += 6;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            if (code < 0x80) {
                out.push_back(char(code));
            } else if (code < 0x800) {
                out.push_back(char(0xC0 | (code >> 6)));
                out.push_back(char(0x80 | (code & 0x3F)));
            } else if (code < 0x10000) {
                out.push_back(char(0xE0 | (code >> 12)));
                out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(char(0x80 | (code & 0x3F)));
            } else {
                out.push_back(char(0xF0 | (code >> 18)));
                out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
                out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(char(0x80 | (code & 0x3F)));
            }
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The text of a change taken as it went out, read back whole.
std::string wireText(const TakenChange& change)
{
    std::string text;
    std::size_t at = 0;
    if (!readWireText(std::string_view(change.wire->constData() + change.wireFrom, change.wireSize), at, change.wireSize,
                      text)
        || at != change.wireSize)
        throw DbError("The text sent for \"" + change.key + "\" cannot be read back");
    return text;
}

// A copy kept in pieces, joined in order straight into the text given back;
// nothing when its pieces are missing, so that what both sides held is then
// taken as unknown rather than as empty.
std::optional<std::string> readPieces(sqlite3* db, const std::string& key, std::int64_t copy)
{
    std::vector<sqlite3_blob*> pieces;
    struct Closed
    {
        std::vector<sqlite3_blob*>& blobs;
        ~Closed()
        {
            for (sqlite3_blob* blob : blobs)
                sqlite3_blob_close(blob);
        }
    } closed{pieces};
    std::size_t bytes = 0;
    SqliteStatement query(db, "SELECT rowid FROM kv_synced_pieces WHERE key = ?1 AND copy = ?2 ORDER BY piece");
    query.bind(1, key).bind(2, copy);
    while (query.step()) {
        sqlite3_blob* blob = nullptr;
        const int opened = sqlite3_blob_open(db, "main", "kv_synced_pieces", "data", query.integer(0), 0, &blob);
        if (opened != SQLITE_OK) {
            sqlite3_blob_close(blob);
            throw DbError(std::string("The synced copy of \"") + key + "\" cannot be read: " + sqlite3_errstr(opened));
        }
        pieces.push_back(blob);
        bytes += static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    }
    if (pieces.empty())
        return std::nullopt;
    std::string text = roomForText(bytes);
    std::size_t at = 0;
    for (sqlite3_blob* blob : pieces) {
        const int size = sqlite3_blob_bytes(blob);
        const int read = size > 0 ? sqlite3_blob_read(blob, text.data() + at, size, 0) : SQLITE_OK;
        if (read != SQLITE_OK)
            throw DbError(std::string("The synced copy of \"") + key + "\" cannot be read: " + sqlite3_errstr(read));
        at += static_cast<std::size_t>(size);
    }
    return text;
}

// Whether the value of the row carries nothing (LocalDb::isEmptyData), told
// from its length and at most its first bytes.
bool carriesNothing(sqlite3* db, std::int64_t rowid)
{
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "kv_blobs", "data", rowid, 0, &blob) != SQLITE_OK) {
        // A value that is neither text nor bytes: null, or a number written by hand.
        sqlite3_blob_close(blob);
        SqliteStatement plain(db, "SELECT is_empty_data(data) FROM kv_blobs WHERE rowid = ?1");
        plain.bind(1, rowid);
        return plain.step() && plain.integer(0) != 0;
    }
    const int bytes = sqlite3_blob_bytes(blob);
    char head[2] = {};
    const bool readable = bytes <= 2 && (bytes == 0 || sqlite3_blob_read(blob, head, bytes, 0) == SQLITE_OK);
    sqlite3_blob_close(blob);
    return readable && LocalDb::isEmptyData(std::string_view(head, static_cast<std::size_t>(bytes)));
}

bool hasSynced(sqlite3* db, const std::string& key)
{
    SqliteStatement query(db, "SELECT 1 FROM kv_synced WHERE key = ?1");
    query.bind(1, key);
    return query.step();
}

std::optional<std::string> readSynced(sqlite3* db, const std::string& key)
{
    std::optional<std::int64_t> copy;
    {
        SqliteStatement query(db, "SELECT pieces FROM kv_synced WHERE key = ?1");
        query.bind(1, key);
        if (!query.step())
            return std::nullopt;
        if (query.optionalText(0))
            copy = query.integer(0);
    }
    if (copy)
        return readPieces(db, key, *copy);
    return readValue(db, "kv_synced", key);
}

// A mark as stored: its length and hash from column `from` on, and its
// head's hash after them when `withHead`. Hashes are stored as signed.
TextMark storedMark(const SqliteStatement& row, int from, bool withHead)
{
    return TextMark{std::size_t(row.integer(from)), std::size_t(std::uint64_t(row.integer(from + 1))),
                    withHead ? std::size_t(std::uint64_t(row.integer(from + 2))) : 0};
}

// When `text` is the text of `key` this computer sent last, the taking of
// which it never learned: its mark.
std::optional<TextMark> sentUnanswered(sqlite3* db, const std::string& key, std::string_view text)
{
    SqliteStatement query(db, "SELECT length, hash FROM kv_sent WHERE key = ?1");
    query.bind(1, key);
    if (!query.step() || std::uint64_t(query.integer(0)) != text.size())
        return std::nullopt;
    TextMark mark = TextMark::of(text);
    if (std::uint64_t(query.integer(1)) != std::uint64_t(mark.hash))
        return std::nullopt;
    return mark;
}

void forgetSentOf(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_sent WHERE key = ?1").bind(1, key).run();
}

}  // namespace

SyncLedger::SyncLedger(LocalDb& store)
    : m_store(store),
      m_name(store.name())
{
}

QCoro::Task<sqlite3*> SyncLedger::database()
{
    return m_store.database();
}

// Beside the values, two tables of what the other side has taken: the keys
// written here and not taken yet, and the last copy of each key that both
// sides held. Made when a file is opened, so files of earlier versions read
// the same.
void SyncLedger::ensureChangeTables(sqlite3* db)
{
    const bool beforeChangeTables = !hasTable(db, "kv_waiting");
    sqliteExec(db, "CREATE TABLE IF NOT EXISTS kv_waiting (key TEXT PRIMARY KEY, turn INTEGER NOT NULL)");
    // A store written before these tables existed holds data the service
    // may never have had: every value that carries something counts as
    // written here, so that the first sync joins it rather than replacing it.
    if (beforeChangeTables)
        sqliteExec(db, "INSERT OR IGNORE INTO kv_waiting (key, turn) SELECT key, rowid FROM kv_blobs "
                       "WHERE data NOT IN ('', '[]', '{}')");
    sqliteExec(db, "CREATE TABLE IF NOT EXISTS kv_synced (key TEXT PRIMARY KEY, data TEXT NOT NULL)");
    // The mark of each text sent whose taking is not known yet (noteSent).
    sqliteExec(db, "CREATE TABLE IF NOT EXISTS kv_sent (key TEXT PRIMARY KEY, length INTEGER NOT NULL, "
                   "hash INTEGER NOT NULL)");
    // With the mark the text bore on the wire and the key's turn as it was
    // sent, when known: while the key holds that text, the same text pulled
    // back after a restart passes unread.
    for (const char* column : {"wire_length", "wire_hash", "wire_head", "turn"}) {
        if (!hasColumn(db, "kv_sent", column))
            sqliteExec(db, (std::string("ALTER TABLE kv_sent ADD COLUMN ") + column + " INTEGER").c_str());
    }
    // A long synced copy is kept in pieces (see markTaken): its row then
    // names the copy whose pieces hold it, and its own data is empty.
    if (!hasColumn(db, "kv_synced", "pieces"))
        sqliteExec(db, "ALTER TABLE kv_synced ADD COLUMN pieces INTEGER");
    // The mark a synced copy bore on the wire, when known (see markSynced):
    // after a restart, the same text pulled again still passes unread.
    if (!hasColumn(db, "kv_synced", "wire_length")) {
        sqliteExec(db, "ALTER TABLE kv_synced ADD COLUMN wire_length INTEGER");
        sqliteExec(db, "ALTER TABLE kv_synced ADD COLUMN wire_hash INTEGER");
        sqliteExec(db, "ALTER TABLE kv_synced ADD COLUMN wire_head INTEGER");
    }
    sqliteExec(db,
               "CREATE TABLE IF NOT EXISTS kv_synced_pieces (key TEXT NOT NULL, copy INTEGER NOT NULL, "
               "piece INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY (key, copy, piece))");
    // Each piece's length and hash, by which a later copy of the same key
    // takes it over as it stands (writeSynced); unknown for pieces of
    // earlier versions, which are never taken over.
    if (!hasColumn(db, "kv_synced_pieces", "bytes"))
        sqliteExec(db, "ALTER TABLE kv_synced_pieces ADD COLUMN bytes INTEGER");
    if (!hasColumn(db, "kv_synced_pieces", "hash"))
        sqliteExec(db, "ALTER TABLE kv_synced_pieces ADD COLUMN hash INTEGER");
    // What another computer changed in a list, as the join took it, for the
    // audit log.
    sqliteExec(db, "CREATE TABLE IF NOT EXISTS received_changes (id INTEGER PRIMARY KEY, "
                   "at TEXT NOT NULL, list TEXT NOT NULL, record TEXT NOT NULL, label TEXT NOT NULL, "
                   "fields TEXT NOT NULL, added INTEGER NOT NULL)");
    // Pieces of a copy that was never finished (the program ended while
    // they were written) or that a later copy replaced.
    sqliteExec(db,
               "DELETE FROM kv_synced_pieces WHERE NOT EXISTS (SELECT 1 FROM kv_synced s "
               "WHERE s.key = kv_synced_pieces.key AND s.pieces = kv_synced_pieces.copy)");
    // Every change to the synced copies is counted on this connection, so
    // that a copy written in pieces can tell whether anything changed them
    // while its pieces were written.
    sqliteExec(db, "CREATE TEMP TABLE IF NOT EXISTS synced_edits (n INTEGER NOT NULL)");
    sqliteExec(db, "INSERT INTO synced_edits (n) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM synced_edits)");
    for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
        const std::string trigger = std::string("CREATE TEMP TRIGGER IF NOT EXISTS synced_edit_") + event + " AFTER "
                                    + event + " ON main.kv_synced BEGIN UPDATE synced_edits SET n = n + 1; END";
        sqliteExec(db, trigger.c_str());
    }
}

void SyncLedger::markSynced(sqlite3* db, const std::string& key, const TextMark& wire)
{
    // Left alone when it bears the mark already: a copy being written in
    // pieces meanwhile stands.
    SqliteStatement(db, "UPDATE kv_synced SET wire_length = ?2, wire_hash = ?3, wire_head = ?4 WHERE key = ?1 "
                        "AND (wire_length IS NOT ?2 OR wire_hash IS NOT ?3 OR wire_head IS NOT ?4)")
        .bind(1, key)
        .bind(2, std::int64_t(wire.length))
        .bind(3, std::int64_t(wire.hash))
        .bind(4, std::int64_t(wire.head))
        .run();
}

void SyncLedger::recallTookLast(sqlite3* db)
{
    SqliteStatement query(db, "SELECT key, wire_length, wire_hash, wire_head FROM kv_synced "
                              "WHERE wire_length IS NOT NULL AND wire_hash IS NOT NULL AND wire_head IS NOT NULL");
    while (query.step()) {
        noteTookLast(query.text(0), storedMark(query, 1, true));
    }
    // A text sent whose answer never came, while nothing was written to its
    // key here since: the key waits still, at the turn it was sent with.
    SqliteStatement sent(db, "SELECT s.key, s.length, s.hash, s.wire_length, s.wire_hash, s.wire_head FROM kv_sent s "
                             "JOIN kv_waiting w ON w.key = s.key AND w.turn = s.turn "
                             "WHERE s.wire_length IS NOT NULL AND s.wire_hash IS NOT NULL AND s.wire_head IS NOT NULL");
    const std::lock_guard lock(m_tookLastMutex);
    while (sent.step())
        m_sentUnanswered[sent.text(0)] = {storedMark(sent, 1, false), storedMark(sent, 3, true)};
}

void SyncLedger::prepareReplaced(sqlite3* db)
{
    ensureChangeTables(db);
    sqliteExec(db, "UPDATE synced_edits SET n = n + 1");
}

// Notes a key written here as waiting, with a turn later than any other.
void SyncLedger::noteWaiting(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "INSERT OR REPLACE INTO kv_waiting (key, turn) "
                        "VALUES (?1, (SELECT IFNULL(MAX(turn), 0) + 1 FROM kv_waiting))")
        .bind(1, key)
        .run();
}

void SyncLedger::dropWaiting(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_waiting WHERE key = ?1").bind(1, key).run();
}

bool SyncLedger::isWaiting(sqlite3* db, const std::string& key)
{
    SqliteStatement query(db, "SELECT 1 FROM kv_waiting WHERE key = ?1");
    query.bind(1, key);
    return query.step();
}

void SyncLedger::writeSynced(sqlite3* db, const std::string& key, std::string_view data)
{
    if (data.size() <= kSyncedPieceBytes) {
        SqliteStatement(db, "INSERT OR REPLACE INTO kv_synced (key, data) VALUES (?1, ?2)")
            .bind(1, key)
            .bindInPlace(2, data)
            .run();
        SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1").bind(1, key).run();
        return;
    }
    // A long copy goes in pieces, as markTaken writes it: otherwise the
    // store builds the row of the whole text in memory of its own, more than
    // once (hundreds of megabytes for a shop's sales). Whole or not at all,
    // in a transaction or not: pieces of the copy before are taken over into
    // this one.
    sqliteExec(db, "SAVEPOINT synced_copy");
    try {
        writePieces(db, key, data);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO synced_copy; RELEASE synced_copy", nullptr, nullptr, nullptr);
        throw;
    }
    sqliteExec(db, "RELEASE synced_copy");
}

void SyncLedger::writePieces(sqlite3* db, const std::string& key, std::string_view data)
{
    // Later than a copy being written in pieces meanwhile too.
    const std::int64_t copy = nextCopy(db, key);
    // A piece of the same length and hash as one the key holds is that
    // piece: it is taken over where it stands instead of written again, so
    // that a copy that changed in a few records writes those pieces only.
    std::multimap<std::pair<std::int64_t, std::int64_t>, std::int64_t> held;
    {
        SqliteStatement query(db, "SELECT bytes, hash, rowid FROM kv_synced_pieces "
                                  "WHERE key = ?1 AND bytes IS NOT NULL AND hash IS NOT NULL");
        query.bind(1, key);
        while (query.step())
            held.emplace(std::make_pair(query.integer(0), query.integer(1)), query.integer(2));
    }
    SqliteStatement takeOver(db, "UPDATE kv_synced_pieces SET copy = ?1, piece = ?2 WHERE rowid = ?3");
    for (std::size_t from = 0, piece = 0; from < data.size(); ++piece) {
        const std::string_view part = data.substr(from, pieceLength(data.substr(from)));
        const std::size_t hash = TextMark::of(part).hash;
        const auto same = held.find({std::int64_t(part.size()), std::int64_t(std::uint64_t(hash))});
        if (same != held.end()) {
            takeOver.reset();
            takeOver.bind(1, copy).bind(2, std::int64_t(piece)).bind(3, same->second).run();
            held.erase(same);
            ++g_piecesTakenOver;
        } else {
            writePiece(db, key, copy, piece, part, hash);
        }
        from += part.size();
    }
    SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1 AND copy <> ?2").bind(1, key).bind(2, copy).run();
    SqliteStatement(db, "INSERT OR REPLACE INTO kv_synced (key, data, pieces) VALUES (?1, '', ?2)")
        .bind(1, key)
        .bind(2, copy)
        .run();
}

// A copy of `key` for pieces about to be written: later than every copy
// of the key, and than any let go of before, so that the pieces of one never
// pass for those of another.
std::int64_t SyncLedger::nextCopy(sqlite3* db, const std::string& key)
{
    SqliteStatement next(db, "SELECT MAX(?1, IFNULL(MAX(copy), 0) + 1) FROM kv_synced_pieces WHERE key = ?2");
    next.bind(1, Clock::now().microsSinceEpoch()).bind(2, key);
    next.step();
    return next.integer(0);
}

void SyncLedger::writePiece(sqlite3* db, const std::string& key, std::int64_t copy, std::size_t piece,
                            std::string_view part, std::optional<std::size_t> hash)
{
    SqliteStatement(db, "INSERT INTO kv_synced_pieces (key, copy, piece, data, bytes, hash) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind(1, key)
        .bind(2, copy)
        .bind(3, static_cast<std::int64_t>(piece))
        .bindInPlace(4, part)
        .bind(5, static_cast<std::int64_t>(part.size()))
        .bind(6, static_cast<std::int64_t>(std::uint64_t(hash ? *hash : TextMark::of(part).hash)))
        .run();
    ++g_piecesWritten;
}

SyncLedger::PiecesWritten SyncLedger::piecesWritten()
{
    return {g_piecesWritten.load(), g_piecesTakenOver.load()};
}

// Drops the pieces of one copy of a key.
void SyncLedger::dropPieces(sqlite3* db, const std::string& key, std::int64_t copy)
{
    SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1 AND copy = ?2").bind(1, key).bind(2, copy).run();
}

// Drops the synced copy of one key, or of every key, with its pieces;
// counted as a change even where there was no copy, so that a copy being
// written in pieces does not come back after it.
void SyncLedger::dropSynced(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_synced WHERE key = ?1").bind(1, key).run();
    SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1").bind(1, key).run();
    sqliteExec(db, "UPDATE synced_edits SET n = n + 1");
}

void SyncLedger::dropAllSynced(sqlite3* db)
{
    sqliteExec(db, "DELETE FROM kv_synced");
    sqliteExec(db, "DELETE FROM kv_synced_pieces");
    sqliteExec(db, "UPDATE synced_edits SET n = n + 1");
}

void SyncLedger::wipe(sqlite3* db)
{
    sqlite3_exec(db, "DELETE FROM received_changes", nullptr, nullptr, nullptr);
    sqliteExec(db, "DELETE FROM kv_waiting");
    sqliteExec(db, "DELETE FROM kv_sent");
    dropAllSynced(db);
    m_waitsUnsynced.store(false);
}

void SyncLedger::closed()
{
    m_waitsUnsynced.store(false);
    forgetAllTookLast();
}

namespace {

// Keeps what another computer changed in a list, for the audit log: the
// newest entries of each store.
constexpr int kReceivedKept = 1000;

void keepReceived(sqlite3* db, const std::string& list, const std::vector<RecordMerge::Received>& received,
                  const std::string& at)
{
    if (received.empty())
        return;
    SqliteStatement insert(db, "INSERT INTO received_changes (at, list, record, label, fields, added) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const auto& change : received) {
        Json fields = Json::array();
        for (const auto& name : change.fields)
            fields.push_back(name);
        insert.reset();
        insert.bind(1, at).bind(2, list).bind(3, change.key).bind(4, change.label).bind(5, dumpJson(fields));
        insert.bind(6, std::int64_t(change.added ? 1 : 0));
        insert.run();
    }
    SqliteStatement(db, "DELETE FROM received_changes WHERE id NOT IN "
                        "(SELECT id FROM received_changes ORDER BY id DESC LIMIT ?1)")
        .bind(1, std::int64_t(kReceivedKept))
        .run();
}

}  // namespace

QCoro::Task<int> SyncLedger::mergeFromServer(std::vector<PulledEntry> entries, std::function<bool()> stillCurrent)
{
    // Every store is opened first; then each entry is read, joined and
    // written in one job, so that a save cannot land between the read and
    // the write.
    std::map<std::string, sqlite3*> handles;
    std::map<std::string, LocalDb*> stores;
    for (const auto& entry : entries) {
        if (LocalDb* store = LocalDb::forSyncName(entry.dbName))
            stores.emplace(entry.dbName, store);
    }
    // Counted as asked for from now on: a reader of the stores' lists
    // waits for it.
    std::deque<LocalDb::CountedWrite> counted;
    for (const auto& [name, store] : stores)
        counted.emplace_back(*store);
    for (const auto& [name, store] : stores)
        handles[name] = co_await store->database();
    // The entries written, announced once back on the interface thread.
    auto writtenKeys = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    auto refused = std::make_shared<QStringList>();
    const int count = co_await onDbThread([handles, stores, entries = std::move(entries),
                                           stillCurrent = std::move(stillCurrent), writtenKeys, refused]() mutable {
        // A sign-out since the pull began: nothing of it is written.
        if (stillCurrent && !stillCurrent())
            return -1;
        std::map<sqlite3*, std::unique_ptr<SqliteTransaction>> transactions;
        for (const auto& [name, db] : handles)
            transactions[db] = std::make_unique<SqliteTransaction>(db);
        // A text this computer sent whose answer never came, back unread:
        // this side holds it still, as its mark tells, and it is read from
        // here and joined below as the answer lost. By store and key, with
        // its mark.
        std::map<std::pair<std::string, std::string>, TextMark> answeredHere;
        for (PulledEntry& entry : entries) {
            const auto it = handles.find(entry.dbName);
            if (!entry.leftOut || it == handles.end())
                continue;
            LocalDb* store = stores.at(entry.dbName);
            if (!store->ledger().answerLost(entry.key, *entry.leftOut))
                continue;
            std::optional<std::string> held = readData(it->second, entry.key);
            const std::optional<TextMark> sent = held ? sentUnanswered(it->second, entry.key, *held) : std::nullopt;
            if (!sent) {
                // Written here since it was sent: the text is read after all.
                store->ledger().forgetAnswerLost(entry.key);
                throw LeftOutChanged("A pulled entry left unread changed here since it was sent: \"" + entry.key
                                     + "\"");
            }
            answeredHere.emplace(std::make_pair(entry.dbName, entry.key), *sent);
            entry.data = std::move(*held);
            entry.wireMark = std::exchange(entry.leftOut, std::nullopt);
        }
        // The removals pulled beside each list, by store and list, so that a
        // list is joined with them whatever their order in the pull.
        std::map<std::pair<std::string, std::string>, const std::string*> pulledRemovals;
        for (const auto& entry : entries) {
            if (const auto list = StoreKeys::listOfRemovals(entry.key); list && !entry.leftOut)
                pulledRemovals[{entry.dbName, std::string(*list)}] = &entry.data;
        }
        // Lists whose removals changed here without the list being joined.
        std::set<std::pair<std::string, std::string>> toTrim;
        // Lists whose counts or their moves were pulled: counted again from
        // the moves once everything is joined.
        std::set<std::pair<std::string, std::string>> toCount;
        // Maps whose counters never go back, with what they held here.
        std::vector<std::tuple<std::string, std::string, std::string>> toRaise;
        std::set<std::pair<std::string, std::string>> joinedLists;
        // Counters given in series whose other computers' claims were pulled.
        std::set<std::pair<std::string, std::string>> toSettle;
        // The moves of records the join changed, as those records now say.
        struct RecordMoves
        {
            std::string dbName;
            std::string countedList;
            MovesSlot slot;
        };
        std::vector<RecordMoves> recordMoves;
        // What each write changed, told once it is committed; compared only
        // while somebody follows the store's pulls.
        std::vector<PulledWrite> told;
        // Lists both sides now hold as the pulled text, by the mark of that
        // text on the wire: the same text pulled again passes unread.
        std::vector<std::tuple<LocalDb*, std::string, TextMark>> heldAlike;
        // `held`: the text the key holds, when already read.
        // `heldRecords` and `records`: the texts of the records of what is
        // held and of `text`, when the join cut them already.
        const auto tellWrite = [&told](sqlite3* db, const std::string& dbName, const std::string& key,
                                       const std::string& text, const std::optional<std::string>* held = nullptr,
                                       const std::vector<std::string_view>* heldRecords = nullptr,
                                       const std::vector<std::string_view>* records = nullptr) {
            if (!PulledWrites::followed(dbName)) {
                told.push_back(PulledWrites::untold(dbName, key));
                return;
            }
            const std::optional<std::string> read = held ? std::nullopt : readData(db, key);
            const std::optional<std::string>& before = held ? *held : read;
            told.push_back(PulledWrites::compare(dbName, key,
                                                 before ? std::optional<std::string_view>(*before) : std::nullopt, text,
                                                 held ? heldRecords : nullptr, records));
        };
        const std::string computer = LocalDb::thisComputer();
        int written = 0;
        for (const auto& entry : entries) {
            const auto it = handles.find(entry.dbName);
            if (it == handles.end())
                continue;
            sqlite3* db = it->second;
            LocalDb* store = stores.at(entry.dbName);
            if (entry.leftOut) {
                // Left unread as the text this computer sent last: still
                // nothing to do, or the pull must be read again whole.
                if (!store->ledger().tookLast(entry.key, *entry.leftOut))
                    throw LeftOutChanged("A pulled entry left unread changed here meanwhile: \"" + entry.key + "\"");
                continue;
            }
            Clock::observe(entry.time);
            const std::string pulledAt = entry.time.toIso();
            const std::string now = Clock::now().toIso();
            const auto kind = StoreKeys::kindOf(entry.dbName, entry.key);
            // The service holds this side's synced copy, known by the mark
            // the text bore on the wire: pulled again, it passes unread.
            const auto noteHeldAlike = [&]() {
                if (!entry.wireMark)
                    return;
                markSynced(db, entry.key, *entry.wireMark);
                heldAlike.emplace_back(store, entry.key, *entry.wireMark);
            };
            // The pulled text becomes what both sides hold; the key waits
            // to be sent only while this side holds something else.
            const auto takeAsSynced = [&](bool heldHere) {
                writeSynced(db, entry.key, entry.data);
                if (heldHere)
                    dropWaiting(db, entry.key);
                else if (!isWaiting(db, entry.key))
                    noteWaiting(db, entry.key);
            };
            // A list this computer sent, which the service took and whose
            // answer was lost, come back: what both sides hold now, as if
            // the answer had come (as below). Whether this side still holds
            // it is told by its mark, made as its records are read: a list
            // of a hundred megabytes is not held whole beside the pulled one.
            if (kind && *kind == StoreKeys::Kind::Records && !StoreKeys::listOfRemovals(entry.key)
                && !StoreKeys::listOfMoves(entry.key) && !StoreKeys::seriesOf(entry.dbName, entry.key)
                && StoreKeys::mapCountersOf(entry.dbName, entry.key).empty()) {
                const auto answered = answeredHere.find({entry.dbName, entry.key});
                const bool here = answered != answeredHere.end();
                const std::optional<TextMark> sent =
                    here ? answered->second : sentUnanswered(db, entry.key, entry.data);
                const std::optional<TextMark> held = here ? sent : sent ? markOfData(db, entry.key) : std::nullopt;
                if (held) {
                    if (!StoreKeys::countersOf(entry.dbName, entry.key).empty())
                        toCount.insert({entry.dbName, entry.key});
                    store->ledger().forgetTookLast(entry.key);
                    forgetSentOf(db, entry.key);
                    takeAsSynced(*held == *sent);
                    noteHeldAlike();
                    continue;
                }
            }
            std::optional<std::string> local;
            std::string localAt;
            // A list kept by record is read with its rows' seqs: what the
            // pull writes over it is compared with it as it was read.
            std::optional<std::vector<std::int64_t>> seqsRead;
            {
                SqliteStatement query(db, "SELECT updated_at FROM kv_blobs WHERE key = ?1 LIMIT 1");
                query.bind(1, entry.key);
                if (query.step()) {
                    localAt = query.text(0);
                    if (ListRows::isKept(db, entry.key)) {
                        seqsRead.emplace();
                        local = ListRows::assemble(db, entry.key, &*seqsRead);
                    } else {
                        local = readData(db, entry.key);
                    }
                }
            }
            // The texts of the records of this side's list and of the
            // pulled one, when the join cut them.
            std::vector<std::string_view> localRecords, pulledRecords;
            // `records`: the texts of the records of `text`, when known.
            auto write = [&](const std::string& text, const std::string& at,
                             const std::vector<std::string_view>* records = nullptr) {
                store->forgetWritten(entry.key);
                const std::vector<std::string_view>* heldRecords = localRecords.empty() ? nullptr : &localRecords;
                if (records && records->empty())
                    records = nullptr;
                tellWrite(db, store->name(), entry.key, text, &local, heldRecords, records);
                // The rows hold what was read until the first write here.
                const std::optional<std::vector<std::int64_t>> seqs = std::exchange(seqsRead, std::nullopt);
                const std::optional<ListRows::Held> held =
                    seqs && local ? std::optional<ListRows::Held>({*local, *seqs, heldRecords}) : std::nullopt;
                insertOrReplace(db, entry.key, text, at, held ? &*held : nullptr, records);
                store->countServerWrite(entry.key);
                writtenKeys->emplace_back(entry.dbName, entry.key);
                ++written;
            };
            const auto refuse = [&]() {
                // Left as it is here, not taken as what both hold: the pull
                // names it, and the next change of it is read again.
                *refused << QString::fromStdString(entry.dbName + "/" + entry.key);
            };

            // What is kept beside a list (its removals, its counts' moves):
            // both sides' taken together, and the list is trimmed or counted
            // again once everything is joined.
            const auto removalsOf = StoreKeys::listOfRemovals(entry.key);
            const auto movesOf = StoreKeys::listOfMoves(entry.key);
            if ((removalsOf || movesOf) && kind) {
                if (local && *local == entry.data) {
                    // The same on both sides (this computer's own, come
                    // back): nothing to join, read or count again.
                    store->ledger().forgetTookLast(entry.key);
                    takeAsSynced(*local == entry.data);
                    continue;
                }
                if (!StoreKeys::holds(*kind, entry.data)) {
                    refuse();
                    continue;
                }
                store->ledger().forgetTookLast(entry.key);
                std::string text;
                if (removalsOf) {
                    text = RecordMerge::writeRemovals(RecordMerge::joinRemovals(
                        local ? RecordMerge::readRemovals(*local) : RecordMerge::Removals{},
                        RecordMerge::readRemovals(entry.data)));
                } else {
                    // Every computer's slots, the later copy of each. A
                    // change made here after seeing a slot is stamped after
                    // it, as after a record seen (a sale's edit and the
                    // moves it keeps must stand or fall together).
                    RecordMerge::Moves joined = local ? RecordMerge::readMoves(*local) : RecordMerge::Moves{};
                    const RecordMerge::Moves pulledMoves = RecordMerge::readMoves(entry.data);
                    for (const auto& [key, counts] : pulledMoves) {
                        for (const auto& [field, slotsOf] : counts) {
                            for (const auto& [name, slot] : slotsOf)
                                Clock::observe(DateTime::fromMicros(slot.at));
                        }
                    }
                    RecordMerge::joinMoves(joined, pulledMoves);
                    text = RecordMerge::writeMoves(joined);
                }
                writeSynced(db, entry.key, entry.data);
                if (!local || text != *local) {
                    write(text, text == entry.data ? pulledAt : now);
                    (removalsOf ? toTrim : toCount).insert({entry.dbName, std::string(removalsOf ? *removalsOf : *movesOf)});
                }
                if (text == entry.data)
                    dropWaiting(db, entry.key);
                else
                    noteWaiting(db, entry.key);
                continue;
            }
            // A computer's series: this computer's own is only ever written
            // here, and goes on from what it holds; another's is taken, and
            // this computer's series settled against it once all is joined.
            if (const auto series = StoreKeys::seriesOf(entry.dbName, entry.key)) {
                if (series->second == computer && local) {
                    store->ledger().forgetTookLast(entry.key);
                    takeAsSynced(*local == entry.data);
                    continue;
                }
                toSettle.insert({entry.dbName, std::string(series->first)});
            }
            if (!StoreKeys::countersOf(entry.dbName, entry.key).empty())
                toCount.insert({entry.dbName, entry.key});
            if (local && !StoreKeys::mapCountersOf(entry.dbName, entry.key).empty())
                toRaise.push_back({entry.dbName, entry.key, *local});

            const bool records = kind ? *kind == StoreKeys::Kind::Records
                                      : (RecordMerge::looksLikeList(entry.data) && (!local || RecordMerge::looksLikeList(*local)));
            // A value that does not read as what its key holds is refused.
            if (kind && !records && !StoreKeys::holds(*kind, entry.data)) {
                refuse();
                continue;
            }
            store->ledger().forgetTookLast(entry.key);
            if (!local || (!records && !isWaiting(db, entry.key))) {
                // Nothing here, or a single value not written here since the
                // last sync: the pulled value is the newer one.
                if (kind && records && !StoreKeys::holds(*kind, entry.data)) {
                    refuse();
                    continue;
                }
                if (local && *local == entry.data) {
                    SqliteStatement(db, "INSERT OR IGNORE INTO kv_synced (key, data) VALUES (?1, ?2)")
                        .bind(1, entry.key)
                        .bindInPlace(2, entry.data)
                        .run();
                    continue;
                }
                write(entry.data, pulledAt);
                writeSynced(db, entry.key, entry.data);
                dropWaiting(db, entry.key);
                continue;
            }
            if (sentUnanswered(db, entry.key, entry.data)) {
                // What this computer sent, taken by the service, its answer
                // lost: what both sides hold now, as if the answer had come.
                forgetSentOf(db, entry.key);
                takeAsSynced(*local == entry.data);
                if (records)
                    noteHeldAlike();
                continue;
            }
            // A list whose key waits for nothing holds what both sides held
            // (every write here notes its key waiting, and only a copy both
            // hold settles it): as read, it is the copy both held, which a
            // join by texts then takes without reading it again.
            const bool heldAsSynced = records && !StoreKeys::serialListOf(entry.dbName, entry.key)
                                      && !isWaiting(db, entry.key) && hasSynced(db, entry.key);
            std::optional<std::string> synced = heldAsSynced ? std::nullopt : readSynced(db, entry.key);
            if ((synced && *synced == entry.data) || (heldAsSynced && *local == entry.data)) {
                // The other side holds what both held: this side's change
                // goes on waiting, and the same text pulled again passes
                // unread.
                if (records)
                    noteHeldAlike();
                continue;
            }
            // The same text on both sides: one value when nothing tells what
            // both started from, or when it is no list; a list is joined, as
            // both may have made the same move (each sold one of a product).
            if (*local == entry.data && (!synced || !records)) {
                takeAsSynced(*local == entry.data);
                continue;
            }

            std::optional<std::string> joined;
            // A joined list as read, until its text is made once the passes
            // below are through with it.
            std::optional<Json> joinedList;
            // Whether it is the pulled list as it came, record for record.
            bool asPulled = false;
            std::vector<RecordMerge::Received> received;
            // A list joined by its records' texts: its text, and the records read for it.
            std::optional<RecordMerge::TextJoin> byText;
            std::vector<std::string_view> joinedRecords;  // the texts of the joined list's records
            // Whether the pulled text was written as the synced copy already.
            bool syncedEarly = false;
            const auto writeSyncedOnce = [&]() {
                if (!syncedEarly)
                    writeSynced(db, entry.key, entry.data);
            };
            if (records) {
                // A list of records is always joined, never replaced: a
                // record this side holds stays unless a removal names it.
                const std::string_view natural = StoreKeys::naturalKeyOf(entry.dbName, entry.key);
                RecordMerge::Removals removals;
                {
                    const auto removalsKey = StoreKeys::removalsKeyOf(entry.key);
                    if (const auto held = readData(db, removalsKey))
                        removals = RecordMerge::readRemovals(*held);
                    if (const auto there = pulledRemovals.find({entry.dbName, entry.key}); there != pulledRemovals.end())
                        removals = RecordMerge::joinRemovals(removals, RecordMerge::readRemovals(*there->second));
                }
                if (isEmptyData(entry.data) && isEmptyData(*local)) {
                    writeSynced(db, entry.key, entry.data);
                    dropWaiting(db, entry.key);
                    continue;
                }
                const std::string_view localText = isEmptyData(*local) ? std::string_view("[]") : *local;
                const std::string_view pulledText = isEmptyData(entry.data) ? std::string_view("[]") : entry.data;
                const auto tie = StoreKeys::tieOf(entry.dbName, entry.key);
                // Most records of a long list are the same text on every
                // side: joined by their texts, only the others are read. A
                // list whose records need reading whole (serials kept as
                // text, a number two records hold, no key of their own) is
                // joined by value.
                if (!StoreKeys::serialListOf(entry.dbName, entry.key)) {
                    const auto numbered = StoreKeys::numberedListOf(entry.dbName, entry.key);
                    const auto joinByText = [&]() {
                        byText = RecordMerge::joinTexts(synced, localText, pulledText, natural, &removals, tie,
                                                        numbered ? numbered->field : std::string_view(), heldAsSynced);
                    };
                    if (entry.data.size() > kSyncedPieceBytes) {
                        // Whatever the join makes of a long list, the pulled
                        // text becomes what both sides hold, unless it is
                        // refused below: its copy is written meanwhile, the
                        // join running beside on a thread of its own.
                        sqliteExec(db, "SAVEPOINT pulled_copy");
                        syncedEarly = true;
                        bothAtOnce([&]() { writeSynced(db, entry.key, entry.data); }, joinByText);
                    } else {
                        joinByText();
                    }
                }
                // Joined by value instead, from what this side holds: a long
                // list's copy is the pulled one by now.
                if (!byText && heldAsSynced)
                    synced = *local;
                if (byText) {
                    received = std::move(byText->received);
                    asPulled = byText->asPulled;
                    // Records cut from the texts as they are held, not from
                    // the empty list standing for a text that holds nothing.
                    if (!isEmptyData(*local))
                        localRecords = std::move(byText->localRecords);
                    if (!isEmptyData(entry.data))
                        pulledRecords = std::move(byText->pulledRecords);
                } else if (RecordMerge::looksLikeList(localText) && RecordMerge::looksLikeList(pulledText)) {
                    joinedList = RecordMerge::mergeListTexts(synced, localText, pulledText, natural, &removals,
                                                             &received, tie, &asPulled);
                } else {
                    joined = RecordMerge::merge(synced, localText, pulledText, natural, &removals, &received, tie);
                }
                const bool unjoined = !joined && !joinedList && !byText && kind;
                const bool refusedHere = unjoined && !StoreKeys::holds(*kind, entry.data);
                if (syncedEarly)
                    sqliteExec(db, refusedHere ? "ROLLBACK TO pulled_copy; RELEASE pulled_copy" : "RELEASE pulled_copy");
                if (refusedHere) {
                    refuse();
                    continue;
                }
                if (unjoined) {
                    // What is stored here does not read as a list: the
                    // pulled list takes its place.
                    write(entry.data, pulledAt);
                    writeSyncedOnce();
                    dropWaiting(db, entry.key);
                    continue;
                }
            }
            if (records && (joinedList || byText) && !received.empty()) {
                // Two computers that numbered a sale each before taking the
                // other's: the clash is settled the same way on both, and
                // numbering goes on after the higher number.
                if (const auto numbered = StoreKeys::numberedListOf(entry.dbName, entry.key)) {
                    const std::string counterKey(numbered->counter);
                    const std::int64_t counter = storedCounter(db, counterKey);
                    std::int64_t highest = counter;
                    // A sale renumbered goes after every computer's block.
                    std::int64_t floor = counter;
                    if (StoreKeys::givenInSeries(entry.dbName, counterKey)) {
                        const HeldSeries held = readSeries(db, counterKey, computer);
                        floor = std::max(floor, NumberSeries::highestClaimed(held.mine, held.others));
                        toSettle.insert({entry.dbName, counterKey});
                    }
                    if (byText)
                        highest = byText->highestNumber;  // no number held twice: nothing to settle
                    else if (RecordMerge::settleNumbersIn(*joinedList, numbered->field, floor, &highest))
                        asPulled = false;
                    if (highest > counter) {
                        store->forgetWritten(counterKey);
                        insertOrReplace(db, counterKey, numberText(double(highest)), now);
                        noteWaiting(db, counterKey);
                        writtenKeys->emplace_back(entry.dbName, counterKey);
                    }
                }
                // The same for serials kept as text, numbered from counters
                // kept in a map entry.
                if (const auto serials = joinedList ? StoreKeys::serialListOf(entry.dbName, entry.key) : std::nullopt) {
                    const std::string mapKey(serials->counterMap);
                    Json counters = Json::object();
                    if (const auto held = readData(db, mapKey)) {
                        if (auto parsed = parseJson(*held); parsed && parsed->is_object())
                            counters = std::move(*parsed);
                    }
                    std::map<std::string, std::int64_t> floors;
                    for (const StoreKeys::SerialCounter& counter : serials->counters) {
                        const Json& next = counters.value(std::string(counter.counter), Json());
                        const std::optional<double> number = next.is_number() ? std::optional<double>(next.get<double>())
                                                             : next.is_string() ? parseNumber(next.str())
                                                                                : std::nullopt;
                        floors[std::string(counter.kind)] =
                            number && *number >= 1 && *number < 9e15 ? std::int64_t(*number) - 1 : 0;
                    }
                    std::map<std::string, std::int64_t> highest;
                    if (RecordMerge::settleSerialsIn(*joinedList, serials->field, serials->kindField, floors, &highest))
                        asPulled = false;
                    bool raised = false;
                    for (const StoreKeys::SerialCounter& counter : serials->counters) {
                        const std::string kind(counter.kind);
                        if (highest[kind] > floors[kind]) {
                            counters[std::string(counter.counter)] = std::to_string(highest[kind] + 1);
                            raised = true;
                        }
                    }
                    if (raised) {
                        store->forgetWritten(mapKey);
                        insertOrReplace(db, mapKey, dumpJson(counters), now);
                        noteWaiting(db, mapKey);
                        writtenKeys->emplace_back(entry.dbName, mapKey);
                    }
                }
            }
            if (records && (joinedList || byText)) {
                // The moves a changed record's edits made follow the record
                // as the join left it. A join by text read every record the
                // other side changed or added.
                if (const auto moving = StoreKeys::movingListOf(entry.dbName, entry.key); moving && !received.empty()) {
                    std::set<std::string> changed;
                    for (const RecordMerge::Received& one : received)
                        changed.insert(one.key);
                    for (const Json& record : byText ? Json(std::move(byText->read)) : joinedList->share()) {
                        const std::string key = RecordMerge::keyOf(record);
                        if (!changed.count(key))
                            continue;
                        std::map<std::string, std::int64_t> moved;
                        if (const auto field = record.find(moving->field); field != record.end() && field->is_object()) {
                            for (const auto& [name, count] : field->items()) {
                                if (count.is_number_integer())
                                    moved[std::string(name)] = count.get<std::int64_t>();
                            }
                        }
                        recordMoves.push_back({entry.dbName, std::string(moving->countedList),
                                               MovesSlot{std::string(moving->slotPrefix) + key,
                                                         RecordMerge::changeStamp(record).value_or(0),
                                                         std::string(moving->count), std::move(moved)}});
                    }
                }
                // The pulled list as it came is its own text: neither written
                // out again nor copied; `joined` then stands for it.
                asPulled = asPulled && !isEmptyData(entry.data);
                if (asPulled) {
                    joined = std::string();
                } else if (byText) {  // the pulled list, when it came empty, is the empty list
                    joined = byText->asPulled ? std::string("[]") : std::move(byText->text);
                    joinedRecords.reserve(byText->joinedAt.size());
                    for (const auto& [at, length] : byText->joinedAt)
                        joinedRecords.push_back(std::string_view(*joined).substr(at, length));
                } else {
                    joined = dumpJson(*joinedList);
                }
                joinedList.reset();
                byText.reset();
            }
            if (records && joined) {
                const std::string& joinedText = asPulled ? entry.data : *joined;
                writeSyncedOnce();
                keepReceived(db, entry.key, received, now);
                joinedLists.insert({entry.dbName, entry.key});
                // What the service holds is what both held now: the same
                // text pulled again would join to nothing new, and passes
                // unread.
                noteHeldAlike();
                if (joinedText == *local) {
                    // Nothing new here; what this side holds beyond the
                    // pulled list is sent back.
                    if (joinedText == entry.data)
                        dropWaiting(db, entry.key);
                    else if (!isWaiting(db, entry.key))
                        noteWaiting(db, entry.key);
                } else if (joinedText == entry.data) {
                    write(entry.data, pulledAt, &pulledRecords);
                    dropWaiting(db, entry.key);
                } else {
                    // The joined value is a change of this side: it waits.
                    write(joinedText, now, &joinedRecords);
                    noteWaiting(db, entry.key);
                }
                continue;
            }

            // A single value written on both sides: a serial counted on by
            // both goes on from the higher; anything else keeps the later.
            writeSyncedOnce();
            if (const auto joined = records ? std::nullopt : RecordMerge::merge(synced, *local, entry.data)) {
                if (*joined == entry.data) {
                    write(entry.data, pulledAt);
                    dropWaiting(db, entry.key);
                } else if (*joined != *local) {
                    write(*joined, now);
                    noteWaiting(db, entry.key);
                }
                continue;
            }
            const auto localTime = DateTime::parse(localAt);
            if (localTime && *localTime >= entry.time)
                continue;
            write(entry.data, pulledAt);
            dropWaiting(db, entry.key);
        }

        // A value the passes below change here after the join: written as
        // this side's change, which waits to be sent.
        const auto writeBack = [&](const std::string& dbName, const std::string& key, const std::string& text) {
            sqlite3* db = handles.at(dbName);
            LocalDb* store = stores.at(dbName);
            store->forgetWritten(key);
            tellWrite(db, store->name(), key, text);
            insertOrReplace(db, key, text, Clock::now().toIso());
            store->countServerWrite(key);
            writtenKeys->emplace_back(dbName, key);
            noteWaiting(db, key);
            ++written;
        };
        // This computer's series moves off a block another computer claimed
        // first, and claims its next block ahead of need.
        for (const auto& [dbName, counterKey] : toSettle) {
            if (computer == kNoComputer)
                break;
            sqlite3* db = handles.at(dbName);
            HeldSeries held = readSeries(db, counterKey, computer);
            if (held.mine.blocks.empty())
                continue;  // this computer has not numbered yet
            if (NumberSeries::settle(held.mine, computer, held.others, storedCounter(db, counterKey),
                                     Clock::stamp().microsSinceEpoch()))
                writeBack(dbName, StoreKeys::seriesKeyOf(counterKey, computer), NumberSeries::write(held.mine));
        }
        // Lists whose removals came without the list: the records they
        // name leave here too.
        for (const auto& [dbName, listKey] : toTrim) {
            if (joinedLists.count({dbName, listKey}))
                continue;
            sqlite3* db = handles.at(dbName);
            const auto held = readData(db, listKey);
            const auto removalsText = readData(db, StoreKeys::removalsKeyOf(listKey));
            if (!held || !removalsText)
                continue;
            const auto removals = RecordMerge::readRemovals(*removalsText);
            if (const auto trimmed = RecordMerge::withoutRemoved(*held, StoreKeys::naturalKeyOf(dbName, listKey), removals))
                writeBack(dbName, listKey, *trimmed);
        }
        // A counter of a map is never taken back by a copy that stands over
        // this one: the next serial is never given twice.
        for (const auto& [dbName, mapKey, before] : toRaise) {
            const auto held = readData(handles.at(dbName), mapKey);
            if (!held)
                continue;
            if (const auto raised = RecordMerge::withHigherCounters(*held, before, StoreKeys::mapCountersOf(dbName, mapKey)))
                writeBack(dbName, mapKey, *raised);
        }
        // A changed record's slots hold what the record says it moved (0
        // where it names a record no more). Only the records that hold those
        // slots or are named by them are read and written, and counted again
        // below, unless the whole list is counted again anyway.
        std::map<std::pair<std::string, std::string>, RecordMerge::Moves> touchedOf;
        {
            std::map<std::pair<std::string, std::string>, std::vector<const RecordMoves*>> slotsOf;
            for (const RecordMoves& one : recordMoves)
                slotsOf[{one.dbName, one.countedList}].push_back(&one);
            for (const auto& [list, ones] : slotsOf) {
                const std::string movesKey = StoreKeys::movesKeyOf(list.second);
                const auto held = readData(handles.at(list.first), movesKey);
                const std::string& count = ones.front()->slot.count;
                const bool oneCount = std::all_of(ones.begin(), ones.end(),
                                                  [&count](const RecordMoves* one) { return one->slot.count == count; });
                if (held && oneCount) {
                    std::vector<MovesText::SlotToSet> toSet;
                    for (const RecordMoves* one : ones)
                        toSet.push_back({one->slot.name, one->slot.moved, one->slot.at});
                    if (auto set = MovesText::setSlots(*held, count, toSet)) {
                        if (set->changed) {
                            writeBack(list.first, movesKey, set->text);
                            touchedOf[list] = std::move(set->touched);
                        }
                        continue;
                    }
                }
                RecordMerge::Moves moves = held ? RecordMerge::readMoves(*held) : RecordMerge::Moves{};
                bool changed = false;
                for (const RecordMoves* one : ones)
                    changed = RecordMerge::setSlot(moves, one->slot.count, one->slot.name, one->slot.moved, one->slot.at)
                              || changed;
                if (changed) {
                    writeBack(list.first, movesKey, RecordMerge::writeMoves(moves));
                    toCount.insert(list);
                }
            }
        }
        // Each count is what its moves give, whichever copy of the list
        // the join kept: a list sent without a move does not take it away.
        const auto countAgain = [&](const std::string& dbName, const std::string& listKey,
                                    const RecordMerge::Moves& moves, const std::string& held) {
            sqlite3* db = handles.at(dbName);
            const auto counted = RecordMerge::withCounts(held, StoreKeys::naturalKeyOf(dbName, listKey),
                                                         StoreKeys::countersOf(dbName, listKey), moves);
            if (!counted)
                return;
            writeBack(dbName, listKey, *counted);
            // Counted back to what the other side holds: nothing to send.
            if (const auto synced = readSynced(db, listKey); synced && *synced == *counted)
                dropWaiting(db, listKey);
        };
        for (const auto& [dbName, listKey] : toCount) {
            sqlite3* db = handles.at(dbName);
            const auto held = readData(db, listKey);
            const auto movesText = readData(db, StoreKeys::movesKeyOf(listKey));
            if (!held || !movesText)
                continue;
            countAgain(dbName, listKey, RecordMerge::readMoves(*movesText), *held);
        }
        // Where only some records' slots were set, those records alone.
        for (const auto& [list, touched] : touchedOf) {
            if (toCount.count(list))
                continue;
            if (const auto held = readData(handles.at(list.first), list.second))
                countAgain(list.first, list.second, touched, *held);
        }
        for (auto& [db, transaction] : transactions)
            transaction->commit();
        PulledWrites::tell(std::move(told));
        for (const auto& [store, key, mark] : heldAlike)
            store->ledger().noteTookLast(key, mark);
        for (const auto& [name, db] : handles)
            stores.at(name)->ledger().recountUnsynced(db);
        return written;
    });
    for (const auto& [dbName, key] : *writtenKeys) {
        if (LocalDb* store = LocalDb::forSyncName(dbName))
            StoreEvents::instance().notifyServerWrite(QString::fromStdString(store->name()), QString::fromStdString(key));
    }
    SyncProgress::instance().setRefused(*refused);
    co_return count;
}

QCoro::Task<std::vector<WaitingChange>> SyncLedger::waitingChanges()
{
    sqlite3* db = co_await database();
    m_sends.store(true);
    co_return co_await onDbThread([this, db]() {
        std::vector<WaitingChange> changes;
        std::vector<std::string> gone;
        m_store.forgetWrittenIfChangedElsewhere(db);
        // The keys in their order first, then each value by its key: sorted
        // with the keys, values of megabytes would be copied into the sort.
        std::vector<std::pair<std::string, std::int64_t>> keys;
        {
            SqliteStatement query(db, "SELECT key, turn FROM kv_waiting ORDER BY turn");
            while (query.step())
                keys.emplace_back(query.text(0), query.integer(1));
        }
        SqliteStatement query(db, "SELECT b.updated_at, EXISTS (SELECT 1 FROM kv_synced s WHERE s.key = b.key) "
                                  "FROM kv_blobs b WHERE b.key = ?1");
        // Whether a key holds a value and has a synced copy, without reading the value.
        SqliteStatement held(db, "SELECT EXISTS (SELECT 1 FROM kv_blobs WHERE key = ?1), "
                                 "EXISTS (SELECT 1 FROM kv_synced WHERE key = ?1)");
        for (auto& [key, turn] : keys) {
            // A text a save run wrote, which the key still holds, is taken
            // as it was written rather than read back.
            if (auto kept = takeToSend(key)) {
                held.reset();
                held.bind(1, key);
                held.step();
                if (held.integer(0) != 0 && !(held.integer(1) == 0 && isEmptyData(kept->second))) {
                    changes.push_back(WaitingChange{std::move(key), turn, std::move(kept->second), std::move(kept->first)});
                    continue;
                }
            }
            query.reset();
            query.bind(1, key);
            if (!query.step()) {
                gone.push_back(std::move(key));  // removed since: nothing to send
                continue;
            }
            std::string updatedAt = query.text(0);
            const bool synced = query.integer(1) != 0;
            query.reset();
            std::string data = readData(db, key).value_or(std::string());
            // An empty value the other side never had tells it nothing.
            if (!synced && isEmptyData(data)) {
                gone.push_back(std::move(key));
                continue;
            }
            changes.push_back(WaitingChange{std::move(key), turn, std::move(data), std::move(updatedAt)});
        }
        for (const auto& key : gone)
            dropWaiting(db, key);
        return changes;
    });
}

QCoro::Task<int> SyncLedger::waitingCount()
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db]() {
        // Counted without reading the values: the shop's lists run to
        // megabytes, and only a value of a few bytes can carry nothing.
        SqliteStatement query(db, "SELECT b.rowid, s.key IS NOT NULL OR b.rows IS NOT NULL FROM kv_waiting w "
                                  "JOIN kv_blobs b ON b.key = w.key LEFT JOIN kv_synced s ON s.key = w.key");
        int count = 0;
        while (query.step()) {
            // A list kept by record holds records.
            if (query.integer(1) != 0 || !carriesNothing(db, query.integer(0)))
                ++count;
        }
        return count;
    });
}

void SyncLedger::recountUnsynced(sqlite3* db)
{
    SqliteStatement query(db, "SELECT 1 FROM kv_waiting w WHERE NOT EXISTS (SELECT 1 FROM kv_synced s WHERE s.key = w.key) "
                              "AND EXISTS (SELECT 1 FROM kv_blobs b WHERE b.key = w.key) LIMIT 1");
    m_waitsUnsynced.store(query.step());
}

QCoro::Task<> SyncLedger::noteSent(std::vector<SentText> sent)
{
    if (sent.empty())
        co_return;
    sqlite3* db = co_await database();
    co_await onDbThread([this, db, sent = std::move(sent)]() {
        SqliteTransaction transaction(db);
        SqliteStatement note(db, "INSERT OR REPLACE INTO kv_sent (key, length, hash, wire_length, wire_hash, "
                                 "wire_head, turn) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        // Whether the key holds the text still: written since, it has a
        // later turn.
        SqliteStatement turnNow(db, "SELECT turn FROM kv_waiting WHERE key = ?1");
        std::vector<const SentText*> held;
        for (const SentText& text : sent) {
            note.bind(1, text.key).bind(2, std::int64_t(text.mark.length)).bind(3, std::int64_t(text.mark.hash));
            if (text.wire && text.turn) {
                note.bind(4, std::int64_t(text.wire->length))
                    .bind(5, std::int64_t(text.wire->hash))
                    .bind(6, std::int64_t(text.wire->head))
                    .bind(7, *text.turn);
                turnNow.bind(1, text.key);
                if (turnNow.step() && turnNow.integer(0) == *text.turn)
                    held.push_back(&text);
                turnNow.reset();
            }
            note.run();
            note.reset();
        }
        transaction.commit();
        const std::lock_guard lock(m_tookLastMutex);
        for (const SentText& text : sent)
            m_sentUnanswered.erase(text.key);
        for (const SentText* text : held)
            m_sentUnanswered[text->key] = {text->mark, *text->wire};
    });
}

QCoro::Task<> SyncLedger::forgetSent(std::vector<SentText> taken)
{
    if (taken.empty())
        co_return;
    sqlite3* db = co_await database();
    // Only the text that was taken: a later send of the key stays noted.
    co_await onDbThread([this, db, taken = std::move(taken)]() {
        SqliteTransaction transaction(db);
        SqliteStatement forget(db, "DELETE FROM kv_sent WHERE key = ?1 AND length = ?2 AND hash = ?3");
        for (const SentText& text : taken) {
            forget.bind(1, text.key).bind(2, std::int64_t(text.mark.length)).bind(3, std::int64_t(text.mark.hash));
            forget.run();
            forget.reset();
        }
        transaction.commit();
        const std::lock_guard lock(m_tookLastMutex);
        for (const SentText& text : taken) {
            const auto it = m_sentUnanswered.find(text.key);
            if (it != m_sentUnanswered.end() && it->second.first == text.mark)
                m_sentUnanswered.erase(it);
        }
    });
}

QCoro::Task<> SyncLedger::markTaken(std::vector<TakenChange> taken)
{
    if (taken.empty())
        co_return;
    sqlite3* db = co_await database();
    // A long copy (a shop's sales) is written first in pieces, each in a
    // step of its own on the worker, so that a short job someone waits on
    // (the number of the next invoice) goes in between rather than waiting
    // behind the whole copy. It takes the place of the copy before only at
    // the end, with the rest, in one transaction: a copy left half written
    // is never read, and is cleared when the store is next opened.
    const std::int64_t editsBefore = co_await onDbThread([db]() { return syncedEdits(db); });
    std::vector<std::optional<std::int64_t>> copies(taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const TakenChange& change = taken[i];
        const std::string& key = change.key;
        const std::size_t size = change.wire ? change.wireSize : change.data.size();
        if (size <= kSyncedPieceBytes)
            continue;
        std::int64_t copy = 0;
        std::exception_ptr failed;
        try {
            // The text read back from the wire and not written yet, from
            // `readAt` on: a piece is cut once the longest piece is read
            // ahead of it, or the rest, so that it ends where writeSynced
            // would end it.
            std::string read;
            std::size_t readAt = 0;
            for (std::size_t from = 0, piece = 0; from < size || readAt < read.size(); ++piece) {
                std::tie(copy, from) = co_await onDbThread([db, &change, &read, &readAt, size, from, piece, copy]() {
                    const std::string& key = change.key;
                    std::string_view part;
                    std::size_t next = from;
                    if (change.wire) {
                        if (read.size() - readAt < kSyncedPieceBytes && next < size) {
                            read.erase(0, readAt);
                            readAt = 0;
                            const std::string_view wire(change.wire->constData() + change.wireFrom, change.wireSize);
                            while (read.size() < kSyncedPieceBytes && next < size) {
                                if (!readWireText(wire, next, kSyncedPieceBytes - read.size(), read))
                                    throw DbError("The text sent for \"" + key + "\" cannot be read back");
                            }
                        }
                        const std::string_view rest = std::string_view(read).substr(readAt);
                        part = rest.substr(0, pieceLength(rest));
                        readAt += part.size();
                    } else {
                        const std::string_view rest = std::string_view(change.data).substr(from);
                        part = rest.substr(0, pieceLength(rest));
                        next = from + part.size();
                    }
                    const std::int64_t into = piece == 0 ? nextCopy(db, key) : copy;
                    writePiece(db, key, into, piece, part);
                    return std::make_pair(into, next);
                });
            }
        } catch (...) {
            failed = std::current_exception();
        }
        if (failed) {
            // The pieces written so far go; if even that fails, the next
            // opening of the store clears them.
            if (copy != 0) {
                co_await onDbThread([db, &key, copy]() {
                    try {
                        dropPieces(db, key, copy);
                    } catch (const DbError&) {
                    }
                });
            }
            std::rethrow_exception(failed);
        }
        copies[i] = copy;
    }
    // The pieces of the copies replaced, let go of afterwards a piece at a
    // time for the same reason.
    const std::vector<std::pair<std::string, std::int64_t>> replaced = co_await onDbThread([this, db, &taken, &copies,
                                                                                        editsBefore]() {
        std::vector<std::pair<std::string, std::int64_t>> replaced;
        SqliteTransaction transaction(db);
        // A copy in pieces stands only if nothing changed the synced copies
        // meanwhile (a restore or a wipe); else the key goes on waiting and
        // is sent again.
        const bool undisturbed = syncedEdits(db) == editsBefore;
        std::vector<bool> marked(taken.size(), true);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            const auto& change = taken[i];
            if (copies[i]) {
                if (!undisturbed) {
                    dropPieces(db, change.key, *copies[i]);
                    marked[i] = false;
                    continue;
                }
                {
                    SqliteStatement before(db, "SELECT pieces FROM kv_synced WHERE key = ?1 AND pieces IS NOT NULL");
                    before.bind(1, change.key);
                    if (before.step())
                        replaced.emplace_back(change.key, before.integer(0));
                }
                SqliteStatement(db, "INSERT OR REPLACE INTO kv_synced (key, data, pieces) VALUES (?1, '', ?2)")
                    .bind(1, change.key)
                    .bind(2, *copies[i])
                    .run();
            } else if (change.wire) {
                writeSynced(db, change.key, wireText(change));
            } else {
                writeSynced(db, change.key, change.data);
            }
            if (change.sent)
                markSynced(db, change.key, *change.sent);
            SqliteStatement(db, "DELETE FROM kv_waiting WHERE key = ?1 AND turn = ?2")
                .bind(1, change.key)
                .bind(2, change.turn)
                .run();
        }
        transaction.commit();
        recountUnsynced(db);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            const auto& change = taken[i];
            if (marked[i] && change.sent)
                noteTookLast(change.key, *change.sent);
            else
                forgetTookLast(change.key);
        }
        return replaced;
    });
    for (const auto& old : replaced) {
        for (;;) {
            // The first piece left of it each time: a later copy may have
            // taken some of them over meanwhile.
            const bool dropped = co_await onDbThread([db, key = old.first, copy = old.second]() {
                SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE rowid = (SELECT rowid FROM kv_synced_pieces "
                                    "WHERE key = ?1 AND copy = ?2 ORDER BY piece LIMIT 1) "
                                    "AND NOT EXISTS (SELECT 1 FROM kv_synced WHERE key = ?1 AND pieces = ?2)")
                    .bind(1, key)
                    .bind(2, copy)
                    .run();
                return sqlite3_changes(db) > 0;
            });
            if (!dropped)
                break;
        }
    }
}

bool SyncLedger::tookLast(const std::string& key, const TextMark& wireMark) const
{
    const std::vector<TextMark> marks = tookLastMarks(key);
    return std::find(marks.begin(), marks.end(), wireMark) != marks.end();
}

std::vector<TextMark> SyncLedger::tookLastMarks(const std::string& key) const
{
    std::vector<TextMark> marks;
    const std::lock_guard lock(m_tookLastMutex);
    if (const auto it = m_tookLast.find(key); it != m_tookLast.end())
        marks.push_back(it->second);
    if (const auto it = m_sentUnanswered.find(key); it != m_sentUnanswered.end())
        marks.push_back(it->second.second);
    return marks;
}

bool SyncLedger::answerLost(const std::string& key, const TextMark& wireMark) const
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto sent = m_sentUnanswered.find(key);
    if (sent == m_sentUnanswered.end() || !(sent->second.second == wireMark))
        return false;
    const auto synced = m_tookLast.find(key);
    return synced == m_tookLast.end() || !(synced->second == wireMark);
}

void SyncLedger::keepForSending(const std::string& key, std::string text, std::string updatedAt)
{
    const std::lock_guard lock(m_tookLastMutex);
    if (m_sends.load())
        m_toSend[key] = {std::move(updatedAt), std::move(text)};
    else
        m_toSend.erase(key);
}

void SyncLedger::dropKeptText(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_toSend.erase(key);
}

std::optional<std::pair<std::string, std::string>> SyncLedger::takeToSend(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_toSend.find(key);
    if (it == m_toSend.end())
        return std::nullopt;
    auto kept = std::move(it->second);
    m_toSend.erase(it);
    return kept;
}

void SyncLedger::dropAllKeptTexts()
{
    const std::lock_guard lock(m_tookLastMutex);
    m_toSend.clear();
}

void SyncLedger::noteChanges(sqlite3* db, const std::string& key, const ListFacts& before, const ListFacts& after,
                          const MovesSlot* slot)
{
    noteRemovals(db, key, before.keys, after.keys);
    if (!StoreKeys::countersOf(m_name, key).empty())
        noteMoves(db, key, before.counts, after.counts, slot);
}

void SyncLedger::noteMoves(sqlite3* db, const std::string& key, const RecordMerge::Counts& before,
                        const RecordMerge::Counts& after, const MovesSlot* slot)
{
    const std::string movesKey = StoreKeys::movesKeyOf(key);
    const auto stored = readData(db, movesKey);
    const std::string slotName = slot ? slot->name : thisComputer();
    const std::int64_t slotAt = slot ? slot->at : Clock::stamp().microsSinceEpoch();
    // The moves of the records that moved alone are read and written, the
    // others' left as stored; a slot set for another list's record is set
    // across every record that holds it, which reads them all.
    if (stored && !(slot && !slot->count.empty())) {
        if (const auto noted = MovesText::noteMoves(*stored, before, after, StoreKeys::countersOf(m_name, key),
                                                    slotName, slotAt)) {
            if (!noted->changed)
                return;
            m_store.forgetWritten(movesKey);
            insertOrReplace(db, movesKey, noted->text, Clock::now().toIso());
            noteWaiting(db, movesKey);
            return;
        }
    }
    RecordMerge::Moves moves = stored ? RecordMerge::readMoves(*stored) : RecordMerge::Moves{};
    bool changed = RecordMerge::noteMoves(moves, before, after, StoreKeys::countersOf(m_name, key), slotName, slotAt);
    // The slot holds what the record that moves it says, whatever copy of
    // it was here; a record not here yet is counted once its set value and
    // the other computers' moves reach this one.
    if (slot && !slot->count.empty())
        changed = RecordMerge::setSlot(moves, slot->count, slot->name, slot->moved, slot->at) || changed;
    if (!changed)
        return;
    m_store.forgetWritten(movesKey);
    insertOrReplace(db, movesKey, RecordMerge::writeMoves(moves), Clock::now().toIso());
    noteWaiting(db, movesKey);
}

void SyncLedger::noteRemovals(sqlite3* db, const std::string& key, const RecordKeySet& before, const RecordKeySet& after)
{
    std::vector<const std::string*> gone;
    std::vector<const std::string*> added;
    for (const std::string& was : before) {
        if (!after.count(was))
            gone.push_back(&was);
    }
    for (const std::string& now : after) {
        if (!before.count(now))
            added.push_back(&now);
    }
    if (gone.empty() && added.empty())
        return;
    const std::string removalsKey = StoreKeys::removalsKeyOf(key);
    const auto stored = readData(db, removalsKey);
    RecordMerge::Removals removals = stored ? RecordMerge::readRemovals(*stored) : RecordMerge::Removals{};
    bool changed = false;
    const std::int64_t at = Clock::stamp().microsSinceEpoch();
    for (const std::string* key : gone) {
        removals[*key] = {true, at};
        changed = true;
    }
    // A record added again under a key removed before comes back.
    for (const std::string* key : added) {
        const auto it = removals.find(*key);
        if (it != removals.end() && it->second.gone) {
            it->second = {false, at};
            changed = true;
        }
    }
    if (!changed)
        return;
    for (auto it = removals.begin(); it != removals.end();) {
        if (at - it->second.at > kRemovalsKeptMicros)
            it = removals.erase(it);
        else
            ++it;
    }
    m_store.forgetWritten(removalsKey);
    insertOrReplace(db, removalsKey, RecordMerge::writeRemovals(removals), Clock::now().toIso());
    noteWaiting(db, removalsKey);
}

void SyncLedger::noteTookLast(const std::string& key, const TextMark& wireMark)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_tookLast[key] = wireMark;
}

void SyncLedger::forgetAnswerLost(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_sentUnanswered.erase(key);
}

void SyncLedger::forgetTookLast(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_tookLast.erase(key);
    m_sentUnanswered.erase(key);
}

void SyncLedger::forgetAllTookLast()
{
    const std::lock_guard lock(m_tookLastMutex);
    m_tookLast.clear();
    m_sentUnanswered.clear();
}

QCoro::Task<std::optional<std::string>> SyncLedger::syncedCopy(std::string key)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db, key = std::move(key)]() { return readSynced(db, key); });
}

QCoro::Task<std::vector<ReceivedChange>> SyncLedger::receivedChanges(int limit)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db, limit]() {
        std::vector<ReceivedChange> changes;
        SqliteStatement query(db, "SELECT at, list, record, label, fields, added FROM received_changes "
                                  "ORDER BY id DESC LIMIT ?1");
        query.bind(1, std::int64_t(limit));
        while (query.step()) {
            ReceivedChange change{query.text(0), query.text(1), query.text(2), query.text(3), {}, query.integer(5) != 0};
            if (const auto fields = parseJson(query.text(4)); fields && fields->is_array()) {
                for (const Json& field : *fields) {
                    if (field.is_string())
                        change.fields.emplace_back(field.str());
                }
            }
            changes.push_back(std::move(change));
        }
        return changes;
    });
}

}  // namespace ledgio
