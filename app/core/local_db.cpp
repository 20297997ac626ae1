#include "core/local_db.h"
#include "core/store_events.h"

#include "core/platform/folders.h"
#include "core/platform/preferences.h"
#include "core/platform/sqlite_databases.h"
#include "core/db_worker.h"
#include "core/json_list_text.h"
#include "core/list_rows.h"
#include "core/long_text.h"
#include "core/number_series.h"
#include "core/number_text.h"
#include "core/private_files.h"
#include "core/pulled_writes.h"
#include "core/record_merge.h"
#include "core/sqlite_statement.h"
#include "core/store_keys.h"
#include "core/store_move_progress.h"
#include "core/sync_progress.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <sqlite3.h>

#include <map>
#include <set>
#include <memory>

namespace ledgio {

namespace {

// Older versions kept these lists and numbers in the preferences.
const char* const kOldPreferenceKeys[] = {
    "ledgio_inventory",     "ledgio_customers",      "ledgio_suppliers",      "ledgio_sales",
    "ledgio_purchases",     "ledgio_expenses",       "ledgio_cash_transactions", "ledgio_shopinfo",
    "ledgio_employees",     "ledgio_cashbox",        "personal_transactions", "personal_budget",
    "inst_employees",       "institution_employees", "inst_expenses",         "institution_expenses",
    "inst_contracts",       "inst_banks",            "inst_assets",
};
constexpr char kMigratedFlag[] = "local_db_migrated_v1";
constexpr char kMigratedAt[] = "2000-01-01T00:00:00.000Z";

// A stored text read as a list of records: a long one on several threads.
std::optional<Json> readRecordList(std::string_view text)
{
    if (auto list = RecordSnapshot::readList(text))
        return Json(std::move(list->first));
    auto value = parseJson(text);
    if (!value || !value->is_array())
        return std::nullopt;
    for (const Json& element : *value) {
        if (!element.is_object())
            return std::nullopt;
    }
    return value;
}

bool hasTable(sqlite3* db, const char* table)
{
    SqliteStatement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    query.bind(1, table);
    return query.step();
}

// Whether a table that exists has at least the columns this program reads
// and writes.
bool hasColumns(sqlite3* db, const char* table, std::initializer_list<const char*> columns)
{
    for (const char* column : columns) {
        if (!hasColumn(db, table, column))
            return false;
    }
    return true;
}

// Brings a file to the current schema: a new file gets every table, an
// older main store gains the notifications table and its category column.
// A file written by a newer version, or whose tables are laid out in
// another way, is refused before anything is written to it.
void createOrUpgrade(sqlite3* db, bool isMain, const QString& path)
{
    SqliteStatement versionQuery(db, "PRAGMA user_version");
    versionQuery.step();
    const std::int64_t version = versionQuery.integer(0);
    if (version > LocalDb::kSchemaVersion)
        throw StoreLayoutError(path, StoreLayoutError::Reason::Newer);
    if (hasTable(db, "kv_blobs") && !hasColumns(db, "kv_blobs", {"key", "data", "updated_at"}))
        throw StoreLayoutError(path, StoreLayoutError::Reason::OtherLayout);
    if (isMain && hasTable(db, "notifications")
        && !hasColumns(db, "notifications", {"id", "title", "body", "is_read", "created_at"}))
        throw StoreLayoutError(path, StoreLayoutError::Reason::OtherLayout);
    if (version == LocalDb::kSchemaVersion)
        return;

    SqliteTransaction transaction(db);
    sqliteExec(db,
               "CREATE TABLE IF NOT EXISTS kv_blobs ("
               "key TEXT PRIMARY KEY, data TEXT NOT NULL, updated_at TEXT NOT NULL)");
    if (isMain) {
        if (version == 0) {
            sqliteExec(db,
                       "CREATE TABLE IF NOT EXISTS notifications ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, body TEXT NOT NULL, "
                       "category TEXT NOT NULL DEFAULT 'general', is_read INTEGER NOT NULL DEFAULT 0, "
                       "created_at TEXT NOT NULL)");
        } else {
            if (version < 2) {
                sqliteExec(db,
                           "CREATE TABLE IF NOT EXISTS notifications ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, body TEXT NOT NULL, "
                           "is_read INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL)");
            }
        }
        if (!hasColumn(db, "notifications", "category"))
            sqliteExec(db, "ALTER TABLE notifications ADD COLUMN category TEXT NOT NULL DEFAULT 'general'");
    }
    // A long list is kept by record, in rows of its own.
    ListRows::prepare(db);
    sqliteExec(db, ("PRAGMA user_version = " + std::to_string(LocalDb::kSchemaVersion)).c_str());
    transaction.commit();
}

// Every list is one long text, kept by SQLite in a chain of overflow pages.
// With its largest pages a list of 30 MB is read and written through a few
// hundred pages instead of thousands, about three times faster. A file with
// smaller pages (a new one, or one of an earlier version) is rewritten with
// them once, when it is opened. A file that cannot be rewritten (a full
// disk) keeps its pages and reads as before.
constexpr int kPageSize = 65536;

// A synced copy longer than this is written in pieces of this size (see
// LocalDb::markTaken).
constexpr std::size_t kSyncedPieceBytes = 2 * 1024 * 1024;

void useLargePages(sqlite3* db)
{
    {
        SqliteStatement pageSize(db, "PRAGMA page_size");
        if (pageSize.step() && pageSize.integer(0) >= kPageSize)
            return;
    }
    std::int64_t cacheSize = 0;
    {
        SqliteStatement query(db, "PRAGMA cache_size");
        query.step();
        cacheSize = query.integer(0);
    }
    try {
        sqliteExec(db, ("PRAGMA page_size = " + std::to_string(kPageSize)).c_str());
        sqliteExec(db, "VACUUM");
    } catch (const DbError&) {
    }
    // The cache keeps the number of pages it was given for the small
    // pages, sixteen times the memory with the large ones, until its size
    // is set again.
    sqliteExec(db, ("PRAGMA cache_size = " + std::to_string(cacheSize)).c_str());
}

void insertOrReplace(sqlite3* db, const std::string& key, const std::string& data, const std::string& updatedAt)
{
    // A list kept by record is written by record, whoever writes it whole.
    if (ListRows::eligible(db, key)) {
        if (const auto records = ListRows::cut(data)) {
            ListRows::writeWhole(db, key, *records, updatedAt);
            return;
        }
    }
    ListRows::clear(db, key);
    // The value can be megabytes: SQLite reads it where it is.
    SqliteStatement(db, "INSERT OR REPLACE INTO kv_blobs (key, data, updated_at) VALUES (?1, ?2, ?3)")
        .bind(1, key)
        .bindInPlace(2, data)
        .bind(3, updatedAt)
        .run();
}

// Beside the values, two tables of what the other side has taken: the keys
// written here and not taken yet, and the last copy of each key that both
// sides held. Made when a file is opened, so files of earlier versions read
// the same.
void ensureChangeTables(sqlite3* db)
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
    // A long synced copy is kept in pieces (see markTaken): its row then
    // names the copy whose pieces hold it, and its own data is empty.
    if (!hasColumn(db, "kv_synced", "pieces"))
        sqliteExec(db, "ALTER TABLE kv_synced ADD COLUMN pieces INTEGER");
    sqliteExec(db,
               "CREATE TABLE IF NOT EXISTS kv_synced_pieces (key TEXT NOT NULL, copy INTEGER NOT NULL, "
               "piece INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY (key, copy, piece))");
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

std::int64_t syncedEdits(sqlite3* db)
{
    SqliteStatement query(db, "SELECT n FROM synced_edits");
    return query.step() ? query.integer(0) : 0;
}

// is_empty_data(text): LocalDb::isEmptyData() for the store's own queries,
// so that a count and a send agree on what carries nothing. A null value
// carries nothing either.
void addEmptyDataFunction(sqlite3* db)
{
    const auto isEmpty = [](sqlite3_context* context, int, sqlite3_value** values) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        const std::string_view data = text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(values[0])))
                                           : std::string_view();
        sqlite3_result_int(context, LocalDb::isEmptyData(data) ? 1 : 0);
    };
    if (sqlite3_create_function(db, "is_empty_data", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, isEmpty, nullptr,
                                nullptr)
        != SQLITE_OK)
        throw DbError(std::string("The store's functions cannot be made: ") + sqlite3_errmsg(db));
}

// Notes a key written here as waiting, with a turn later than any other.
void noteWaiting(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "INSERT OR REPLACE INTO kv_waiting (key, turn) "
                        "VALUES (?1, (SELECT IFNULL(MAX(turn), 0) + 1 FROM kv_waiting))")
        .bind(1, key)
        .run();
}

void dropWaiting(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_waiting WHERE key = ?1").bind(1, key).run();
}

bool isWaiting(sqlite3* db, const std::string& key)
{
    SqliteStatement query(db, "SELECT 1 FROM kv_waiting WHERE key = ?1");
    query.bind(1, key);
    return query.step();
}

void writeSynced(sqlite3* db, const std::string& key, std::string_view data)
{
    SqliteStatement(db, "INSERT OR REPLACE INTO kv_synced (key, data) VALUES (?1, ?2)")
        .bind(1, key)
        .bindInPlace(2, data)
        .run();
    SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1").bind(1, key).run();
}

