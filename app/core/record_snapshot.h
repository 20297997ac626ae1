#pragma once

#include "core/json.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace ledgio {

class RowTexts;

// A frozen copy of a record list, taken on the interface thread and written
// out on the store's worker. It shares every record's nodes with the live
// list (Json::share()), so taking one costs a counter per record; a record
// the interface changes afterwards is copied first, leaving the snapshot as
// it was. Snapshots never change once taken and may be read from any thread.
class RecordSnapshot
{
public:
    RecordSnapshot();

    // A copy of every record. `asStored` tells that the list is exactly what
    // its stored text reads as, so that writing it again can be skipped.
    static RecordSnapshot copyOf(const RecordList& list, bool asStored = false);

    // The list as it stands now. What take() finds changed against the
    // previous snapshot: a record is unchanged only when it is exactly the
    // same (same members in the same order, integers still integers and
    // reals still reals).
    static RecordSnapshot take(const RecordList& live, const RecordSnapshot& previous);
    struct Changes
    {
        std::vector<std::size_t> came;  // positions in the live list of records new or changed
        std::vector<std::size_t> gone;  // positions in the previous snapshot of records no longer in the list as they were
    };
    static RecordSnapshot take(const RecordList& live, const RecordSnapshot& previous, Changes* changes);

    // The same snapshot with the records at the given positions replaced.
    RecordSnapshot with(std::vector<std::pair<std::size_t, Record>> replacements) const;

    std::size_t size() const { return m_records->size(); }
    bool empty() const { return m_records->empty(); }
    // The record at `index`.
    const Record& at(std::size_t index) const { return (*m_records)[index]; }
    // Whether the records are still exactly those read from the stored text.
    bool asStored() const { return m_asStored; }

    // A long list read from its stored text on several threads: its
    // records, and the snapshot of them. Nothing when the text is short or
    // not a list of maps as parseJson reads it; read it with parseJson then.
    static std::optional<std::pair<RecordList, RecordSnapshot>> readList(std::string_view text);
    // The same for a text the caller reads no more: the room of what has been
    // decoded is given back to the system as the decoding goes, so that the
    // text and its records are never held whole together. `spent` tells
    // whether the text was touched so: it is then no longer whole, also when
    // nothing is answered (the text was not a list of maps). With
    // `mayGiveBack`, nothing is given back before it turns true: another
    // reader of the text reads it meanwhile.
    static std::optional<std::pair<RecordList, RecordSnapshot>> readSpentList(
        std::string& text, bool& spent, const std::atomic<bool>* mayGiveBack = nullptr);
    // What readList does past its check of the text's length, for a list of
    // at least `fewest` records; with `spend`, the room of `text` (which
    // starts at `spend`) is given back as it is decoded, and `spent` tells
    // whether any was.
    static std::optional<std::pair<RecordList, RecordSnapshot>> readElements(std::string_view text,
                                                                             std::size_t fewest = 1,
                                                                             char* spend = nullptr,
                                                                             bool* spent = nullptr,
                                                                             const std::atomic<bool>* mayGiveBack = nullptr);
    // A list read from its records' texts (a list kept by record), on
    // several threads when long: its records, and the snapshot of them.
    // Each text's room is let go as it is read. Nothing when a text does not
    // read as a map, as the list's whole text would not.
    static std::optional<std::pair<RecordList, RecordSnapshot>> readRows(RowTexts& rows);
    // How many records this snapshot shares with `other`.
    std::size_t sharedWith(const RecordSnapshot& other) const;

    // The list's JSON text, as dumpJson writes it; a long list is written
    // on several threads.
    std::string dump() const;

    // Exact sameness of two JSON values, as described for take().
    static bool same(const Json& a, const Json& b) { return Json::same(a, b); }

private:
    using Records = std::vector<Record>;
    RecordSnapshot(std::shared_ptr<const Records> records, bool asStored);

    std::shared_ptr<const Records> m_records;
    bool m_asStored = false;
};

}  // namespace ledgio
