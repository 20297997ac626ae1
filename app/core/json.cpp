#include "core/json.h"

#include "core/json_list_text.h"
#include "core/long_text.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace ledgio {

namespace {

// Below this many bytes (or records) one thread reads or writes a list in a
// few milliseconds; above it the records are shared out between threads.
constexpr std::size_t kParallelBytes = std::size_t(1) << 20;
constexpr std::size_t kParallelRecords = 2048;
// A list's text is read on one more thread for about this many bytes.
constexpr std::size_t kListRunBytes = std::size_t(1) << 16;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t at)
{
    return jsonSkipBlanks(text, at);
}

std::size_t pastText(std::string_view text, std::size_t at)
{
    return jsonPastText(text, at);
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

std::size_t jsonSkipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

namespace {

#if defined(__SSE2__)
// The bytes of the sixty-four from `from` on that are `mark`, a bit each.
std::uint64_t marksOf64(const char* from, __m128i mark)
{
    std::uint64_t found = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
        found |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(part, mark)))) << (16 * k);
    }
    return found;
}
#endif

// Of the backslashes of sixty-four bytes, a bit each, those that begin an
// escape: in each run of backslashes, the first, the third and so on, an
// escape escaped being none. `escaped` tells whether the first byte is
// escaped, and then whether the byte after the sixty-four is. Worked out
// for all sixty-four at once: a list written inside a text has a run every
// few bytes, and a walk from one to the next was most of reading it.
std::uint64_t escapesBegun(std::uint64_t backslashes, bool& escaped)
{
    constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
    if (escaped)
        backslashes &= ~std::uint64_t(1);
    const std::uint64_t runStarts = backslashes & ~(backslashes << 1);
    // Adding a run's first bit to it carries through the run and clears it:
    // the runs that start on an even bit, whole, then the others.
    const std::uint64_t evenRuns = backslashes & ~(backslashes + (runStarts & kEvenBits));
    const std::uint64_t oddRuns = backslashes & ~evenRuns;
    const std::uint64_t begun = (evenRuns & kEvenBits) | (oddRuns & ~kEvenBits);
    escaped = (begun >> 63) != 0;
    return begun;
}

#if defined(__SSE2__)
// The quotes of the sixty-four bytes from `from` that no escape takes, a
// bit each; `escaped` as escapesBegun takes and leaves it.
std::uint64_t bareQuotesOf64(const char* from, __m128i quote, __m128i backslash, bool& escaped)
{
    const std::uint64_t firstEscaped = escaped ? 1 : 0;
    const std::uint64_t begun = escapesBegun(marksOf64(from, backslash), escaped);
    return marksOf64(from, quote) & ~((begun << 1) | firstEscaped);
}
#endif

// Whether the byte is a quote no escape takes, `escaped` telling whether it
// is escaped, and then whether the next one is.
bool bareQuoteAt(char c, bool& escaped)
{
    if (escaped) {
        escaped = false;
        return false;
    }
    escaped = c == '\\';
    return c == '"';
}

}  // namespace

std::size_t jsonTextCloseIn(std::string_view bytes, bool& escaped)
{
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // Most texts are short and plain: their quote is found in the first
    // sixteen bytes.
    while (!escaped && at + 16 <= size) {
        const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const unsigned quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(part, quote)));
        const unsigned escapes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(part, backslash)));
        if (quotes != 0 && (escapes == 0 || __builtin_ctz(quotes) < __builtin_ctz(escapes)))
            return at + static_cast<std::size_t>(__builtin_ctz(quotes));
        if (escapes != 0)
            break;
        at += 16;
    }
    // Then sixty-four bytes at a time: a list written inside a text has an
    // escape every few bytes, each of which would end a plain search.
    while (at + 64 <= size) {
        if (const std::uint64_t closing = bareQuotesOf64(data + at, quote, backslash, escaped); closing != 0)
            return at + static_cast<std::size_t>(__builtin_ctzll(closing));
        at += 64;
    }
#endif
    for (; at < size; ++at) {
        if (bareQuoteAt(data[at], escaped))
            return at;
    }
    return std::string_view::npos;
}

std::size_t jsonEscapesIn(std::string_view bytes)
{
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t count = 0;
    bool escaped = false;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; at + 64 <= size; at += 64)
        count += static_cast<std::size_t>(__builtin_popcountll(escapesBegun(marksOf64(data + at, backslash), escaped)));
