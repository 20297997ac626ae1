#pragma once

#include "core/list_rows.h"
#include "core/number_series.h"
#include "core/text_mark.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace ledgio {

// The rows of a store's values, as the store (LocalDb) and its ledger
// (SyncLedger) read and write them, on the stores' worker.

// The data of the row of `key` in `table` (kv_blobs or kv_synced), or
// nothing. The bytes are read from the file straight into the text given
// back, without the copy SQLite makes of a value it hands out.
std::optional<std::string> readValue(sqlite3* db, const char* table, const std::string& key);
// The text of a key: a list kept by record is made from its rows.
std::optional<std::string> readData(sqlite3* db, const std::string& key);
// The mark of the text readData reads for a key (TextMark::of it), made as
// it is read, a record or a piece at a time, without holding the text.
std::optional<TextMark> markOfData(sqlite3* db, const std::string& key);
// Writes a key's text; a list kept by record is written by record, its
// rows compared with `held` when given (what they hold now). `records`,
// when given, are the texts of the records exactly as `data` joins them.
void insertOrReplace(sqlite3* db, const std::string& key, const std::string& data, const std::string& updatedAt,
                     const ListRows::Held* held = nullptr, const std::vector<std::string_view>* records = nullptr);

// This computer's claims of a series of numbers and every other computer's.
struct HeldSeries
{
    NumberSeries::Claim mine;
    NumberSeries::Others others;
};
HeldSeries readSeries(sqlite3* db, std::string_view counter, std::string_view computer);
// The highest number a counter gave, as stored: 0 for none or for a text
// that is no number in range.
std::int64_t storedCounter(sqlite3* db, const std::string& key);

}  // namespace ledgio
