/*
 * Implements the Json value: a small fixed-size object that keeps numbers and short texts in its
 * own bytes and points at counted heap nodes for long texts, lists and maps. Copies made by
 * share() hold the same node, and a method that changes items first goes through arrayToChange or
 * objectToChange, which copies a node that others hold. Member names are interned in one table
 * shared by all threads, with a cache per thread in front, so equal names have equal Key pointers.
 * Reading goes from the nlohmann event parser through Builder, which stacks finished values and
 * turns them into exact-size nodes; while a SharingRepeats lives, repeated texts and inner maps
 * are replaced by one shared node. Writing walks the value recursively and appends to a string,
 * with its own shortest-digits code for reals.
 */
#include "core/json_value.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

namespace ledgio {

using json_detail::ArrayNode;
using json_detail::Key;
using json_detail::Member;
using json_detail::ObjectNode;
using json_detail::StringNode;

namespace json_detail {

namespace {

// Folds the text in byte by byte, wrapping at 64 bits. The cast to unsigned char gives bytes from
// 0x80 up the same hash whether char is signed or not. Equal texts must hash alike on every
// thread, since the name caches and the table of repeated texts both pick their slots from it.
std::uint64_t hashOf(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return hash;
}

// The names in use, each once. A name's count changes without the lock
// while more than the changing side's own counts remain; reaching zero, and
// finding a name here, take the lock, so a name found here is never one
// being freed.
struct KeyTable
{
    std::mutex mutex;
    // The views point at the characters inside the Key itself, so an entry has to leave the map
    // before its Key is freed.
    std::unordered_map<std::string_view, Key*> keys;
};

KeyTable& keyTable()
{
    static KeyTable* table = new KeyTable;  // never destroyed: values in static storage outlive any order
    return *table;
}

// Keys are handed out as const because their name must not change while the map is indexed by it;
// only the count is changed through this cast.
Key* mutableKey(const Key* key)
{
    return const_cast<Key*>(key);
}

// Gives up `count` counts held on the name.
void dropKeys(const Key* name, std::uint32_t count) noexcept
{
    Key* key = mutableKey(name);
    // With 5 counts and one to give up, the loop swaps in 4 and returns without the lock. It only
    // goes on to the lock when the subtraction would reach zero. A failed exchange reloads `now`,
    // so the test is made again on the fresh count.
    std::uint32_t now = key->refs.load(std::memory_order_relaxed);
    while (now > count) {
        if (key->refs.compare_exchange_weak(now, now - count, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
    }
    // Every count left is ours: only a lookup in the table can add one now.
    KeyTable& table = keyTable();
    const std::lock_guard lock(table.mutex);
    // The count is tested again under the lock: another thread may have found the name in the
    // table and added counts since the loop ended. Then fetch_sub returns more than `count` and
    // the name stays. Otherwise nobody else holds it, and it is erased before the memory its view
    // points into is freed.
    if (key->refs.fetch_sub(count, std::memory_order_acq_rel) == count) {
        table.keys.erase(key->view());
        std::free(key);
    }
}

// A small cache per thread in front of the shared table: a long list is read
// on several threads, each asking for the same few names. A slot keeps a
// stock of counts on its name, taken from the name in batches, so that
// reading a member costs no change to a count other threads share; the
// stock is given back when the slot takes another name or the thread ends.
// Set on a thread once its cache is gone: counts given up later go to the
// names themselves.
thread_local bool t_cacheGone = false;

// A set-associative cache: the hash picks one of 64 sets and the name may sit in any of its 4
// slots. The stock of a slot is already counted in the name's `refs`, so handing one out or taking
// one back changes only memory of this thread.
class KeyCache
{
public:
    ~KeyCache()
    {
        // Set before the slots are emptied, so that values destroyed later on this thread take the
        // other path in dropKey and do not touch a cache that is gone.
        t_cacheGone = true;
        for (Slot& slot : m_slots) {
            if (slot.key)
                dropKeys(slot.key, slot.stock);
        }
    }

    // Returns the name with one count that now belongs to the caller, who gives it up through
    // dropKey or passes it on to a map. On a miss 65 counts are taken from the table: one is
    // handed out and 64 stay in the slot.
    const Key* take(std::string_view name)
    {
        const std::uint64_t hash = hashOf(name);
        // A name may sit in any of the few slots of its set, so that two
        // names of one record that fall on the same set do not keep taking
        // each other's place, each time through the shared table.
        Slot* set = &m_slots[(hash % kSets) * kWays];
        Slot* found = nullptr;
        for (std::size_t way = 0; way < kWays && !found; ++way) {
            // The stored hash is compared first, so the characters are only compared when the name
            // is almost surely the right one.
            if (set[way].key && set[way].hash == hash && set[way].key->view() == name)
                found = &set[way];
        }
        if (!found) {
            // When the set has no free slot, the bits of the hash above those that chose the set
            // pick which name is replaced. For a hash of 1000 the set is 1000 % 64 = 40 and the
            // way is 15 % 4 = 3.
            found = &set[hash / kSets % kWays];
            for (std::size_t way = 0; way < kWays; ++way) {
                if (!set[way].key) {
                    found = &set[way];
                    break;
                }
            }
        }
        Slot& slot = *found;
        if (!slot.key || slot.hash != hash || slot.key->view() != name) {
            // The new name is fetched before the old one is given up: fromTable may throw, and the
            // slot then still holds its former name and stock.
            const Key* key = fromTable(name, kBatch + 1);
            if (slot.key)
                dropKeys(slot.key, slot.stock);
            slot = {hash, key, kBatch + 1};
        } else if (slot.stock == 1) {
            // Relaxed order is enough, as the one count left in the slot already keeps the name
            // from being freed. The stock goes from 1 to 65, then down to 64 for the count handed
            // out.
            mutableKey(slot.key)->refs.fetch_add(kBatch, std::memory_order_relaxed);
            slot.stock += kBatch;
        }
        // The slot always keeps one count, so that its name stays alive.
        --slot.stock;
        return slot.key;
    }

    // Takes back a count given up on a name this thread keeps a stock of,
    // rather than changing a count other threads share; false when it
    // keeps none of that name (or a stock large enough).
    bool giveBack(const Key* key)
    {
        // The set is computed exactly as in take(), or the slot would not be found. Comparing
        // pointers is enough here, because the table holds a single Key per name.
        Slot* set = &m_slots[(hashOf(key->view()) % kSets) * kWays];
        for (std::size_t way = 0; way < kWays; ++way) {
            if (set[way].key == key && set[way].stock < kMostStock) {
                ++set[way].stock;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kSets = 64;
    static constexpr std::size_t kSlots = kSets * kWays;
    static constexpr std::uint32_t kBatch = 64;
    // Bounds the counts one slot may gather on a thread that frees many values read by others;
    // past it, dropKey lowers the name's own count instead.
    static constexpr std::uint32_t kMostStock = std::uint32_t(1) << 20;
    struct Slot
    {
        std::uint64_t hash = 0;
        const Key* key = nullptr;
        std::uint32_t stock = 0;
    };

    // The name's Key with `counts` counts taken on it.
    static const Key* fromTable(std::string_view name, std::uint32_t counts)
    {
        // The length is kept in 32 bits, so a longer name is refused before anything is allocated.
        if (name.size() > 0xFFFFFFF0u)
            throw std::length_error("name too long");
        KeyTable& table = keyTable();
        const std::lock_guard lock(table.mutex);
        const auto found = table.keys.find(name);
        if (found != table.keys.end()) {
            found->second->refs.fetch_add(counts, std::memory_order_relaxed);
            return found->second;
        }
        auto* made = static_cast<Key*>(std::malloc(sizeof(Key) + name.size()));
        if (!made)
            throw std::bad_alloc();
        // The memory comes from malloc, so the atomic count has to be constructed in place before
        // it is used.
        new (&made->refs) std::atomic<std::uint32_t>(counts);
        made->size = static_cast<std::uint32_t>(name.size());
        if (!name.empty())
            std::memcpy(made->data, name.data(), name.size());
        made->data[name.size()] = '\0';
        try {
            table.keys.emplace(made->view(), made);
        } catch (...) {
            // Until it is in the map nothing else refers to the new Key, so it can be freed
            // directly when the map has no memory for the entry.
            std::free(made);
            throw;
        }
        return made;
    }

    Slot m_slots[kSlots];
};

thread_local KeyCache t_keys;

}  // namespace

std::uint64_t hashOfText(std::string_view text)
{
    return hashOf(text);
}

const Key* internKey(std::string_view name)
{
    return t_keys.take(name);
}

// Adds a count for a caller that already has the name through a live holder; that is why no lock
// and no ordering are needed.
void holdKey(const Key* key) noexcept
{
    mutableKey(key)->refs.fetch_add(1, std::memory_order_relaxed);
}

// Tries this thread's cache first, which leaves the shared count alone; when the cache is gone,
// lacks the name or has a full stock, the count goes back to the name itself.
void dropKey(const Key* key) noexcept
{
    if (!t_cacheGone && t_keys.giveBack(key))
        return;
    dropKeys(key, 1);
}

}  // namespace json_detail

namespace {

void* allocate(std::size_t bytes)
{
    void* memory = std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

// What a node stores, taken from its items(): Json for a list, Member for a map. It lets the node
// functions below serve both.
template <typename Node>
using ItemOf = std::remove_reference_t<decltype(*std::declval<Node&>().items())>;

// Makes a node with one count, held by the caller, and room for `capacity` items that are not
// constructed yet. `size` starts at 0 and may only cover items already built. Items begin 16 bytes
// in: the 12 bytes of header leave a gap, which release() uses too.
template <typename Node>
Node* newNode(std::uint32_t capacity)
{
    auto* node = static_cast<Node*>(allocate(16 + std::size_t(capacity) * sizeof(ItemOf<Node>)));
    new (&node->refs) std::atomic<std::uint32_t>(1);
    node->size = 0;
    node->capacity = capacity;
    return node;
}

// The node moved into one of another capacity, at least its size.
template <typename Node>
Node* resized(Node* node, std::uint32_t capacity)
{
    // Items are moved as raw bytes and the old node is freed without destroying them: their counts
    // travel with the bytes. This is only right for a node nobody else holds, so callers go
    // through arrayToChange or objectToChange first. A null node simply gives an empty one.
    Node* moved = newNode<Node>(capacity);
    if (node) {
        std::memcpy(static_cast<void*>(moved->items()), static_cast<const void*>(node->items()),
                    std::size_t(node->size) * sizeof(ItemOf<Node>));
        moved->size = node->size;
        std::free(node);
    }
    return moved;
}

// A copy of the node whose items are deep copies, or shared ones.
template <typename Node>
Node* copied(Node* node, bool deep);

// Whether the node may be changed in place: nobody else holds it.
template <typename Node>
bool ownedAlone(const Node* node)
{
    // Acquire pairs with the release in the decrement made by the last other holder, so whatever
    // that thread did with the node is over before this one writes into it.
    return node->refs.load(std::memory_order_acquire) == 1;
}

// The caller already reaches the node through a live holder, so the count cannot fall to zero
// meanwhile and needs no ordering.
template <typename Node>
void hold(Node* node)
{
    node->refs.fetch_add(1, std::memory_order_relaxed);
}

void copyItem(Json* into, const Json& from, bool deep)
{
    new (into) Json(deep ? Json(from) : from.share());
}

// A member holds a count on its name besides its value, so the copy takes one of its own;
// release() and erase() give it up again.
void copyItem(Member* into, const Member& from, bool deep)
{
    new (into) Member{from.key, deep ? Json(from.value) : from.value.share()};
    json_detail::holdKey(from.key);
}

template <typename Node>
Node* copied(Node* node, bool deep)
{
    Node* copy = newNode<Node>(node->size);
    for (std::uint32_t i = 0; i < node->size; ++i) {
        copyItem(&copy->items()[i], node->items()[i], deep);
        // The size grows item by item, so at each step it covers just the items already
        // constructed.
        copy->size = i + 1;
    }
    return copy;
}

// One null for the whole program, which the const lookups return a reference to when a name or an
// index is absent. It is const and made on first use, so it does not depend on the order in which
// statics are set up.
const Json& nullValue()
{
    static const Json null;
    return null;
}

// Grows by about half, so that appending costs a constant amount on average: 0, 4, 7, 11, 17 and
// so on.
std::uint32_t grownCapacity(std::uint32_t capacity)
{
    return capacity < 4 ? 4 : capacity + capacity / 2 + 1;
}

}  // namespace

// ----- construction and lifetime -----

Json::Json(value_t type)
{
    // With the other bytes cleared, the kind alone gives its empty value: zero, false, an empty
    // text, or a list or map without a node. Code that reads a node therefore has to expect a null
    // pointer for an empty list or map.
    clearBytes();
    setType(type);
}

Json::Json(initializer_list_t init)
{
    clearBytes();
    // A list whose elements are all pairs beginning with a text becomes a map: {{"a", 1}, {"b",
    // 2}} gives two members, {1, 2} gives a list. A list of such pairs meant as a list has to be
    // made with array(). An empty initializer passes the test too and gives an empty map. When a
    // name is repeated the first value stays, since emplace does not replace.
    const bool isObject = std::all_of(init.begin(), init.end(), [](const Json& element) {
        return element.is_array() && element.size() == 2 && element[std::size_t(0)].is_string();
    });
    if (isObject) {
        setType(value_t::object);
        for (const Json& pair : init)
            emplace(pair[std::size_t(0)].str(), pair[std::size_t(1)]);
    } else {
        setType(value_t::array);
        reserve(init.size());
        for (const Json& element : init)
            push_back(element);
    }
}

Json::Json(const std::vector<Json>& values)
{
    clearBytes();
    setType(value_t::array);
    reserve(values.size());
    for (const Json& value : values)
        push_back(value);
}

// Takes over the values without copying them: their bytes move into one node of exactly the right
// capacity.
Json::Json(std::vector<Json>&& values)
{
    clearBytes();
    setType(value_t::array);
    if (values.empty())
        return;
    ArrayNode* node = newNode<ArrayNode>(static_cast<std::uint32_t>(values.size()));
    std::memcpy(static_cast<void*>(node->items()), static_cast<const void*>(values.data()), values.size() * sizeof(Json));
    node->size = static_cast<std::uint32_t>(values.size());
    // Each source is blanked because the node now owns what it pointed to; without this the
    // vector's destructor would give up the same counts a second time.
    for (Json& value : values)
        value.clearBytes();
    setPointer(node);
}

Json Json::array(initializer_list_t init)
{
    Json result(value_t::array);
    result.reserve(init.size());
    for (const Json& element : init)
        result.push_back(element);
    return result;
}

// Unlike the constructor from an initializer list, this never falls back to a list: an element
// that is not a pair beginning with a text throws. A repeated name keeps its first value.
Json Json::object(initializer_list_t init)
{
    Json result(value_t::object);
    for (const Json& pair : init) {
        if (!pair.is_array() || pair.size() != 2 || !pair[std::size_t(0)].is_string())
            throw JsonError(301, "cannot create object from initializer list");
        result.emplace(pair[std::size_t(0)].str(), pair[std::size_t(1)]);
    }
    return result;
}

// Copies lists and maps level by level into nodes of their own; long texts stay shared even so.
// share() is the cheap way when a common node will do.
Json::Json(const Json& other)
{
    clearBytes();
    copyFrom(other, true);
}

Json& Json::operator=(const Json& other)
{
    if (this != &other) {
        // The copy is complete before this value changes: a failed allocation leaves it as it was,
        // and `other` may be a part of this very value, as in v = v["child"].
        Json copy(other);
        swap(copy);
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept
{
    if (this != &other) {
        // `other` is emptied into a local first, since it may lie inside this value; only when
        // `taken` goes out of scope is the old content let go.
        Json taken(std::move(other));
        swap(taken);
    }
    return *this;
}

// Costs one count on a node, whatever its size. Either side may be changed afterwards:
// nodeToChange gives the changed side a node of its own first.
Json Json::share() const
{
    Json shared;
    shared.copyFrom(*this, false);
    return shared;
}

// Overwrites the bytes without letting anything go, so this value must hold no node when it is
// called. After the byte copy both values point at the same node; then either a count is added for
// the second holder or the pointer is replaced by a fresh deep copy.
void Json::copyFrom(const Json& other, bool deep)
{
    copyBytes(other);
    switch (other.type()) {
    case value_t::string:
        // Texts never change once made: every copy shares them.
        if (heapString())
            hold(static_cast<StringNode*>(pointer()));
        break;
    case value_t::array:
        if (ArrayNode* node = other.arrayNode())
            deep ? setPointer(copied(node, true)) : hold(node);
        break;
    case value_t::object:
        if (ObjectNode* node = other.objectNode())
            deep ? setPointer(copied(node, true)) : hold(node);
        break;
    default:
        break;
    }
}

// Gives up what the value holds and leaves it null, so a caller that wants to keep the kind has to
// set it again. For [[1]] the outer list enters the chain, is taken off, puts the inner one on as
// its item is given up, and is freed; the inner list follows in the next round.
void Json::release() noexcept
{
    // Lists and maps whose last holder is gone wait in a chain to have their
    // items given up and be freed, so that a value of any depth goes without
    // recursion and without room of its own: a dead node's header keeps the
    // next node of the chain where its capacity was, with 1 added for a map
    // (nodes lie at even addresses).
    std::uintptr_t chain = 0;
    // Only the holder that brings a count from 1 to 0 acts on the node, so it is freed or chained
    // once even when several threads let go together.
    const auto giveUp = [&chain](const Json& value) noexcept {
        switch (value.type()) {
        case value_t::string:
            if (value.heapString()) {
                auto* node = static_cast<StringNode*>(value.pointer());
                if (node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
                    std::free(node);
            }
            break;
        case value_t::array:
            if (ArrayNode* node = value.arrayNode(); node && node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::memcpy(reinterpret_cast<char*>(node) + 8, &chain, sizeof chain);
                chain = reinterpret_cast<std::uintptr_t>(node);
            }
            break;
        case value_t::object:
            if (ObjectNode* node = value.objectNode();
                node && node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::memcpy(reinterpret_cast<char*>(node) + 8, &chain, sizeof chain);
                chain = reinterpret_cast<std::uintptr_t>(node) | 1;
            }
            break;
        default:
            break;
        }
    };
    // The link takes 8 bytes from offset 8: the 4 of the capacity and the 4 of the gap before the
    // items. The size at offset 4 stays readable, and the loop below still needs it.
    static_assert(sizeof(std::uintptr_t) == 8 && sizeof(ArrayNode) == 12);
    giveUp(*this);
    while (chain) {
        void* dead = reinterpret_cast<void*>(chain & ~std::uintptr_t(1));
        const bool map = chain & 1;
        // The link is read before the items are given up, as these may put further nodes on the
        // chain in front of it.
        std::memcpy(&chain, static_cast<char*>(dead) + 8, sizeof chain);
        if (map) {
            auto* node = static_cast<ObjectNode*>(dead);
            for (std::uint32_t i = 0; i < node->size; ++i) {
                json_detail::dropKey(node->items()[i].key);
                giveUp(node->items()[i].value);
            }
        } else {
            auto* node = static_cast<ArrayNode*>(dead);
            for (std::uint32_t i = 0; i < node->size; ++i)
                giveUp(node->items()[i]);
        }
        std::free(dead);
    }
    clearBytes();
}

// Writes over the bytes without release(), so whatever was held must have been given up before.
// The text itself is copied.
void Json::setString(std::string_view text)
{
    clearBytes();
    setType(value_t::string);
    // Up to 14 bytes fit in the value after the kind and the length, so short texts cost no
    // allocation and no count.
    if (text.size() <= 14) {
        m_bytes[1] = static_cast<unsigned char>(text.size());
        if (!text.empty())
            std::memcpy(m_bytes + 2, text.data(), text.size());
        return;
    }
    if (text.size() > 0xFFFFFFF0u)
        throw std::length_error("text too long");
    auto* node = static_cast<StringNode*>(allocate(8 + text.size() + 1));
    new (&node->refs) std::atomic<std::uint32_t>(1);
    node->size = static_cast<std::uint32_t>(text.size());
    std::memcpy(node->data, text.data(), text.size());
    node->data[text.size()] = '\0';
    // 0xFF cannot be the length of a short text, which is 14 at most, and so marks a text kept in
    // a node.
    m_bytes[1] = 0xFF;
    setPointer(node);
}

// Gives a view, not a copy. A short text lies in the value itself, so its view ends when the value
// is moved, changed or destroyed, even while another copy lives on. Any other kind gives an empty
// view.
std::string_view Json::str() const noexcept
{
    if (!is_string())
        return {};
    if (heapString()) {
        const auto* node = static_cast<const StringNode*>(pointer());
        return {node->data, node->size};
    }
    return {reinterpret_cast<const char*>(m_bytes + 2), m_bytes[1]};
}

// ----- nodes to change -----

template <typename Node>
Node* Json::nodeToChange(Node* node)
{
    // A missing node needs no copy: the value is empty and reserve() makes a node when items come.
    if (!node || ownedAlone(node))
        return node;
    // Only this level is copied; the items inside are shared with the other holders. Changing a
    // value two levels down in a shared record thus copies the outer node, then the inner one as
    // it is reached, and leaves the siblings shared.
    Node* copy = copied(node, false);
    const value_t kind = type();
    // Gives up this value's count on the old node, which also clears the kind, hence the kind
    // saved above. The copy is made first because it reads from that node.
    release();
    setType(kind);
    setPointer(copy);
    return copy;
}

ArrayNode* Json::arrayToChange()
{
    return nodeToChange(arrayNode());
}

ObjectNode* Json::objectToChange()
{
    return nodeToChange(objectNode());
}

// Makes room without changing the size, and never shrinks. A null becomes a list; texts, numbers
// and the like are left alone. A node shared with others is copied first, since resized() empties
// and frees the node it is given.
void Json::reserve(std::size_t count)
{
    if (is_null())
        setType(value_t::array);
    const auto grow = [this, count](auto* node) {
        if (!node || node->capacity < count)
            setPointer(resized(node, static_cast<std::uint32_t>(count)));
    };
    if (is_array())
        grow(arrayToChange());
    else if (is_object())
        grow(objectToChange());
}

// ----- kind and size -----

const char* Json::type_name() const noexcept
{
    switch (type()) {
    case value_t::null:
        return "null";
    case value_t::object:
        return "object";
    case value_t::array:
        return "array";
    case value_t::string:
        return "string";
    case value_t::boolean:
        return "boolean";
    case value_t::binary:
        return "binary";
    case value_t::discarded:
        return "discarded";
    default:
        return "number";
    }
}

// The kind found is put at the end of the message, so `what` has to end just before it, as in
// "cannot use at() with " followed by "number".
void Json::throwTypeError(int id, const char* what) const
{
    throw JsonError(id, "[json.exception.type_error." + std::to_string(id) + "] " + what + type_name());
}

// A text, number or boolean counts as one element, so this is not the length of a text. In the
// same way empty() is false for the text "".
std::size_t Json::size() const noexcept
{
    switch (type()) {
    case value_t::null:
        return 0;
    case value_t::array:
        return arrayNode() ? arrayNode()->size : 0;
    case value_t::object:
        return objectNode() ? objectNode()->size : 0;
    default:
        return 1;
    }
}

bool Json::empty() const noexcept
{
    switch (type()) {
    case value_t::null:
        return true;
    case value_t::array:
    case value_t::object:
        return size() == 0;
    default:
        return false;
    }
}

// Keeps the kind and empties the content: a number becomes 0, a text "", a list stays a list.
// release() makes the value null, so the kind is set again after it. Others who share the node
// keep theirs.
void Json::clear()
{
    switch (type()) {
    case value_t::number_integer:
        setInteger(0);
        break;
    case value_t::number_unsigned:
        setUnsigned(0);
        break;
    case value_t::number_float:
        setFloat(0.0);
        break;
    case value_t::boolean:
        m_bytes[8] = 0;
        break;
    case value_t::string:
        release();
        setString({});
        break;
    case value_t::array:
        release();
        setType(value_t::array);
        break;
    case value_t::object:
        release();
        setType(value_t::object);
        break;
    default:
        break;
    }
}

// Copies the 8 bytes out rather than casting a pointer into the byte array. The kind is not
// checked, so the caller tests it first; the two readers below work alike.
std::int64_t Json::integerValue() const noexcept
{
    std::int64_t n;
    std::memcpy(&n, m_bytes + 8, 8);
    return n;
}

std::uint64_t Json::unsignedValue() const noexcept
{
    std::uint64_t n;
    std::memcpy(&n, m_bytes + 8, 8);
    return n;
}

double Json::floatValue() const noexcept
{
    double d;
    std::memcpy(&d, m_bytes + 8, 8);
    return d;
}

std::size_t Json::memberCount() const noexcept
{
    return is_object() && objectNode() ? objectNode()->size : 0;
}

// Neither this nor the two accessors after it checks the kind or the index: call them only with an
// index below memberCount(), which is 0 for anything but a map.
std::string_view Json::memberName(std::size_t index) const noexcept
{
    return objectNode()->items()[index].key->view();
}

const json_detail::Key* Json::memberKey(std::size_t index) const noexcept
{
    return objectNode()->items()[index].key;
}

const Json& Json::memberValue(std::size_t index) const noexcept
{
    return objectNode()->items()[index].value;
}

const Json* Json::elements() const noexcept
{
    return is_array() && arrayNode() ? arrayNode()->items() : nullptr;
}

// ----- members -----

std::ptrdiff_t Json::memberIndex(std::string_view key) const noexcept
{
    // Goes through the members in their order, comparing lengths before bytes. The name asked for
    // is not interned, so looking up an absent one adds nothing to the table and takes no lock.
    // Answers -1 when the name is absent or the value is no map.
    const ObjectNode* node = objectNode();
    if (!is_object() || !node)
        return -1;
    const Member* members = const_cast<ObjectNode*>(node)->items();
    for (std::uint32_t i = 0; i < node->size; ++i) {
        const Key* name = members[i].key;
        if (name->size == key.size() && std::memcmp(name->data, key.data(), key.size()) == 0)
            return i;
    }
    return -1;
}

const Json* Json::findMember(std::string_view key) const noexcept
{
    const std::ptrdiff_t index = memberIndex(key);
    return index < 0 ? nullptr : &memberValue(std::size_t(index));
}

// Adds the name with a null value when it is absent, and turns a null into a map first, so that
// v["a"]["b"] = 1 works from an empty value. The reference points into the node and does not
// outlast a change that makes the node grow.
Json& Json::member(std::string_view key)
{
    if (is_null())
        setType(value_t::object);
    if (!is_object())
        throwTypeError(305, "cannot use operator[] with a string argument with ");
    const std::ptrdiff_t index = memberIndex(key);
    // The index was found before the node may be copied; it still holds afterwards, as the copy
    // keeps the members in order.
    if (index >= 0)
        return objectToChange()->items()[index].value;
    return emplace(key, Json()).first.operator*();
}

// Adds nothing: an absent name reads as the common null value.
const Json& Json::member(std::string_view key) const
{
    if (!is_object())
        throwTypeError(305, "cannot use operator[] with a string argument with ");
    const Json* found = findMember(key);
    return found ? *found : nullValue();
}

Json& Json::operator[](std::size_t index)
{
    if (is_null())
        setType(value_t::array);
    if (!is_array())
        throwTypeError(305, "cannot use operator[] with a numeric argument with ");
    // Fills the gap with nulls: index 3 on a list of one element appends three, and the last of
    // them is the element returned.
    while (size() <= index)
        push_back(Json());
    return arrayToChange()->items()[index];
}

const Json& Json::operator[](std::size_t index) const
{
    if (!is_array())
        throwTypeError(305, "cannot use operator[] with a numeric argument with ");
    return index < size() ? arrayNode()->items()[index] : nullValue();
}

// The strict lookups: unlike operator[], at() throws for an absent name or an index out of range
// and adds nothing.
Json& Json::at(std::string_view key)
{
    if (!is_object())
        throwTypeError(304, "cannot use at() with ");
    const std::ptrdiff_t index = memberIndex(key);
    if (index < 0)
        throw JsonError(403, "[json.exception.out_of_range.403] key '" + std::string(key) + "' not found");
    return objectToChange()->items()[index].value;
}

const Json& Json::at(std::string_view key) const
{
    if (!is_object())
        throwTypeError(304, "cannot use at() with ");
    const Json* found = findMember(key);
    if (!found)
        throw JsonError(403, "[json.exception.out_of_range.403] key '" + std::string(key) + "' not found");
    return *found;
}

Json& Json::at(std::size_t index)
{
    if (!is_array())
        throwTypeError(304, "cannot use at() with ");
    if (index >= size())
        throw JsonError(401, "[json.exception.out_of_range.401] array index " + std::to_string(index) + " is out of range");
    return arrayToChange()->items()[index];
}

const Json& Json::at(std::size_t index) const
{
    if (!is_array())
        throwTypeError(304, "cannot use at() with ");
    if (index >= size())
        throw JsonError(401, "[json.exception.out_of_range.401] array index " + std::to_string(index) + " is out of range");
    return arrayNode()->items()[index];
}

bool Json::contains(std::string_view key) const noexcept
{
    return memberIndex(key) >= 0;
}

Json::iterator Json::find(std::string_view key)
{
    const std::ptrdiff_t index = memberIndex(key);
    if (index < 0)
        return end();
    // Makes the node this value's own before an iterator that can write into it is handed out.
    objectToChange();
    return iterator(this, std::size_t(index));
}

Json::const_iterator Json::find(std::string_view key) const
{
    const std::ptrdiff_t index = memberIndex(key);
    return index < 0 ? end() : const_iterator(this, std::size_t(index));
}

// ----- changes -----

void Json::push_back(Json&& value)
{
    if (is_null())
        setType(value_t::array);
    if (!is_array())
        throwTypeError(308, "cannot use push_back() with ");
    ArrayNode* node = arrayToChange();
    if (!node || node->size == node->capacity) {
        reserve(grownCapacity(node ? node->capacity : 0));
        node = arrayNode();
    }
    // The slot is raw memory, so the item is constructed there rather than assigned; the size
    // follows once it exists.
    new (&node->items()[node->size]) Json(std::move(value));
    ++node->size;
}

void Json::push_back(const Json& value)
{
    // The copy is made before the list can grow, so `value` may be one of the list's own items.
    push_back(Json(value));
}

// Adds a member at the end unless the name is there already: then the old value stays, `value` is
// dropped and the flag is false. member() is the way to replace a value.
std::pair<Json::iterator, bool> Json::emplace(std::string_view key, Json value)
{
    if (is_null())
        setType(value_t::object);
    if (!is_object())
        throwTypeError(311, "cannot use emplace() with ");
    const std::ptrdiff_t index = memberIndex(key);
    if (index >= 0) {
        objectToChange();
        return {iterator(this, std::size_t(index)), false};
    }
    ObjectNode* node = objectToChange();
    if (!node || node->size == node->capacity) {
        reserve(grownCapacity(node ? node->capacity : 0));
        node = objectNode();
    }
    // The name is interned after room has been made, so a failed allocation leaves no count
    // behind. The count it comes with passes to the new member.
    const Key* name = json_detail::internKey(key);
    new (&node->items()[node->size]) Member{name, std::move(value)};
    ++node->size;
    return {iterator(this, node->size - 1), true};
}

Json::iterator Json::insert(const_iterator position, Json value)
{
    if (is_null())
        setType(value_t::array);
    if (!is_array())
        throwTypeError(309, "cannot use insert() with ");
    // A position past the end is brought back to it, so the value is then simply appended. The
    // position is kept as an index because push_back may move the items to another node.
    const std::size_t at = std::min(position.index(), size());
    push_back(std::move(value));
    ArrayNode* node = arrayNode();
    Json* items = node->items();
    const std::size_t last = node->size - 1;
    // The value was appended last and is now turned into place by moving bytes, with no counts
    // touched. Inserting x at 1 in [a, b, c] goes through [a, b, c, x] to [a, x, b, c].
    if (at < last) {
        unsigned char moved[sizeof(Json)];
        std::memcpy(moved, static_cast<const void*>(&items[last]), sizeof(Json));
        std::memmove(static_cast<void*>(&items[at + 1]), static_cast<const void*>(&items[at]), (last - at) * sizeof(Json));
        std::memcpy(static_cast<void*>(&items[at]), moved, sizeof(Json));
    }
    return iterator(this, at);
}

std::size_t Json::erase(std::string_view key)
{
    if (!is_object())
        throwTypeError(307, "cannot use erase() with ");
    const std::ptrdiff_t index = memberIndex(key);
    if (index < 0)
        return 0;
    erase(const_iterator(this, std::size_t(index)));
    return 1;
}

void Json::erase(std::size_t index)
{
    if (!is_array())
        throwTypeError(307, "cannot use erase() with ");
    if (index >= size())
        throw JsonError(401, "[json.exception.out_of_range.401] array index " + std::to_string(index) + " is out of range");
    erase(const_iterator(this, index));
}

Json::iterator Json::erase(const_iterator position)
{
    return erase(position, const_iterator(this, position.index() + 1));
}

// Removes the items from `first` up to but not including `last`. An empty range returns before the
// kind is looked at or a shared node is copied.
Json::iterator Json::erase(const_iterator first, const_iterator last)
{
    const std::size_t from = first.index();
    const std::size_t to = std::min(last.index(), size());
    if (from >= to)
        return iterator(this, from);
    if (is_array()) {
        // The node must be this value's own before any item is destroyed, since other holders
        // still read the same items.
        ArrayNode* node = arrayToChange();
        Json* items = node->items();
        for (std::size_t i = from; i < to; ++i)
            items[i].~Json();
        // Closes the gap by bytes over items already destroyed. Erasing 1 to 3 of five moves the
        // last two down to 1 and 2 and leaves a size of 3.
        std::memmove(static_cast<void*>(&items[from]), static_cast<const void*>(&items[to]),
                     (node->size - to) * sizeof(Json));
        node->size -= static_cast<std::uint32_t>(to - from);
    } else if (is_object()) {
        ObjectNode* node = objectToChange();
        Member* items = node->items();
        for (std::size_t i = from; i < to; ++i) {
            // A member is raw storage with two holdings, the count on its name and its value, and
            // both are given up by hand.
            json_detail::dropKey(items[i].key);
            items[i].value.~Json();
        }
        std::memmove(static_cast<void*>(&items[from]), static_cast<const void*>(&items[to]),
                     (node->size - to) * sizeof(Member));
        node->size -= static_cast<std::uint32_t>(to - from);
    } else {
        throwTypeError(307, "cannot use erase() with ");
    }
    return iterator(this, from);
}

void Json::update(const Json& other)
{
    if (is_null())
        setType(value_t::object);
    if (!is_object() || !other.is_object())
        throwTypeError(312, "cannot use update() with ");
    // Values of names present in both are replaced in place, new names are added at the end in the
    // order of `other`. The assignment copies, so the two maps share no lists or maps afterwards.
    for (std::size_t i = 0; i < other.memberCount(); ++i)
        member(other.memberName(i)) = other.memberValue(i);
}

Json& Json::front()
{
    return *begin();
}

const Json& Json::front() const
{
    return *begin();
}

Json& Json::back()
{
    return *(end() - 1);
}

const Json& Json::back() const
{
    return *(end() - 1);
}

// A shared node is copied here, before a writable iterator exists, so writing through it does not
// reach the other holders. Reading through a const value avoids that copy.
Json::iterator Json::begin()
{
    if (is_array())
        arrayToChange();
    else if (is_object())
        objectToChange();
    return iterator(this, 0);
}

Json::iterator Json::end()
{
    // A text, number or boolean is walked as a single item and a null as none.
    return iterator(this, is_structured() ? size() : (is_null() ? 0 : 1));
}

Json::const_iterator Json::begin() const
{
    return const_iterator(this, 0);
}

Json::const_iterator Json::end() const
{
    return const_iterator(this, is_structured() ? size() : (is_null() ? 0 : 1));
}

Json::ItemsRange<false> Json::items()
{
    if (is_array())
        arrayToChange();
    else if (is_object())
        objectToChange();
    return ItemsRange<false>(this);
}

Json::ItemsRange<true> Json::items() const
{
    return ItemsRange<true>(this);
}

// Takes over the values and the counts held on the names: the caller must neither drop those names
// nor expect anything in `values` afterwards. The node has room for `count` members, more than are
// used when a name is repeated.
Json Json::objectFrom(const Key* const* names, Json* values, std::size_t count)
{
    Json result(value_t::object);
    if (count == 0)
        return result;
    ObjectNode* node = newNode<ObjectNode>(static_cast<std::uint32_t>(count));
    result.setPointer(node);
    // A name given twice keeps its first place and its last value.
    std::unordered_set<const Key*> seen;
    // Up to 32 members, each name is looked for among the earlier ones. Beyond that a set tells
    // whether it was met, and the members are only searched for a real repeat, so a large map does
    // not cost the square of its size. Comparing pointers is enough, names being interned.
    const bool manyMembers = count > 32;
    for (std::size_t i = 0; i < count; ++i) {
        Member* members = node->items();
        std::ptrdiff_t earlier = -1;
        if (manyMembers) {
            if (!seen.insert(names[i]).second) {
                for (std::uint32_t k = 0; k < node->size; ++k)
                    if (members[k].key == names[i])
                        earlier = k;
            }
        } else {
            for (std::uint32_t k = 0; k < node->size; ++k)
                if (members[k].key == names[i])
                    earlier = k;
        }
        if (earlier >= 0) {
            // {"a":1,"b":2,"a":3} gives a = 3, then b = 2. The member already there holds its own
            // count on the name, so the second count is given up.
            members[earlier].value = std::move(values[i]);
            json_detail::dropKey(names[i]);
            continue;
        }
        new (&members[node->size]) Member{names[i], Json()};
        // The value is moved as bytes over the null just built, which holds nothing, and its
        // source is blanked so that only the member owns it.
        std::memcpy(static_cast<void*>(&members[node->size].value), static_cast<const void*>(&values[i]), sizeof(Json));
        values[i].clearBytes();
        ++node->size;
    }
    return result;
}

// Takes over the values as one block of bytes and leaves the sources null, so destroying them
// later gives up nothing.
Json Json::arrayFrom(Json* values, std::size_t count)
{
    Json result(value_t::array);
    if (count == 0)
        return result;
    ArrayNode* node = newNode<ArrayNode>(static_cast<std::uint32_t>(count));
    std::memcpy(static_cast<void*>(node->items()), static_cast<const void*>(values), count * sizeof(Json));
    for (std::size_t i = 0; i < count; ++i)
        values[i].clearBytes();
    node->size = static_cast<std::uint32_t>(count);
    result.setPointer(node);
    return result;
}

// ----- comparing -----

bool operator==(const Json& a, const Json& b) noexcept
{
    using value_t = Json::value_t;
    const value_t ta = a.type();
    const value_t tb = b.type();
    // A discarded value, which stands for a failed read, equals nothing, not even another
    // discarded one.
    if (ta == value_t::discarded || tb == value_t::discarded)
        return false;
    if (ta == tb) {
        switch (ta) {
        case value_t::null:
            return true;
        case value_t::boolean:
            return a.booleanValue() == b.booleanValue();
        case value_t::number_integer:
            return a.integerValue() == b.integerValue();
        case value_t::number_unsigned:
            return a.unsignedValue() == b.unsignedValue();
        case value_t::number_float:
            return a.floatValue() == b.floatValue();
        case value_t::string:
            return a.str() == b.str();
        case value_t::array: {
            if (a.size() != b.size())
                return false;
            const Json* left = a.elements();
            const Json* right = b.elements();
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!(left[i] == right[i]))
                    return false;
            return true;
        }
        case value_t::object: {
            if (a.memberCount() != b.memberCount())
                return false;
            // Members are compared in their order, so two maps with the same members in another
            // order differ.
            for (std::size_t i = 0; i < a.memberCount(); ++i)
                if (a.memberName(i) != b.memberName(i) || !(a.memberValue(i) == b.memberValue(i)))
                    return false;
            return true;
        }
        default:
            return false;
        }
    }
    if (!a.is_number() || !b.is_number())
        return false;
    // Numbers of different kinds are compared as reals as soon as one is real, so 1 equals 1.0.
    // same() keeps them apart.
    if (ta == value_t::number_float || tb == value_t::number_float) {
        const double x = ta == value_t::number_float ? a.floatValue()
                         : ta == value_t::number_integer ? double(a.integerValue())
                                                         : double(a.unsignedValue());
        const double y = tb == value_t::number_float ? b.floatValue()
                         : tb == value_t::number_integer ? double(b.integerValue())
                                                         : double(b.unsignedValue());
        return x == y;
    }
    // One integer, one unsigned.
    return static_cast<std::int64_t>(ta == value_t::number_integer ? a.integerValue() : a.unsignedValue()) ==
           static_cast<std::int64_t>(tb == value_t::number_integer ? b.integerValue() : b.unsignedValue());
}

// Gives an order across all kinds for sorting. Two numbers are compared by value whatever their
// kinds, and only then do differing kinds go by rank.
bool operator<(const Json& a, const Json& b) noexcept
{
    using value_t = Json::value_t;
    if (a.is_number() && b.is_number()) {
        const auto asDouble = [](const Json& v) {
            return v.is_number_float() ? v.floatValue()
                   : v.type() == value_t::number_integer ? double(v.integerValue())
                                                         : double(v.unsignedValue());
        };
        if (a.type() == b.type() && a.type() == value_t::number_integer)
            return a.integerValue() < b.integerValue();
        if (a.type() == b.type() && a.type() == value_t::number_unsigned)
            return a.unsignedValue() < b.unsignedValue();
        return asDouble(a) < asDouble(b);
    }
    if (a.type() != b.type()) {
        // null < boolean < number < object < array < string
        const auto rank = [](value_t t) {
            switch (t) {
            case value_t::null:
                return 0;
            case value_t::boolean:
                return 1;
            case value_t::number_integer:
            case value_t::number_unsigned:
            case value_t::number_float:
                return 2;
            case value_t::object:
                return 3;
            case value_t::array:
                return 4;
            case value_t::string:
                return 5;
            default:
                return 6;
            }
        };
        return rank(a.type()) < rank(b.type());
    }
    switch (a.type()) {
    case value_t::boolean:
        return a.booleanValue() < b.booleanValue();
    case value_t::string:
        return a.str() < b.str();
    case value_t::array: {
        const std::size_t n = std::min(a.size(), b.size());
        // Compares element by element; the first pair that differs decides, and when one list
        // begins with the other the shorter comes first: [1, 2] is before [1, 2, 0].
        for (std::size_t i = 0; i < n; ++i) {
            if (a.elements()[i] < b.elements()[i])
                return true;
            if (b.elements()[i] < a.elements()[i])
                return false;
        }
        return a.size() < b.size();
    }
    case value_t::object:
        // Maps have no natural order, so their compact texts are compared: consistent, but both
        // maps are written out for each comparison.
        return a.dump() < b.dump();
    default:
        return false;
    }
}

// Stricter than ==: the kinds must match, so 1 and 1.0 are not the same. The table of repeated
// values relies on this, because a map it replaces by another must be written out exactly as it
// was read.
bool Json::same(const Json& a, const Json& b) noexcept
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case value_t::object:
        // One node on both sides settles it without looking at the members; two empty maps without
        // a node are met here too.
        if (a.objectNode() == b.objectNode())
            return true;
        if (a.memberCount() != b.memberCount())
            return false;
        for (std::size_t i = 0; i < a.memberCount(); ++i) {
            if (a.objectNode()->items()[i].key != b.objectNode()->items()[i].key ||
                !same(a.memberValue(i), b.memberValue(i)))
                return false;
        }
        return true;
    case value_t::array:
        if (a.arrayNode() == b.arrayNode())
            return true;
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a.elements()[i], b.elements()[i]))
                return false;
        return true;
    case value_t::string:
        return a.str() == b.str();
    case value_t::number_float:
        // Bit for bit: -0.0 is written apart from 0.0, and NaN is never the same.
        return std::bit_cast<std::uint64_t>(a.floatValue()) == std::bit_cast<std::uint64_t>(b.floatValue()) &&
               a.floatValue() == b.floatValue();
    case value_t::null:
    case value_t::discarded:
        return true;
    default:
        return a == b;
    }
}

// Tells whether a list or map is physically one with another. Two equal lists in separate nodes,
// or two empty ones without a node, answer false.
bool Json::sharesNodeWith(const Json& other) const noexcept
{
    return type() == other.type() && is_structured() && pointer() && pointer() == other.pointer();
}

// ----- writing -----

namespace {

// The length of the valid UTF-8 sequence at `text[i]`, or 0.
std::size_t utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    const std::size_t left = text.size() - i;
    const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
    // Lead bytes 0xC0 and 0xC1 are left out since they could only begin overlong forms. Likewise
    // E0 needs a second byte from A0 and F0 one from 90; ED stops at 9F to keep out surrogates and
    // F4 at 8F to stay within U+10FFFF. A sequence cut off by the end of the text gives 0.
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(i + 1) || !cont(i + 2))
            return 0;
        const unsigned char d = byte(i + 1);
        if (c == 0xE0 && d < 0xA0)
            return 0;
        if (c == 0xED && d > 0x9F)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3))
            return 0;
        const unsigned char d = byte(i + 1);
        if (c == 0xF0 && d < 0x90)
            return 0;
        if (c == 0xF4 && d > 0x8F)
            return 0;
        return 4;
    }
    return 0;
}

void writeString(std::string_view text, std::string& out, bool ensureAscii)
{
    // Plain text is copied as it stands.
    std::size_t i = 0;
    // Looks for the first byte that needs care; most texts have none and are then appended in one
    // go between quotes.
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x7F)
            break;
    }
    out.push_back('"');
    if (i == text.size()) {
        out.append(text);
        out.push_back('"');
        return;
    }
    // The offset of the opening quote. If the text turns out to need the reference writer,
    // everything from there on is cut off again, because that writer puts its own quotes.
    const std::size_t start = out.size() - 1;
    out.append(text.substr(0, i));
    static const char hex[] = "0123456789abcdef";
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            if (length == 0 || ensureAscii) {
                // Broken UTF-8, or escapes asked for: written by the reference
                // writer, with U+FFFD in place of what does not decode.
                out.resize(start);
                out += nlohmann::json(std::string(text)).dump(-1, ' ', ensureAscii, nlohmann::json::error_handler_t::replace);
                return;
            }
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || (ensureAscii && c == 0x7F)) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(char(c));
            }
        }
        ++i;
    }
    out.push_back('"');
}