#endif
    for (; at < size; ++at) {
        if (escaped) {
            escaped = false;
        } else if (data[at] == '\\') {
            escaped = true;
            ++count;
        }
    }
    return count;
}

std::size_t jsonPastText(std::string_view text, std::size_t at)
{
    bool escaped = false;
    const std::size_t close = jsonTextCloseIn(text.substr(at + 1), escaped);
    return close == std::string_view::npos ? close : at + close + 2;
}

namespace {

// Appends the texts made in parts, in order, in room made once for them
// and `more` bytes after; each part is let go as soon as it is copied.
void appendParts(std::string& into, std::vector<std::string>& parts, std::size_t more = 0)
{
    std::size_t size = into.size() + more;
    for (const std::string& part : parts)
        size += part.size();
    into.reserve(size);
    for (std::string& part : parts) {
        into += part;
        std::string().swap(part);
    }
}

// The threads a task shared out between threads runs on, the calling one
// included: as many as there are cores but one, left to the interface
// thread, which goes on meanwhile.
std::size_t threadsForParts(std::size_t parts)
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min<std::size_t>(parts, std::max<unsigned>(1, cores > 2 ? cores - 1 : cores));
}

// Starts `run` on up to `count` threads besides the calling one; fewer when
// the system gives no more.
std::vector<std::thread> startHelpers(std::size_t count, const std::function<void()>& run)
{
    std::vector<std::thread> helpers;
    helpers.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the rest
        }
    }
    return helpers;
}

// Makes room for about `bytes` of values in the heap of this thread in a
// few large steps, then frees it for the values to take. A thread's heap
// otherwise grows a page at a time as values are made, each step changing
// the process's memory map under a lock that the first touch of every fresh
// page, on every thread, waits on. Freed, the room goes back to the system
// but stays open to the heap, which then grows into it without a step.
void makeRoomInHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Below the size from which the allocator maps a block apart.
    constexpr std::size_t kStep = 120 * 1024;
    std::vector<void*> steps;
    steps.reserve(bytes / kStep + 1);
    for (std::size_t made = 0; made < bytes; made += kStep) {
        void* step = std::malloc(kStep);
        if (!step)
            break;
        steps.push_back(step);
    }
    // In the order made, so that they join into one block before the last
    // joins the heap's free top.
    for (void* step : steps)
        std::free(step);
#else
    (void)bytes;
#endif
}

// Cuts a text that is one list at its elements, telling `found(begin, end)`
// the offsets of each element, blanks around it included, as it is cut;
// `found` answers false to stop. False when the text is not one list nesting
// no deeper than `limit` (or when stopped).
template <typename Found>
bool cutList(std::string_view text, int limit, Found&& found)
{
    const std::size_t at = skipSpace(text, 0);
    if (at == text.size() || text[at] != '[')
        return false;
    std::size_t start = at + 1;
    int depth = 1;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '"':
            // Passed over to its closing quote.
            i = pastText(text, i);
            if (i == std::string_view::npos)
                return false;
            --i;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            if (--depth == 0) {
                if (c != ']' || skipSpace(text, i + 1) != text.size())
                    return false;
                return found(start, i);
            }
            break;
        case ',':
            if (depth == 1) {
                if (!found(start, i))
                    return false;
                start = i + 1;
            }
            break;
        default:
            // Any other byte outside a text makes the plain reader refuse
            // the whole text, while an element read alone could still read:
            // it stops at a NUL as at the end, and skips a byte order mark at
            // its start. Such a text is left to parseJson.
            if (!mayStandOutsideTexts(c))
                return false;
            break;
        }
    }
    return false;
}

}  // namespace

