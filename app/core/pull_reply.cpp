#include "core/pull_reply.h"

#include <cstdlib>
#include <cstring>

#include "core/json.h"
#include "core/json_list_text.h"
#include "core/long_text.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ledgio {

namespace {

bool readText(const Json& blob, const char* key, std::string& out)
{
    const auto it = blob.find(key);
    if (it == blob.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

// The reply read whole by the plain JSON reader.
PullReply readWhole(std::string_view body)
{
    PullReply result;
    const auto reply = parseJson(body);
    if (!reply || !reply->is_object() || reply->value("success", Json()) != Json(true))
        return result;
    const auto blobsIt = reply->find("blobs");
    if (blobsIt != reply->end() && !blobsIt->is_null()) {
        if (!blobsIt->is_array())
            return result;
        result.entries.reserve(blobsIt->size());
        for (const auto& blob : *blobsIt) {
            PulledEntry entry;
            std::string updatedAt;
            if (!blob.is_object() || !readText(blob, "db_name", entry.dbName) || !readText(blob, "key", entry.key)
                || !readText(blob, "data", entry.data) || !readText(blob, "updated_at", updatedAt))
                return result;
            const auto serverTime = DateTime::parse(updatedAt);
            if (!serverTime)
                return result;
            entry.time = *serverTime;
            result.entries.push_back(std::move(entry));
        }
    }
    result.complete = true;
    return result;
}

// A reader of the reply's frame that finds where each value lies without
// reading it. Every value it keeps is read by the plain JSON reader from
// its own text; anything it does not expect makes it give up, and the
// reply is then read whole.
class FrameReader
{
public:
    explicit FrameReader(std::string_view text) : m_text(text) {}

    void skipBlanks()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }
    bool take(char c)
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_at == m_text.size();
    }
    char next()
    {
        skipBlanks();
        return m_at < m_text.size() ? m_text[m_at] : '\0';
    }
    // The text of the value that starts here, found by its quotes and
    // brackets; nothing when it runs past the end.
    std::optional<std::string_view> value()
    {
        skipBlanks();
        const std::size_t begin = m_at;
        if (begin >= m_text.size())
            return std::nullopt;
        const char first = m_text[begin];
        std::size_t end = std::string_view::npos;
        if (first == '"') {
            end = stringEnd(begin);
        } else if (first == '[' || first == '{') {
            int depth = 0;
            for (std::size_t i = begin; i < m_text.size(); ++i) {
                const char c = m_text[i];
                if (c == '"') {
                    const std::size_t after = stringEnd(i);
                    if (after == std::string_view::npos)
                        return std::nullopt;
                    i = after - 1;
                } else if (c == '[' || c == '{') {
                    ++depth;
                } else if ((c == ']' || c == '}') && --depth == 0) {
                    end = i + 1;
                    break;
                }
            }
        } else {
            std::size_t i = begin;
            while (i < m_text.size()) {
                const char c = m_text[i];
                if (c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r')
                    break;
                ++i;
            }
            end = i > begin ? i : std::string_view::npos;
        }
        if (end == std::string_view::npos)
            return std::nullopt;
        m_at = end;
        return m_text.substr(begin, end - begin);
    }
    // A member's name and the colon after it.
    std::optional<std::string> name()
    {
        const auto text = next() == '"' ? value() : std::nullopt;
        if (!text)
            return std::nullopt;
        const auto read = parseJson(*text);
        if (!read || !read->is_string() || !take(':'))
            return std::nullopt;
        return read->get<std::string>();
    }

private:
    // One past the closing quote of the text whose opening quote is at
    // `at`, or npos.
    // Past the closing quote of the text whose quote is at `at`: a list sent
    // as one text is megabytes, passed over sixteen bytes at a time.
    std::size_t stringEnd(std::size_t at) const { return jsonPastText(m_text, at); }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// A value read by the plain JSON reader, or nothing when it is not JSON.
std::optional<Json> readValue(std::string_view text)
{
    return parseJson(text);
}

// The text of `texts` (ordered by where they stand) that stands at
// `offset`, if any.
template <typename Texts>
auto* textStandingAt(Texts& texts, std::size_t offset)
{
    const auto it = std::lower_bound(texts.begin(), texts.end(), offset,
                                     [](const auto& text, std::size_t at) { return text.at < at; });
    return it != texts.end() && it->at == offset ? &*it : nullptr;
}

// The texts left out of a kept reply, and those read as they arrived,
// looked up by where they stand.
struct LeftOutTexts
{
    const std::vector<LeftOutText>& texts;
    std::vector<ReadAsideText>& readAside;
    const char* base = nullptr;
    std::size_t found = 0;       // how many left out were found in entries and recognised
    std::size_t asideFound = 0;  // how many read aside were found in entries
    bool unaccounted = false;

    const LeftOutText* at(const char* where) const
    {
        return textStandingAt(texts, static_cast<std::size_t>(where - base));
    }
    ReadAsideText* asideAt(const char* where) const
    {
        return textStandingAt(readAside, static_cast<std::size_t>(where - base));
    }
};

// One entry of the list: false when the frame is not as expected. `entry`
// is left empty when the element is JSON but not an entry.
// With `letGo`, each data text long enough to give pages back is let go of
// as it is read (readPlainJsonText), and an entry with such a text that
// cannot be read so fails the frame.
bool readEntry(FrameReader& reader, const SentLast& sentLast, std::optional<PulledEntry>& entry,
               LeftOutTexts* leftOut, bool letGo, bool& letGone)
{
    entry.reset();
    if (reader.next() != '{') {
        const auto element = reader.value();
        return element && readValue(*element);
    }
    reader.take('{');
    std::optional<std::string> dbName, key, updatedAt;
    std::optional<std::string_view> data;
    bool texts = true;  // every member the entry needs is a text
    if (!reader.take('}')) {
        do {
            const auto member = reader.name();
            const auto text = member ? reader.value() : std::nullopt;
            if (!text)
                return false;
            if (*member == "data") {
                if (data)
                    return false;  // twice: the plain reader decides which counts
                data = *text;
                continue;
            }
            std::optional<std::string>* slot = *member == "db_name" ? &dbName
                                               : *member == "key"   ? &key
                                               : *member == "updated_at" ? &updatedAt
                                                                         : nullptr;
            const auto read = readValue(*text);
            if (!read)
                return false;
            if (!slot)
                continue;
            if (slot->has_value())
                return false;
            if (read->is_string())
                *slot = read->get<std::string>();
            else
                texts = false;
        } while (reader.take(','));
        if (!reader.take('}'))
            return false;
    }
    PulledEntry made;
    bool readAside = false;
    if (ReadAsideText* aside = data && leftOut ? leftOut->asideAt(data->data()) : nullptr) {
        // Read as it arrived: known by its mark as the text this computer
        // sent last, or taken as read.
        if (*data != "\"\"" || !dbName || !key) {
            leftOut->unaccounted = true;
            return false;
        }
        ++leftOut->asideFound;
        readAside = true;
        if (sentLast && sentLast(*dbName, *key, aside->mark)) {
            made.leftOut = aside->mark;
        } else {
            if (sentLast)
                made.wireMark = aside->mark;
            made.data = std::move(aside->text);
        }
    } else if (const LeftOutText* left = data && leftOut ? leftOut->at(data->data()) : nullptr) {
        // Left out as it arrived: it must be what this computer sent last.
        if (*data != "\"\"" || !dbName || !key || !sentLast || !sentLast(*dbName, *key, left->mark)) {
            leftOut->unaccounted = true;
            return false;
        }
        ++leftOut->found;
        made.leftOut = left->mark;
    } else if (data && data->size() >= 2 && data->front() == '"' && dbName && key && sentLast) {
        const TextMark mark = TextMark::of(data->substr(1, data->size() - 2));
        if (sentLast(*dbName, *key, mark))
            made.leftOut = mark;
        else
            made.wireMark = mark;
    }
    if (data && !made.leftOut && !readAside) {
        // A list sent as one text is megabytes long: read on several
        // threads, the plain reader deciding whatever that cannot.
        const bool letThisGo = letGo && data->size() >= kLargePageBytes;
        letGone = letGone || letThisGo;
        if (auto plain = readPlainJsonText(*data, letThisGo)) {
            made.data = std::move(*plain);
        } else if (letThisGo) {
            return false;
        } else {
            const auto read = readValue(*data);
            if (!read)
                return false;
            if (read->is_string())
                made.data = read->get<std::string>();
            else
                texts = false;
        }
    }
    if (!texts || !dbName || !key || !data || !updatedAt)
        return true;
    const auto serverTime = DateTime::parse(*updatedAt);
    if (!serverTime)
        return true;
    made.dbName = std::move(*dbName);
    made.key = std::move(*key);
    made.time = *serverTime;
    entry = std::move(made);
    return true;
}

// The reply read by its frame; nothing when the frame is not as expected.
// With `letGo`, `letGone` tells whether any of the body was let go of.
std::optional<PullReply> readByFrame(std::string_view body, const SentLast& sentLast, LeftOutTexts* leftOut = nullptr,
                                    bool letGo = false, bool* letGone = nullptr)
{
    bool gone = false;
    if (!letGone)
        letGone = &gone;
    PullReply result;
    FrameReader reader(body);
    if (!reader.take('{'))
        return std::nullopt;
    std::optional<bool> success;
    bool blobsSeen = false;
    bool blobsRead = true;  // the blobs are absent, null or a list whose entries all read
    std::vector<PulledEntry> entries;
    if (!reader.take('}')) {
        do {
            const auto member = reader.name();
            if (!member)
                return std::nullopt;
            if (*member == "blobs") {
                if (blobsSeen)
                    return std::nullopt;
                blobsSeen = true;
                if (reader.next() != '[') {
                    const auto text = reader.value();
                    const auto read = text ? readValue(*text) : std::nullopt;
                    if (!read)
                        return std::nullopt;
                    blobsRead = read->is_null();
                    continue;
                }
                reader.take('[');
                if (reader.take(']'))
                    continue;
                do {
                    std::optional<PulledEntry> entry;
                    if (!readEntry(reader, sentLast, entry, leftOut, letGo, *letGone))
                        return std::nullopt;
                    if (blobsRead && entry)
                        entries.push_back(std::move(*entry));
                    else
                        blobsRead = false;
                } while (reader.take(','));
                if (!reader.take(']'))
                    return std::nullopt;
                continue;
            }
            const auto text = reader.value();
            const auto read = text ? readValue(*text) : std::nullopt;
            if (!read)
                return std::nullopt;
            if (*member == "success") {
                if (success)
                    return std::nullopt;
                success = *read == Json(true);
            }
        } while (reader.take(','));
        if (!reader.take('}'))
            return std::nullopt;
    }
    if (!reader.atEnd())
        return std::nullopt;
    if (!success || !*success)
        return result;
    result.entries = std::move(entries);
    result.complete = blobsRead;
    return result;
}

}  // namespace

PullReply readPullReply(std::string_view body, const SentLast& sentLast)
{
    if (auto read = readByFrame(body, sentLast))
        return std::move(*read);
    return readWhole(body);
}

PullReply readPullReply(PullReplyStream& stream, const SentLast& sentLast)
{
    const std::string_view kept = stream.kept();
    const std::vector<LeftOutText>& leftOut = stream.leftOut();
    const std::size_t aside = stream.readAside().size();
    // A long text kept is read once, let go of as it is read: a reply its
    // frame does not read is then asked for again.
    LeftOutTexts texts{leftOut, stream.readAside(), kept.data()};
    bool letGone = false;
    auto read = readByFrame(kept, sentLast, &texts, true, &letGone);
    if (!read && leftOut.empty() && aside == 0 && !letGone)
        return readPullReply(kept, sentLast);
    if (!read || texts.unaccounted || texts.found != leftOut.size() || texts.asideFound != aside) {
        PullReply again;
        again.askAgainWhole = true;
        return again;
    }
    return std::move(*read);
}

namespace {

// A name or a short text is read from its inside on the wire; a longer one
// is not needed.
constexpr std::size_t kMostCaptured = 4096;

std::optional<std::string> insideText(const std::string& inside)
{
    if (inside.size() > kMostCaptured)
        return std::nullopt;
    const auto read = parseJson("\"" + inside + "\"");
    if (!read || !read->is_string())
        return std::nullopt;
    return read->get<std::string>();
}

// The room a long text is laid out in at first: untouched, it costs only
// address space.
constexpr std::size_t kReservedTextBytes = std::size_t(1) << 30;

}  // namespace

GrowingText::~GrowingText()
{
    clear();
}

void GrowingText::grow(std::size_t needed)
{
#if defined(__linux__)
    if (needed >= kLongTextBytes) {
        const std::size_t room = std::max(kReservedTextBytes, 2 * needed);
        void* made = MAP_FAILED;
        if (m_reserved) {
            made = mremap(m_data, m_room, room, MREMAP_MAYMOVE);
        } else {
            made = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (made != MAP_FAILED) {
                adviseLargePages(static_cast<const char*>(made), room);
                std::memcpy(made, m_data, m_size);
                std::free(m_data);
            }
        }
        if (made != MAP_FAILED) {
            m_data = static_cast<char*>(made);
            m_room = room;
            m_reserved = true;
            return;
        }
        if (m_reserved)
            throw std::bad_alloc();
        // No room reserved to be had: the allocator's block grows instead.
    }
#endif
    const std::size_t room = std::max({2 * m_room, needed, std::size_t(64) << 10});
    char* data = static_cast<char*>(std::realloc(m_data, room));
    if (!data)
        throw std::bad_alloc();
    m_data = data;
    m_room = room;
}

void GrowingText::append(std::string_view part)
{
    if (part.empty())
        return;
    if (part.size() > m_room - m_size)
        grow(m_size + part.size());
    std::memcpy(m_data + m_size, part.data(), part.size());
    m_size += part.size();
}

void GrowingText::clear()
{
#if defined(__linux__)
    if (m_reserved)
        munmap(m_data, m_room);
    else
#endif
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_room = 0;
    m_reserved = false;
}

PullReplyStream::PullReplyStream(SentMarks sentMarks)
    : m_sentMarks(std::move(sentMarks))
{
}

bool PullReplyStream::inEntry() const
{
    return m_inBlobs && m_open.size() == 3 && m_open[2] == '{';
}

void PullReplyStream::add(std::string_view part)
{
    const char* bytes = part.data();
    const std::size_t size = part.size();
    std::size_t keepFrom = 0;
    std::size_t i = 0;
    while (i < size) {
        if (m_text != Text::None) {
            // Inside a text: on to its closing quote.
            const std::size_t close = jsonTextCloseIn(std::string_view(bytes + i, size - i), m_escaped);
            const bool closed = close != std::string_view::npos;
            const std::size_t j = closed ? i + close : size;
            std::string_view inside(bytes + i, j - i);
            if (m_text == Text::Skipped && m_marker.length() < TextMark::kHead) {
                // The head of a text passing is held until its mark tells
                // whether it can be the text sent: one that is not is read
                // aside, from its head on.
                const std::string_view head = inside.substr(0, TextMark::kHead - m_marker.length());
                m_marker.add(head);
                m_heldHead.append(head);
                inside.remove_prefix(head.size());
                if (m_marker.length() == TextMark::kHead) {
                    const std::size_t headNow = m_marker.mark().head;
                    if (std::none_of(m_expected.begin(), m_expected.end(),
                                     [headNow](const TextMark& mark) { return mark.head == headNow; }))
                        startAside();
                }
            }
            if (m_text == Text::Skipped)
                m_marker.add(inside);
            else if (m_text == Text::Aside)
                takeAside(inside, bytes, keepFrom, !closed && m_escaped);
            else if (m_text != Text::Other && m_captured.size() <= kMostCaptured)
                m_captured.append(inside.substr(0, kMostCaptured + 1 - m_captured.size()));
            if (!closed) {
                i = size;
                break;
            }
            if (m_text == Text::Skipped || m_text == Text::Aside)
                keepFrom = j;  // the closing quote is kept
            endText();
            i = j + 1;
            continue;
        }
        const char c = bytes[i];
        ++i;
        if (c != '"') {
            structure(c);
            continue;
        }
        startText();
        if (m_text == Text::Skipped || m_text == Text::Aside) {
            m_kept.append(std::string_view(bytes + keepFrom, i - keepFrom));  // up to the opening quote
            m_leftAt = m_kept.size() - 1;
        }
    }
    if (m_text != Text::Skipped && m_text != Text::Aside)
        m_kept.append(std::string_view(bytes + keepFrom, size - keepFrom));
}

namespace {

// A text to be read aside is held as it came up to this length: a short
// one is kept as it came, and read with the rest.
constexpr std::size_t kMostHeldAside = std::size_t(64) << 10;

// The length of `bytes` without a unit cut short at their end: an escape
// without its letter, or a UTF-8 sequence without all its bytes.
std::size_t wholeUnitsIn(std::string_view bytes, bool endsInEscape)
{
    const std::size_t size = bytes.size();
    if (endsInEscape && size > 0)
        return size - 1;
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if (byte < 0x80)
            return size;
        if (byte >= 0xC0) {
            const std::size_t needs = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return needs > back ? size - back : size;
        }
    }
    return size;
}

// Whether a unit begun at the end of one part is whole.
bool wholeUnit(std::string_view unit)
{
    const auto lead = static_cast<unsigned char>(unit.front());
    const std::size_t needs = lead == '\\' ? 2 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return unit.size() >= needs;
}

}  // namespace

bool PullReplyStream::readAsideBytes(std::string_view inside, bool endsInEscape)
{
    if (!m_asideUnit.empty()) {
        while (!inside.empty() && !wholeUnit(m_asideUnit)) {
            m_asideUnit.push_back(inside.front());
            inside.remove_prefix(1);
        }
        if (!wholeUnit(m_asideUnit))
            return true;  // a part of a byte or two: the unit waits for more
        if (!appendPlainJsonInside(m_aside, m_asideUnit))
            return false;
        m_asideUnit.clear();
        if (inside.empty())
            return true;
    }
    const std::size_t whole = wholeUnitsIn(inside, endsInEscape);
    if (!appendPlainJsonInside(m_aside, inside.substr(0, whole)))
        return false;
    m_asideUnit.assign(inside.substr(whole));
    return true;
}

void PullReplyStream::startAside()
{
    m_text = Text::Aside;
    m_aside.clear();
    m_asideUnit.clear();
    m_asideHeld = true;
    m_asideFailed = false;
}

bool PullReplyStream::readHeldAside()
{
    // Room made once for all of it, touched only as it is written.
    if (m_aside.capacity() < kReservedTextBytes) {
        try {
            m_aside.reserve(kReservedTextBytes);
            adviseLargePages(m_aside.data(), m_aside.capacity());
        } catch (const std::bad_alloc&) {
            // No such room to be had: the text grows as it comes.
        }
    }
    bool escaped = false;  // whether what is held ends inside an escape
    jsonTextCloseIn(m_heldHead, escaped);
    if (!readAsideBytes(m_heldHead, escaped)) {
        std::string().swap(m_aside);
        m_asideUnit.clear();
        return false;
    }
    m_asideHeld = false;
    std::string().swap(m_heldHead);
    return true;
}

void PullReplyStream::takeAside(std::string_view inside, const char* bytes, std::size_t& keepFrom, bool endsInEscape)
{
    if (m_asideFailed)
        return;
    m_marker.add(inside);
    if (m_asideHeld) {
        // Held as it came while short; once long, read from its head on, or
        // kept as it came when it cannot be read so.
        if (m_heldHead.size() + inside.size() <= kMostHeldAside) {
            m_heldHead.append(inside);
            return;
        }
        if (!readHeldAside()) {
            keepHeldText();
            keepFrom = static_cast<std::size_t>(inside.data() - bytes);
            return;
        }
    }
    if (!readAsideBytes(inside, endsInEscape)) {
        m_asideFailed = true;
        m_lost = true;
        std::string().swap(m_aside);
    }
}

void PullReplyStream::keepHeldText()
{
    // What passed of it follows its opening quote, and the rest is kept as it comes.
    m_kept.append(m_heldHead);
    m_heldHead.clear();
    m_text = Text::Other;
}

void PullReplyStream::startText()
{
    m_captured.clear();
    m_escaped = false;
    if (!m_open.empty() && m_open.back() == '{' && m_expectName.back()) {
        m_text = m_open.size() == 1 || inEntry() ? Text::Name : Text::Other;
        return;
    }
    m_text = Text::Other;
    if (!inEntry())
        return;
    if (m_entryName == "db_name") {
        m_text = Text::DbName;
    } else if (m_entryName == "key") {
        m_text = Text::Key;
    } else if (m_entryName == "data" && !m_entryStopped && m_dbName && m_key) {
        m_marker = TextMarker();
        m_heldHead.clear();
        m_expected = m_sentMarks ? m_sentMarks(*m_dbName, *m_key) : std::vector<TextMark>();
        if (!m_expected.empty())
            m_text = Text::Skipped;
        else
            startAside();
    }
}

void PullReplyStream::endText()
{
    switch (m_text) {
    case Text::Name: {
        std::string name = insideText(m_captured).value_or(std::string());
        (m_open.size() == 1 ? m_topName : m_entryName) = std::move(name);
        break;
    }
    case Text::DbName:
    case Text::Key: {
        auto& slot = m_text == Text::DbName ? m_dbName : m_key;
        const auto read = insideText(m_captured);
        if (slot || !read)
            m_entryStopped = true;
        else
            slot = read;
        break;
    }
    case Text::Aside:
        if (m_asideHeld) {
            keepHeldText();  // short: kept as it came, and read with the rest
        } else if (!m_asideFailed) {
            if (m_asideUnit.empty())
                m_readAside.push_back({m_leftAt, std::exchange(m_aside, std::string()), m_marker.mark()});
            else
                m_lost = true;  // it ends inside an escape or a character
        }
        m_asideUnit.clear();
        break;
    case Text::Skipped:
        if (const TextMark mark = m_marker.mark();
            std::find(m_expected.begin(), m_expected.end(), mark) != m_expected.end())
            m_leftOut.push_back({m_leftAt, mark});
        else if (m_marker.length() <= TextMark::kHead)
            m_kept.append(m_heldHead);  // another text, held whole: kept as it came
        else
            m_lost = true;
        m_heldHead.clear();
        break;
    case Text::None:
    case Text::Other:
        break;
    }
    m_text = Text::None;
    m_captured.clear();
}

void PullReplyStream::structure(char c)
{
    switch (c) {
    case '{':
        m_open.push_back('{');
        m_expectName.push_back(1);
        if (inEntry()) {
            m_dbName.reset();
            m_key.reset();
            m_entryStopped = false;
            m_entryName.clear();
        }
        break;
    case '[':
        if (m_open.size() == 1 && m_open[0] == '{' && m_topName == "blobs")
            m_inBlobs = true;
        m_open.push_back('[');
        m_expectName.push_back(0);
        break;
    case '}':
    case ']':
        if (!m_open.empty()) {
            m_open.pop_back();
            m_expectName.pop_back();
        }
        if (m_open.size() < 2)
            m_inBlobs = false;
        break;
    case ':':
        if (!m_expectName.empty())
            m_expectName.back() = 0;
        break;
    case ',':
        if (!m_open.empty() && m_open.back() == '{')
            m_expectName.back() = 1;
        break;
    default:
        break;
    }
}

}  // namespace ledgio