// Drops the pieces of one copy of a key.
void dropPieces(sqlite3* db, const std::string& key, std::int64_t copy)
{
    SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1 AND copy = ?2").bind(1, key).bind(2, copy).run();
}

// Drops the synced copy of one key, or of every key, with its pieces;
// counted as a change even where there was no copy, so that a copy being
// written in pieces does not come back after it.
void dropSynced(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_synced WHERE key = ?1").bind(1, key).run();
    SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1").bind(1, key).run();
    sqliteExec(db, "UPDATE synced_edits SET n = n + 1");
}

void dropAllSynced(sqlite3* db)
{
    sqliteExec(db, "DELETE FROM kv_synced");
    sqliteExec(db, "DELETE FROM kv_synced_pieces");
    sqliteExec(db, "UPDATE synced_edits SET n = n + 1");
}

// The data of the row of `key` in `table` (kv_blobs or kv_synced), or
// nothing. The bytes are read from the file straight into the text given
// back, without the copy SQLite makes of a value it hands out, into room
// made for a long text (see roomForText).
std::optional<std::string> readValue(sqlite3* db, const char* table, const std::string& key)
{
    SqliteStatement query(db, std::string("SELECT rowid FROM ") + table + " WHERE key = ?1 LIMIT 1");
    query.bind(1, key);
    if (!query.step())
        return std::nullopt;
    // The row stays read while the statement is on it: the value read is
    // the one of the row found.
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", table, "data", query.integer(0), 0, &blob) != SQLITE_OK) {
        // A value that is neither text nor bytes (a number written by hand).
        sqlite3_blob_close(blob);
        SqliteStatement plain(db, std::string("SELECT data FROM ") + table + " WHERE key = ?1 LIMIT 1");
        plain.bind(1, key);
        return plain.step() ? std::optional<std::string>(plain.text(0)) : std::nullopt;
    }
    const int bytes = sqlite3_blob_bytes(blob);
    std::string text = roomForText(static_cast<std::size_t>(bytes));
    const int read = bytes > 0 ? sqlite3_blob_read(blob, text.data(), bytes, 0) : SQLITE_OK;
    sqlite3_blob_close(blob);
    if (read != SQLITE_OK)
        throw DbError(std::string("The value of \"") + key + "\" cannot be read: " + sqlite3_errstr(read));
    return text;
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

// The text of a key: a list kept by record is made from its rows.
std::optional<std::string> readData(sqlite3* db, const std::string& key)
{
    if (ListRows::isKept(db, key))
        return ListRows::assemble(db, key);
    return readValue(db, "kv_blobs", key);
}

// Removes a key's value, and its rows when kept by record.
void removeValue(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_blobs WHERE key = ?1").bind(1, key).run();
    ListRows::clear(db, key);
}

// This computer's claims of a series of numbers and every other computer's.
struct HeldSeries
{
    NumberSeries::Claim mine;
    NumberSeries::Others others;
};

HeldSeries readSeries(sqlite3* db, std::string_view counter, std::string_view computer)
{
    HeldSeries held;
    const std::string prefix = StoreKeys::seriesKeyOf(counter, "");
    SqliteStatement query(db, "SELECT key, data FROM kv_blobs WHERE substr(key, 1, ?2) = ?1");
    query.bind(1, prefix);
    query.bind(2, std::int64_t(prefix.size()));
    while (query.step()) {
        const std::string key = query.text(0);
        const auto claim = NumberSeries::read(query.text(1));
        if (!claim)
            continue;
        const std::string name = key.substr(prefix.size());
        if (name == computer)
            held.mine = *claim;
        else
            held.others[name] = *claim;
    }
    return held;
}

// The highest number a counter gave, as stored: 0 for none or for a text
// that is no number in range.
std::int64_t storedCounter(sqlite3* db, const std::string& key)
{
    const auto held = readData(db, key);
    if (!held)
        return 0;
    const auto number = parseNumber(std::string_view(*held));
    if (!number || !std::isfinite(*number) || *number < 0 || *number >= 9e15)
        return 0;
    return std::int64_t(*number);
}

// What a value to be written is: a list of maps, a map, or anything else.
enum class ValueKind { List, Map, Other };

ValueKind kindOf(const Json& value)
{
    return value.is_array() ? ValueKind::List : value.is_object() ? ValueKind::Map : ValueKind::Other;
}

// Whether a long text reads as a list of maps, told record by record on
// several threads, each record let go once its kind is known: the whole
// list read is never held. Nothing when the text is not one list cut at its
// records; it is then read whole.
std::optional<bool> listOfMapsByRecord(std::string_view text)
{
    const auto elements = listElements(text, kMaxJsonDepth);
    if (!elements)
        return std::nullopt;
    std::atomic<bool> maps{true};
    const std::size_t parts = std::min<std::size_t>(64, elements->size() / 256 + 1);
    inParts(parts, [&](std::size_t part) {
        const std::size_t from = elements->size() * part / parts;
        const std::size_t to = elements->size() * (part + 1) / parts;
        for (std::size_t i = from; i < to && maps.load(std::memory_order_relaxed); ++i) {
            const auto [begin, end] = (*elements)[i];
            if (!Json::parse(text.substr(begin, end - begin), nullptr, /*allow_exceptions=*/false).is_object())
                maps.store(false, std::memory_order_relaxed);
        }
    });
    return maps.load();
}

// Whether the stored text may be replaced by a value of the given kind: a
// value that carries nothing can always be replaced; anything else must read
// as the same kind (a list of maps, or a map).
bool replaceable(const std::optional<std::string>& stored, ValueKind kind)
{
    if (!stored)
        return true;
    const auto first = stored->find_first_not_of(" \t\r\n");
    if (first == std::string::npos || LocalDb::isEmptyData(*stored))
        return true;
    // The reader takes a NUL byte for the end of the text.
    if (stored->find('\0') != std::string::npos)
        return false;
    if (kind == ValueKind::List && stored->size() >= kLongTextBytes) {
        if (const std::optional<bool> maps = listOfMapsByRecord(*stored))
            return *maps;
    }
    const auto parsed = parseJson(*stored);
    if (!parsed)
        return false;
    if (kind == ValueKind::List) {
        if (!parsed->is_array())
            return false;
        for (const auto& element : *parsed) {
            if (!element.is_object())
                return false;
        }
        return true;
    }
    if (kind == ValueKind::Map)
        return parsed->is_object();
    return true;
}

// The kind a written value reads as: a list only when every element is a
// map.
ValueKind writtenKind(const ValueToSave& value)
{
    if (const auto* records = std::get_if<RecordSnapshot>(&value.value)) {
        for (std::size_t k = 0; k < records->size(); ++k) {
            if (!records->at(k).is_object())
                return ValueKind::Other;
        }
        return ValueKind::List;
    }
    const Json& json = std::get<Json>(value.value);
    if (json.is_array()) {
        for (std::size_t k = 0; k < json.size(); ++k) {
            if (!json[k].is_object())
                return ValueKind::Other;
        }
        return ValueKind::List;
    }
    return kindOf(json);
}

// Moves on whenever another connection commits a change to the file;
// never for this connection's own.
std::int64_t dataVersion(sqlite3* db)
{
    SqliteStatement query(db, "PRAGMA data_version");
    return query.step() ? query.integer(0) : -1;
}

bool hasRow(sqlite3* db, const std::string& key)
{
    SqliteStatement query(db, "SELECT 1 FROM kv_blobs WHERE key = ?1");
    query.bind(1, key);
    return query.step();
}

// The keys of the records that left a list and of those that came to it,
// told from the records that changed alone (`from`, see ListRows::placesIn):
// the same as comparing the keys of the whole lists, while no key is held
// by two records. Nothing when one is: the whole lists are compared then.
std::optional<std::pair<LocalDb::RecordKeySet, LocalDb::RecordKeySet>> keysMovedBy(
    const std::string& storeName, const std::string& key, const LocalDb::ListFacts& before,
    const RecordSnapshot& was, const RecordSnapshot& now, const std::vector<std::int64_t>& from)
{
    if (before.keys.size() != was.size())
        return std::nullopt;
    const std::string_view natural = StoreKeys::naturalKeyOf(storeName, key);
    std::vector<char> stays(was.size(), 0);
    LocalDb::RecordKeySet came;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (from[i] >= 0) {
            stays[std::size_t(from[i])] = 1;
            continue;
        }
        if (!now.at(i).is_object() || !came.insert(RecordMerge::keyOf(now.at(i), natural)).second)
            return std::nullopt;
    }
    LocalDb::RecordKeySet gone;
    for (std::size_t k = 0; k < was.size(); ++k) {
        if (!stays[k])
            gone.insert(RecordMerge::keyOf(was.at(k), natural));
    }
    LocalDb::RecordKeySet left;
    for (const std::string& one : gone) {
        if (!came.count(one))
            left.insert(one);
    }
    LocalDb::RecordKeySet added;
    for (const std::string& one : came) {
        // A record that came under the key of one that stays: two records
        // now hold it.
        if (before.keys.count(one) && !gone.count(one))
            return std::nullopt;
        if (!before.keys.count(one))
            added.insert(one);
    }
    return std::make_pair(std::move(left), std::move(added));
}

