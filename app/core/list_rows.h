#pragma once

#include "core/record_snapshot.h"
#include "core/row_texts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace ledgio {

// What a reader of a stored list is given: the value's text, or, for a list
// kept by record, its records' texts.
struct StoredTexts
{
    std::string text;
    std::shared_ptr<RowTexts> rows;  // set for a list kept by record; `text` is then empty
};

// A long list of records kept one row per record (table kv_rows), so that a
// save writes the records that changed instead of the whole list. The key's
// row in kv_blobs stays, with its time, an empty text and `rows` set; the
// list's text is made again from its rows whenever somebody reads it, byte
// for byte the text that was written: '[' + each record's text joined by ','
// + ']'. Every function runs on the store's worker, inside the caller's
// transaction where it writes.
class ListRows
{
public:
    // Whether lists are kept by record. Off, every list is written as one
    // text, as before; lists already kept by record read as they are.
    static void setEnabled(bool on);
    static bool enabled();

    // Makes the table of rows and the marker column when missing.
    static void prepare(sqlite3* db);
    // The connection of the store of that name: which of its keys are kept
    // by record follows from it. A connection not opened so (a copy being
    // made) keeps every key as text.
    static void opened(sqlite3* db, const std::string& storeName);
    static void closed(sqlite3* db);
    // Whether a key of that connection's store is a list kept by record
    // once its text reads as one (joined by record, and rows are on).
    static bool eligible(sqlite3* db, const std::string& key);

    // The texts of a list's records as `text` holds them: nothing unless the
    // text is exactly '[' + at least one map's text joined by ',' + ']', the
    // only texts whose rows give them back byte for byte.
    static std::optional<std::vector<std::string_view>> cut(std::string_view text);

    // Whether the key's list is kept by record now.
    static bool isKept(sqlite3* db, const std::string& key);
    // The list's text made from its rows; nothing when it is not kept by record.
    // With `seqs`, the seqs of its rows in order too.
    static std::optional<std::string> assemble(sqlite3* db, const std::string& key,
                                               std::vector<std::int64_t>* seqs = nullptr);
    // Hands on the list's text as assemble makes it, a part at a time
    // (brackets, commas and each record's text), holding none of it.
    static void walk(sqlite3* db, const std::string& key, const std::function<void(std::string_view)>& take);
    // The texts of the list's records, read from its rows without joining
    // them; with `seqs`, the seqs of its rows in order too.
    static RowTexts texts(sqlite3* db, const std::string& key, std::vector<std::int64_t>* seqs = nullptr);
    // The list's rows in order: their seqs, and through `each` their texts.
    static std::vector<std::int64_t> seqsOf(sqlite3* db, const std::string& key,
                                            const std::function<void(std::string_view)>& each = {});

    // What a list's rows hold, read in the writer's transaction: the texts
    // of their records and their seqs, in order.
    struct Held
    {
        std::string_view text;  // the list's text as assemble made it
        const std::vector<std::int64_t>& seqs;
        const std::vector<std::string_view>* records = nullptr;  // its records' texts, when cut already
    };

    // Writes a whole list by record with the time `at`: rows that hold the
    // same text at the same place (a same start and a same end) are left as
    // they are. `moved`: the list is the text the key holds, moved to rows,
    // and its row in kv_blobs keeps its time and place. `held`, when given,
    // is what the rows hold now, compared instead of reading them again.
    // Gives the seqs of the records, in order.
    static std::vector<std::int64_t> writeWhole(sqlite3* db, const std::string& key,
                                                const std::vector<std::string_view>& records, const std::string& at,
                                                bool moved = false, const Held* held = nullptr);
    // Drops the rows of one key, or of every key.
    static void clear(sqlite3* db, const std::string& key);
    static void clearAll(sqlite3* db);

    // Where each record of `after` stands in `before`, or -1 for a record
    // new or changed: records are compared by identity first, then by their
    // text, and the records found keep their order.
    static std::vector<std::int64_t> placesIn(const RecordSnapshot& before, const RecordSnapshot& after);
    // Writes what changed between `before` (the list its rows hold, with
    // their seqs) and `after`, whose records stand in `before` at `from`
    // (see placesIn): a record added is inserted between its neighbours, one
    // changed is updated, one removed deleted; the key's time becomes `at`.
    // Gives the seqs of `after`'s records.
    static std::vector<std::int64_t> writeChanges(sqlite3* db, const std::string& key, const RecordSnapshot& before,
                                                  const std::vector<std::int64_t>& seqs, const RecordSnapshot& after,
                                                  const std::vector<std::int64_t>& from, const std::string& at);

    // Moves to rows every list of the store still kept as one text, each
    // list in a transaction of its own: a move cut short leaves each list
    // either as its text or wholly in rows, and the next opening goes on.
    // `told(key, done, total)` before each list and once all are done.
    static void moveStore(sqlite3* db, const std::function<void(const std::string&, int, int)>& told = {});
    // How many lists of the store are still kept as one text and would be moved.
    static int toMove(sqlite3* db);

    // How many rows the writes of this process inserted, updated and deleted
    // (for tests and benchmarks).
    struct Written
    {
        std::int64_t inserted = 0;
        std::int64_t updated = 0;
        std::int64_t deleted = 0;
    };
    static Written written();

    // The room left between two rows' seqs when a list is numbered afresh.
    static constexpr std::int64_t kGap = std::int64_t(1) << 20;
};

}  // namespace ledgio
