#include "core/pull_reply.h"

#include "core/json.h"

#include <optional>
#include <utility>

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
    std::size_t stringEnd(std::size_t at) const
    {
        const char* data = m_text.data();
        const std::size_t size = m_text.size();
        for (std::size_t i = at + 1; i < size; ++i) {
            const char c = data[i];
            if (c == '\\')
                ++i;
            else if (c == '"')
                return i + 1;
        }
        return std::string_view::npos;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// A value read by the plain JSON reader, or nothing when it is not JSON.
std::optional<Json> readValue(std::string_view text)
{
    return parseJson(text);
}

// One entry of the list: false when the frame is not as expected. `entry`
// is left empty when the element is JSON but not an entry.
bool readEntry(FrameReader& reader, const SentLast& sentLast, std::optional<PulledEntry>& entry)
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
    if (data && data->size() >= 2 && data->front() == '"' && dbName && key && sentLast) {
        const TextMark mark = TextMark::of(data->substr(1, data->size() - 2));
        if (sentLast(*dbName, *key, mark))
            made.leftOut = mark;
    }
    if (data && !made.leftOut) {
        const auto read = readValue(*data);
        if (!read)
            return false;
        if (read->is_string())
            made.data = read->get<std::string>();
        else
            texts = false;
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
std::optional<PullReply> readByFrame(std::string_view body, const SentLast& sentLast)
{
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
                    if (!readEntry(reader, sentLast, entry))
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

}  // namespace ledgio