// Writes the values of one save run in one transaction and gives whether
// each was written: not when its text is already stored.
// Every stored value is checked before anything is written: when any of
// them cannot be read as the kind being saved, or has had a server write
// since it was read, nothing is written. A stored text this store wrote
// itself, and still holds, is known by its mark and is not read back: a
// new text with another mark differs from it, and it reads as the kind it
// was written as.
std::vector<bool> writeRun(sqlite3* db, LocalDb& store, const std::vector<ValueToSave>& values, const std::string& at)
{
    // A pull merged after a value was read is never written over.
    std::vector<std::string> outdated;
    for (const auto& value : values) {
        if (value.serverWritesSeen && *value.serverWritesSeen != store.serverWrites(value.key))
            outdated.push_back(value.key);
    }
    if (!outdated.empty())
        throw OutdatedValueError(std::move(outdated));
    std::string current = values.front().key;
    try {
        SqliteTransaction transaction(db);
        store.forgetWrittenIfChangedElsewhere(db);
        std::vector<std::optional<std::string>> texts;
        std::vector<LocalDb::WrittenText> written(values.size());
        texts.reserve(values.size());
        std::vector<std::string> unreadable;
        // Lists kept by record: what their rows held before the run, when
        // known, and what they hold after it.
        using KeptPtr = std::shared_ptr<const LocalDb::KeptRows>;
        std::vector<KeptPtr> keptBefore(values.size());
        std::vector<KeptPtr> keptAfter(values.size());
        std::vector<std::vector<std::int64_t>> placesOf(values.size());
        // A list that is still exactly what its rows hold tells the seqs of
        // its records, for the next run.
        const auto keepRowsOf = [&](std::size_t i, const RecordSnapshot& records) {
            if (!ListRows::isKept(db, values[i].key))
                return;
            std::vector<std::int64_t> seqs = ListRows::seqsOf(db, values[i].key);
            if (seqs.size() == records.size())
                keptAfter[i] = std::make_shared<LocalDb::KeptRows>(LocalDb::KeptRows{records, std::move(seqs)});
        };
        for (std::size_t i = 0; i < values.size(); ++i) {
            const ValueToSave& value = values[i];
            current = value.key;
            const auto* records = std::get_if<RecordSnapshot>(&value.value);
            const bool byRecord = records && !records->empty() && ListRows::eligible(db, value.key)
                                  && writtenKind(value) == ValueKind::List;
            KeptPtr kept;
            // Nothing written since the saver read the rows: they hold what
            // it read, whose records its list shares.
            if (byRecord && value.readAs && value.readAs->asStored() && value.writesSeen
                && *value.writesSeen == store.keyWrites(value.key)) {
                if (auto seqs = store.rowsRead(value.key); seqs && seqs->size() == value.readAs->size())
                    kept = std::make_shared<LocalDb::KeptRows>(LocalDb::KeptRows{*value.readAs, std::move(*seqs)});
            }
            if (byRecord && !kept)
                kept = store.keptRows(value.key);
            const std::optional<LocalDb::WrittenText> known = store.writtenLast(value.key);
            if (value.asStored && (kept || known || hasRow(db, value.key))) {
                if (byRecord && !kept)
                    keepRowsOf(i, *records);
                texts.emplace_back();
                continue;
            }
            // A text kept for sending from an earlier write of the key is
            // let go before the new one is made: what is sent next is read
            // from the store, or is the text this run writes.
            store.dropKeptText(value.key);
            if (kept) {
                // The rows hold what the last run wrote, or what the saver
                // read: the records that changed since are all that is
                // written, and a list whose records are all the same is not
                // written at all.
                placesOf[i] = ListRows::placesIn(kept->records, *records);
                bool same = kept->records.size() == records->size();
                for (std::size_t k = 0; same && k < records->size(); ++k)
                    same = placesOf[i][k] == std::int64_t(k);
                if (same) {
                    if (kept != store.keptRows(value.key))
                        keptAfter[i] = kept;
                    texts.emplace_back();
                    continue;
                }
                keptBefore[i] = kept;
                texts.emplace_back(std::string());
                continue;
            }
            const Json* json = std::get_if<Json>(&value.value);
            std::string text = records ? records->dump() : dumpJson(*json);
            const ValueKind kind = records ? ValueKind::List : kindOf(*json);
            written[i] = {TextMark::of(text), int(writtenKind(value))};
            const bool readsAsKind = known && (kind == ValueKind::Other || known->kind == int(kind));
            if (!(readsAsKind && known->mark != written[i].mark)) {
                const auto stored = readData(db, value.key);
                if (stored && *stored == text) {
                    if (byRecord)
                        keepRowsOf(i, *records);
                    texts.emplace_back();
                    continue;
                }
                // A list kept by record reads as a list of maps.
                if (!readsAsKind && !(byRecord && ListRows::isKept(db, value.key)) && !replaceable(stored, kind))
                    unreadable.push_back(value.key);
            }
            texts.emplace_back(std::move(text));
        }
        if (!unreadable.empty())
            throw UnreadableValueError(std::move(unreadable));
        // Records that left a list here, or came back to it, and this
        // computer's moves of its counts are noted beside it in the same
        // transaction.
        using FactsPtr = std::shared_ptr<const LocalDb::ListFacts>;
        std::vector<std::tuple<std::string, FactsPtr, FactsPtr, const MovesSlot*>> listsWritten;
        // A list written by the records that changed, without counts: the
        // keys that left it and came to it, from those records alone.
        std::vector<std::tuple<std::string, LocalDb::RecordKeySet, LocalDb::RecordKeySet>> keysMoved;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!texts[i] || !store.keepsRemovals(values[i].key))
                continue;
            current = values[i].key;
            const ValueToSave& value = values[i];
            if (keptBefore[i] && StoreKeys::countersOf(store.name(), value.key).empty()) {
                const FactsPtr before = store.storedFacts(db, value.key, &keptBefore[i]->records);
                if (auto moved = keysMovedBy(store.name(), value.key, *before, keptBefore[i]->records,
                                             std::get<RecordSnapshot>(value.value), placesOf[i])) {
                    keysMoved.emplace_back(value.key, std::move(moved->first), std::move(moved->second));
                    continue;
                }
            }
            FactsPtr after;
            if (const auto* records = std::get_if<RecordSnapshot>(&value.value))
                after = LocalDb::factsOf(store.name(), value.key, *records);
            else
                after = LocalDb::factsOf(store.name(), value.key, std::get<Json>(value.value));
            listsWritten.emplace_back(value.key, store.storedFacts(db, value.key), std::move(after),
                                      value.movesSlot ? &*value.movesSlot : nullptr);
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!texts[i])
                continue;
            current = values[i].key;
            const std::string& key = values[i].key;
            const auto* records = std::get_if<RecordSnapshot>(&values[i].value);
            std::optional<std::vector<std::string_view>> cut;
            if (keptBefore[i]) {
                auto seqs = ListRows::writeChanges(db, key, keptBefore[i]->records, keptBefore[i]->seqs, *records,
                                                   placesOf[i], at);
                keptAfter[i] = std::make_shared<LocalDb::KeptRows>(LocalDb::KeptRows{*records, std::move(seqs)});
            } else if (records && !records->empty() && ListRows::eligible(db, key) && (cut = ListRows::cut(*texts[i]))) {
                auto seqs = ListRows::writeWhole(db, key, *cut, at);
                keptAfter[i] = std::make_shared<LocalDb::KeptRows>(LocalDb::KeptRows{*records, std::move(seqs)});
            } else {
                insertOrReplace(db, key, *texts[i], at);
            }
            noteWaiting(db, key);
        }
        // Noted after the lists, so that they go out after them.
        for (const auto& [key, before, after, slot] : listsWritten) {
            current = key;
            store.noteChanges(db, key, *before, *after, slot);
        }
        for (const auto& [key, left, came] : keysMoved) {
            current = key;
            store.noteRemovals(db, key, left, came);
        }
        // A list left as it was still notes the moves of records it does
        // not hold.
        for (std::size_t i = 0; i < values.size(); ++i) {
            const ValueToSave& value = values[i];
            if (!texts[i] && value.movesSlot && !value.movesSlot->moved.empty()
                && !StoreKeys::countersOf(store.name(), value.key).empty()) {
                current = value.key;
                store.noteMoves(db, value.key, {}, {}, &*value.movesSlot);
            }
        }
        transaction.commit();
        for (auto& [key, before, after, slot] : listsWritten)
            store.keepStoredFacts(key, std::move(after));
        for (const auto& [key, left, came] : keysMoved)
            store.moveStoredFacts(key, left, came);
        std::vector<bool> wrote(values.size(), false);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (texts[i]) {
                wrote[i] = true;
                if (!keptAfter[i])
                    store.noteWritten(values[i].key, written[i], std::move(*texts[i]), at);
            }
            if (keptAfter[i])
                store.noteKeptRows(values[i].key, std::move(keptAfter[i]), texts[i].has_value());
        }
        return wrote;
    } catch (const UnreadableValueError&) {
        throw;
    } catch (const std::exception& error) {
        throw SaveRunError(current, error.what());
    }
}

std::string textOfValue(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number_float())
        return numberText(value.get<double>());
    if (value.is_number())
        return value.dump();
    if (value.is_null())
        return "null";
    return dumpJson(value);
}

}  // namespace

LocalDb::LocalDb(std::string name)
    : m_name(std::move(name))
{
}

LocalDb& LocalDb::instance()
{
    return named(kMainStore);
}

