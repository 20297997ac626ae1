#pragma once

#include "core/json.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace ledgio {

// A frozen copy of a record list, taken on the interface thread and written
// out on the store's worker. Each record is kept as its compact JSON text
// with a digest of its value, not as a second tree: the text is a fraction
// of the tree's size and is written as it stands. A list of tens of
// thousands of records is far too slow to copy between two frames, so a
// snapshot shares every record whose digest is the same as in the snapshot
// taken before it and writes out only the records that are new or changed.
// Snapshots never change once taken and may be read from any thread.
class RecordSnapshot
{
public:
    RecordSnapshot();

    // A copy of every record; for a list that has no earlier snapshot. Slow
    // on a long list: take it off the interface thread.
    static RecordSnapshot copyOf(const RecordList& list);

    // The list as it stands now, sharing what it can with `previous`. A
    // record is shared only when it is exactly the same: same members in the
    // same order, integers still integers and reals still reals (told by a
    // 128-bit digest of all of that).
    static RecordSnapshot take(const RecordList& live, const RecordSnapshot& previous);
    // What take() found changed against the previous snapshot.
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
    // The record at `index`, read back from its text.
    Record at(std::size_t index) const;
    // The JSON text of the record at `index`.
    std::string_view textAt(std::size_t index) const { return (*m_records)[index]->text; }

    // A long list read from its stored text on several threads: its
    // records, and the snapshot of them that keeps each record's text as it
    // was stored. Nothing when the text is short or not a list of maps as
    // parseJson reads it; read it with parseJson then.
    static std::optional<std::pair<RecordList, RecordSnapshot>> readList(std::shared_ptr<const std::string> text);
    // How many records this snapshot shares with `other`.
    std::size_t sharedWith(const RecordSnapshot& other) const;

    // The list's JSON text: records joined by commas, each as dumpJson writes
    // it or, for a record unchanged since readList() read it, as it was
    // stored (the same text when the list was stored by this program).
    std::string dump() const;

    // Exact sameness of two JSON values, as described for take().
    static bool same(const Json& a, const Json& b);

    // A digest of a value that tells apart what same() tells apart.
    struct Digest
    {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        bool operator==(const Digest&) const = default;
    };
    static Digest digestOf(const Json& value);

private:
    // A record's text: its own, or a part of the list's stored text.
    struct Frozen
    {
        Frozen(std::string ownText, const Digest& digestOfValue);
        Frozen(std::shared_ptr<const std::string> storedText, std::string_view part, const Digest& digestOfValue);
        Frozen(const Frozen&) = delete;
        Frozen& operator=(const Frozen&) = delete;

        std::string own;
        std::shared_ptr<const std::string> stored;
        std::string_view text;
        Digest digest;
    };
    using Records = std::vector<std::shared_ptr<const Frozen>>;
    static std::shared_ptr<const Frozen> freeze(const Record& record, const Digest& digest);
    explicit RecordSnapshot(std::shared_ptr<const Records> records);

    std::shared_ptr<const Records> m_records;
};

}  // namespace ledgio
