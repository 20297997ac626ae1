/*
 * Keeps a bounded log, shared by the whole process, of what pulls wrote to the stores. compare()
 * works out which records left a list and which came, touching no shared state, so it runs without
 * the lock; tell() then numbers the results and adds them to the log. A reader holds a Following,
 * takes a mark() and later asks since() for the writes after it. Log, counter and follower counts
 * sit in one object behind one mutex.
 */
#include "core/pulled_writes.h"

#include "core/json.h"
#include "core/json_list_text.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <span>

namespace ledgio {

namespace {

// The numbers in `writes` run without gaps up to `last`: tell() numbers each write as it adds it
// and drops from the front alone. since() relies on this to know from the first number whether
// anything it needs was dropped.
struct Kept
{
    std::mutex lock;
    std::uint64_t last = 0;
    std::deque<PulledWrite> writes;
    std::size_t bytes = 0;  // of the records the writes keep
    // Counts rather than flags, as several owners may follow one store at a time; an entry is
    // erased when its count falls to zero, so being present means being followed.
    std::unordered_map<std::string, int> followers;  // by store
};

// Store and key names are not counted. A kept write must not be altered, or the sum taken off when
// it is dropped would differ from the sum added.
std::size_t bytesOf(const PulledWrite& write)
{
    std::size_t bytes = 0;
    for (const auto* texts : {&write.gone, &write.came, &write.head}) {
        for (const std::string& text : *texts)
            bytes += text.size();
    }
    return bytes;
}

Kept& kept()
{
    // Made on first use, which the language guarantees happens once even when threads race to it.
    static Kept held;
    return held;
}

// The text of each element, the blanks around it left out.
std::vector<std::string_view> elementsOf(std::string_view text, const std::vector<ListElement>& cut)
{
    // The views point into `text`, which must outlive them.
    std::vector<std::string_view> elements;
    elements.reserve(cut.size());
    constexpr std::string_view kBlanks = " \t\r\n";
    for (const auto& [begin, end] : cut) {
        std::string_view element = text.substr(begin, end - begin);
        const std::size_t first = element.find_first_not_of(kBlanks);
        element = first == std::string_view::npos ? std::string_view() : element.substr(first);
        // For an element of blanks alone the search gives npos, and adding 1 wraps to 0, so the
        // element stays empty.
        element = element.substr(0, element.find_last_not_of(kBlanks) + 1);
        elements.push_back(element);
    }
    return elements;
}

// The elements of a list's text; none for an empty list.
std::optional<std::vector<ListElement>> cut(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    const std::size_t last = text.find_last_not_of(kBlanks);
    // An empty list is settled here: in "[ ]" the first character after the bracket that is not
    // blank is the last one of the text. Text of blanks alone fails the first test, before
    // anything is indexed.
    if (first != std::string_view::npos && text[first] == '[' && text[last] == ']'
        && text.find_first_not_of(kBlanks, first + 1) == last)
        return std::vector<ListElement>();
    return listElements(text, kMaxJsonDepth);
}

// Looks at the first character alone, so blanks before it must already be gone, as elementsOf()
// leaves them.
bool isRecord(std::string_view element)
{
    return !element.empty() && element.front() == '{';
}

}  // namespace

PulledWrites::Following::Following(std::string store)
    : m_store(std::move(store))
{
    Kept& held = kept();
    const std::lock_guard<std::mutex> hold(held.lock);
    ++held.followers[m_store];
}

PulledWrites::Following::~Following()
{
    Kept& held = kept();
    const std::lock_guard<std::mutex> hold(held.lock);
    if (--held.followers[m_store] <= 0)
        held.followers.erase(m_store);
}

bool PulledWrites::followed(const std::string& store)
{
    Kept& held = kept();
    const std::lock_guard<std::mutex> hold(held.lock);
    return held.followers.count(store) > 0;
}

// `told` stays false and `number` stays 0 until tell() gives it one.
PulledWrite PulledWrites::untold(std::string store, std::string key)
{
    PulledWrite write;
    write.store = std::move(store);
    write.key = std::move(key);
    return write;
}

std::uint64_t PulledWrites::mark()
{
    Kept& held = kept();
    const std::lock_guard<std::mutex> hold(held.lock);
    return held.last;
}

std::optional<std::vector<PulledWrite>> PulledWrites::since(std::uint64_t mark, const std::string& store)
{
    Kept& held = kept();
    const std::lock_guard<std::mutex> hold(held.lock);
    // Every write after the mark must still be kept.
    const std::uint64_t oldest = held.writes.empty() ? held.last + 1 : held.writes.front().number;
    // With writes 5 to 9 kept, mark 4 can be served but mark 3 cannot, since write 4 is gone. With
    // none kept and `last` at 9, mark 9 gives an empty list and mark 8 gives nothing. Stores are
    // not told apart here, so a dropped write of another store also counts.
    if (mark + 1 < oldest)
        return std::nullopt;
    std::vector<PulledWrite> found;
    for (const PulledWrite& write : held.writes) {
        if (write.number > mark && write.store == store)
            found.push_back(write);
    }
    return found;
}

PulledWrite PulledWrites::compare(std::string store, std::string key, std::optional<std::string_view> before,
                                  std::string_view after, const std::vector<std::string_view>* beforeRecords,
                                  const std::vector<std::string_view>* afterRecords)
{
    PulledWrite write;
    write.store = std::move(store);
    write.key = std::move(key);
    // A key that held nothing counts as an empty list, so each record of `after` comes as new.
    const std::string_view was = before.value_or(std::string_view("[]"));
    // The records as given, else cut from the text here.
    const auto elements = [](std::string_view text, const std::vector<std::string_view>* given,
                             std::optional<std::vector<std::string_view>>& cutHere)
        -> const std::vector<std::string_view>* {
        if (given)
            return given;
        if (const auto cutText = cut(text))
            cutHere = elementsOf(text, *cutText);
        // The pointer leads into `cutHere`, which is why the caller declares both optionals
        // outside the lambda.
        return cutHere ? &*cutHere : nullptr;
    };
    std::optional<std::vector<std::string_view>> oldCut, nowCut;
    const std::vector<std::string_view>* oldRead = elements(was, before ? beforeRecords : nullptr, oldCut);
    const std::vector<std::string_view>* nowRead = elements(after, afterRecords, nowCut);
    if (!oldRead || !nowRead)
        return write;
    const std::vector<std::string_view>& old = *oldRead;
    const std::vector<std::string_view>& now = *nowRead;
    // Records alone: a list holding anything else tells nothing.
    for (const auto* list : {&old, &now}) {
        for (const std::string_view element : *list) {
            if (!isRecord(element))
                return write;
        }
    }
    // Most often a few records changed among many that stand as they were,
    // at the same places counted from either end: those are passed over, and
    // only the rest are counted below, unless a text passed over is among the
    // rest too (one record held twice), when every record is counted.
    std::size_t front = 0;
    while (front < old.size() && front < now.size() && old[front] == now[front])
        ++front;
    std::size_t back = 0;
    // Stopping short of `front` keeps the two runs from overlapping. From A B C D to A X C D,
    // front is 1 and back is 2, leaving B and X to count.
    while (back < old.size() - front && back < now.size() - front
           && old[old.size() - 1 - back] == now[now.size() - 1 - back])
        ++back;
    if (front + back > 0) {
        std::unordered_set<std::size_t> lengths;
        std::unordered_set<std::string_view> rest;
        for (const auto* list : {&old, &now}) {
            for (std::size_t i = front; i < list->size() - back; ++i) {
                lengths.insert((*list)[i].size());
                rest.insert((*list)[i]);
            }
        }
        const auto amongRest = [&](std::string_view element) {
            // The length is looked up first, sparing the hashing of a whole record's text when no
            // remaining record is that long.
            return lengths.count(element.size()) > 0 && rest.count(element) > 0;
        };
        bool twice = false;
        for (std::size_t i = 0; i < front && !twice; ++i)
            twice = amongRest(old[i]);
        for (std::size_t i = old.size() - back; i < old.size() && !twice; ++i)
            twice = amongRest(old[i]);
        if (twice)
            front = back = 0;
    }
    const std::span<const std::string_view> oldRest(old.data() + front, old.size() - front - back);
    const std::span<const std::string_view> nowRest(now.data() + front, now.size() - front - back);
    // The records as texts, each as many times as the list holds it.
    std::unordered_map<std::string_view, std::size_t> left;
    left.reserve(oldRest.size());
    for (const std::string_view element : oldRest)
        ++left[element];
    std::vector<std::string_view> came;
    for (const std::string_view element : nowRest) {
        const auto it = left.find(element);
        // Each copy in the new list uses up one copy of the old. With A A B before and A C after,
        // C came, and one A and B are left over as gone.
        if (it != left.end() && it->second > 0) {
            --it->second;
        } else {
            came.push_back(element);
            // Nothing has been copied into `write` yet, so giving up here leaves it untold and
            // without texts.
            if (came.size() > kMostChanged)
                return write;
        }
    }
    std::vector<std::string_view> gone;
    for (const std::string_view element : oldRest) {
        const auto it = left.find(element);
        if (it != left.end() && it->second > 0) {
            --it->second;
            gone.push_back(element);
            // The limit is on both together: 4000 that came and 97 gone is already too many.
            if (gone.size() + came.size() > kMostChanged)
                return write;
        }
    }
    for (const std::string_view element : gone)
        write.gone.emplace_back(element);
    for (const std::string_view element : came)
        write.came.emplace_back(element);
    // Taken from the whole new list, not from the part that was counted, so it is filled even when
    // nothing changed.
    for (std::size_t i = 0; i < now.size() && i < kHead; ++i)
        write.head.emplace_back(now[i]);
    // Set last, so that each early return above hands back an untold write.
    write.told = true;
    return write;
}

void PulledWrites::tell(std::vector<PulledWrite> writes)
{
    Kept& held = kept();
    const std::lock_guard<std::mutex> hold(held.lock);
    for (PulledWrite& write : writes) {
        write.number = ++held.last;
        held.bytes += bytesOf(write);
        held.writes.push_back(std::move(write));
        // Runs after each addition, so the 257th write pushes out the first. A write whose records
        // alone pass the byte limit is dropped too, with everything before it; its number stays
        // used, so since() gives nothing for earlier marks.
        while (!held.writes.empty() && (held.writes.size() > kKept || held.bytes > kKeptBytes)) {
            held.bytes -= bytesOf(held.writes.front());
            held.writes.pop_front();
        }
    }
}

}  // namespace ledgio