LocalDb& LocalDb::named(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<LocalDb>> stores;
    auto& slot = stores[name];
    if (!slot)
        slot.reset(new LocalDb(name));
    return *slot;
}

LocalDb* LocalDb::forSyncName(const std::string& dbName)
{
    if (dbName == kMainStore || dbName == kPersonalStore || dbName == kInstitutionStore)
        return &named(dbName);
    return nullptr;
}

bool LocalDb::isEmptyData(std::string_view data)
{
    return data.empty() || data == "[]" || data == "{}";
}

QCoro::Task<sqlite3*> LocalDb::database()
{
    if (m_db)
        co_return m_db;
    const detail::PendingDbJob counted;
    if (!m_pendingOpen) {
        const QString folder = Folders::get().applicationSupport();
        const QString path = QDir(folder).filePath(QString::fromStdString(m_name) + QStringLiteral(".db"));
        SqliteDatabases* opener = &SqliteDatabases::get();
        const bool isMainStore = isMain();
        m_pendingOpen = QtConcurrent::run(&dbThreadPool(), [this, opener, folder, path, isMainStore,
                                                            storeName = m_name]()
                                              -> std::variant<sqlite3*, std::exception_ptr> {
            sqlite3* db = nullptr;
            try {
                // Made for the owner alone before SQLite opens it: its
                // journals take the file's own mode.
                PrivateFiles::makeFolder(folder);
                PrivateFiles::createFile(path);
                for (const char* companion : {"-journal", "-wal", "-shm"})
                    PrivateFiles::restrictFile(path + QLatin1String(companion));
                db = opener->open(path);
                createOrUpgrade(db, isMainStore, path);
                ListRows::opened(db, storeName);
                ensureChangeTables(db);
                useLargePages(db);
                addEmptyDataFunction(db);
                recountUnsynced(db);
                // What this connection knows of the file from here on is
                // its own: another connection's change is seen as one.
                m_dataVersionSeen = dataVersion(db);
                // Lists an earlier version kept as one text each are moved
                // to rows, a list at a time.
                ListRows::moveStore(db, [&storeName](const std::string& list, int done, int total) {
                    StoreMoveProgress::instance().tell(QString::fromStdString(storeName), QString::fromStdString(list),
                                                       done, total);
                });
                return db;
            } catch (...) {
                if (db) {
                    ListRows::closed(db);
                    sqlite3_close(db);
                }
                return std::current_exception();
            }
        });
    }
    const QFuture<std::variant<sqlite3*, std::exception_ptr>> pending = *m_pendingOpen;
    const int attempt = m_openAttempt;
    auto result = co_await pending;
    if (auto* error = std::get_if<std::exception_ptr>(&result)) {
        // The next call opens again.
        if (m_openAttempt == attempt && m_pendingOpen) {
            m_pendingOpen.reset();
            ++m_openAttempt;
        }
        std::rethrow_exception(*error);
    }
    m_db = std::get<sqlite3*>(result);
    co_return m_db;
}

QCoro::Task<> LocalDb::initAndMigrate()
{
    co_await database();
    co_await migrateOldPreferences();
}

QCoro::Task<> LocalDb::migrateOldPreferences()
{
    Preferences& prefs = Preferences::get();
    if (prefs.getBool(kMigratedFlag).value_or(false))
        co_return;
    sqlite3* db = co_await database();
    for (const char* key : kOldPreferenceKeys) {
        const auto value = prefs.value(key);
        std::string data;
        if (value && value->is_string() && !value->get<std::string>().empty())
            data = value->get<std::string>();
        else if (value && value->is_number_float())
            data = numberText(value->get<double>());
        else
            continue;
        // A row already in the store is newer than the old preference.
        co_await onDbThread([this, db, k = std::string(key), data]() {
            forgetWritten(k);
            SqliteStatement(db, "INSERT OR IGNORE INTO kv_blobs (key, data, updated_at) VALUES (?1, ?2, ?3)")
                .bind(1, k)
                .bind(2, data)
                .bind(3, kMigratedAt)
                .run();
        });
        co_await prefs.remove(key);
    }
    co_await prefs.setBool(kMigratedFlag, true);
}

QCoro::Task<std::optional<std::string>> LocalDb::getString(std::string key)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([this, db, key = std::move(key)]() -> std::optional<std::string> {
        if (!ListRows::isKept(db, key))
            return readValue(db, "kv_blobs", key);
        // The seqs of what was read, for a save of the list read from it.
        std::vector<std::int64_t> seqs;
        std::optional<std::string> text = ListRows::assemble(db, key, &seqs);
        const std::lock_guard lock(m_tookLastMutex);
        m_rowsRead[key] = std::move(seqs);
        return text;
    });
}

QCoro::Task<> LocalDb::setString(std::string key, std::string data)
{
    sqlite3* db = co_await database();
    const DateTime now = Clock::now();
    // One copy of the text serves the write and the push: once the write
    // let go of it, the push takes it over rather than copying megabytes.
    co_await onDbThread([this, db, key = std::move(key), data = std::move(data), at = now.toIso()]() {
        std::shared_ptr<const ListFacts> before;
        std::shared_ptr<const ListFacts> after;
        if (keepsRemovals(key)) {
            if (const auto list = readRecordList(data)) {
                before = storedFacts(db, key);
                after = factsOf(m_name, key, *list);
            }
        }
        forgetWritten(key);
        SqliteTransaction transaction(db);
        insertOrReplace(db, key, data, at);
        noteWaiting(db, key);
        if (before && after)
            noteChanges(db, key, *before, *after);
        transaction.commit();
        if (after)
            keepStoredFacts(key, after);
        recountUnsynced(db);
    });
    announceLocalWrite();
}

void LocalDb::announceLocalWrite() const
{
    ++m_changes;
    StoreEvents::instance().notifyLocalWrite(QString::fromStdString(m_name));
}

QCoro::Task<> LocalDb::setStringFromServer(std::string key, std::string data, DateTime time)
{
    sqlite3* db = co_await database();
    auto text = std::make_shared<const std::string>(std::move(data));
    co_await onDbThread([this, db, key, text, at = time.toIso()]() {
        forgetTookLast(key);
        forgetWritten(key);
        SqliteTransaction transaction(db);
        insertOrReplace(db, key, *text, at);
        writeSynced(db, key, *text);
        dropWaiting(db, key);
        transaction.commit();
        recountUnsynced(db);
        countServerWrite(key);
    });
    StoreEvents::instance().notifyServerWrite(QString::fromStdString(m_name), QString::fromStdString(key));
}

TextMark TextMark::of(std::string_view text)
{
    TextMarker marker;
    marker.add(text);
    return marker.mark();
}

namespace {

constexpr std::uint64_t rotateLeft(std::uint64_t value, int by)
{
    return (value << by) | (value >> (64 - by));
}

std::uint64_t littleEndianWord(const unsigned char* bytes)
{
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | bytes[i];
    return word;
}

}  // namespace

void TextMarker::take(std::uint64_t word)
{
    word *= 0x87C37B91114253D5ULL;
    word = rotateLeft(word, 31);
    word *= 0x4CF5AD432745937FULL;
    m_state ^= word;
    m_state = rotateLeft(m_state, 27) * 5 + 0x52DCE729;
}

void TextMarker::add(std::string_view part)
{
    m_length += part.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(part.data());
    std::size_t size = part.size();
    if (m_pendingSize > 0) {
        const std::size_t fill = std::min(size, 8 - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, bytes, fill);
        m_pendingSize += fill;
        bytes += fill;
        size -= fill;
        if (m_pendingSize < 8)
            return;
        take(littleEndianWord(m_pending));
        m_pendingSize = 0;
    }
    for (; size >= 8; bytes += 8, size -= 8)
        take(littleEndianWord(bytes));
    std::memcpy(m_pending, bytes, size);
    m_pendingSize = size;
}