void inParts(std::size_t parts, const std::function<void(std::size_t)>& work, std::size_t making)
{
    const std::size_t threads = threadsForParts(parts);
    // What one thread makes, with room to spare: about twice its share.
    const std::size_t room = threads > 0 ? std::min<std::size_t>(std::size_t(32) << 20, 2 * making / threads) : 0;
    // Parts are handed out one at a time: a thread the system leaves
    // waiting holds up the others for one part only.
    std::atomic<std::size_t> next{0};
    // The first failure of any part ends the handing out and is thrown
    // here once every thread has stopped.
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        try {
            if (room > 0)
                makeRoomInHeap(room);
            for (std::size_t part = next++; part < parts; part = next++)
                work(part);
        } catch (...) {
            next = parts;
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers = startHelpers(threads > 0 ? threads - 1 : 0, run);
    run();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

Json readListElement(std::string_view element)
{
    // Checked as cutList checks the list it stands in: one value, nesting
    // counted from the list's own level, no byte the plain reader refuses.
    int depth = 1;
    for (std::size_t i = 0; i < element.size(); ++i) {
        const char c = element[i];
        switch (c) {
        case '"':
            i = pastText(element, i);
            if (i == std::string_view::npos)
                return Json(Json::value_t::discarded);
            --i;
            break;
        case '[':
        case '{':
            if (++depth > kMaxJsonDepth)
                return Json(Json::value_t::discarded);
            break;
        case ']':
        case '}':
            if (--depth == 0)
                return Json(Json::value_t::discarded);
            break;
        case ',':
            if (depth == 1)
                return Json(Json::value_t::discarded);
            break;
        default:
            if (!mayStandOutsideTexts(c))
                return Json(Json::value_t::discarded);
            break;
        }
    }
    if (depth != 1)
        return Json(Json::value_t::discarded);
    return Json::parse(element, nullptr, /*allow_exceptions=*/false);
}

namespace {

// Above this many bytes a list's text is cut on several threads.
constexpr std::size_t kCutInStretchesBytes = std::size_t(4) << 20;

// How many quotes of `bytes` no escape takes, the first byte escaped when
// `escaped`. Backslashes are taken as escapes wherever they stand: outside
// a text one makes the list unreadable anyway, which its stretch then tells.
std::size_t bareQuotesIn(std::string_view bytes, bool escaped)
{
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; at + 64 <= size; at += 64)
        count += static_cast<std::size_t>(__builtin_popcountll(bareQuotesOf64(data + at, quote, backslash, escaped)));
#endif
    for (; at < size; ++at)
        count += bareQuoteAt(data[at], escaped) ? 1 : 0;
    return count;
}

// What one stretch of a list's text tells when cut alone, from a known
// state of its texts but an unknown depth: depths count from its start.
struct StretchCut
{
    // A comma, or a bracket or brace that closes, at the shallowest depth
    // the stretch has reached so far: only these can stand at the list's
    // own level or close it.
    struct Low
    {
        std::size_t at;
        int depth;
        bool closes;
    };
    std::vector<Low> lows;
    int deepest = 0;
    int end = 0;  // the depth at its end
    bool refused = false;  // a byte outside a text that the plain reader refuses
};

// Cuts the stretch [from, to) of `text`, which begins inside a text when
// `inText` (after an escape when `escaped`).
StretchCut cutStretch(std::string_view text, std::size_t from, std::size_t to, bool inText, bool escaped)
{
    StretchCut cut;
    int depth = 0;
    int low = 0;
    std::size_t i = from;
    if (inText) {
        const std::size_t close = jsonTextCloseIn(text.substr(from, to - from), escaped);
        if (close == std::string_view::npos)
            return cut;
        i = from + close + 1;
    }
    for (; i < to; ++i) {
        const char c = text[i];
        switch (c) {
        case '"': {
            bool textEscaped = false;
            const std::size_t close = jsonTextCloseIn(text.substr(i + 1, to - i - 1), textEscaped);
            if (close == std::string_view::npos) {
                cut.end = depth;
                return cut;  // the text goes on in the next stretch
            }
            i += close + 1;
            break;
        }
        case '[':
        case '{':
            cut.deepest = std::max(cut.deepest, ++depth);
            break;
        case ']':
        case '}':
            if (--depth < low) {
                low = depth;
                cut.lows.push_back({i, depth, true});
            }
            break;
        case ',':
            if (depth == low)
                cut.lows.push_back({i, depth, false});
            break;
        default:
            if (!mayStandOutsideTexts(c)) {
                cut.refused = true;
                return cut;
            }
            break;
        }
    }
    cut.end = depth;
    return cut;
}

// listElements for a long text, cut in stretches of about `stretchBytes` on
// several threads. Whether each stretch begins inside a text follows from
// the quotes before it, counted first; each stretch is then cut from there
// at depths counted from its own start, and its commas and closings at the
// list's own level are found once the depth at every start is known. For a
// text that reads, every state taken is the one a cut from the start
// reaches; for one that does not, the first stretch to go wrong begins in
// the right state and refuses it, so that the answer is the same.
std::optional<std::vector<ListElement>> listElementsInStretches(std::string_view text, int limit,
                                                                std::size_t stretchBytes)
{
    const std::size_t open = skipSpace(text, 0);
    if (open == text.size() || text[open] != '[')
        return std::nullopt;
    const std::size_t first = open + 1;
    const std::size_t span = text.size() - first;
    const std::size_t count = std::max<std::size_t>(1, (span + stretchBytes - 1) / std::max<std::size_t>(1, stretchBytes));
    std::vector<std::size_t> starts(count + 1);
    for (std::size_t k = 0; k <= count; ++k)
        starts[k] = first + span * k / count;
    // Whether each stretch's first byte is escaped: by the backslashes
    // right before it, which escape by pairs.
    const auto escapedAt = [&](std::size_t at) {
        std::size_t run = 0;
        while (at > first && text[at - 1] == '\\') {
            --at;
            ++run;
        }
        return run % 2 == 1;
    };
    std::vector<std::size_t> quotes(count);
    inParts(count, [&](std::size_t k) {
        quotes[k] = bareQuotesIn(text.substr(starts[k], starts[k + 1] - starts[k]), escapedAt(starts[k]));
    });
    std::vector<char> inText(count);
    std::size_t seen = 0;
    for (std::size_t k = 0; k < count; ++k) {
        inText[k] = seen % 2 == 1;
        seen += quotes[k];
    }
    std::vector<StretchCut> cuts(count);
    inParts(count, [&](std::size_t k) {
        cuts[k] = cutStretch(text, starts[k], starts[k + 1], inText[k], inText[k] && escapedAt(starts[k]));
    });
    std::vector<ListElement> elements;
    std::size_t start = first;
    int depth = 1;
    for (const StretchCut& cut : cuts) {
        if (cut.refused || depth + cut.deepest > limit)
            return std::nullopt;
        for (const StretchCut::Low& one : cut.lows) {
            const int at = depth + one.depth;
            if (one.closes && at == 0) {
                if (text[one.at] != ']' || skipSpace(text, one.at + 1) != text.size())
                    return std::nullopt;
                elements.emplace_back(start, one.at);
                return elements;
            }
            if (!one.closes && at == 1) {
                elements.emplace_back(start, one.at);
                start = one.at + 1;
            }
        }
        depth += cut.end;
    }
    return std::nullopt;  // the list never closes
}

}  // namespace

std::optional<std::vector<ListElement>> listElements(std::string_view text, int limit, std::size_t stretchBytes)
{
    if (stretchBytes == 0 && text.size() >= kCutInStretchesBytes && threadsForParts(text.size() / kCutInStretchesBytes) > 1)
        stretchBytes = text.size() / (2 * threadsForParts(text.size()));
    if (stretchBytes > 0)
        return listElementsInStretches(text, limit, stretchBytes);
    std::vector<ListElement> elements;
    if (!cutList(text, limit, [&elements](std::size_t begin, std::size_t end) {
            elements.emplace_back(begin, end);
            return true;
        }))
        return std::nullopt;
    return elements;
}

std::optional<std::size_t> readListAsCut(std::string_view text, int limit, std::size_t fewest,
                                         const std::function<bool(const ListRun&)>& read, bool making)
{
    // The elements cut so far, in blocks that never move once made, each
    // holding whole runs; every element ends at a byte of its own, even an
    // empty one between two commas.
    constexpr std::size_t kBlock = 16 * kListRun;
    std::vector<std::unique_ptr<ListElement[]>> blocks(text.size() / kBlock + 2);
    std::atomic<std::size_t> cut{0};  // elements cut and told
    enum State : int { kCutting, kCutWhole, kStopped };
    std::atomic<int> state{kCutting};
    // Bumped whenever `cut` or `state` changes: the readers wait on it.
    std::atomic<std::uint32_t> news{0};
    const auto tell = [&news] {
        news.fetch_add(1, std::memory_order_release);
        news.notify_all();
    };
    std::atomic<std::size_t> nextRun{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto stop = [&] {
        state.store(kStopped, std::memory_order_release);
        tell();
    };
    const std::size_t threads = threadsForParts(std::max<std::size_t>(1, text.size() / kListRunBytes));
    // What one reader makes, with room to spare: about twice its share of the text.
    const std::size_t room = std::min<std::size_t>(std::size_t(32) << 20, 2 * text.size() / threads);
    // Each reader takes the next run, waits until it is cut (and at least
    // `fewest` elements are), reads it, and goes on until every run is read.
    const auto readRuns = [&] {
        try {
            if (making)
                makeRoomInHeap(room);
            for (;;) {
                const std::size_t run = nextRun.fetch_add(1, std::memory_order_relaxed);
                const std::size_t first = run * kListRun;
                std::size_t count = 0;
                for (;;) {
                    const std::uint32_t seen = news.load(std::memory_order_acquire);
                    const int now = state.load(std::memory_order_acquire);
                    const std::size_t ready = cut.load(std::memory_order_acquire);
                    if (now == kStopped)
                        return;
                    if (now == kCutWhole) {
                        if (first >= ready || ready < fewest)
                            return;
                        count = std::min(kListRun, ready - first);
                        break;
                    }
                    if (ready >= first + kListRun && ready >= fewest) {
                        count = kListRun;
                        break;
                    }
                    news.wait(seen, std::memory_order_acquire);
                }
                const ListRun piece{run, first, &blocks[first / kBlock][first % kBlock], count};
                if (!read(piece)) {
                    stop();
                    return;
                }
            }
        } catch (...) {
            {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
            stop();
        }
    };
    std::vector<std::thread> helpers = startHelpers(threads > 0 ? threads - 1 : 0, readRuns);
    std::size_t count = 0;
    bool whole = false;
    try {
        whole = cutList(text, limit, [&](std::size_t begin, std::size_t end) {
            if (count % kBlock == 0)
                blocks[count / kBlock] = std::make_unique<ListElement[]>(kBlock);
            blocks[count / kBlock][count % kBlock] = {begin, end};
            ++count;
            if (count % kListRun == 0) {
                if (state.load(std::memory_order_relaxed) == kStopped)
                    return false;
                cut.store(count, std::memory_order_release);
                tell();
            }
            return true;
        });
    } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure)
            failure = std::current_exception();
        whole = false;
    }
    if (whole) {
        cut.store(count, std::memory_order_release);
        // Never over a stop a reader asked for.
        int cutting = kCutting;
        state.compare_exchange_strong(cutting, kCutWhole, std::memory_order_acq_rel);
        tell();
        readRuns();
    } else {
        stop();
    }
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    if (!whole || state.load(std::memory_order_acquire) != kCutWhole || count < fewest)
        return std::nullopt;
    return count;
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
        appendParts(text, runs, 1);
    }
    text.push_back(']');
    return text;
}

