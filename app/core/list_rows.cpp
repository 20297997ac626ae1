#include "core/list_rows.h"

#include "core/json_list_text.h"
#include "core/long_text.h"
#include "core/sqlite_statement.h"
#include "core/store_keys.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace ledgio {

namespace {

// On unless LEDGIO_LIST_ROWS=off, which measures against lists kept whole.
std::atomic<bool> rowsOn{qgetenv("LEDGIO_LIST_ROWS") != "off"};
std::atomic<std::int64_t> rowsInserted{0};
std::atomic<std::int64_t> rowsUpdated{0};
std::atomic<std::int64_t> rowsDeleted{0};

std::mutex storesMutex;
std::map<sqlite3*, std::string>& storeNames()
{
    static std::map<sqlite3*, std::string> names;
    return names;
}

// How long each list's text was when it was last made from its rows: the
// next time, room for about as much is made at once, instead of growing it
// by doubling (a list of a hundred megabytes copied, and fresh memory
// touched, again at every step).
std::mutex lengthsMutex;
std::map<std::pair<sqlite3*, std::string>, std::size_t>& lastLengths()
{
    static std::map<std::pair<sqlite3*, std::string>, std::size_t> lengths;
    return lengths;
}

// Notes the length of a long list's text, read from its rows whichever way.
void noteLength(sqlite3* db, const std::string& key, std::size_t length)
{
    if (length < (std::size_t(1) << 20))
        return;
    const std::lock_guard lock(lengthsMutex);
    lastLengths()[{db, key}] = length;
}

// The statements one write of rows uses, prepared once for it.
struct RowWriter
{
    RowWriter(sqlite3* db, const std::string& key)
        : key(key),
          insert(db, "INSERT INTO kv_rows (key, seq, data) VALUES (?1, ?2, ?3)"),
          update(db, "UPDATE kv_rows SET data = ?3 WHERE key = ?1 AND seq = ?2"),
          remove(db, "DELETE FROM kv_rows WHERE key = ?1 AND seq = ?2")
    {
    }
    void put(SqliteStatement& statement, std::int64_t seq, std::string_view text)
    {
        statement.reset();
        statement.bind(1, key).bind(2, seq).bindInPlace(3, text);
        statement.run();
    }
    void inserted(std::int64_t seq, std::string_view text)
    {
        put(insert, seq, text);
        ++rowsInserted;
    }
    void updated(std::int64_t seq, std::string_view text)
    {
        put(update, seq, text);
        ++rowsUpdated;
    }
    void deleted(std::int64_t seq)
    {
        remove.reset();
        remove.bind(1, key).bind(2, seq);
        remove.run();
        ++rowsDeleted;
    }