TextMark TextMarker::mark() const
{
    std::uint64_t state = m_state;
    unsigned char tail[8] = {};
    std::memcpy(tail, m_pending, m_pendingSize);
    std::uint64_t word = littleEndianWord(tail) * 0x87C37B91114253D5ULL;
    state ^= rotateLeft(word, 31) * 0x4CF5AD432745937FULL;
    state ^= static_cast<std::uint64_t>(m_length);
    state ^= state >> 33;
    state *= 0xFF51AFD7ED558CCDULL;
    state ^= state >> 33;
    state *= 0xC4CEB9FE1A85EC53ULL;
    state ^= state >> 33;
    return {m_length, static_cast<std::size_t>(state)};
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

QCoro::Task<int> LocalDb::mergeFromServer(std::vector<PulledEntry> entries, std::function<bool()> stillCurrent)
{
    // Every store is opened first; then each entry is read, joined and
    // written in one job, so that a save cannot land between the read and
    // the write.
    std::map<std::string, sqlite3*> handles;
    std::map<std::string, LocalDb*> stores;
    for (const auto& entry : entries) {
        if (handles.count(entry.dbName))
            continue;
        if (LocalDb* store = forSyncName(entry.dbName)) {
            handles[entry.dbName] = co_await store->database();
            stores[entry.dbName] = store;
        }
    }
    // The entries written, announced once back on the interface thread.
    auto writtenKeys = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    auto refused = std::make_shared<QStringList>();
    const int count = co_await onDbThread([handles, stores, entries = std::move(entries),
                                           stillCurrent = std::move(stillCurrent), writtenKeys, refused]() {
        // A sign-out since the pull began: nothing of it is written.
        if (stillCurrent && !stillCurrent())
            return -1;
        std::map<sqlite3*, std::unique_ptr<SqliteTransaction>> transactions;
        for (const auto& [name, db] : handles)
            transactions[db] = std::make_unique<SqliteTransaction>(db);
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
        // `held`: the text the key holds, when already read.
        const auto tellWrite = [&told](sqlite3* db, const std::string& dbName, const std::string& key,
                                       const std::string& text, const std::optional<std::string>* held = nullptr) {
            if (!PulledWrites::followed(dbName)) {
                told.push_back(PulledWrites::untold(dbName, key));
                return;
            }
            const std::optional<std::string> read = held ? std::nullopt : readData(db, key);
            const std::optional<std::string>& before = held ? *held : read;
            told.push_back(PulledWrites::compare(dbName, key,
                                                 before ? std::optional<std::string_view>(*before) : std::nullopt, text));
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
                if (!store->tookLast(entry.key, *entry.leftOut))
                    throw DbError("A pulled entry left unread changed here meanwhile: \"" + entry.key + "\"");
                continue;
            }
            Clock::observe(entry.time);
            const std::string pulledAt = entry.time.toIso();
            const std::string now = Clock::now().toIso();
            const auto kind = StoreKeys::kindOf(entry.dbName, entry.key);
            std::optional<std::string> local;
            std::string localAt;
            {
                SqliteStatement query(db, "SELECT updated_at FROM kv_blobs WHERE key = ?1 LIMIT 1");
                query.bind(1, entry.key);
                if (query.step()) {
                    localAt = query.text(0);
                    local = readData(db, entry.key);
                }
            }
            auto write = [&](const std::string& text, const std::string& at) {
                store->forgetWritten(entry.key);
                tellWrite(db, store->name(), entry.key, text, &local);
                insertOrReplace(db, entry.key, text, at);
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
                if (!StoreKeys::holds(*kind, entry.data)) {
                    refuse();
                    continue;
                }
                store->forgetTookLast(entry.key);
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
                    store->forgetTookLast(entry.key);
                    writeSynced(db, entry.key, entry.data);
                    if (*local == entry.data)
                        dropWaiting(db, entry.key);
                    else if (!isWaiting(db, entry.key))
                        noteWaiting(db, entry.key);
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
            store->forgetTookLast(entry.key);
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
            const auto synced = readSynced(db, entry.key);
            if (synced && *synced == entry.data)
                continue;  // the other side holds what both held: this side's change goes on waiting
            // The same text on both sides: one value when nothing tells what
            // both started from, or when it is no list; a list is joined, as
            // both may have made the same move (each sold one of a product).
            if (*local == entry.data && (!synced || !records)) {
                writeSynced(db, entry.key, entry.data);
                dropWaiting(db, entry.key);
                continue;
            }

            std::optional<std::string> joined;
            // A joined list as read, until its text is made once the passes
            // below are through with it.
            std::optional<Json> joinedList;
            std::vector<RecordMerge::Received> received;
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
                if (RecordMerge::looksLikeList(localText) && RecordMerge::looksLikeList(pulledText))
                    joinedList = RecordMerge::mergeListTexts(synced, localText, pulledText, natural, &removals,
                                                             &received, tie);
                else
                    joined = RecordMerge::merge(synced, localText, pulledText, natural, &removals, &received, tie);
                if (!joined && !joinedList && kind) {
                    if (!StoreKeys::holds(*kind, entry.data)) {
                        refuse();
                        continue;
                    }
                    // What is stored here does not read as a list: the
                    // pulled list takes its place.
                    write(entry.data, pulledAt);
                    writeSynced(db, entry.key, entry.data);
                    dropWaiting(db, entry.key);
                    continue;
                }
            }
            if (records && joinedList && !received.empty()) {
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
                    RecordMerge::settleNumbersIn(*joinedList, numbered->field, floor, &highest);
                    if (highest > counter) {
                        store->forgetWritten(counterKey);
                        insertOrReplace(db, counterKey, numberText(double(highest)), now);
                        noteWaiting(db, counterKey);
                        writtenKeys->emplace_back(entry.dbName, counterKey);
                    }
                }
                // The same for serials kept as text, numbered from counters
                // kept in a map entry.
                if (const auto serials = StoreKeys::serialListOf(entry.dbName, entry.key)) {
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
                    RecordMerge::settleSerialsIn(*joinedList, serials->field, serials->kindField, floors, &highest);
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
            if (records && joinedList) {
                // The moves a changed record's edits made follow the record
                // as the join left it.
                if (const auto moving = StoreKeys::movingListOf(entry.dbName, entry.key); moving && !received.empty()) {
                    std::set<std::string> changed;
                    for (const RecordMerge::Received& one : received)
                        changed.insert(one.key);
                    for (const Json& record : *joinedList) {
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
                joined = dumpJson(*joinedList);
                joinedList.reset();
            }
            if (records && joined) {
                writeSynced(db, entry.key, entry.data);
                keepReceived(db, entry.key, received, now);
                joinedLists.insert({entry.dbName, entry.key});
                if (*joined == *local) {
                    // Nothing new here; what this side holds beyond the
                    // pulled list is sent back.
                    if (*joined == entry.data)
                        dropWaiting(db, entry.key);
                    else if (!isWaiting(db, entry.key))
                        noteWaiting(db, entry.key);
                } else if (*joined == entry.data) {
                    write(entry.data, pulledAt);
                    dropWaiting(db, entry.key);
                } else {
                    // The joined value is a change of this side: it waits.
                    write(*joined, now);
                    noteWaiting(db, entry.key);
                }
                continue;
            }

            // A single value written on both sides: a serial counted on by
            // both goes on from the higher; anything else keeps the later.
            writeSynced(db, entry.key, entry.data);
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
        // where it names a record no more).
        {
            std::map<std::pair<std::string, std::string>, RecordMerge::Moves> movesOf;
            std::set<std::pair<std::string, std::string>> changedMoves;
            for (const RecordMoves& one : recordMoves) {
                const std::pair<std::string, std::string> list{one.dbName, one.countedList};
                auto it = movesOf.find(list);
                if (it == movesOf.end()) {
                    const auto held = readData(handles.at(one.dbName), StoreKeys::movesKeyOf(one.countedList));
                    it = movesOf.emplace(list, held ? RecordMerge::readMoves(*held) : RecordMerge::Moves{}).first;
                }
                if (RecordMerge::setSlot(it->second, one.slot.count, one.slot.name, one.slot.moved, one.slot.at))
                    changedMoves.insert(list);
            }
            for (const auto& list : changedMoves) {
                writeBack(list.first, StoreKeys::movesKeyOf(list.second), RecordMerge::writeMoves(movesOf.at(list)));
                toCount.insert(list);
            }
        }
        // Each count is what its moves give, whichever copy of the list
        // the join kept: a list sent without a move does not take it away.
        for (const auto& [dbName, listKey] : toCount) {
            sqlite3* db = handles.at(dbName);
            const auto held = readData(db, listKey);
            const auto movesText = readData(db, StoreKeys::movesKeyOf(listKey));
            if (!held || !movesText)
                continue;
            const auto counted = RecordMerge::withCounts(*held, StoreKeys::naturalKeyOf(dbName, listKey),
                                                         StoreKeys::countersOf(dbName, listKey),
                                                         RecordMerge::readMoves(*movesText));
            if (!counted)
                continue;
            writeBack(dbName, listKey, *counted);
            // Counted back to what the other side holds: nothing to send.
            if (const auto synced = readSynced(db, listKey); synced && *synced == *counted)
                dropWaiting(db, listKey);
        }
        for (auto& [db, transaction] : transactions)
            transaction->commit();
        PulledWrites::tell(std::move(told));
        for (const auto& [name, db] : handles)
            stores.at(name)->recountUnsynced(db);
        return written;
    });
    for (const auto& [dbName, key] : *writtenKeys) {
        if (LocalDb* store = forSyncName(dbName))
            StoreEvents::instance().notifyServerWrite(QString::fromStdString(store->name()), QString::fromStdString(key));
    }
    SyncProgress::instance().setRefused(*refused);
    co_return count;
}

QCoro::Task<std::vector<WaitingChange>> LocalDb::waitingChanges()
{
    sqlite3* db = co_await database();
    m_sends.store(true);
    co_return co_await onDbThread([this, db]() {
        std::vector<WaitingChange> changes;
        std::vector<std::string> gone;
        forgetWrittenIfChangedElsewhere(db);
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

QCoro::Task<int> LocalDb::waitingCount()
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

void LocalDb::recountUnsynced(sqlite3* db)
{
    SqliteStatement query(db, "SELECT 1 FROM kv_waiting w WHERE NOT EXISTS (SELECT 1 FROM kv_synced s WHERE s.key = w.key) "
                              "AND EXISTS (SELECT 1 FROM kv_blobs b WHERE b.key = w.key) LIMIT 1");
    m_waitsUnsynced.store(query.step());
}

QCoro::Task<> LocalDb::markTaken(std::vector<TakenChange> taken)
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
            for (std::size_t from = 0, piece = 0; from < size; ++piece) {
                std::tie(copy, from) = co_await onDbThread([db, &change, from, piece, copy,
                                                            now = Clock::now().microsSinceEpoch()]() {
                    const std::string& key = change.key;
                    std::string read;
                    std::string_view part;
                    std::size_t next = from;
                    if (change.wire) {
                        const std::string_view wire(change.wire->constData() + change.wireFrom, change.wireSize);
                        if (!readWireText(wire, next, kSyncedPieceBytes, read))
                            throw DbError("The text sent for \"" + key + "\" cannot be read back");
                        part = read;
                    } else {
                        part = std::string_view(change.data).substr(from, kSyncedPieceBytes);
                        next = from + part.size();
                    }
                    std::int64_t into = copy;
                    if (piece == 0) {
                        // Later than every copy of the key, and than any
                        // copy let go of before: the pieces of one never
                        // pass for those of another.
                        SqliteStatement next(db, "SELECT MAX(?1, IFNULL(MAX(copy), 0) + 1) FROM kv_synced_pieces WHERE key = ?2");
                        next.bind(1, now).bind(2, key);
                        next.step();
                        into = next.integer(0);
                    }
                    SqliteStatement(db, "INSERT INTO kv_synced_pieces (key, copy, piece, data) VALUES (?1, ?2, ?3, ?4)")
                        .bind(1, key)
                        .bind(2, into)
                        .bind(3, static_cast<std::int64_t>(piece))
                        .bindInPlace(4, part)
                        .run();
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
        for (std::int64_t piece = 0;; ++piece) {
            const bool dropped = co_await onDbThread([db, key = old.first, copy = old.second, piece]() {
                SqliteStatement(db, "DELETE FROM kv_synced_pieces WHERE key = ?1 AND copy = ?2 AND piece = ?3 "
                                    "AND NOT EXISTS (SELECT 1 FROM kv_synced WHERE key = ?1 AND pieces = ?2)")
                    .bind(1, key)
                    .bind(2, copy)
                    .bind(3, piece)
                    .run();
                return sqlite3_changes(db) > 0;
            });
            if (!dropped)
                break;
        }
    }
}

bool LocalDb::tookLast(const std::string& key, const TextMark& wireMark) const
{
    return tookLastMark(key) == wireMark;
}

std::optional<TextMark> LocalDb::tookLastMark(const std::string& key) const
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_tookLast.find(key);
    if (it == m_tookLast.end())
        return std::nullopt;
    return it->second;
}

std::optional<LocalDb::WrittenText> LocalDb::writtenLast(const std::string& key) const
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_written.find(key);
    if (it == m_written.end())
        return std::nullopt;
    return it->second;
}

void LocalDb::noteWritten(const std::string& key, const WrittenText& written, std::string text, std::string updatedAt)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_written[key] = written;
    m_rowsRead.erase(key);
    ++m_keyWrites[key];
    if (m_sends.load())
        m_toSend[key] = {std::move(updatedAt), std::move(text)};
    else
        m_toSend.erase(key);
}

void LocalDb::dropKeptText(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_toSend.erase(key);
}

std::optional<std::pair<std::string, std::string>> LocalDb::takeToSend(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_toSend.find(key);
    if (it == m_toSend.end())
        return std::nullopt;
    auto kept = std::move(it->second);
    m_toSend.erase(it);
    return kept;
}

void LocalDb::forgetWritten(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_written.erase(key);
    m_toSend.erase(key);
    m_storedFacts.erase(key);
    m_keptRows.erase(key);
    m_rowsRead.erase(key);
    ++m_keyWrites[key];
}

void LocalDb::forgetAllWritten()
{
    const std::lock_guard lock(m_tookLastMutex);
    m_written.clear();
    m_toSend.clear();
    m_storedFacts.clear();
    m_keptRows.clear();
    m_rowsRead.clear();
    ++m_storeWrites;
}

std::uint64_t LocalDb::keyWrites(const std::string& key) const
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_keyWrites.find(key);
    return m_storeWrites + (it == m_keyWrites.end() ? 0 : it->second);
}

std::optional<std::vector<std::int64_t>> LocalDb::rowsRead(const std::string& key) const
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_rowsRead.find(key);
    if (it == m_rowsRead.end())
        return std::nullopt;
    return it->second;
}

std::shared_ptr<const LocalDb::KeptRows> LocalDb::keptRows(const std::string& key) const
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_keptRows.find(key);
    return it == m_keptRows.end() ? nullptr : it->second;
}

void LocalDb::noteKeptRows(const std::string& key, std::shared_ptr<const KeptRows> rows, bool written)
{
    const std::lock_guard lock(m_tookLastMutex);
    // The list's text is made from its rows when it is sent.
    m_written.erase(key);
    m_toSend.erase(key);
    if (written) {
        m_rowsRead.erase(key);
        ++m_keyWrites[key];
    }
    if (rows)
        m_keptRows[key] = std::move(rows);
    else
        m_keptRows.erase(key);
}

bool LocalDb::keepsRemovals(const std::string& key) const
{
    return StoreKeys::kindOf(m_name, key) == StoreKeys::Kind::Records;
}

namespace {

// The facts of `count` records, each given by `at`.
template <typename At>
std::shared_ptr<const LocalDb::ListFacts> listFactsOf(const std::string& storeName, const std::string& key,
                                                     std::size_t count, At at)
{
    auto facts = std::make_shared<LocalDb::ListFacts>();
    const std::string_view natural = StoreKeys::naturalKeyOf(storeName, key);
    facts->keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (at(i).is_object())
            facts->keys.insert(RecordMerge::keyOf(at(i), natural));
    }
    facts->counts = RecordMerge::countsOf(count, at, natural, StoreKeys::countersOf(storeName, key));
    return facts;
}

}  // namespace

std::shared_ptr<const LocalDb::ListFacts> LocalDb::factsOf(const std::string& storeName, const std::string& key,
                                                           const Json& list)
{
    if (!list.is_array())
        return std::make_shared<ListFacts>();
    return listFactsOf(storeName, key, list.size(), [&list](std::size_t i) -> const Json& { return list[i]; });
}

std::shared_ptr<const LocalDb::ListFacts> LocalDb::factsOf(const std::string& storeName, const std::string& key,
                                                           const RecordSnapshot& list)
{
    return listFactsOf(storeName, key, list.size(), [&list](std::size_t i) -> const Json& { return list.at(i); });
}

std::shared_ptr<const LocalDb::ListFacts> LocalDb::storedFacts(sqlite3* db, const std::string& key,
                                                                const RecordSnapshot* held)
{
    {
        const std::lock_guard lock(m_tookLastMutex);
        if (const auto it = m_storedFacts.find(key); it != m_storedFacts.end())
            return it->second;
    }
    if (held) {
        auto facts = factsOf(m_name, key, *held);
        keepStoredFacts(key, facts);
        return facts;
    }
    const auto stored = readData(db, key);
    if (!stored || isEmptyData(*stored))
        return std::make_shared<ListFacts>();
    const auto value = readRecordList(*stored);
    if (!value)
        return std::make_shared<ListFacts>();
    auto facts = factsOf(m_name, key, *value);
    keepStoredFacts(key, facts);
    return facts;
}

void LocalDb::moveStoredFacts(const std::string& key, const RecordKeySet& left, const RecordKeySet& came)
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_storedFacts.find(key);
    if (it == m_storedFacts.end())
        return;
    // Made by factsOf, never const itself; nobody else holds it between jobs.
    auto& facts = const_cast<ListFacts&>(*it->second);
    for (const std::string& one : left)
        facts.keys.erase(one);
    for (const std::string& one : came)
        facts.keys.insert(one);
}