std::optional<Json> parseListElements(std::string_view text, std::size_t fewest)
{
    RunResults<Json> runs;
    const std::optional<std::size_t> count =
        readListAsCut(text, kMaxJsonDepth, fewest, [&text, &runs](const ListRun& run) {
            std::vector<Json> values;
            values.reserve(run.count);
            for (std::size_t i = 0; i < run.count; ++i) {
                const auto [begin, end] = run.elements[i];
                values.push_back(Json::parse(text.substr(begin, end - begin), nullptr, /*allow_exceptions=*/false));
                if (values.back().is_discarded())
                    return false;
            }
            runs.put(run.index, std::move(values));
            return true;
        });
    if (!count)
        return std::nullopt;
    return Json(runs.joined(*count));
}

namespace {

// The offset just past the value that begins at `at`; npos when it does not
// end before the text does.
std::size_t pastValue(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return std::string_view::npos;
    const char first = text[at];
    if (first == '"')
        return pastText(text, at);
    if (first == '{' || first == '[') {
        int depth = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            switch (text[i]) {
            case '"':
                i = pastText(text, i);
                if (i == std::string_view::npos)
                    return i;
                --i;
                break;
            case '{':
            case '[':
                ++depth;
                break;
            case '}':
            case ']':
                if (--depth == 0)
                    return i + 1;
                break;
            default:
                break;
            }
        }
        return std::string_view::npos;
    }
    std::size_t i = at;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isSpace(text[i]))
        ++i;
    return i > at ? i : std::string_view::npos;
}

}  // namespace