// ----- real numbers -----

// A real is written as the shortest digits the method of Loitsch's "Grisu2"
// finds between its neighbours' midpoints (a text that reads back to the
// same value), placed as stored data has always had them: 15 figures before
// the point at most, three zeros after it at most, otherwise 1.5e+16.
namespace real_text {

// A 64-bit significand and a binary exponent: f * 2^e.
struct Fp
{
    std::uint64_t f;
    int e;
};

// Both must have the same exponent and x must not be below y: significands are unsigned and a
// smaller x would wrap round.
Fp minus(Fp x, Fp y)
{
    return {x.f - y.f, x.e};
}

// The product, its significand rounded half up to 64 bits.
Fp times(Fp x, Fp y)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(x.f) * y.f + (std::uint64_t(1) << 63);
    return {static_cast<std::uint64_t>(product >> 64), x.e + y.e + 64};
}

// Shifts the highest set bit to the top, so that products keep as many bits as they can. The
// significand must not be 0, which write() sees to by handling zero before.
Fp normalized(Fp x)
{
    const int shift = std::countl_zero(x.f);
    return {x.f << shift, x.e - shift};
}

// Lowers the exponent to e without changing the value; e must not be above x.e, and the shifted
// bits must still fit.
Fp withExponent(Fp x, int e)
{
    return {x.f << (x.e - e), e};
}