    const std::string& key;
    SqliteStatement insert;
    SqliteStatement update;
    SqliteStatement remove;
};

// Writes the records between two rows that stay: the rows that left there
// (`gone`, their seqs in order) take the first new records in their place,
// any left over are deleted, and further records go in after them. False
// when the room between the rows that stay is too small for them; nothing
// is then written.
template <typename TextOf>
bool fillGap(RowWriter& writer, std::optional<std::int64_t> low, std::optional<std::int64_t> high,
             const std::vector<std::int64_t>& gone, const std::vector<std::size_t>& came, const TextOf& textOf,
             std::vector<std::int64_t>& seqs)
{
    const std::size_t paired = std::min(gone.size(), came.size());
    const std::size_t extra = came.size() - paired;
    if (paired > 0)
        low = gone[paired - 1];
    if (extra > 0 && low && high && std::uint64_t(*high - *low - 1) < extra)
        return false;
    for (std::size_t j = 0; j < paired; ++j) {
        writer.updated(gone[j], textOf(came[j]));
        seqs[came[j]] = gone[j];
    }
    for (std::size_t j = paired; j < gone.size(); ++j)
        writer.deleted(gone[j]);
    for (std::size_t t = 0; t < extra; ++t) {
        std::int64_t seq = 0;
        if (low && high)
            seq = *low + (*high - *low) / std::int64_t(extra + 1) * std::int64_t(t + 1);
        else if (low)
            seq = *low + ListRows::kGap * std::int64_t(t + 1);
        else if (high)
            seq = *high - ListRows::kGap * std::int64_t(extra - t);
        else
            seq = ListRows::kGap * std::int64_t(t + 1);
        const std::size_t index = came[paired + t];
        writer.inserted(seq, textOf(index));
        seqs[index] = seq;
    }
    return true;
}

// The key's row in kv_blobs as a list kept by record. Written anew like
// any other value, so that what tells a write of it (its time and place)
// moves on; a list moved to rows as it was keeps both.
void markKept(sqlite3* db, const std::string& key, const std::string& at, bool moved = false)
{
    if (moved) {
        SqliteStatement(db, "UPDATE kv_blobs SET data = '', rows = 1 WHERE key = ?1").bind(1, key).run();
        return;
    }
    SqliteStatement(db, "INSERT OR REPLACE INTO kv_blobs (key, data, updated_at, rows) VALUES (?1, '', ?2, 1)")
        .bind(1, key)
        .bind(2, at)
        .run();
}

// Every record written afresh, numbered from the start.
template <typename TextOf>
std::vector<std::int64_t> renumbered(sqlite3* db, const std::string& key, std::size_t count, const TextOf& textOf)
{
    ListRows::clear(db, key);
    RowWriter writer(db, key);
    std::vector<std::int64_t> seqs(count);
    for (std::size_t i = 0; i < count; ++i) {
        seqs[i] = ListRows::kGap * std::int64_t(i + 1);
        writer.inserted(seqs[i], textOf(i));
    }
    return seqs;
}

// The length of the text of a row of kv_blobs, told without reading it;
// -1 for a value that is no text.
std::int64_t textBytes(sqlite3* db, std::int64_t rowid)
{
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "kv_blobs", "data", rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return -1;
    }
    const int bytes = sqlite3_blob_bytes(blob);
    sqlite3_blob_close(blob);
    return bytes;
}