std::optional<Json> glanceMembers(std::string_view element, const std::vector<std::string_view>& names)
{
    Json found = Json::object();
    std::size_t at = skipSpace(element, 0);
    if (at >= element.size() || element[at] != '{')
        return std::nullopt;
    at = skipSpace(element, at + 1);
    if (at < element.size() && element[at] == '}') {
        at = skipSpace(element, at + 1);
        return at == element.size() ? std::optional<Json>(std::move(found)) : std::nullopt;
    }
    for (;;) {
        if (at >= element.size() || element[at] != '"')
            return std::nullopt;
        const std::size_t keyEnd = pastText(element, at);
        if (keyEnd == std::string_view::npos)
            return std::nullopt;
        std::string_view name = element.substr(at + 1, keyEnd - at - 2);
        std::string unescaped;
        if (name.find('\\') != std::string_view::npos) {
            // A name written with escapes is read as the plain reader reads it.
            const Json read = Json::parse(element.substr(at, keyEnd - at), nullptr, /*allow_exceptions=*/false);
            if (!read.is_string())
                return std::nullopt;
            unescaped = read.get<std::string>();
            name = unescaped;
        }
        at = skipSpace(element, keyEnd);
        if (at >= element.size() || element[at] != ':')
            return std::nullopt;
        at = skipSpace(element, at + 1);
        const std::size_t valueEnd = pastValue(element, at);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            Json value = Json::parse(element.substr(at, valueEnd - at), nullptr, /*allow_exceptions=*/false);
            if (value.is_discarded())
                return std::nullopt;
            found[std::string(name)] = std::move(value);
        }
        at = skipSpace(element, valueEnd);
        if (at >= element.size())
            return std::nullopt;
        if (element[at] == '}')
            break;
        if (element[at] != ',')
            return std::nullopt;
        at = skipSpace(element, at + 1);
    }
    at = skipSpace(element, at + 1);
    if (at != element.size())
        return std::nullopt;
    return found;
}