// 10^k as f * 2^e, f rounded to 64 bits, for k = -300, -292, ..., 324.
struct CachedPower
{
    std::uint64_t f;
    int e;
    int k;
};
constexpr CachedPower kPowers[] = {
    {0xAB70FE17C79AC6CA, -1060, -300},
    {0xFF77B1FCBEBCDC4F, -1034, -292},
    {0xBE5691EF416BD60C, -1007, -284},
    {0x8DD01FAD907FFC3C, -980, -276},
    {0xD3515C2831559A83, -954, -268},
    {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252},
    {0xAECC49914078536D, -874, -244},
    {0x823C12795DB6CE57, -847, -236},
    {0xC21094364DFB5637, -821, -228},
    {0x9096EA6F3848984F, -794, -220},
    {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204},
    {0xEF340A98172AACE5, -715, -196},
    {0xB23867FB2A35B28E, -688, -188},
    {0x84C8D4DFD2C63F3B, -661, -180},
    {0xC5DD44271AD3CDBA, -635, -172},
    {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156},
    {0xA3AB66580D5FDAF6, -555, -148},
    {0xF3E2F893DEC3F126, -529, -140},
    {0xB5B5ADA8AAFF80B8, -502, -132},
    {0x87625F056C7C4A8B, -475, -124},
    {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108},
    {0xDFF9772470297EBD, -396, -100},
    {0xA6DFBD9FB8E5B88F, -369, -92},
    {0xF8A95FCF88747D94, -343, -84},
    {0xB94470938FA89BCF, -316, -76},
    {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60},
    {0x993FE2C6D07B7FAC, -236, -52},
    {0xE45C10C42A2B3B06, -210, -44},
    {0xAA242499697392D3, -183, -36},
    {0xFD87B5F28300CA0E, -157, -28},
    {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12},
    {0xD1B71758E219652C, -77, -4},
    {0x9C40000000000000, -50, 4},
    {0xE8D4A51000000000, -24, 12},
    {0xAD78EBC5AC620000, 3, 20},
    {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36},
    {0x8F7E32CE7BEA5C70, 83, 44},
    {0xD5D238A4ABE98068, 109, 52},
    {0x9F4F2726179A2245, 136, 60},
    {0xED63A231D4C4FB27, 162, 68},
    {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84},
    {0xC45D1DF942711D9A, 242, 92},
    {0x924D692CA61BE758, 269, 100},
    {0xDA01EE641A708DEA, 295, 108},
    {0xA26DA3999AEF774A, 322, 116},
    {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132},
    {0x865B86925B9BC5C2, 402, 140},
    {0xC83553C5C8965D3D, 428, 148},
    {0x952AB45CFA97A0B3, 455, 156},
    {0xDE469FBD99A05FE3, 481, 164},
    {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180},
    {0xB7DCBF5354E9BECE, 561, 188},
    {0x88FCF317F22241E2, 588, 196},
    {0xCC20CE9BD35C78A5, 614, 204},
    {0x98165AF37B2153DF, 641, 212},
    {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228},
    {0xFB9B7CD9A4A7443C, 720, 236},
    {0xBB764C4CA7A44410, 747, 244},
    {0x8BAB8EEFB6409C1A, 774, 252},
    {0xD01FEF10A657842C, 800, 260},
    {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276},
    {0xAC2820D9623BF429, 880, 284},
    {0x80444B5E7AA7CF85, 907, 292},
    {0xBF21E44003ACDD2D, 933, 300},
    {0x8E679C2F5E44FF8F, 960, 308},
    {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},
};

