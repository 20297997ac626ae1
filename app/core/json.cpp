#include "core/json.h"
#include "core/json_list_text.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>


namespace ledgio {

namespace {

// Below this many bytes (or records) one thread reads or writes a list in a
// few milliseconds; above it the records are shared out between threads.
constexpr std::size_t kParallelBytes = std::size_t(1) << 20;
constexpr std::size_t kParallelRecords = 2048;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the byte may stand in JSON outside a text, other than a bracket,
// a brace, a comma or a quote: blanks, the colon, what numbers are written
// with and the letters of true, false and null.
bool mayStandOutsideTexts(char c)
{
    switch (c) {
    case ' ': case '\t': case '\n': case '\r': case ':':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '-': case '+': case '.': case 'e': case 'E':
    case 't': case 'r': case 'u': case 'f': case 'a': case 'l': case 's': case 'n':
        return true;
    default:
        return false;
    }
}

}  // namespace

void inParts(std::size_t parts, const std::function<void(std::size_t)>& work)
{
    // Parts are handed out one at a time: a thread the system leaves
    // waiting holds up the others for one part only.
    std::atomic<std::size_t> next{0};
    // The first failure of any part ends the handing out and is thrown
    // here once every thread has stopped.
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        try {
            for (std::size_t part = next++; part < parts; part = next++)
                work(part);
        } catch (...) {
            next = parts;
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // One core is left to the interface thread, which goes on meanwhile.
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t threads = std::min<std::size_t>(parts, std::max<unsigned>(1, cores > 2 ? cores - 1 : cores));
    std::vector<std::thread> helpers;
    helpers.reserve(threads > 0 ? threads - 1 : 0);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the rest
        }
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> listElements(std::string_view text, int limit)
{
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at == text.size() || text[at] != '[')
        return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> elements;
    std::size_t start = at + 1;
    int depth = 1;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return std::nullopt;
            break;
        case ']':
        case '}':
            if (--depth == 0) {
                if (c != ']')
                    return std::nullopt;
                elements.emplace_back(start, i);
                for (std::size_t rest = i + 1; rest < text.size(); ++rest) {
                    if (!isSpace(text[rest]))
                        return std::nullopt;
                }
                return elements;
            }
            break;
        case ',':
            if (depth == 1) {
                elements.emplace_back(start, i);
                start = i + 1;
            }
            break;
        default:
            // Any other byte outside a text makes the plain reader refuse
            // the whole text, while an element read alone could still read:
            // it stops at a NUL as at the end, and skips a byte order mark at
            // its start. Such a text is left to parseJson.
            if (!mayStandOutsideTexts(c))
                return std::nullopt;
            break;
        }
    }
    return std::nullopt;
}

std::string dumpList(const Json* elements, std::size_t count)
{
    std::string text = "[";
    if (count < kParallelRecords) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                text.push_back(',');
            elements[i].dumpTo(text);
        }
    } else {
        // Each thread writes a run of elements; the runs are joined in order.
        const std::size_t parts = std::min<std::size_t>(64, count / 256 + 1);
        std::vector<std::string> runs(parts);
        inParts(parts, [&](std::size_t part) {
            const std::size_t from = count * part / parts;
            const std::size_t to = count * (part + 1) / parts;
            std::string& run = runs[part];
            for (std::size_t i = from; i < to; ++i) {
                if (i > 0)
                    run.push_back(',');
                elements[i].dumpTo(run);
                // Room for the whole run is made at once, from the size of
                // its first element, and never less than a megabyte: such
                // room is mapped apart and given back to the system as soon
                // as the run is joined, and only what is written of it is
                // ever held.
                if (i == from)
                    run.reserve(std::max<std::size_t>(std::size_t(1) << 20, 2 * run.size() * (to - from) + 4096));
            }
        });
        std::size_t size = 2;
        for (const std::string& run : runs)
            size += run.size();
        text.reserve(size);
        for (std::string& run : runs) {
            text += run;
            std::string().swap(run);
        }
    }
    text.push_back(']');
    return text;
}

std::optional<Json> parseListElements(std::string_view text, std::size_t fewest)
{
    const auto elements = listElements(text, kMaxJsonDepth);
    if (!elements || elements->size() < fewest)
        return std::nullopt;
    std::vector<Json> values(elements->size());
    const std::size_t parts = std::min<std::size_t>(64, elements->size() / 256 + 1);
    std::vector<char> failed(parts, 0);
    inParts(parts, [&](std::size_t part) {
        const std::size_t from = elements->size() * part / parts;
        const std::size_t to = elements->size() * (part + 1) / parts;
        for (std::size_t i = from; i < to && !failed[part]; ++i) {
            const auto [begin, end] = (*elements)[i];
            values[i] = Json::parse(text.substr(begin, end - begin), nullptr, /*allow_exceptions=*/false);
            if (values[i].is_discarded())
                failed[part] = 1;
        }
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return std::nullopt;
    return Json(std::move(values));
}

namespace {

// Whether lists and maps nest deeper than `limit` anywhere in the text.
// Brackets inside strings do not count.
bool nestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text)
{
    // JSON never holds a NUL byte. The parser takes one outside a text for
    // the end of the input and would read what comes before it alone, while
    // a save would drop what comes after it.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Copying, comparing and writing a value recurses once per level: a
    // value nested thousands of levels deep would overflow the stack, so it
    // reads as unreadable instead.
    if (text.size() >= kParallelBytes) {
        if (std::optional<Json> list = parseListElements(text, kParallelRecords))
            return list;
    }
    if (nestsDeeperThan(text, kMaxJsonDepth))
        return std::nullopt;
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return std::optional<Json>(std::move(value));
}

std::string dumpJson(const Json& value)
{
    if (value.is_array() && value.size() >= kParallelRecords)
        return dumpList(value.elements(), value.size());
    return value.dump();
}


}  // namespace ledgio