namespace {

// Whether lists and maps nest deeper than `limit` anywhere in the text.
// Brackets inside strings do not count.
bool nestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '"':
            i = pastText(text, i);
            if (i == std::string_view::npos)
                return false;  // the rest is one unclosed text
            --i;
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

namespace {

// The length of the UTF-8 sequence at `at` as the plain reader accepts it
// (no overlong forms, no surrogates, nothing past U+10FFFF); 0 when it is not
// one.
std::size_t utf8Sequence(const unsigned char* at, const unsigned char* end)
{
    const auto within = [&](std::size_t i, unsigned char low, unsigned char high) {
        return at + i < end && at[i] >= low && at[i] <= high;
    };
    const unsigned char lead = at[0];
    if (lead >= 0xC2 && lead <= 0xDF)
        return within(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The first byte from `at` on that is not plain printable ASCII other than a
// quote or a backslash, or `end`.
const unsigned char* pastPlainBytes(const unsigned char* at, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    while (at + 16 <= end) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Signed: below a blank are the control bytes and every byte from 0x80.
        const __m128i special = _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                                             _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        if (const int found = _mm_movemask_epi8(special); found != 0)
            return at + __builtin_ctz(static_cast<unsigned>(found));
        at += 16;
    }
#endif
    while (at < end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\')
        ++at;
    return at;
}

#if defined(__SSE2__)
// Reads the sixty-four bytes from `at` when they hold only plain printable
// bytes, UTF-8 sequences whose lead takes any continuation bytes (every
// script but for a few leads: those of U+0800, U+D000, U+10000 and
// U+100000 on) and escapes of a quote, a backslash or a slash: a list
// written inside a text holds little else. Writes what they read as from
// `into` on, never past the last byte written. Answers how many bytes it
// read: fewer when the last ones begin an escape or a sequence, read with
// what follows; none when they hold anything else, left to be read unit by
// unit. With `roomAfter`, sixteen bytes past the block can be read, and what
// it reads as is followed by sixteen more bytes written.
std::size_t readPlainBlock(const unsigned char* at, char*& into, bool roomAfter)
{
    const char* const from = reinterpret_cast<const char*>(at);
    // Compared as signed bytes: from 0x80 on, they are below zero.
    const auto byte = [](unsigned value) { return _mm_set1_epi8(static_cast<char>(value)); };
    std::uint64_t quotes = 0, backslashes = 0, slashes = 0, controls = 0, high = 0;
    std::uint64_t continuations = 0, leadsOf2 = 0, leadsOf3 = 0, leadsOf4 = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
        const auto bits = [&](__m128i found) {
            return std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(found))) << (16 * k);
        };
        // Within [low, high], both of one sign.
        const auto among = [&](unsigned low, unsigned high) {
            return bits(_mm_and_si128(_mm_cmpgt_epi8(part, byte(low - 1)), _mm_cmplt_epi8(part, byte(high + 1))));
        };
        quotes |= bits(_mm_cmpeq_epi8(part, byte('"')));
        backslashes |= bits(_mm_cmpeq_epi8(part, byte('\\')));
        slashes |= bits(_mm_cmpeq_epi8(part, byte('/')));
        const std::uint64_t below = bits(_mm_cmplt_epi8(part, byte(0x20)));
        const std::uint64_t signs = bits(part);
        controls |= below & ~signs;
        high |= signs;
        if (signs != 0) {
            continuations |= bits(_mm_cmplt_epi8(part, byte(0xC0)));
            leadsOf2 |= among(0xC2, 0xDF);
            leadsOf3 |= among(0xE1, 0xEC) | among(0xEE, 0xEF);
            leadsOf4 |= among(0xF1, 0xF3);
        }
    }
    // Any other byte from 0x80 on is left to the careful reading.
    if (controls != 0 || (high & ~(continuations | leadsOf2 | leadsOf3 | leadsOf4)) != 0)
        return 0;
    bool escaped = false;
    std::uint64_t begun = escapesBegun(backslashes, escaped);
    std::size_t length = 64;
    if (escaped)
        length = 63;  // the last byte begins an escape
    constexpr std::uint64_t kLast = std::uint64_t(1) << 63;
    if (const std::uint64_t cut = (leadsOf2 & kLast) | (leadsOf3 & (kLast | kLast >> 1)) | (leadsOf4 & (kLast | kLast >> 1 | kLast >> 2)))
        length = std::min<std::size_t>(length, static_cast<std::size_t>(__builtin_ctzll(cut)));  // a sequence goes on beyond
    const std::uint64_t within = length == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << length) - 1;
    begun &= within;
    const std::uint64_t taken = begun << 1;  // the bytes an escape stands for
    if ((taken & ~(quotes | backslashes | slashes)) != 0 || (quotes & ~taken & within) != 0)
        return 0;
    // Every sequence whole within what is read, with nothing else between.
    leadsOf2 &= within;
    leadsOf3 &= within;
    leadsOf4 &= within;
    const std::uint64_t needed = ((leadsOf2 | leadsOf3 | leadsOf4) << 1) | ((leadsOf3 | leadsOf4) << 2) | (leadsOf4 << 3);
    if ((needed & ~within) != 0 || (needed & within) != (continuations & within))
        return 0;
    // Through a pointer of its own: written through a reference, each byte
    // would be written before the pointer could be read again.
    char* to = into;
    if (roomAfter) {
        // The bytes between escapes, sixteen at a time: what is written
        // past them is written over by what follows.
        std::size_t i = 0;
        for (std::uint64_t drop = begun; i < length; drop &= drop - 1) {
            const std::size_t next = drop != 0 ? static_cast<std::size_t>(__builtin_ctzll(drop)) : length;
            for (std::size_t k = i; k < next; k += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (k - i)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
            to += next - i;
            i = next + 1;
        }
    } else {
        // Every byte is written; the next one written over a backslash
        // that begins an escape, which is always followed within what is
        // read.
        std::uint64_t kept = ~begun;
        for (std::size_t i = 0; i < length; ++i, kept >>= 1) {
            *to = from[i];
            to += kept & 1;
        }
    }
    into = to;
    return length;
}
#endif

// Writes what the inside of a text from `begin` to `end` reads as, when it
// holds only plain bytes, UTF-8 and the two-byte escapes, from `into` on:
// never more bytes than it reads. Answers where the writing ended, or
// nothing otherwise.
char* readPlainPart(const unsigned char* at, const unsigned char* end, char* into)
{
    while (at < end) {
#if defined(__SSE2__)
        if (end - at >= 64) {
            // What follows reads as at least half as many bytes: an escape
            // is the longest there is for what it reads as.
            if (const std::size_t read = readPlainBlock(at, into, end - at >= 64 + 32); read != 0) {
                at += read;
                continue;
            }
        }
        // Otherwise, unit by unit to the end of these sixty-four bytes (or
        // just past it, when a unit goes on beyond).
        const unsigned char* const stop = end - at >= 64 ? at + 64 : end;
#else
        const unsigned char* const stop = end;
#endif
        while (at < stop) {
            const unsigned char* plain = pastPlainBytes(at, end);
            std::memcpy(into, at, static_cast<std::size_t>(plain - at));
            into += plain - at;
            at = plain;
            if (at == end)
                break;
            if (*at == '\\') {
                if (at + 1 == end)
                    return nullptr;
                char read = 0;
                switch (at[1]) {
                case '"': read = '"'; break;
                case '\\': read = '\\'; break;
                case '/': read = '/'; break;
                case 'b': read = '\b'; break;
                case 'f': read = '\f'; break;
                case 'n': read = '\n'; break;
                case 'r': read = '\r'; break;
                case 't': read = '\t'; break;
                default: return nullptr;  // \u and what the reader refuses
                }
                *into++ = read;
                at += 2;
                continue;
            }
            const std::size_t length = *at >= 0x80 ? utf8Sequence(at, end) : 0;
            if (length == 0)
                return nullptr;  // a control byte, a quote inside, or not UTF-8
            std::memcpy(into, at, length);
            into += length;
            at += length;
        }
    }
    return into;
}

// A long text is read in parts of about this many bytes.
constexpr std::size_t kTextPartBytes = std::size_t(4) << 20;

}  // namespace