// The cached power c = 10^-k with -60 <= e + c.e + 64 <= -32: multiplied by
// it, a value of binary exponent e has its integral digits in 32 bits.
CachedPower powerFor(int e)
{
    constexpr int kAlpha = -60;
    const int f = kAlpha - e - 1;
    // ceil(f * log10(2))
    const int k = (f * 78913) / (1 << 18) + (f > 0 ? 1 : 0);
    // Rounds up to the first table entry whose power is at least k, the table going in steps of 8
    // from -300. For the value 1.0, e is -63, so f = 2 and k = 1; the index is 308 / 8 = 38, whose
    // power is 4. The exponent of the product is then -63 - 50 + 64 = -49, within the range
    // wanted.
    const int index = (300 + k + 7) / 8;
    return kPowers[index];
}

// How many decimal digits n has, and the power of ten of its first one.
int digitsOf(std::uint32_t n, std::uint32_t& power)
{
    int digits = 10;
    power = 1000000000;
    while (digits > 1 && n < power) {
        --digits;
        power /= 10;
    }
    return digits;
}

// Moves the last digit towards the value while the text stays within the
// bounds and gets closer.
void roundTowards(char* digits, int length, std::uint64_t distance, std::uint64_t delta, std::uint64_t rest,
                  std::uint64_t tenK)
{
    // `rest` is how far the digits lie below the upper bound and `distance` how far the value
    // does. Taking 1 off the last digit adds tenK to `rest`: it is done while the digits are still
    // above the value, stay above the lower bound, and end nearer to the value than before.
    while (rest < distance && delta - rest >= tenK &&
           (rest + tenK < distance || distance - rest > rest + tenK - distance)) {
        --digits[length - 1];
        rest += tenK;
    }
}

