#include "core/record_snapshot.h"

#include "core/json_list_text.h"
#include "core/row_texts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ledgio {

namespace {

// Below this many records one thread compares them in well under a frame.
constexpr std::size_t kChunk = 4096;
// A stored text shorter than this is read in a few milliseconds.
constexpr std::size_t kLongText = std::size_t(1) << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Runs `work(i)` for every i below `count`; a long list is shared out
// between threads, and the caller waits for all of them.
template <typename Work>
void inChunks(std::size_t count, const Work& work)
{
    if (count <= 2 * kChunk) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    // Short runs: a thread the system leaves waiting holds up the others
    // for one run only.
    constexpr std::size_t kRun = 512;
    inParts((count + kRun - 1) / kRun, [&](std::size_t chunk) {
        const std::size_t end = std::min(count, (chunk + 1) * kRun);
        for (std::size_t i = chunk * kRun; i < end; ++i)
            work(i);
    });
}

}  // namespace

RecordSnapshot::RecordSnapshot()
    : m_records(std::make_shared<const Records>())
{
}

RecordSnapshot::RecordSnapshot(std::shared_ptr<const Records> records, bool asStored)
    : m_records(std::move(records)),
      m_asStored(asStored)
{
}

RecordSnapshot RecordSnapshot::copyOf(const RecordList& list, bool asStored)
{
    return RecordSnapshot(std::make_shared<Records>(sharedCopy(list)), asStored);
}

RecordSnapshot RecordSnapshot::take(const RecordList& live, const RecordSnapshot& previous)
{
    return take(live, previous, nullptr);
}

RecordSnapshot RecordSnapshot::take(const RecordList& live, const RecordSnapshot& previous, Changes* changes)
{
    const Records& before = *previous.m_records;
    const auto n = static_cast<std::int64_t>(live.size());
    const auto m = static_cast<std::int64_t>(before.size());
    // Records added or removed at the top shift everything after them by the
    // difference in length; an edit in place shifts nothing. Each record is
    // looked for at those places and next to them, so finding it needs no
    // state from the records before it and the list can be split up.
    const std::int64_t shift = m - n;
    const std::int64_t guesses[] = {shift, 0, -1, 1};
    auto records = std::make_shared<Records>(live.size());
    std::vector<std::atomic<bool>> kept(changes ? before.size() : 0);
    std::vector<char> fresh(live.size(), 0);
    // With changes asked for, each earlier record stands for one record of
    // the list: a copy of it made meanwhile counts as new.
    const auto claim = [&](std::int64_t k) {
        return !changes || !kept[std::size_t(k)].exchange(true, std::memory_order_relaxed);
    };
    inChunks(live.size(), [&](std::size_t index) {
        const auto i = std::int64_t(index);
        const Record& record = live[index];
        // A record nobody changed still shares its node with the snapshot.
        for (std::int64_t guess : guesses) {
            const std::int64_t k = i + guess;
            if (k >= 0 && k < m && record.sharesNodeWith(before[std::size_t(k)]) && claim(k)) {
                (*records)[index] = before[std::size_t(k)].share();
                return;
            }
        }
        // A record copied for a change that left it as it was: the snapshot
        // takes the live copy, so that the earlier one can go.
        for (std::int64_t guess : guesses) {
            const std::int64_t k = i + guess;
            if (k >= 0 && k < m && Json::same(record, before[std::size_t(k)]) && claim(k)) {
                (*records)[index] = record.share();
                return;
            }
        }
        (*records)[index] = record.share();
        fresh[index] = 1;
    });
    const bool anyFresh = std::find(fresh.begin(), fresh.end(), 1) != fresh.end();
    if (changes) {
        changes->came.clear();
        changes->gone.clear();
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (fresh[i])
                changes->came.push_back(i);
        }
        for (std::size_t k = 0; k < kept.size(); ++k) {
            if (!kept[k].load(std::memory_order_relaxed))
                changes->gone.push_back(k);
        }
    }
    return RecordSnapshot(std::move(records), previous.m_asStored && !anyFresh && n == m);
}

RecordSnapshot RecordSnapshot::with(std::vector<std::pair<std::size_t, Record>> replacements) const
{
    if (replacements.empty())
        return *this;
    auto records = std::make_shared<Records>(sharedCopy(*m_records));
    for (auto& [index, record] : replacements)
        (*records)[index] = std::move(record);
    return RecordSnapshot(std::move(records), false);
}

std::optional<std::pair<RecordList, RecordSnapshot>> RecordSnapshot::readList(std::string_view whole)
{
    if (whole.size() < kLongText)
        return std::nullopt;
    return readElements(whole, 2 * kChunk);
}

std::optional<std::pair<RecordList, RecordSnapshot>> RecordSnapshot::readSpentList(
    std::string& text, bool& spent, const std::atomic<bool>* mayGiveBack)
{
    spent = false;
    if (text.size() < kLongText)
        return std::nullopt;
    return readElements(text, 2 * kChunk, text.data(), &spent, mayGiveBack);
}

namespace {

// Gives back to the system the room of a text as it is decoded, in steps of
// whole large pages: a run's room goes once it and every run before it are
// decoded. No run is decoded before the list is known to be long enough.
class SpentText
{
public:
    SpentText(char* text, bool* spent, const std::atomic<bool>* mayGiveBack)
        : m_text(text),
          m_spent(spent),
          m_mayGiveBack(mayGiveBack)
    {
    }