void LocalDb::keepStoredFacts(const std::string& key, std::shared_ptr<const ListFacts> facts)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_storedFacts[key] = std::move(facts);
}

void LocalDb::noteChanges(sqlite3* db, const std::string& key, const ListFacts& before, const ListFacts& after,
                          const MovesSlot* slot)
{
    noteRemovals(db, key, before.keys, after.keys);
    if (!StoreKeys::countersOf(m_name, key).empty())
        noteMoves(db, key, before.counts, after.counts, slot);
}

namespace {

std::mutex thisComputerMutex;
std::string thisComputerName(LocalDb::kNoComputer);

}  // namespace

void LocalDb::setThisComputer(std::string name)
{
    const std::lock_guard lock(thisComputerMutex);
    thisComputerName = name.empty() ? std::string(kNoComputer) : std::move(name);
}

std::string LocalDb::thisComputer()
{
    const std::lock_guard lock(thisComputerMutex);
    return thisComputerName;
}

void LocalDb::noteMoves(sqlite3* db, const std::string& key, const RecordMerge::Counts& before,
                        const RecordMerge::Counts& after, const MovesSlot* slot)
{
    const std::string movesKey = StoreKeys::movesKeyOf(key);
    const auto stored = readData(db, movesKey);
    RecordMerge::Moves moves = stored ? RecordMerge::readMoves(*stored) : RecordMerge::Moves{};
    bool changed = RecordMerge::noteMoves(moves, before, after, StoreKeys::countersOf(m_name, key),
                                          slot ? slot->name : thisComputer(),
                                          slot ? slot->at : Clock::stamp().microsSinceEpoch());
    // The slot holds what the record that moves it says, whatever copy of
    // it was here; a record not here yet is counted once its set value and
    // the other computers' moves reach this one.
    if (slot && !slot->count.empty())
        changed = RecordMerge::setSlot(moves, slot->count, slot->name, slot->moved, slot->at) || changed;
    if (!changed)
        return;
    forgetWritten(movesKey);
    insertOrReplace(db, movesKey, RecordMerge::writeMoves(moves), Clock::now().toIso());
    noteWaiting(db, movesKey);
}