// The digits of w, as few as lie strictly between low and high (all three
// scaled alike), and the power of ten of the last one.
void digitsBetween(char* digits, int& length, int& exponent, Fp low, Fp w, Fp high)
{
    // Digits are produced from the upper bound, not from the value. Cutting them off at any place
    // gives a number below that bound by `rest`, and once `rest` is no more than `delta` that
    // number is above the lower bound as well, so no further digit is needed.
    std::uint64_t delta = minus(high, low).f;
    std::uint64_t distance = minus(high, w).f;
    // 1.0 in the common scale. The bits from it upwards are the whole part, which fits 32 bits
    // because the exponent is at most -32; the bits below are the fraction.
    const Fp one{std::uint64_t(1) << -high.e, high.e};
    auto whole = static_cast<std::uint32_t>(high.f >> -one.e);
    std::uint64_t fraction = high.f & (one.f - 1);
    std::uint32_t power = 1;
    int left = digitsOf(whole, power);
    while (left > 0) {
        const std::uint32_t digit = whole / power;
        whole %= power;
        digits[length++] = static_cast<char>('0' + digit);
        --left;
        const std::uint64_t rest = (std::uint64_t(whole) << -one.e) + fraction;
        if (rest <= delta) {
            // The digits not produced become zeros: `left` of them are counted in the exponent.
            // For 1.0 scaled to 10000 the first digit is enough, left = 4, and the exponent goes
            // from -4 to 0.
            exponent += left;
            roundTowards(digits, length, distance, delta, rest, std::uint64_t(power) << -one.e);
            return;
        }
        power /= 10;
    }
    int after = 0;
    for (;;) {
        // Moves to the next decimal place. The bounds are multiplied along with the fraction to
        // stay in the same scale. The fraction is below 2^60, so ten times it still fits 64 bits.
        fraction *= 10;
        delta *= 10;
        distance *= 10;
        digits[length++] = static_cast<char>('0' + (fraction >> -one.e));
        fraction &= one.f - 1;
        ++after;
        if (fraction <= delta)
            break;
    }
    exponent -= after;
    roundTowards(digits, length, distance, delta, fraction, one.f);
}