bool appendPlainJsonInside(std::string& into, std::string_view inside)
{
    const std::size_t at = into.size();
    into.resize(at + inside.size());
    const auto* begin = reinterpret_cast<const unsigned char*>(inside.data());
    char* const written = readPlainPart(begin, begin + inside.size(), into.data() + at);
    if (!written)
        return false;
    into.resize(static_cast<std::size_t>(written - into.data()));
    return true;
}

std::optional<std::string> readPlainJsonText(std::string_view quoted, bool letGo)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    const std::string_view inside = quoted.substr(1, quoted.size() - 2);
    if (inside.size() < 2 * kTextPartBytes) {
        std::string read;
        if (!appendPlainJsonInside(read, inside))
            return std::nullopt;
        if (letGo)
            letGoOfRead(inside.data(), inside.size());
        return read;
    }
    const auto* begin = reinterpret_cast<const unsigned char*>(inside.data());
    // Each part starts where a character starts: never inside a UTF-8
    // sequence nor right after a backslash. Without \u escapes, which the
    // part before would refuse, a byte not after a backslash ends whatever
    // came before it.
    std::vector<std::size_t> starts{0};
    for (std::size_t at = kTextPartBytes; at < inside.size(); at += kTextPartBytes) {
        while (at < inside.size() && (inside[at - 1] == '\\' || (begin[at] & 0xC0) == 0x80))
            ++at;
        if (at < inside.size())
            starts.push_back(at);
    }
    starts.push_back(inside.size());
    const std::size_t parts = starts.size() - 1;
    // Every escape is two bytes read as one: each part's length, and so
    // where it goes, is known before any is read, and each is written in
    // its place in the text at once, which is touched only the once.
    std::vector<std::size_t> escapes(parts);
    inParts(parts, [&](std::size_t part) {
        escapes[part] = jsonEscapesIn(inside.substr(starts[part], starts[part + 1] - starts[part]));
    });
    std::vector<std::size_t> into(parts + 1, 0);
    for (std::size_t part = 0; part < parts; ++part)
        into[part + 1] = into[part] + (starts[part + 1] - starts[part]) - escapes[part];
    std::string read = roomForText(into[parts]);
    std::atomic<bool> plain{true};
    // Each part read is let go of at once, but for the large pages it shares
    // with the parts beside it, let go of once all are read.
    inParts(parts, [&](std::size_t part) {
        if (!plain.load(std::memory_order_relaxed))
            return;
        char* const from = read.data() + into[part];
        char* const written = readPlainPart(begin + starts[part], begin + starts[part + 1], from);
        if (written != from + (into[part + 1] - into[part]))
            plain.store(false, std::memory_order_relaxed);
        else if (letGo)
            letGoOfRead(inside.data() + starts[part], starts[part + 1] - starts[part]);
    });
    if (!plain.load())
        return std::nullopt;
    if (letGo)
        letGoOfRead(inside.data(), inside.size());
    return read;
}

std::string dumpJson(const Json& value)
{
    if (value.is_array() && value.size() >= kParallelRecords)
        return dumpList(value.elements(), value.size());
    return value.dump();
}


}  // namespace ledgio
