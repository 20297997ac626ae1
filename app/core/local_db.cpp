#include "core/local_db.h"
#include "core/store_events.h"

#include "core/platform/folders.h"
#include "core/platform/preferences.h"
#include "core/platform/sqlite_databases.h"
#include "core/db_worker.h"
#include "core/json_list_text.h"
#include "core/list_rows.h"
#include "core/long_text.h"
#include "core/moves_text.h"
#include "core/number_series.h"
#include "core/number_text.h"
#include "core/private_files.h"
#include "core/record_merge.h"
#include "core/sqlite_statement.h"
#include "core/store_rows.h"
#include "core/store_keys.h"
#include "core/store_move_progress.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <sqlite3.h>

#include <map>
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

}  // namespace

void insertOrReplace(sqlite3* db, const std::string& key, const std::string& data, const std::string& updatedAt,
                     const ListRows::Held* held, const std::vector<std::string_view>* given)
{
    // A list kept by record is written by record, whoever writes it whole.
    if (ListRows::eligible(db, key)) {
        std::optional<std::vector<std::string_view>> cut;
        const std::vector<std::string_view>* records = given && !given->empty() ? given : nullptr;
        if (!records && (cut = ListRows::cut(data)))
            records = &*cut;
        if (records) {
            ListRows::writeWhole(db, key, *records, updatedAt, false, held);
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

namespace {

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

}  // namespace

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

// The text of a key: a list kept by record is made from its rows.
std::optional<std::string> readData(sqlite3* db, const std::string& key)
{
    if (ListRows::isKept(db, key))
        return ListRows::assemble(db, key);
    return readValue(db, "kv_blobs", key);
}

std::optional<TextMark> markOfData(sqlite3* db, const std::string& key)
{
    TextMarker marker;
    if (ListRows::isKept(db, key)) {
        ListRows::walk(db, key, [&marker](std::string_view part) { marker.add(part); });
        return marker.mark();
    }
    SqliteStatement query(db, "SELECT rowid FROM kv_blobs WHERE key = ?1 LIMIT 1");
    query.bind(1, key);
    if (!query.step())
        return std::nullopt;
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "kv_blobs", "data", query.integer(0), 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        const std::optional<std::string> text = readValue(db, "kv_blobs", key);
        return text ? std::optional<TextMark>(TextMark::of(*text)) : std::nullopt;
    }
    const int bytes = sqlite3_blob_bytes(blob);
    std::string part(std::size_t(std::min(bytes, 1 << 20)), '\0');
    for (int at = 0; at < bytes;) {
        const int size = std::min(bytes - at, int(part.size()));
        const int read = sqlite3_blob_read(blob, part.data(), size, at);
        if (read != SQLITE_OK) {
            sqlite3_blob_close(blob);
            throw DbError(std::string("The value of \"") + key + "\" cannot be read: " + sqlite3_errstr(read));
        }
        marker.add(std::string_view(part.data(), std::size_t(size)));
        at += size;
    }
    sqlite3_blob_close(blob);
    return marker.mark();
}

namespace {

// Removes a key's value, and its rows when kept by record.
void removeValue(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_blobs WHERE key = ?1").bind(1, key).run();
    ListRows::clear(db, key);
}

}  // namespace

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

namespace {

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
                if (auto seqs = store.rowsRead(value.key); seqs && seqs->size() == value.readAs->size()) {
                    kept = std::make_shared<LocalDb::KeptRows>(LocalDb::KeptRows{*value.readAs, std::move(*seqs)});
                    // What the saver made of those records, as they are stored.
                    if (value.readFacts)
                        store.offerStoredFacts(value.key, value.readFacts);
                }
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
            store.ledger().dropKeptText(value.key);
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
        std::vector<std::tuple<std::string, FactsPtr, std::shared_ptr<LocalDb::ListFacts>, const MovesSlot*>> listsWritten;
        // A list written by the records that changed: the keys that left it
        // and came to it, and the counts of the records that changed, from
        // those records alone.
        struct CountsMoved
        {
            RecordMerge::Counts before;  // of the records that changed, as stored, by key
            RecordMerge::Counts after;   // as written
            const MovesSlot* slot = nullptr;
        };
        struct KeysMoved
        {
            std::string key;
            LocalDb::RecordKeySet left;
            LocalDb::RecordKeySet came;
            std::optional<CountsMoved> counts;  // for a list whose records hold counts
        };
        std::vector<KeysMoved> keysMoved;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!texts[i] || !store.keepsRemovals(values[i].key))
                continue;
            current = values[i].key;
            const ValueToSave& value = values[i];
            if (keptBefore[i]) {
                const FactsPtr before = store.storedFacts(db, value.key, &keptBefore[i]->records);
                const RecordSnapshot& now = std::get<RecordSnapshot>(value.value);
                if (auto moved = keysMovedBy(store.name(), value.key, *before, keptBefore[i]->records, now,
                                             placesOf[i])) {
                    KeysMoved one{value.key, std::move(moved->first), std::move(moved->second), std::nullopt};
                    // Every key is held once: the records that stay keep
                    // their counts, and those that came bring theirs.
                    const auto counters = StoreKeys::countersOf(store.name(), value.key);
                    if (!counters.empty()) {
                        std::vector<std::size_t> changed;
                        for (std::size_t k = 0; k < now.size(); ++k) {
                            if (placesOf[i][k] < 0)
                                changed.push_back(k);
                        }
                        CountsMoved counts;
                        counts.after = RecordMerge::countsOf(
                                changed.size(), [&](std::size_t k) -> const Json& { return now.at(changed[k]); },
                                StoreKeys::naturalKeyOf(store.name(), value.key), counters);
                        for (const auto& [key, held] : counts.after) {
                            if (const auto was = before->counts.find(key); was != before->counts.end())
                                counts.before.emplace(key, was->second);
                        }
                        counts.slot = value.movesSlot ? &*value.movesSlot : nullptr;
                        one.counts = std::move(counts);
                    }
                    keysMoved.push_back(std::move(one));
                    continue;
                }
            }
            std::shared_ptr<LocalDb::ListFacts> after;
            if (const auto* records = std::get_if<RecordSnapshot>(&value.value))
                after = LocalDb::factsOf(store.name(), value.key, *records);
            else
                after = LocalDb::factsOf(store.name(), value.key, std::get<Json>(value.value));
            // The rows hold what the last run wrote or the saver read: the
            // facts come from those records, not from the stored text read again.
            listsWritten.emplace_back(value.key,
                                      store.storedFacts(db, value.key, keptBefore[i] ? &keptBefore[i]->records : nullptr),
                                      std::move(after),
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
            SyncLedger::noteWaiting(db, key);
        }
        // Noted after the lists, so that they go out after them.
        for (const auto& [key, before, after, slot] : listsWritten) {
            current = key;
            store.ledger().noteChanges(db, key, *before, *after, slot);
        }
        for (const KeysMoved& moved : keysMoved) {
            current = moved.key;
            store.ledger().noteRemovals(db, moved.key, moved.left, moved.came);
            if (moved.counts)
                store.ledger().noteMoves(db, moved.key, moved.counts->before, moved.counts->after, moved.counts->slot);
        }
        // A list left as it was still notes the moves of records it does
        // not hold.
        for (std::size_t i = 0; i < values.size(); ++i) {
            const ValueToSave& value = values[i];
            if (!texts[i] && value.movesSlot && !value.movesSlot->moved.empty()
                && !StoreKeys::countersOf(store.name(), value.key).empty()) {
                current = value.key;
                store.ledger().noteMoves(db, value.key, {}, {}, &*value.movesSlot);
            }
        }
        transaction.commit();
        for (auto& [key, before, after, slot] : listsWritten)
            store.keepStoredFacts(key, std::move(after));
        for (const KeysMoved& moved : keysMoved)
            store.moveStoredFacts(moved.key, moved.left, moved.came, moved.counts ? &moved.counts->after : nullptr);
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
                SyncLedger::ensureChangeTables(db);
                m_ledger.recallTookLast(db);
                useLargePages(db);
                addEmptyDataFunction(db);
                m_ledger.recountUnsynced(db);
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

QCoro::Task<std::optional<StoredTexts>> LocalDb::getTexts(std::string key)
{
    sqlite3* db = co_await database();
    co_return co_await onDbThread([this, db, key = std::move(key)]() -> std::optional<StoredTexts> {
        if (!ListRows::isKept(db, key)) {
            std::optional<std::string> text = readValue(db, "kv_blobs", key);
            if (!text)
                return std::nullopt;
            return StoredTexts{std::move(*text), nullptr};
        }
        std::vector<std::int64_t> seqs;
        auto rows = std::make_shared<RowTexts>(ListRows::texts(db, key, &seqs));
        const std::lock_guard lock(m_tookLastMutex);
        m_rowsRead[key] = std::move(seqs);
        return StoredTexts{std::string(), std::move(rows)};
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
        std::shared_ptr<ListFacts> after;
        if (keepsRemovals(key)) {
            if (const auto list = readRecordList(data)) {
                before = storedFacts(db, key);
                after = factsOf(m_name, key, *list);
            }
        }
        forgetWritten(key);
        SqliteTransaction transaction(db);
        insertOrReplace(db, key, data, at);
        SyncLedger::noteWaiting(db, key);
        if (before && after)
            m_ledger.noteChanges(db, key, *before, *after);
        transaction.commit();
        if (after)
            keepStoredFacts(key, after);
        m_ledger.recountUnsynced(db);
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
    const CountedWrite counted(*this);
    sqlite3* db = co_await database();
    auto text = std::make_shared<const std::string>(std::move(data));
    co_await onDbThread([this, db, key, text, at = time.toIso()]() {
        m_ledger.forgetTookLast(key);
        forgetWritten(key);
        SqliteTransaction transaction(db);
        insertOrReplace(db, key, *text, at);
        SyncLedger::writeSynced(db, key, *text);
        SyncLedger::dropWaiting(db, key);
        transaction.commit();
        m_ledger.recountUnsynced(db);
        countServerWrite(key);
    });
    StoreEvents::instance().notifyServerWrite(QString::fromStdString(m_name), QString::fromStdString(key));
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
    m_ledger.keepForSending(key, std::move(text), std::move(updatedAt));
}

void LocalDb::forgetWritten(const std::string& key)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_written.erase(key);
    m_ledger.dropKeptText(key);
    m_storedFacts.erase(key);
    m_keptRows.erase(key);
    m_rowsRead.erase(key);
    ++m_keyWrites[key];
}

void LocalDb::forgetAllWritten()
{
    const std::lock_guard lock(m_tookLastMutex);
    m_written.clear();
    m_ledger.dropAllKeptTexts();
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
    m_ledger.dropKeptText(key);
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
std::shared_ptr<LocalDb::ListFacts> listFactsOf(const std::string& storeName, const std::string& key,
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

std::shared_ptr<LocalDb::ListFacts> LocalDb::factsOf(const std::string& storeName, const std::string& key,
                                                     const Json& list)
{
    if (!list.is_array())
        return std::make_shared<ListFacts>();
    return listFactsOf(storeName, key, list.size(), [&list](std::size_t i) -> const Json& { return list[i]; });
}

std::shared_ptr<LocalDb::ListFacts> LocalDb::factsOf(const std::string& storeName, const std::string& key,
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

void LocalDb::moveStoredFacts(const std::string& key, const RecordKeySet& left, const RecordKeySet& came,
                              const RecordMerge::Counts* counts)
{
    const std::lock_guard lock(m_tookLastMutex);
    const auto it = m_storedFacts.find(key);
    if (it == m_storedFacts.end())
        return;
    ListFacts& facts = *it->second;
    for (const std::string& one : left)
        facts.keys.erase(one);
    for (const std::string& one : came)
        facts.keys.insert(one);
    if (!counts)
        return;
    for (const std::string& one : left)
        facts.counts.erase(one);
    for (const auto& [one, values] : *counts)
        facts.counts[one] = values;
}

void LocalDb::offerStoredFacts(const std::string& key, const std::shared_ptr<ListFacts>& facts)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_storedFacts.try_emplace(key, facts);
}

void LocalDb::keepStoredFacts(const std::string& key, std::shared_ptr<ListFacts> facts)
{
    const std::lock_guard lock(m_tookLastMutex);
    m_storedFacts[key] = std::move(facts);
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

void LocalDb::forgetWrittenIfChangedElsewhere(sqlite3* db)
{
    const std::int64_t version = dataVersion(db);
    if (version == m_dataVersionSeen && version != -1)
        return;
    forgetAllWritten();
    m_dataVersionSeen = version;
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
            SyncLedger::noteWaiting(db, seriesKey);
        }
        std::string written = numberText(static_cast<double>(std::max<std::int64_t>(value, std::int64_t(last))));
        insertOrReplace(db, key, written, at);
        SyncLedger::noteWaiting(db, key);
        transaction.commit();
        m_ledger.recountUnsynced(db);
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
        SyncLedger::noteWaiting(db, seriesKey);
        transaction.commit();
        m_ledger.recountUnsynced(db);
        return true;
    });
    if (wrote)
        announceLocalWrite();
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
        m_ledger.forgetTookLast(key);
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
        SyncLedger::noteWaiting(db, key);
        transaction.commit();
        m_ledger.recountUnsynced(db);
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
        m_ledger.recountUnsynced(db);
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
    // Only a pull's or a restore's writes move what a reader compares: with
    // none asked for, the reader need not wait behind the store's other
    // work (a send reading every list, another screen's reads).
    if (m_countedWrites.load() == 0)
        co_return;
    co_await onDbThread([]() {});
}

LocalDb::CountedWrite::CountedWrite(LocalDb& store)
    : m_store(store)
{
    ++m_store.m_countedWrites;
}

LocalDb::CountedWrite::~CountedWrite()
{
    --m_store.m_countedWrites;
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
        if (ListRows::isKept(db, key)) {
            // Each record from its own row: a row that is no map leaves the
            // list empty, as it would the list's whole text.
            bool maps = true;
            ListRows::seqsOf(db, key, [&](std::string_view text) {
                if (!maps)
                    return;
                Record record = readListElement(text);
                maps = record.is_object();
                if (maps)
                    list.push_back(std::move(record));
            });
            return maps ? list : RecordList{};
        }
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
    }, DbTurn::Last);
}

QCoro::Task<> LocalDb::importAll(Json entries)
{
    const CountedWrite counted(*this);
    sqlite3* db = co_await database();
    co_await onDbThread([this, db, entries = std::move(entries), at = Clock::now().toIso()]() {
        m_ledger.forgetAllTookLast();
        forgetAllWritten();
        SqliteTransaction transaction(db);
        sqliteExec(db, "DELETE FROM kv_blobs");
        ListRows::clearAll(db);
        // What the other side holds is joined whole with what was imported:
        // a record made there since is kept.
        SyncLedger::dropAllSynced(db);
        if (entries.is_object()) {
            for (const auto& [key, value] : entries.items()) {
                insertOrReplace(db, std::string(key), value.is_string() ? value.get<std::string>() : dumpJson(value), at);
                SyncLedger::noteWaiting(db, std::string(key));
            }
        }
        transaction.commit();
        ++m_replacements;
        m_ledger.recountUnsynced(db);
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
        m_ledger.forgetAllTookLast();
        forgetAllWritten();
        sqliteExec(db, "DELETE FROM kv_blobs");
        ListRows::clearAll(db);
        if (main)
            sqlite3_exec(db, "DELETE FROM notifications", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM local_notes", nullptr, nullptr, nullptr);
        m_ledger.wipe(db);
    });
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
        store.m_ledger.closed();
        ++store.m_changes;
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
        m_ledger.forgetAllTookLast();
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
            SyncLedger::noteWaiting(db, key);
            SyncLedger::dropSynced(db, key);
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
        m_ledger.recountUnsynced(db);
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
    const CountedWrite counted(*this);
    sqlite3* db = co_await database();
    co_await onDbThread([this, db, path]() {
        m_ledger.forgetAllTookLast();
        forgetAllWritten();
        CopyConnection copy(path, SQLITE_OPEN_READONLY);
        copyDatabase(copy.db, db);
        // A copy made by an earlier version gains the tables it lacks. The
        // synced copies changed without a statement: a copy being written
        // in pieces must know.
        SyncLedger::prepareReplaced(db);
        ListRows::prepare(db);
        ++m_replacements;
    });
    ++m_changes;
    StoreEvents::instance().notifyStoreReplaced(QString::fromStdString(m_name));
}

}  // namespace ledgio