// The digits and decimal exponent of a finite positive value:
// value ~ digits * 10^exponent.
void shortestDigits(double value, char* digits, int& length, int& exponent)
{
    // The value must be positive: the shift by 52 would otherwise bring the sign bit into the
    // exponent.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t kHidden = std::uint64_t(1) << 52;
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & (kHidden - 1);
    // A biased exponent of 0 marks a subnormal, which has no hidden bit and uses the exponent of
    // the smallest normal values. 1.0 gives f = 2^52 and e = -52.
    const Fp v = biased == 0 ? Fp{fraction, 1 - 1075} : Fp{fraction + kHidden, biased - 1075};
    // The midpoints to the neighbouring values; the one below is nearer when
    // the value is a power of two (its lower neighbour's spacing is half).
    const bool lowerCloser = fraction == 0 && biased > 1;
    // Doubling the significand and lowering the exponent by one makes room for half a unit: 2f + 1
    // is the midpoint to the next value. The lower bound is brought to the same exponent so that
    // the two can be subtracted after scaling.
    const Fp high = normalized(Fp{2 * v.f + 1, v.e - 1});
    const Fp low = withExponent(lowerCloser ? Fp{4 * v.f - 1, v.e - 2} : Fp{2 * v.f - 1, v.e - 1}, high.e);
    const CachedPower cached = powerFor(high.e);
    const Fp scale{cached.f, cached.e};
    const Fp w = times(normalized(v), scale);
    const Fp wLow = times(low, scale);
    const Fp wHigh = times(high, scale);
    // The products may be off by one unit: the bounds are narrowed by it.
    length = 0;
    // The value was multiplied by the cached power, so the exponent starts at its opposite and
    // digitsBetween adjusts it from there.
    exponent = -cached.k;
    digitsBetween(digits, length, exponent, Fp{wLow.f + 1, wLow.e}, w, Fp{wHigh.f - 1, wHigh.e});
}