// The keys of a store's lists still kept as one text that carries something.
std::vector<std::string> keysToMove(sqlite3* db)
{
    std::vector<std::string> keys;
    SqliteStatement query(db, "SELECT key, rowid FROM kv_blobs WHERE rows IS NULL");
    while (query.step()) {
        std::string key = query.text(0);
        if (ListRows::eligible(db, key) && textBytes(db, query.integer(1)) > 2)
            keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace

void ListRows::setEnabled(bool on)
{
    rowsOn.store(on);
}

bool ListRows::enabled()
{
    return rowsOn.load();
}

void ListRows::prepare(sqlite3* db)
{
    sqliteExec(db, "CREATE TABLE IF NOT EXISTS kv_rows (key TEXT NOT NULL, seq INTEGER NOT NULL, data TEXT NOT NULL, "
                   "PRIMARY KEY (key, seq)) WITHOUT ROWID");
    if (!hasColumn(db, "kv_blobs", "rows"))
        sqliteExec(db, "ALTER TABLE kv_blobs ADD COLUMN rows INTEGER");
}

void ListRows::opened(sqlite3* db, const std::string& storeName)
{
    const std::lock_guard lock(storesMutex);
    storeNames()[db] = storeName;
}

void ListRows::closed(sqlite3* db)
{
    {
        const std::lock_guard lock(storesMutex);
        storeNames().erase(db);
    }
    const std::lock_guard lock(lengthsMutex);
    std::erase_if(lastLengths(), [db](const auto& known) { return known.first.first == db; });
}

bool ListRows::eligible(sqlite3* db, const std::string& key)
{
    if (!enabled())
        return false;
    std::string name;
    {
        const std::lock_guard lock(storesMutex);
        const auto it = storeNames().find(db);
        if (it == storeNames().end())
            return false;
        name = it->second;
    }
    return StoreKeys::kindOf(name, key) == StoreKeys::Kind::Records;
}

std::optional<std::vector<std::string_view>> ListRows::cut(std::string_view text)
{
    if (text.size() < 4 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    const auto elements = listElements(text, kMaxJsonDepth);
    if (!elements || elements->empty())
        return std::nullopt;
    std::vector<std::string_view> records;
    records.reserve(elements->size());
    std::size_t expected = 1;
    for (const auto& [begin, end] : *elements) {
        // Each record right after the '[' or ',' before it, with no blank
        // around it: the text is the records joined exactly.
        if (begin != expected || end <= begin || end >= text.size())
            return std::nullopt;
        if (text[begin] != '{' || text[end - 1] != '}' || (text[end] != ',' && text[end] != ']'))
            return std::nullopt;
        records.push_back(text.substr(begin, end - begin));
        expected = end + 1;
    }
    if (expected != text.size())
        return std::nullopt;
    return records;
}

bool ListRows::isKept(sqlite3* db, const std::string& key)
{
    SqliteStatement query(db, "SELECT rowid FROM kv_blobs WHERE key = ?1 AND rows IS NOT NULL");
    query.bind(1, key);
    // Kept by record while its own text is empty: a text written over it by
    // hand reads as that text.
    return query.step() && textBytes(db, query.integer(0)) == 0;
}

namespace {

// The list's text as kept by record, a part at a time: its brackets, the
// commas between its records and each record's text.
void walkRows(sqlite3* db, const std::string& key, const std::function<void(std::string_view)>& take,
              std::vector<std::int64_t>* seqs)
{
    take("[");
    SqliteStatement rows(db, "SELECT data, seq FROM kv_rows WHERE key = ?1 ORDER BY seq");
    rows.bind(1, key);
    bool first = true;
    while (rows.step()) {
        if (!first)
            take(",");
        first = false;
        take(rows.view(0));
        if (seqs)
            seqs->push_back(rows.integer(1));
    }
    take("]");
}

}  // namespace

std::optional<std::string> ListRows::assemble(sqlite3* db, const std::string& key, std::vector<std::int64_t>* seqs)
{
    std::string text;
    {
        const std::lock_guard lock(lengthsMutex);
        if (const auto last = lastLengths().find({db, key}); last != lastLengths().end())
            text.reserve(last->second + last->second / 64 + 4096);
    }
    walkRows(
        db, key,
        [&text](std::string_view part) {
            // Doubled as it grows: a long list is copied a few times at most.
            if (text.size() + part.size() > text.capacity())
                text.reserve(std::max<std::size_t>(2 * text.capacity(), text.size() + part.size()));
            text.append(part);
        },
        seqs);
    noteLength(db, key, text.size());
    return text;
}

void ListRows::walk(sqlite3* db, const std::string& key, const std::function<void(std::string_view)>& take)
{
    walkRows(db, key, take, nullptr);
}

RowTexts ListRows::texts(sqlite3* db, const std::string& key, std::vector<std::int64_t>* seqs)
{
    RowTexts texts;
    SqliteStatement rows(db, "SELECT data, seq FROM kv_rows WHERE key = ?1 ORDER BY seq");
    rows.bind(1, key);
    while (rows.step()) {
        texts.add(rows.view(0));
        if (seqs)
            seqs->push_back(rows.integer(1));
    }
    noteLength(db, key, texts.bytes() + texts.size() + 1);
    return texts;
}

std::vector<std::int64_t> ListRows::seqsOf(sqlite3* db, const std::string& key,
                                           const std::function<void(std::string_view)>& each)
{
    std::vector<std::int64_t> seqs;
    SqliteStatement rows(db, each ? "SELECT seq, data FROM kv_rows WHERE key = ?1 ORDER BY seq"
                                  : "SELECT seq FROM kv_rows WHERE key = ?1 ORDER BY seq");
    rows.bind(1, key);
    std::size_t length = 1;  // '[' + each record and the ',' or ']' after it
    while (rows.step()) {
        seqs.push_back(rows.integer(0));
        if (each) {
            const std::string_view text = rows.view(1);
            length += text.size() + 1;
            each(text);
        }
    }
    if (each)
        noteLength(db, key, length);
    return seqs;
}

std::vector<std::int64_t> ListRows::writeWhole(sqlite3* db, const std::string& key,
                                               const std::vector<std::string_view>& records, const std::string& at,
                                               bool moved, const Held* held)
{
    const auto textOf = [&records](std::size_t i) { return records[i]; };
    std::vector<std::int64_t> seqs;
    if (!isKept(db, key)) {
        seqs = renumbered(db, key, records.size(), textOf);
    } else {
        // Only what differs between the same start and the same end: a list
        // of megabytes, most often the same but for a few records. The rows
        // are compared as the writer read them, else where the store reads
        // them, from the start and then from the end, never copied out.
        const std::size_t n = records.size();
        std::size_t start = 0;
        std::size_t end = 0;
        std::vector<std::int64_t> heldSeqs;
        std::optional<std::vector<std::string_view>> heldCut;
        const std::vector<std::string_view>* heldRecords = nullptr;
        if (held && !held->seqs.empty()) {
            if (held->records)
                heldRecords = held->records;
            else if ((heldCut = cut(held->text)))
                heldRecords = &*heldCut;
        }
        if (heldRecords && heldRecords->size() == held->seqs.size()) {
            heldSeqs = held->seqs;
            const std::size_t m = heldSeqs.size();
            while (start < n && start < m && records[start] == (*heldRecords)[start])
                ++start;
            while (end < n - start && end < m - start && records[n - 1 - end] == (*heldRecords)[m - 1 - end])
                ++end;
        } else {
            bool same = true;
            heldSeqs = seqsOf(db, key, [&](std::string_view text) {
                if (same && start < n && records[start] == text)
                    ++start;
                else
                    same = false;
            });
            const std::size_t m = heldSeqs.size();
            SqliteStatement fromEnd(db, "SELECT data FROM kv_rows WHERE key = ?1 ORDER BY seq DESC");
            fromEnd.bind(1, key);
            while (end < n - start && end < m - start && fromEnd.step() && records[n - 1 - end] == fromEnd.view(0))
                ++end;
        }
        const std::size_t m = heldSeqs.size();
        seqs.assign(n, 0);
        for (std::size_t i = 0; i < start; ++i)
            seqs[i] = heldSeqs[i];
        for (std::size_t i = 0; i < end; ++i)
            seqs[n - 1 - i] = heldSeqs[m - 1 - i];
        const std::vector<std::int64_t> gone(heldSeqs.begin() + std::ptrdiff_t(start),
                                             heldSeqs.end() - std::ptrdiff_t(end));
        std::vector<std::size_t> came;
        for (std::size_t i = start; i < n - end; ++i)
            came.push_back(i);
        RowWriter writer(db, key);
        const auto low = start > 0 ? std::optional<std::int64_t>(heldSeqs[start - 1]) : std::nullopt;
        const auto high = end > 0 ? std::optional<std::int64_t>(heldSeqs[m - end]) : std::nullopt;
        if (!fillGap(writer, low, high, gone, came, textOf, seqs))
            seqs = renumbered(db, key, n, textOf);
    }
    markKept(db, key, at, moved);
    return seqs;
}

void ListRows::clear(sqlite3* db, const std::string& key)
{
    SqliteStatement(db, "DELETE FROM kv_rows WHERE key = ?1").bind(1, key).run();
}

void ListRows::clearAll(sqlite3* db)
{
    sqliteExec(db, "DELETE FROM kv_rows");
}

std::vector<std::int64_t> ListRows::placesIn(const RecordSnapshot& before, const RecordSnapshot& after)
{
    const std::size_t m = before.size();
    const std::size_t n = after.size();
    // Each record of `after` is looked for at or past the last one found,
    // so that the rows that stay keep their order: first the next one
    // along, then anywhere further (a record removed before it).
    std::unordered_map<const void*, std::size_t> placeOf;
    bool placesMade = false;
    std::vector<std::int64_t> from(n, -1);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n && k < m; ++i) {
        const Record& record = after.at(i);
        if (record.sharesNodeWith(before.at(k))) {
            from[i] = std::int64_t(k++);
            continue;
        }
        // A record removed, added or changed among records that stay, told
        // by its neighbours.
        if (k + 1 < m && record.sharesNodeWith(before.at(k + 1))) {
            ++k;
            from[i] = std::int64_t(k++);
            continue;
        }
        if (i + 1 < n && after.at(i + 1).sharesNodeWith(before.at(k)))
            continue;
        if (i + 1 < n && k + 1 < m && after.at(i + 1).sharesNodeWith(before.at(k + 1))) {
            if (Json::same(record, before.at(k)) || record.dump() == before.at(k).dump())
                from[i] = std::int64_t(k);
            ++k;
            continue;
        }
        if (!placesMade) {
            placeOf.reserve(m);
            for (std::size_t j = 0; j < m; ++j) {
                if (const void* node = before.at(j).node())
                    placeOf.emplace(node, j);
            }
            placesMade = true;
        }
        const void* node = record.node();
        const auto found = node ? placeOf.find(node) : placeOf.end();
        if (found != placeOf.end() && found->second >= k) {
            k = found->second;
            from[i] = std::int64_t(k++);
        } else if (Json::same(record, before.at(k)) || record.dump() == before.at(k).dump()) {
            // The same record read again: its text is what its row holds.
            from[i] = std::int64_t(k++);
        }
    }
    return from;
}

std::vector<std::int64_t> ListRows::writeChanges(sqlite3* db, const std::string& key, const RecordSnapshot& before,
                                                 const std::vector<std::int64_t>& seqs, const RecordSnapshot& after,
                                                 const std::vector<std::int64_t>& from, const std::string& at)
{
    const std::size_t m = before.size();
    const std::size_t n = after.size();
    std::vector<std::int64_t> out(n, 0);
    // The texts of the records written, made once each.
    std::unordered_map<std::size_t, std::string> texts;
    const auto textOf = [&](std::size_t i) -> std::string_view {
        auto [it, made] = texts.try_emplace(i);
        if (made)
            it->second = after.at(i).dump();
        return it->second;
    };
    RowWriter writer(db, key);
    std::optional<std::int64_t> low;
    std::size_t nextOld = 0;
    std::vector<std::size_t> came;
    const auto gap = [&](std::size_t untilOld, std::optional<std::int64_t> high) {
        std::vector<std::int64_t> gone(seqs.begin() + std::ptrdiff_t(nextOld), seqs.begin() + std::ptrdiff_t(untilOld));
        const bool fitted = fillGap(writer, low, high, gone, came, textOf, out);
        came.clear();
        return fitted;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (from[i] < 0) {
            came.push_back(i);
            continue;
        }
        const auto old = std::size_t(from[i]);
        if ((!came.empty() || old > nextOld) && !gap(old, seqs[old])) {
            out = renumbered(db, key, n, textOf);
            markKept(db, key, at);
            return out;
        }
        out[i] = seqs[old];
        low = seqs[old];
        nextOld = old + 1;
    }
    if ((!came.empty() || nextOld < m) && !gap(m, std::nullopt)) {
        out = renumbered(db, key, n, textOf);
    }
    markKept(db, key, at);
    return out;
}

int ListRows::toMove(sqlite3* db)
{
    return int(keysToMove(db).size());
}

void ListRows::moveStore(sqlite3* db, const std::function<void(const std::string&, int, int)>& told)
{
    const std::vector<std::string> keys = keysToMove(db);
    const int total = int(keys.size());
    for (int done = 0; done < total; ++done) {
        const std::string& key = keys[std::size_t(done)];
        if (told)
            told(key, done, total);
        SqliteTransaction transaction(db);
        std::string at;
        std::string text;
        {
            SqliteStatement row(db, "SELECT data, updated_at FROM kv_blobs WHERE key = ?1 AND rows IS NULL");
            row.bind(1, key);
            if (!row.step())
                continue;
            text = std::string(row.view(0));
            at = row.text(1);
        }
        const auto records = cut(text);
        if (!records)
            continue;  // not a list of maps written as one: it stays a text
        writeWhole(db, key, *records, at, /*moved=*/true);
        transaction.commit();
    }
    if (told && total > 0)
        told(std::string(), total, total);
}

ListRows::Written ListRows::written()
{
    return {rowsInserted.load(), rowsUpdated.load(), rowsDeleted.load()};
}

}  // namespace ledgio
