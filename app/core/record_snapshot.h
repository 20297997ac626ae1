#pragma once

#include "core/json.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ledgio {

// A frozen copy of a record list, taken on the interface thread and written
// out on the store's worker. A list of tens of thousands of records is far
// too slow to copy between two frames, so a snapshot shares every record that
// is exactly the same as in the snapshot taken before it and copies only the
// records that are new or changed. Snapshots never change once taken and may
// be read from any thread.
class RecordSnapshot
{
public:
    RecordSnapshot();

    // A copy of every record; for a list that has no earlier snapshot. Slow
    // on a long list: take it off the interface thread.
    static RecordSnapshot copyOf(const RecordList& list);

    // The list as it stands now, sharing what it can with `previous`. A
    // record is shared only when it is exactly the same: same members in the
    // same order, integers still integers and reals still reals.
    static RecordSnapshot take(const RecordList& live, const RecordSnapshot& previous);

    // The same snapshot with the records at the given positions replaced.
    RecordSnapshot with(std::vector<std::pair<std::size_t, Record>> replacements) const;

    std::size_t size() const { return m_records->size(); }
    bool empty() const { return m_records->empty(); }
    const Record& at(std::size_t index) const { return *(*m_records)[index]; }
    // How many records this snapshot shares with `other`.
    std::size_t sharedWith(const RecordSnapshot& other) const;

    // The list's compact JSON text, exactly as dumpJson gives it for the list.
    std::string dump() const;

    // Exact sameness of two JSON values, as described for take().
    static bool same(const Json& a, const Json& b);

private:
    using Records = std::vector<std::shared_ptr<const Record>>;
    explicit RecordSnapshot(std::shared_ptr<const Records> records);

    std::shared_ptr<const Records> m_records;
};

}  // namespace ledgio
