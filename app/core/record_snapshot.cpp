#include "core/record_snapshot.h"

#include "core/json_list_text.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unordered_set>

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

// Two 64-bit lanes, each a chain of full 64x64->128 multiplications: every
// kind, member name, member order and number bit feeds both.
struct Hasher
{
    RecordSnapshot::Digest digest{0x243f6a8885a308d3ULL, 0x13198a2e03707344ULL};

    static std::uint64_t mix(std::uint64_t a, std::uint64_t b)
    {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    void add(std::uint64_t word)
    {
        digest.a = mix(digest.a ^ word, 0xa0761d6478bd642fULL);
        digest.b = mix(digest.b + word, 0xe7037ed1a0b428dbULL) ^ digest.a;
    }
    void text(const std::string& bytes)
    {
        add(bytes.size());
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            add(word);
        }
        if (i < bytes.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, bytes.size() - i);
            add(word);
        }
    }
    void value(const Json& v)
    {
        add(0x9e3779b97f4a7c15ULL * (static_cast<std::uint64_t>(v.type()) + 1));
        switch (v.type()) {
        case Json::value_t::object: {
            const auto& members = v.get_ref<const Json::object_t&>();
            add(members.size());
            for (const auto& [name, member] : members) {
                text(name);
                value(member);
            }
            break;
        }
        case Json::value_t::array: {
            const auto& elements = v.get_ref<const Json::array_t&>();
            add(elements.size());
            for (const Json& element : elements)
                value(element);
            break;
        }
        case Json::value_t::string:
            text(v.get_ref<const Json::string_t&>());
            break;
        case Json::value_t::boolean:
            add(v.get<bool>() ? 1 : 0);
            break;
        case Json::value_t::number_integer:
            add(static_cast<std::uint64_t>(v.get<std::int64_t>()));
            break;
        case Json::value_t::number_unsigned:
            add(v.get<std::uint64_t>());
            break;
        case Json::value_t::number_float:
            add(std::bit_cast<std::uint64_t>(v.get<double>()));
            break;
        case Json::value_t::binary:
            add(std::hash<std::string>{}(v.dump()));
            break;
        case Json::value_t::null:
        case Json::value_t::discarded:
            break;
        }
    }
};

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
    auto records = std::make_shared<Records>(list.size());
    inChunks(list.size(), [&](std::size_t i) { (*records)[i] = freeze(list[i], digestOf(list[i])); });
    return RecordSnapshot(std::move(records));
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
    std::vector<char> fresh(changes ? live.size() : 0, 0);
    inChunks(live.size(), [&](std::size_t index) {
        const auto i = std::int64_t(index);
        const Digest digest = digestOf(live[index]);
        for (std::int64_t guess : guesses) {
            const std::int64_t k = i + guess;
            // With changes asked for, each earlier record stands for one
            // record of the list: a copy of it made meanwhile counts as new.
            if (k >= 0 && k < m && before[std::size_t(k)]->digest == digest &&
                (!changes || !kept[std::size_t(k)].exchange(true, std::memory_order_relaxed))) {
                (*records)[index] = before[std::size_t(k)];
                return;
            }
        }
        (*records)[index] = freeze(live[index], digest);
        if (changes)
            fresh[index] = 1;
    });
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
    return RecordSnapshot(std::move(records));
}

RecordSnapshot RecordSnapshot::with(std::vector<std::pair<std::size_t, Record>> replacements) const
{
    if (replacements.empty())
        return *this;
    auto records = std::make_shared<Records>(*m_records);
    for (auto& [index, record] : replacements)
        (*records)[index] = freeze(record, digestOf(record));
    return RecordSnapshot(std::move(records));
}

Record RecordSnapshot::at(std::size_t index) const
{
    return parseJson((*m_records)[index]->text).value_or(Json());
}

RecordSnapshot::Frozen::Frozen(std::string ownText, const Digest& digestOfValue)
    : own(std::move(ownText)),
      text(own),
      digest(digestOfValue)
{
}

RecordSnapshot::Frozen::Frozen(std::shared_ptr<const std::string> storedText, std::string_view part,
                               const Digest& digestOfValue)
    : stored(std::move(storedText)),
      text(part),
      digest(digestOfValue)
{
}

std::shared_ptr<const RecordSnapshot::Frozen> RecordSnapshot::freeze(const Record& record, const Digest& digest)
{
    return std::make_shared<const Frozen>(dumpJson(record), digest);
}

std::optional<std::pair<RecordList, RecordSnapshot>> RecordSnapshot::readList(std::shared_ptr<const std::string> text)
{
    const std::string_view whole(*text);
    if (whole.size() < kLongText)
        return std::nullopt;
    const auto elements = listElements(whole, kMaxJsonDepth);
    if (!elements || elements->size() < 2 * kChunk)
        return std::nullopt;
    RecordList list(elements->size());
    auto records = std::make_shared<Records>(elements->size());
    const std::size_t parts = std::min<std::size_t>(256, elements->size() / 256 + 1);
    std::vector<char> failed(parts, 0);
    inParts(parts, [&](std::size_t part) {
        const std::size_t from = elements->size() * part / parts;
        const std::size_t to = elements->size() * (part + 1) / parts;
        for (std::size_t i = from; i < to && !failed[part]; ++i) {
            auto [begin, end] = (*elements)[i];
            while (begin < end && isBlank(whole[begin]))
                ++begin;
            while (end > begin && isBlank(whole[end - 1]))
                --end;
            const std::string_view element = whole.substr(begin, end - begin);
            Record record = Json::parse(element, nullptr, /*allow_exceptions=*/false);
            if (!record.is_object()) {
                failed[part] = 1;
                return;
            }
            fitToSize(record);
            (*records)[i] = std::make_shared<const Frozen>(text, element, digestOf(record));
            list[i] = std::move(record);
        }
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return std::nullopt;
    return std::make_pair(std::move(list), RecordSnapshot(std::move(records)));
}

std::size_t RecordSnapshot::sharedWith(const RecordSnapshot& other) const
{
    std::unordered_set<const Frozen*> theirs;
    for (const auto& record : *other.m_records)
        theirs.insert(record.get());
    std::size_t count = 0;
    for (const auto& record : *m_records)
        count += theirs.count(record.get());
    return count;
}

std::string RecordSnapshot::dump() const
{
    std::size_t size = 2 + m_records->size();
    for (const auto& record : *m_records)
        size += record->text.size();
    std::string text;
    text.reserve(size);
    text.push_back('[');
    bool first = true;
    for (const auto& record : *m_records) {
        if (!first)
            text.push_back(',');
        first = false;
        text += record->text;
    }
    text.push_back(']');
    return text;
}

RecordSnapshot::Digest RecordSnapshot::digestOf(const Json& value)
{
    Hasher hasher;
    hasher.value(value);
    return hasher.digest;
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