// Writes the sign always and two digits at least, as in e+16 and e-05. Exponents of a double have
// three digits at most.
char* writeExponent(char* out, int e)
{
    *out++ = 'e';
    *out++ = e < 0 ? '-' : '+';
    e = e < 0 ? -e : e;
    if (e < 10) {
        *out++ = '0';
        *out++ = static_cast<char>('0' + e);
    } else if (e < 100) {
        *out++ = static_cast<char>('0' + e / 10);
        *out++ = static_cast<char>('0' + e % 10);
    } else {
        *out++ = static_cast<char>('0' + e / 100);
        *out++ = static_cast<char>('0' + e / 10 % 10);
        *out++ = static_cast<char>('0' + e % 10);
    }
    return out;
}

// Writes a finite value; `out` has room for 32 characters.
char* write(char* out, double value)
{
    // signbit also sees the sign of -0.0, which a comparison with 0 would miss, so that value is
    // written as -0.0. The digits are then worked out on a positive value.
    if (std::signbit(value)) {
        *out++ = '-';
        value = -value;
    }
    if (value == 0) {
        std::memcpy(out, "0.0", 3);
        return out + 3;
    }
    char digits[20];
    int k = 0;
    int exponent = 0;
    shortestDigits(value, digits, k, exponent);
    // value = 0.d1d2...dk * 10^n
    const int n = k + exponent;
    constexpr int kLongestWhole = 15;
    // A whole number: the digits are padded with zeros and .0 is added, so that it reads back as a
    // real and not as an integer. Digits "15" with exponent 2 give n = 4 and 1500.0.
    if (k <= n && n <= kLongestWhole) {
        std::memcpy(out, digits, std::size_t(k));
        std::memset(out + k, '0', std::size_t(n - k));
        out += n;
        std::memcpy(out, ".0", 2);
        return out + 2;
    }
    // The point falls among the digits: "1234" with exponent -2 gives n = 2 and 12.34.
    if (0 < n && n <= kLongestWhole) {
        std::memcpy(out, digits, std::size_t(n));
        out[n] = '.';
        std::memcpy(out + n + 1, digits + n, std::size_t(k - n));
        return out + k + 1;
    }
    // A small value with leading zeros: "1" with exponent -3 gives n = -2, two zeros after the
    // point, and 0.001. At n = -4 the exponent form below takes over and 0.00001 becomes 1e-05.
    if (-4 < n && n <= 0) {
        out[0] = '0';
        out[1] = '.';
        std::memset(out + 2, '0', std::size_t(-n));
        std::memcpy(out + 2 - n, digits, std::size_t(k));
        return out + 2 - n + k;
    }
    *out++ = digits[0];
    if (k > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, std::size_t(k - 1));
        out += k - 1;
    }
    return writeExponent(out, n - 1);
}

}  // namespace real_text

void writeNumber(const Json& value, std::string& out)
{
    char buffer[64];
    char* end = buffer;
    switch (value.type()) {
    case Json::value_t::number_integer:
        end = std::to_chars(buffer, buffer + sizeof buffer, value.integerValue()).ptr;
        break;
    case Json::value_t::number_unsigned:
        end = std::to_chars(buffer, buffer + sizeof buffer, value.unsignedValue()).ptr;
        break;
    default: {
        const double d = value.floatValue();
        // JSON has no infinity and no NaN, so both are written as null and read back as null.
        if (!std::isfinite(d)) {
            out += "null";
            return;
        }
        end = real_text::write(buffer, d);
        break;
    }
    }
    out.append(buffer, std::size_t(end - buffer));
}

// Appends the value and, through itself, what it contains. A negative indent writes compact text.
// Otherwise each item goes on a line of its own, indented by its level, and the closing bracket on
// a line indented one level less; an empty list or map stays on one line.
void writeValue(const Json& value, std::string& out, int indent, char indentChar, bool ensureAscii, int level)
{
    switch (value.type()) {
    case Json::value_t::null:
        out += "null";
        return;
    case Json::value_t::boolean:
        out += value.booleanValue() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        writeNumber(value, out);
        return;
    case Json::value_t::string:
        writeString(value.str(), out, ensureAscii);
        return;
    case Json::value_t::discarded:
        out += "<discarded>";
        return;
    case Json::value_t::binary:
        out += "null";
        return;
    case Json::value_t::array:
    case Json::value_t::object: {
        const bool map = value.is_object();
        const std::size_t n = map ? value.memberCount() : value.size();
        out.push_back(map ? '{' : '[');
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0)
                out.push_back(',');
            if (indent >= 0) {
                out.push_back('\n');
                out.append(std::size_t(indent) * (level + 1), indentChar);
            }
            if (map) {
                writeString(value.memberName(i), out, ensureAscii);
                out.push_back(':');
                if (indent >= 0)
                    out.push_back(' ');
            }
            writeValue(map ? value.memberValue(i) : value.elements()[i], out, indent, indentChar, ensureAscii,
                       level + 1);
        }
        if (indent >= 0 && n > 0) {
            out.push_back('\n');
            out.append(std::size_t(indent) * level, indentChar);
        }
        out.push_back(map ? '}' : ']');
        return;
    }
    }
}

}  // namespace

// Appends one text as a JSON string, quotes included, just as it would be written inside a value.
void appendJsonText(std::string_view text, std::string& out)
{
    writeString(text, out, false);
}

// The error handler is accepted but not consulted: broken UTF-8 is always replaced by U+FFFD.
std::string Json::dump(int indent, char indentChar, bool ensureAscii, error_handler_t) const
{
    std::string out;
    writeValue(*this, out, indent, indentChar, ensureAscii, 0);
    return out;
}

// Appends the compact text to what `out` already holds, so several values can be written into one
// buffer.
void Json::dumpTo(std::string& out) const
{
    writeValue(*this, out, -1, ' ', false, 0);
}

std::ostream& operator<<(std::ostream& out, const Json& value)
{
    return out << value.dump();
}

// ----- reading -----

namespace {

// Folds one word into a running hash. The order of the words matters, so maps with the same
// members in another order usually get different hashes, in keeping with same(), which tells them
// apart.
std::uint64_t mixHash(std::uint64_t hash, std::uint64_t word)
{
    hash ^= word + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdULL;
}

}  // namespace

// Texts and small maps met again while a long list is read share one node:
// a sale repeats its shop's header and the names and prices of the products
// it sold. One table for every thread of the read, each slot holding the
// last value that fell on it, behind one of a few locks.
struct Json::RepeatedValues::Table
{
    static constexpr std::size_t kSlots = 65536;
    // Each lock guards the slots whose index has the same remainder: slots 5 and 1029 share one,
    // in both the texts and the maps. Far fewer locks than slots are enough, as a lock is only
    // held for a glance.
    static constexpr std::size_t kLocks = 1024;

    std::vector<Json> texts = std::vector<Json>(kSlots);
    std::vector<Json> maps = std::vector<Json>(kSlots);
    // Each lock on a line of its own: threads taking neighbouring locks do
    // not take the line from each other.
    struct alignas(64) Lock
    {
        std::mutex mutex;
    };
    Lock locks[kLocks];

    static std::uint64_t textHash(std::string_view value) { return json_detail::hashOfText(value); }

    // The text, or the same one met before. The lock is held only to look
    // and to swap: the text is made, and the one it takes the place of let
    // go, outside it.
    Json text(std::string_view value, std::uint64_t hash)
    {
        // The hash only chooses the slot; the text is compared in full before it is shared, so two
        // texts falling on one slot merely replace each other.
        const std::size_t at = hash & (kSlots - 1);
        std::mutex& lock = locks[at % kLocks].mutex;
        {
            const std::lock_guard hold(lock);
            const Json& slot = texts[at];
            if (slot.is_string() && slot.str() == value)
                return slot.share();
        }
        Json made(value);
        // A second holder of the new text, to be swapped into the slot. It comes out holding the
        // former text and is destroyed when the function returns, after the lock has been let go.
        Json replaced = made.share();
        {
            const std::lock_guard hold(lock);
            Json& slot = texts[at];
            // Looked at again, since another thread may have put the same text there while this
            // one was being made; its text is then used and the new one dropped.
            if (slot.is_string() && slot.str() == value)
                return slot.share();
            slot.swap(replaced);
        }
        return made;
    }