void LocalDb::noteRemovals(sqlite3* db, const std::string& key, const RecordKeySet& before, const RecordKeySet& after)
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
    forgetWritten(removalsKey);
    insertOrReplace(db, removalsKey, RecordMerge::writeRemovals(removals), Clock::now().toIso());
    noteWaiting(db, removalsKey);
}

void LocalDb::forgetWrittenIfChangedElsewhere(sqlite3* db)
{
    const std::int64_t version = dataVersion(db);
    if (version == m_dataVersionSeen && version != -1)
        return;
    forgetAllWritten();
    m_dataVersionSeen = version;
}

void LocalDb::noteTookLast(const std::string& key, const TextMark& wireMark)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_tookLast[key] = wireMark;
}

void LocalDb::forgetTookLast(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_tookLast.erase(key);
}

void LocalDb::forgetAllTookLast()
{
    const std::lock_guard lock(m_tookLastMutex);
    m_tookLast.clear();
}

QCoro::Task<std::optional<std::string>> LocalDb::syncedCopy(std::string key)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db, key = std::move(key)]() { return readSynced(db, key); });
}

QCoro::Task<std::int64_t> LocalDb::nextCounter(std::string key)
{
    sqlite3* db = co_await database();
    const DateTime now = Clock::now();
    // Read, count on and write in one job: two sales saved at once get two numbers.
    // A text that is no number, or one out of range, is refused rather than
    // read as 0 or wrapped: either would give a serial already used. The
    // user waits on it, and nothing else writes the counter: it goes ahead
    // of the saves and the sync waiting on the worker.
    auto [next, text] = co_await onDbThread([this, db, key, at = now.toIso()]() {
        forgetWritten(key);
        SqliteTransaction transaction(db);
        const auto stored = readData(db, key);
        double last = 0.0;
        if (stored && !stored->empty()) {
            const auto parsed = parseNumber(std::string_view(*stored));
            if (!parsed || !std::isfinite(*parsed) || *parsed < 0 || std::trunc(*parsed) + 1 >= kMaxCounter)
                throw CounterError(key, *stored);
            last = std::trunc(*parsed);  // a fraction is dropped
        }
        auto value = static_cast<std::int64_t>(last) + 1;
        const std::string computer = thisComputer();
        if (StoreKeys::givenInSeries(name(), key) && computer != kNoComputer) {
            HeldSeries held = readSeries(db, key, computer);
            value = NumberSeries::take(held.mine, computer, held.others, static_cast<std::int64_t>(last),
                                       Clock::stamp().microsSinceEpoch());
            if (value <= 0)
                throw CounterError(key, stored.value_or(std::string()));
            const std::string seriesKey = StoreKeys::seriesKeyOf(key, computer);
            forgetWritten(seriesKey);
            insertOrReplace(db, seriesKey, NumberSeries::write(held.mine), at);
            noteWaiting(db, seriesKey);
        }
        std::string written = numberText(static_cast<double>(std::max<std::int64_t>(value, std::int64_t(last))));
        insertOrReplace(db, key, written, at);
        noteWaiting(db, key);
        transaction.commit();
        recountUnsynced(db);
        return std::make_pair(value, written);
    }, /*first=*/true);
    announceLocalWrite();
    co_return next;
}

QCoro::Task<> LocalDb::prepareSeries(std::string counter)
{
    const std::string computer = thisComputer();
    if (!StoreKeys::givenInSeries(name(), counter) || computer == kNoComputer)
        co_return;
    sqlite3* db = co_await database();
    const bool wrote = co_await onDbThread([this, db, counter, computer]() {
        SqliteTransaction transaction(db);
        HeldSeries held = readSeries(db, counter, computer);
        if (!NumberSeries::settle(held.mine, computer, held.others, storedCounter(db, counter),
                                  Clock::stamp().microsSinceEpoch()))
            return false;
        const std::string seriesKey = StoreKeys::seriesKeyOf(counter, computer);
        forgetWritten(seriesKey);
        insertOrReplace(db, seriesKey, NumberSeries::write(held.mine), Clock::now().toIso());
        noteWaiting(db, seriesKey);
        transaction.commit();
        recountUnsynced(db);
        return true;
    });
    if (wrote)
        announceLocalWrite();
}

QCoro::Task<std::vector<ReceivedChange>> LocalDb::receivedChanges(int limit)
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

QCoro::Task<std::optional<std::string>> LocalDb::getUpdatedAt(std::string key)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db, key = std::move(key)]() -> std::optional<std::string> {
        SqliteStatement query(db, "SELECT updated_at FROM kv_blobs WHERE key = ?1 LIMIT 1");
        query.bind(1, key);
        if (!query.step())
            return std::nullopt;
        return query.text(0);
    });
}

namespace {

// Notes live in a table of their own, made when first needed: files of
// earlier versions read the same.
void ensureNotesTable(sqlite3* db)
{
    sqliteExec(db, "CREATE TABLE IF NOT EXISTS local_notes (name TEXT PRIMARY KEY, data TEXT NOT NULL, "
                   "stamps TEXT NOT NULL)");
}

// A line per key that changes with every write of it (its time and row),
// without reading its value.
std::string stampsOf(sqlite3* db, const std::vector<std::string>& keys)
{
    std::string stamps;
    SqliteStatement query(db, "SELECT updated_at, rowid FROM kv_blobs WHERE key = ?1 LIMIT 1");
    for (const std::string& key : keys) {
        query.reset();
        query.bind(1, key);
        stamps += key + '=' + (query.step() ? query.text(0) + "#" + std::to_string(query.integer(1)) : std::string()) +
                  '\n';
    }
    return stamps;
}

}  // namespace

QCoro::Task<> LocalDb::keepNote(std::string name, std::string text, std::vector<std::string> keys)
{
    sqlite3* db = co_await database();
    co_await onDbThread([db, name = std::move(name), text = std::move(text), keys = std::move(keys)]() {
        ensureNotesTable(db);
        SqliteStatement(db, "INSERT OR REPLACE INTO local_notes (name, data, stamps) VALUES (?1, ?2, ?3)")
            .bind(1, name)
            .bind(2, text)
            .bind(3, stampsOf(db, keys))
            .run();
    });
}

QCoro::Task<std::optional<std::string>> LocalDb::noteIfCurrent(std::string name, std::vector<std::string> keys)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db, name = std::move(name), keys = std::move(keys)]() -> std::optional<std::string> {
        ensureNotesTable(db);
        SqliteStatement query(db, "SELECT data, stamps FROM local_notes WHERE name = ?1 LIMIT 1");
        query.bind(1, name);
        if (!query.step() || query.text(1) != stampsOf(db, keys))
            return std::nullopt;
        return query.text(0);
    });
}

QCoro::Task<> LocalDb::remove(std::string key)
{
    sqlite3* db = co_await database();
    co_await onDbThread([this, db, key = std::move(key)]() {
        forgetTookLast(key);
        forgetWritten(key);
        SqliteTransaction transaction(db);
        removeValue(db, key);
        transaction.commit();
    });
    ++m_changes;
}

QCoro::Task<> LocalDb::saveList(std::string key, Json value)
{
    sqlite3* db = co_await database();
    const DateTime now = Clock::now();
    // Check, encode and write in one step on the worker, so that nothing can
    // slip in between the check and the write.
    co_await onDbThread([this, db, key, value = std::move(value), at = now.toIso()]() {
        forgetWritten(key);
        SqliteTransaction transaction(db);
        if (!replaceable(readData(db, key), kindOf(value)))
            throw UnreadableValueError(key);
        insertOrReplace(db, key, dumpJson(value), at);
        noteWaiting(db, key);
        transaction.commit();
        recountUnsynced(db);
    });
    announceLocalWrite();
}

QCoro::Task<std::vector<bool>> LocalDb::saveRunIfChanged(std::vector<ValueToSave> values)
{
    if (values.empty())
        co_return std::vector<bool>{};
    sqlite3* db = co_await database();
    const DateTime now = Clock::now();
    // Checked, encoded and written in one job on the worker: nothing can
    // slip in between, and a crash leaves all of the run or none of it.
    // The texts stay on the worker: what is sent takes them from there.
    const std::vector<bool> written = co_await onDbThread([this, db, values = std::move(values), at = now.toIso()]() {
        auto wrote = writeRun(db, *this, values, at);
        recountUnsynced(db);
        return wrote;
    });
    const bool any = std::find(written.begin(), written.end(), true) != written.end();
    if (any)
        announceLocalWrite();
    co_return written;
}

std::uint64_t LocalDb::serverWrites(const std::string& key) const
{
    std::lock_guard lock(m_serverWritesMutex);
    const auto it = m_serverWrites.find(key);
    return it == m_serverWrites.end() ? 0 : it->second;
}

QCoro::Task<> LocalDb::caughtUp()
{
    co_await database();
    co_await onDbThread([]() {});
}

void LocalDb::countServerWrite(const std::string& key)
{
    std::lock_guard lock(m_serverWritesMutex);
    ++m_serverWrites[key];
    ++m_changes;
}

