#include "core/record_snapshot.h"

#include <QtConcurrent/QtConcurrentMap>

#include <bit>
#include <cstdint>
#include <unordered_set>

namespace ledgio {

namespace {

// Below this many records one thread compares them in well under a frame.
constexpr std::size_t kChunk = 4096;

}  // namespace

RecordSnapshot::RecordSnapshot()
    : m_records(std::make_shared<const Records>())
{
}

RecordSnapshot::RecordSnapshot(std::shared_ptr<const Records> records)
    : m_records(std::move(records))
{
}

RecordSnapshot RecordSnapshot::copyOf(const RecordList& list)
{
    auto records = std::make_shared<Records>();
    records->reserve(list.size());
    for (const auto& record : list)
        records->push_back(std::make_shared<const Record>(record));
    return RecordSnapshot(std::move(records));
}

RecordSnapshot RecordSnapshot::take(const RecordList& live, const RecordSnapshot& previous)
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
    auto match = [&](std::int64_t i) {
        for (std::int64_t guess : guesses) {
            const std::int64_t k = i + guess;
            if (k >= 0 && k < m && same(live[std::size_t(i)], *before[std::size_t(k)])) {
                (*records)[std::size_t(i)] = before[std::size_t(k)];
                return;
            }
        }
        (*records)[std::size_t(i)] = std::make_shared<const Record>(live[std::size_t(i)]);
    };
    if (live.size() <= 2 * kChunk) {
        for (std::int64_t i = 0; i < n; ++i)
            match(i);
    } else {
        // The interface thread waits for this either way; sharing the
        // comparisons out keeps that wait short on a long list.
        std::vector<std::int64_t> starts((live.size() + kChunk - 1) / kChunk);
        for (std::size_t c = 0; c < starts.size(); ++c)
            starts[c] = std::int64_t(c * kChunk);
        QtConcurrent::blockingMap(starts, [&](std::int64_t start) {
            const std::int64_t end = std::min<std::int64_t>(start + std::int64_t(kChunk), n);
            for (std::int64_t i = start; i < end; ++i)
                match(i);
        });
    }
    return RecordSnapshot(std::move(records));
}

RecordSnapshot RecordSnapshot::with(std::vector<std::pair<std::size_t, Record>> replacements) const
{
    if (replacements.empty())
        return *this;
    auto records = std::make_shared<Records>(*m_records);
    for (auto& [index, record] : replacements)
        (*records)[index] = std::make_shared<const Record>(std::move(record));
    return RecordSnapshot(std::move(records));
}

std::size_t RecordSnapshot::sharedWith(const RecordSnapshot& other) const
{
    std::unordered_set<const Record*> theirs;
    for (const auto& record : *other.m_records)
        theirs.insert(record.get());
    std::size_t count = 0;
    for (const auto& record : *m_records)
        count += theirs.count(record.get());
    return count;
}

std::string RecordSnapshot::dump() const
{
    std::string text = "[";
    bool first = true;
    for (const auto& record : *m_records) {
        if (!first)
            text.push_back(',');
        first = false;
        text += dumpJson(*record);
    }
    text.push_back(']');
    return text;
}

bool RecordSnapshot::same(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::object: {
        const auto& left = a.get_ref<const Json::object_t&>();
        const auto& right = b.get_ref<const Json::object_t&>();
        if (left.size() != right.size())
            return false;
        for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
            if (l->first != r->first || !same(l->second, r->second))
                return false;
        }
        return true;
    }
    case Json::value_t::array: {
        const auto& left = a.get_ref<const Json::array_t&>();
        const auto& right = b.get_ref<const Json::array_t&>();
        if (left.size() != right.size())
            return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!same(left[i], right[i]))
                return false;
        }
        return true;
    }
    case Json::value_t::string:
        return a.get_ref<const Json::string_t&>() == b.get_ref<const Json::string_t&>();
    case Json::value_t::number_float:
        // Bit for bit: -0.0 is written apart from 0.0, and NaN is never shared.
        return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>()) &&
               a.get<double>() == b.get<double>();
    case Json::value_t::null:
    case Json::value_t::discarded:
        return true;
    default:
        return a == b;
    }
}

}  // namespace ledgio