    // The hash of a map that may be shared: one of a few members, none a
    // list or a map; 0 for any other. Texts are told by what they say: two
    // copies of one text, made when the table had let the first go, still
    // make one map.
    static std::uint64_t mapHash(const Json& made)
    {
        const std::size_t count = made.memberCount();
        if (count == 0 || count > 8)
            return 0;
        std::uint64_t hash = 0x243f6a8885a308d3ULL;
        for (std::size_t i = 0; i < count; ++i) {
            const Json& value = made.memberValue(i);
            if (value.is_structured())
                return 0;
            // Names are hashed by address, which is quick and sound because equal names share one
            // Key as long as any holder keeps it.
            hash = mixHash(hash, reinterpret_cast<std::uintptr_t>(made.memberKey(i)));
            hash = mixHash(hash, static_cast<std::uint64_t>(value.type()));
            if (value.is_string())
                hash = mixHash(hash, json_detail::hashOfText(value.str()));
            else
                hash = mixHash(hash, value.unsignedValue());
        }
        // Sets the lowest bit, so that the hash of a map that may be shared is never 0, the answer
        // for one that may not.
        return hash | 1;
    }

    // The map, or one the same as it met before.
    Json map(Json made, std::uint64_t hash)
    {
        const std::size_t at = hash & (kSlots - 1);
        Json replaced = made.share();
        {
            const std::lock_guard hold(locks[at % kLocks].mutex);
            Json& slot = maps[at];
            // The stored map must be the same bit for bit, not merely equal, before it stands in
            // for this one. It is changed safely later on, since a holder that writes copies the
            // node first.
            if (Json::same(slot, made))
                return slot.share();
            slot.swap(replaced);
        }
        return made;
    }
};

namespace {

using RepeatTable = Json::RepeatedValues::Table;

// The values one thread met last, in front of the table every thread
// shares: a value met again and again (a shop's header in every sale, the
// day of the sales that follow each other) is taken from here, without the
// table's lock that every thread reading the list would wait on.
struct Front
{
    static constexpr std::size_t kSlots = 128;

    Json text(RepeatTable& table, std::string_view value)
    {
        const std::uint64_t hash = RepeatTable::textHash(value);
        // Uses other bits of the hash than the table, which takes the lowest 16, so texts that
        // fall on one slot there need not meet here as well.
        const std::size_t at = (hash >> 20) & (kSlots - 1);
        Json& slot = texts[at];
        // A miss here asks the table and keeps its answer, so the next meeting of this text on
        // this thread takes no lock. The stored hash spares most comparisons of characters.
        if (textHashes[at] != hash || !slot.is_string() || slot.str() != value) {
            slot = table.text(value, hash);
            textHashes[at] = hash;
        }
        return slot.share();
    }

    Json map(RepeatTable& table, Json made)
    {
        const std::uint64_t hash = RepeatTable::mapHash(made);
        // Maps that are empty, large or hold lists or maps are handed back as they came.
        if (hash == 0)
            return made;
        const std::size_t at = (hash >> 20) & (kSlots - 1);
        Json& slot = maps[at];
        if (mapHashes[at] != hash || !Json::same(slot, made)) {
            slot = table.map(std::move(made), hash);
            mapHashes[at] = hash;
        }
        return slot.share();
    }

    std::uint64_t textHashes[kSlots] = {};
    Json texts[kSlots];
    std::uint64_t mapHashes[kSlots] = {};
    Json maps[kSlots];
    Front* outer = nullptr;  // the one this thread used before, put back after
};

}  // namespace

Json::RepeatedValues::RepeatedValues()
    : m_table(std::make_unique<Table>())
{
}

Json::RepeatedValues::~RepeatedValues() = default;

namespace {

// The table values read on this thread share with, and the thread's front.
struct Sharing
{
    Json::RepeatedValues::Table* table = nullptr;
    Front* front = nullptr;
};
// Set by SharingRepeats and read by Builder on the same thread. With no table set, values are read
// without sharing.
thread_local Sharing sharingInto;

// Builds values from the reader's events: each list or map is made once its
// end is read, at its exact size.
class Builder
{
public:
    using Reference = nlohmann::json;

    // Run before and after each read, so that a failed one leaves neither values nor counted names
    // behind. Clearing the vectors keeps their memory for the next read.
    void reset()
    {
        m_frames.clear();
        m_values.clear();
        // Names of maps a failed read left unfinished hold counts.
        for (const Key* name : m_names)
            json_detail::dropKey(name);
        m_names.clear();
        m_error.clear();
        m_errorId = 101;
    }

    bool null() { return add(Json()); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(std::int64_t value) { return add(Json(value)); }
    bool number_unsigned(std::uint64_t value) { return add(Json(value)); }
    bool number_float(double value, const std::string&) { return add(Json(value)); }
    bool string(std::string& value)
    {
        // Texts of 14 bytes or less lie inside the value itself and have no node to share.
        if (sharingInto.table && value.size() > 14)
            return add(sharingInto.front->text(*sharingInto.table, value));
        return add(Json(std::string_view(value)));
    }
    bool binary(Reference::binary_t&) { return false; }
    bool start_object(std::size_t)
    {
        // Notes where this map's values and names begin on the two stacks. For {"a":1,"b":[2,3]}
        // the map starts at value 0 and the list at value 1; the list's end turns values 1 and 2
        // into one, and the map's end then finds two names and two values.
        m_frames.push_back({true, m_values.size(), m_names.size()});
        return true;
    }
    bool key(std::string& name)
    {
        m_names.push_back(json_detail::internKey(name));
        return true;
    }
    bool end_object()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        Json made = Json::objectFrom(m_names.data() + frame.names, m_values.data() + frame.values,
                                     m_values.size() - frame.values);
        // objectFrom has taken over the values and the counts on the names, so both stacks are
        // simply cut back to where the map began, without dropping any name.
        m_values.resize(frame.values);
        m_names.resize(frame.names);
        // A record itself is never shared with another: only maps inside it.
        if (sharingInto.table && !m_frames.empty())
            return add(sharingInto.front->map(*sharingInto.table, std::move(made)));
        return add(std::move(made));
    }
    bool start_array(std::size_t)
    {
        m_frames.push_back({false, m_values.size(), m_names.size()});
        return true;
    }
    bool end_array()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        Json made = Json::arrayFrom(m_values.data() + frame.values, m_values.size() - frame.values);
        m_values.resize(frame.values);
        return add(std::move(made));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error)
    {
        // Keeps the message and the number for parse(), which decides whether to throw; answering
        // false makes the reader stop.
        m_error = error.what();
        m_errorId = error.id;
        return false;
    }

    Json take()
    {
        // After a complete read a single value is left on the stack, the outermost one.
        Json result = m_values.empty() ? Json() : std::move(m_values.front());
        m_values.clear();
        return result;
    }
    const std::string& error() const { return m_error; }
    int errorId() const { return m_errorId; }

private:
    struct Frame
    {
        bool object;
        std::size_t values;
        std::size_t names;
    };
    bool add(Json&& value)
    {
        m_values.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> m_frames;
    std::vector<Json> m_values;
    std::vector<const Key*> m_names;
    std::string m_error;
    int m_errorId = 101;
};

}  // namespace

// Reads one complete value; in strict mode anything but blanks after it is an error. On failure it
// throws a JsonError with the reader's id and message, or gives a discarded value when exceptions
// are not allowed.
Json Json::parse(std::string_view text, std::nullptr_t, bool allowExceptions, bool ignoreComments)
{
    // Kept by the thread: its room is used again by the next value read.
    thread_local Builder reused;
    Builder& builder = reused;
    builder.reset();
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                       /*strict=*/true, ignoreComments);
    } catch (const nlohmann::json::exception& error) {
        // The builder outlives this call, so it is emptied on each way out; otherwise the values
        // and names of this text would stay held until the thread reads again.
        builder.reset();
        if (allowExceptions)
            throw JsonError(error.id, error.what());
        return Json(value_t::discarded);
    }
    if (!ok) {
        const int id = builder.errorId();
        // The message is copied before reset() clears it, with a general one for a read that
        // stopped without reporting an error.
        std::string error = builder.error().empty() ? "[json.exception.parse_error.101] parse error" : builder.error();
        builder.reset();
        if (allowExceptions)
            throw JsonError(id, error);
        return Json(value_t::discarded);
    }
    Json result = builder.take();
    builder.reset();
    return result;
}

Json::SharingRepeats::SharingRepeats(RepeatedValues& values)
    : m_was(sharingInto.table)
{
    // Turns sharing on for this thread until the object is destroyed, and remembers what was set
    // before, so these may be nested. The table is kept by bare pointer: the RepeatedValues must
    // outlive this object, and the object must be destroyed on the thread that made it, the
    // innermost first.
    auto front = std::make_unique<Front>();
    front->outer = sharingInto.front;
    sharingInto = {values.m_table.get(), front.release()};
}

Json::SharingRepeats::~SharingRepeats()
{
    Front* front = sharingInto.front;
    // The former table and front are put back before the front is deleted, so the thread never
    // points at a front that is gone. Values read meanwhile hold their own counts and live on.
    sharingInto = {m_was, front->outer};
    delete front;
}

}  // namespace ledgio
