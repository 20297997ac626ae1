#pragma once

#include "core/json.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgio {

// What reading and writing long lists share: a list's text is cut at its
// elements, which are read on several threads.

// The offset of the first byte from `at` on that is not a JSON blank.
std::size_t jsonSkipBlanks(std::string_view text, std::size_t at);
// The offset just past the JSON text (string) whose quote is at `at`,
// escapes skipped; npos when it does not close.
std::size_t jsonPastText(std::string_view text, std::size_t at);
// The offset of the quote that closes a JSON text in `bytes`, which begin
// inside it (`escaped`: after an escape), or npos when it does not close in
// them; `escaped` then tells whether the byte after them is escaped.
std::size_t jsonTextCloseIn(std::string_view bytes, bool& escaped);
// How many escapes `bytes` hold, the first of them not escaped: the
// backslashes that begin one.
std::size_t jsonEscapesIn(std::string_view bytes);
// Appends what the inside of a text reads as to `into`, when it holds only
// plain bytes, whole UTF-8 sequences and the two-byte escapes; false
// otherwise, `into` then holding what it held and more.
bool appendPlainJsonInside(std::string& into, std::string_view inside);

// The [begin, end) offsets of one element of a list's text, blanks around
// it included.
using ListElement = std::pair<std::size_t, std::size_t>;

// The offsets of each element of a text that is one list nesting no deeper
// than `limit`; nothing for any other text, which is left to parseJson to
// judge. A long text is cut in stretches on several threads;
// `stretchBytes`, when given, cuts any text so, in stretches of that size.
std::optional<std::vector<ListElement>> listElements(std::string_view text, int limit, std::size_t stretchBytes = 0);

// One element of a list's text read alone, as the plain reader reads it
// within the whole list: a discarded value when the list would not read
// because of it (not one value, a byte the reader refuses outside a text, or
// nesting deeper than kMaxJsonDepth with the list's own level).
Json readListElement(std::string_view element);

// How many elements follow each other in one run of readListAsCut (the last
// run of a list may hold fewer).
constexpr std::size_t kListRun = 256;

// Consecutive elements of a list's text: the `index`th run, from the element
// numbered `first`.
struct ListRun
{
    std::size_t index;
    std::size_t first;
    const ListElement* elements;
    std::size_t count;
};

// Reads a list's elements while its text is being cut: this thread cuts it
// as listElements does while other threads call `read` on each run of
// elements cut so far (none before `fewest` are cut), and joins them once it
// has cut the whole text; it waits for every run to be read. Runs are read
// in any order, each once. The number of elements; nothing when the text is
// not one listElements cuts, has fewer than `fewest` elements, or a read
// answered false (runs may have been read by then). The first exception
// thrown by a read stops the others and is thrown again here. Readers that
// make values about as large as the text (`making`) first make room for
// them in their heaps; a glance that makes little does not.
std::optional<std::size_t> readListAsCut(std::string_view text, int limit, std::size_t fewest,
                                         const std::function<bool(const ListRun&)>& read, bool making = true);

// What the readers of readListAsCut made of each run, put back in the order
// of the runs.
template <typename T>
class RunResults
{
public:
    void put(std::size_t run, std::vector<T> made)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_runs.size() <= run)
            m_runs.resize(run + 1);
        m_runs[run] = std::move(made);
    }
    // Every run's values, in order; the runs are let go.
    std::vector<T> joined(std::size_t count)
    {
        std::vector<T> all;
        all.reserve(count);
        for (std::vector<T>& run : m_runs) {
            for (T& value : run)
                all.push_back(std::move(value));
            std::vector<T>().swap(run);
        }
        return all;
    }

private:
    std::mutex m_lock;
    std::vector<std::vector<T>> m_runs;
};

// A list of at least `fewest` elements read element by element on several
// threads: the same value the plain reader gives, or nothing when the text is
// not one listElements cuts or an element does not read. parseJson reads long
// texts with it.
std::optional<Json> parseListElements(std::string_view text, std::size_t fewest);

// The members named in `names` of one element of a list's text (as cut by
// readListAsCut) that is a map, each read in full, the others passed over
// without being read: a glance at a few members of every record of a long
// list costs a fraction of reading the list. A name given twice gives its
// last value, as the plain reader does. Nothing when the element is not a
// map as far as the glance can tell, or a member named does not read; the
// members passed over are only checked as far as finding where they end.
std::optional<Json> glanceMembers(std::string_view element, const std::vector<std::string_view>& names);

// Runs `work(part)` for parts 0..parts-1 on as many threads as there are
// cores but one (left to the interface), this one included, and waits for
// all of them. The first exception
// thrown by any part stops the parts not yet begun and is thrown again here.
// Parts that make values of about `making` bytes in all first make room for
// them in their threads' heaps, as the readers of readListAsCut do.
void inParts(std::size_t parts, const std::function<void(std::size_t)>& work, std::size_t making = 0);

// The compact text of a list of `count` values, as dumpJson writes it; a
// long list is written on several threads.
std::string dumpList(const Json* elements, std::size_t count);

}  // namespace ledgio