    // The run numbered `run`, ending before `end`, is decoded.
    void runDone(std::size_t run, std::size_t end)
    {
        if (!m_text)
            return;
        const std::lock_guard hold(m_lock);
        if (m_runs.size() <= run)
            m_runs.resize(run + 1);
        m_runs[run] = end + 1;
        std::size_t upTo = 0;  // every byte before it is decoded
        while (m_decoded < m_runs.size() && m_runs[m_decoded] != 0) {
            upTo = m_runs[m_decoded] - 1;
            ++m_decoded;
        }
        // While another reader still reads the text, nothing is given back;
        // what was decoded meanwhile goes at the next run once it is done.
        if (upTo == 0 || (m_mayGiveBack && !m_mayGiveBack->load(std::memory_order_acquire)))
            return;
        const auto from = (reinterpret_cast<std::uintptr_t>(m_text) + m_given + kStep - 1) / kStep * kStep;
        const auto to = (reinterpret_cast<std::uintptr_t>(m_text) + upTo) / kStep * kStep;
        if (to < from + kStep)
            return;
#if defined(__linux__)
        if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) {
            m_given = to - reinterpret_cast<std::uintptr_t>(m_text);
            if (m_spent)
                *m_spent = true;
        }
#endif
    }

private:
    static constexpr std::uintptr_t kStep = std::uintptr_t(2) << 20;
    char* m_text;
    std::vector<std::size_t> m_runs;  // the end + 1 of each run decoded; 0 for one not yet
    std::size_t m_decoded = 0;   // runs decoded, counted from the first
    std::size_t m_given = 0;     // bytes from the start whose room was given back, or would have been
    bool* m_spent;
    const std::atomic<bool>* m_mayGiveBack;
    std::mutex m_lock;
};

}  // namespace

std::optional<std::pair<RecordList, RecordSnapshot>> RecordSnapshot::readElements(std::string_view whole,
                                                                                  std::size_t fewest, char* spend,
                                                                                  bool* spent,
                                                                                  const std::atomic<bool>* mayGiveBack)
{
    // Sharing what records repeat pays off over many records; its table
    // costs more than a few records save.
    std::optional<Json::RepeatedValues> repeated;
    if (whole.size() >= kLongText / 16)
        repeated.emplace();
    SpentText text(spend, spent, mayGiveBack);
    RunResults<Record> lists;
    RunResults<Record> snapshots;
    // Records are decoded as the text is cut, each run of them as soon as it is.
    const std::optional<std::size_t> count = readListAsCut(whole, kMaxJsonDepth, fewest, [&](const ListRun& run) {
        std::optional<Json::SharingRepeats> sharing;
        if (repeated)
            sharing.emplace(*repeated);
        std::vector<Record> list;
        std::vector<Record> records;
        list.reserve(run.count);
        records.reserve(run.count);
        for (std::size_t i = 0; i < run.count; ++i) {
            auto [begin, end] = run.elements[i];
            while (begin < end && isBlank(whole[begin]))
                ++begin;
            while (end > begin && isBlank(whole[end - 1]))
                --end;
            Record record = Json::parse(whole.substr(begin, end - begin), nullptr, /*allow_exceptions=*/false);
            if (!record.is_object())
                return false;
            records.push_back(record.share());
            list.push_back(std::move(record));
        }
        lists.put(run.index, std::move(list));
        snapshots.put(run.index, std::move(records));
        text.runDone(run.index, run.elements[run.count - 1].second);
        return true;
    });
    if (!count)
        return std::nullopt;
    return std::make_pair(lists.joined(*count),
                          RecordSnapshot(std::make_shared<Records>(snapshots.joined(*count)), true));
}

std::optional<std::pair<RecordList, RecordSnapshot>> RecordSnapshot::readRows(RowTexts& rows)
{
    const std::size_t count = rows.size();
    std::optional<Json::RepeatedValues> repeated;
    if (rows.bytes() >= kLongText / 16)
        repeated.emplace();
    RecordList list(count);
    Records records(count);
    std::atomic<bool> readable{true};
    const auto readRun = [&](std::size_t run) {
        std::optional<Json::SharingRepeats> sharing;
        if (repeated)
            sharing.emplace(*repeated);
        const std::size_t from = run * kListRun;
        const std::size_t to = std::min(count, from + kListRun);
        for (std::size_t i = from; i < to && readable.load(std::memory_order_relaxed); ++i) {
            Record record = readListElement(rows.at(i));
            if (!record.is_object()) {
                readable.store(false, std::memory_order_relaxed);
                break;
            }
            records[i] = record.share();
            list[i] = std::move(record);
        }
        rows.letGo(from, to);
    };
    const std::size_t runs = (count + kListRun - 1) / kListRun;
    // A short list is read here: threads cost more than they save.
    if (rows.bytes() < kLongText) {
        for (std::size_t run = 0; run < runs; ++run)
            readRun(run);
    } else {
        inParts(runs, readRun, rows.bytes());
    }
    if (!readable.load())
        return std::nullopt;
    return std::make_pair(std::move(list), RecordSnapshot(std::make_shared<Records>(std::move(records)), true));
}

std::size_t RecordSnapshot::sharedWith(const RecordSnapshot& other) const
{
    std::unordered_set<const void*> theirs;
    for (const Record& record : *other.m_records)
        if (const void* node = record.node())
            theirs.insert(node);
    std::size_t count = 0;
    for (const Record& record : *m_records)
        count += record.node() ? theirs.count(record.node()) : 0;
    return count;
}

std::string RecordSnapshot::dump() const
{
    return dumpList(m_records->data(), m_records->size());
}

}  // namespace ledgio