QCoro::Task<RecordList> LocalDb::loadList(std::string key)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db, key = std::move(key)]() {
        RecordList list;
        const auto data = readData(db, key);
        if (!data || data->empty())
            return list;
        auto parsed = parseJson(*data);
        if (!parsed || !parsed->is_array())
            return list;
        for (const auto& element : *parsed) {
            if (!element.is_object())
                return RecordList{};
        }
        list.reserve(parsed->size());
        for (auto& element : *parsed)
            list.push_back(std::move(element));
        return list;
    });
}

QCoro::Task<Record> LocalDb::loadMap(std::string key)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db, key = std::move(key)]() {
        Record map = Json::object();
        const auto data = readData(db, key);
        if (!data || data->empty())
            return map;
        const auto parsed = parseJson(*data);
        if (!parsed || !parsed->is_object())
            return map;
        for (const auto& [name, value] : parsed->items())
            map[name] = textOfValue(value);
        return map;
    });
}

QCoro::Task<> LocalDb::saveDouble(std::string key, double value)
{
    co_await setString(std::move(key), numberText(value));
}

QCoro::Task<double> LocalDb::loadDouble(std::string key)
{
    const auto data = co_await getString(std::move(key));
    if (!data)
        co_return 0.0;
    co_return parseNumber(std::string_view(*data)).value_or(0.0);
}

QCoro::Task<Json> LocalDb::exportAll()
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db]() {
        Json all = Json::object();
        SqliteStatement query(db, "SELECT key, data, rows IS NOT NULL FROM kv_blobs");
        while (query.step()) {
            std::string key = query.text(0);
            all[key] = query.integer(2) != 0 ? readData(db, key).value_or(std::string()) : query.text(1);
        }
        return all;
    });
}

QCoro::Task<std::vector<KvRow>> LocalDb::exportAllWithTimestamps()
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([db]() {
        std::vector<KvRow> rows;
        SqliteStatement query(db, "SELECT key, data, updated_at, rows IS NOT NULL FROM kv_blobs");
        while (query.step()) {
            std::string key = query.text(0);
            std::string data = query.integer(3) != 0 ? readData(db, key).value_or(std::string()) : query.text(1);
            rows.push_back({std::move(key), std::move(data), query.text(2)});
        }
        return rows;
    });
}

QCoro::Task<> LocalDb::importAll(Json entries)
{
    sqlite3* db = co_await database();
    co_await onDbThread([this, db, entries = std::move(entries), at = Clock::now().toIso()]() {
        forgetAllTookLast();
        forgetAllWritten();
        SqliteTransaction transaction(db);
        sqliteExec(db, "DELETE FROM kv_blobs");
        ListRows::clearAll(db);
        // What the other side holds is joined whole with what was imported:
        // a record made there since is kept.
        dropAllSynced(db);
        if (entries.is_object()) {
            for (const auto& [key, value] : entries.items()) {
                insertOrReplace(db, std::string(key), value.is_string() ? value.get<std::string>() : dumpJson(value), at);
                noteWaiting(db, std::string(key));
            }
        }
        transaction.commit();
        ++m_replacements;
        recountUnsynced(db);
    });
    announceLocalWrite();
    // Screens holding lists of this store read them again before they save.
    StoreEvents::instance().notifyStoreReplaced(QString::fromStdString(m_name));
}

QCoro::Task<> LocalDb::wipeAll()
{
    sqlite3* db = co_await database();
    const bool main = isMain();
    co_await onDbThread([this, db, main]() {
        forgetAllTookLast();
        forgetAllWritten();
        sqliteExec(db, "DELETE FROM kv_blobs");
        ListRows::clearAll(db);
        if (main)
            sqlite3_exec(db, "DELETE FROM notifications", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM local_notes", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM received_changes", nullptr, nullptr, nullptr);
        sqliteExec(db, "DELETE FROM kv_waiting");
        dropAllSynced(db);
    });
    m_waitsUnsynced.store(false);
    ++m_changes;
}

QCoro::Task<> LocalDb::wipeAllDatabases()
{
    for (const char* name : kStores)
        co_await named(name).wipeAll();
}

QCoro::Task<> LocalDb::closeAll()
{
    for (const char* name : kStores) {
        LocalDb& store = named(name);
        if (!store.m_db)
            continue;
        sqlite3* db = store.m_db;
        store.m_db = nullptr;
        store.m_pendingOpen.reset();
        ++store.m_openAttempt;
        co_await onDbThread([db]() {
            ListRows::closed(db);
            sqlite3_close_v2(db);
        });
        {
            std::lock_guard lock(store.m_serverWritesMutex);
            store.m_serverWrites.clear();
        }
        store.m_waitsUnsynced.store(false);
        ++store.m_changes;
        store.forgetAllTookLast();
        store.forgetAllWritten();
        store.m_dataVersionSeen = -1;
    }
}

QCoro::Task<bool> LocalDb::hasAnyData()
{
    for (const char* name : kStores) {
        const auto rows = co_await named(name).exportAllWithTimestamps();
        for (const auto& row : rows) {
            if (!isEmptyData(row.data))
                co_return true;
        }
    }
    co_return false;
}

QString LocalDb::filePath() const
{
    return QDir(Folders::get().applicationSupport()).filePath(QString::fromStdString(m_name) + QStringLiteral(".db"));
}

QCoro::Task<std::vector<std::pair<std::string, std::string>>> LocalDb::replaceEntries(
    std::vector<std::pair<std::string, std::string>> entries, DateTime at)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([this, db, entries = std::move(entries), at = at.toIso()]() {
        forgetAllTookLast();
        forgetAllWritten();
        std::map<std::string, const std::string*> wanted;
        for (const auto& [key, data] : entries)
            wanted[key] = &data;
        std::vector<std::pair<std::string, std::string>> written;
        SqliteTransaction transaction(db);
        std::vector<std::string> gone;
        {
            SqliteStatement keys(db, "SELECT key FROM kv_blobs");
            while (keys.step()) {
                std::string key = keys.text(0);
                if (!wanted.count(key))
                    gone.push_back(std::move(key));
            }
        }
        for (const std::string& key : gone)
            removeValue(db, key);
        for (const auto& [key, data] : wanted) {
            if (readData(db, key) == *data)
                continue;
            insertOrReplace(db, key, *data, at);
            // A change of this computer, joined whole with what the other
            // side holds: a record made there since is kept.
            noteWaiting(db, key);
            dropSynced(db, key);
            written.emplace_back(key, *data);
        }
        // Read back before it counts: the store holds exactly the entries.
        std::size_t rows = 0;
        SqliteStatement check(db, "SELECT key, data, rows IS NOT NULL FROM kv_blobs");
        while (check.step()) {
            ++rows;
            const auto it = wanted.find(check.text(0));
            const std::string held = check.integer(2) != 0 ? readData(db, check.text(0)).value_or(std::string())
                                                           : check.text(1);
            if (it == wanted.end() || held != *it->second)
                throw DbError("The store does not read back as written: \"" + check.text(0) + "\"");
        }
        if (rows != wanted.size())
            throw DbError("The store does not read back as written: an entry is missing");
        transaction.commit();
        recountUnsynced(db);
        return written;
    });
}

void LocalDb::pushLocalWrites(std::vector<std::pair<std::string, std::string>> entries, DateTime time)
{
    // The entries wait in the store already; whoever sends them is told.
    if (!entries.empty())
        announceLocalWrite();
}

namespace {

// Copies every page of one open database into another.
void copyDatabase(sqlite3* from, sqlite3* into)
{
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (!backup)
        throw DbError(std::string("The store cannot be copied: ") + sqlite3_errmsg(into));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw DbError(std::string("The store cannot be copied: ") + sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished));
}

// A copy's own connection, closed however the job ends.
struct CopyConnection
{
    explicit CopyConnection(const QString& path, int flags)
    {
        const QByteArray file = QFile::encodeName(path);
        if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw DbError("The copy " + path.toStdString() + " cannot be opened: " + reason);
        }
    }
    ~CopyConnection() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

}  // namespace

QCoro::Task<> LocalDb::copyTo(QString path)
{
    sqlite3* db = co_await database();
    co_await onDbThread([db, path]() {
        QFile::remove(path);
        for (const char* companion : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(companion));
        if (!PrivateFiles::createFile(path))
            throw DbError("The copy " + path.toStdString() + " cannot be made");
        CopyConnection copy(path, SQLITE_OPEN_READWRITE);
        copyDatabase(db, copy.db);
    });
}

QCoro::Task<> LocalDb::putBack(QString path)
{
    sqlite3* db = co_await database();
    co_await onDbThread([this, db, path]() {
        forgetAllTookLast();
        forgetAllWritten();
        CopyConnection copy(path, SQLITE_OPEN_READONLY);
        copyDatabase(copy.db, db);
        // A copy made by an earlier version gains the tables it lacks. The
        // synced copies changed without a statement: a copy being written
        // in pieces must know.
        ensureChangeTables(db);
        ListRows::prepare(db);
        sqliteExec(db, "UPDATE synced_edits SET n = n + 1");
        ++m_replacements;
    });
    ++m_changes;
    StoreEvents::instance().notifyStoreReplaced(QString::fromStdString(m_name));
}

}  // namespace ledgio
