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

std::uint64_t hashOf(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return hash;
}

struct KeyTable
{
    std::mutex mutex;
    std::unordered_map<std::string_view, const Key*> keys;
};

KeyTable& keyTable()
{
    static KeyTable* table = new KeyTable;  // lives as long as the names it hands out
    return *table;
}

}  // namespace

std::uint64_t hashOfText(std::string_view text)
{
    return hashOf(text);
}

const Key* internKey(std::string_view name)
{
    // A small cache per thread in front of the shared table: a long list is
    // read on several threads, each asking for the same few names.
    struct Slot
    {
        std::uint64_t hash = 0;
        const Key* key = nullptr;
    };
    thread_local Slot cache[256];
    const std::uint64_t hash = hashOf(name);
    Slot& slot = cache[hash & 255];
    if (slot.key && slot.hash == hash && slot.key->view() == name)
        return slot.key;
    KeyTable& table = keyTable();
    const Key* key = nullptr;
    {
        std::lock_guard lock(table.mutex);
        const auto found = table.keys.find(name);
        if (found != table.keys.end()) {
            key = found->second;
        } else {
            auto* made = static_cast<Key*>(std::malloc(sizeof(Key) + name.size()));
            if (!made)
                throw std::bad_alloc();
            made->size = static_cast<std::uint32_t>(name.size());
            std::memcpy(made->data, name.data(), name.size());
            made->data[name.size()] = '\0';
            table.keys.emplace(made->view(), made);
            key = made;
        }
    }
    slot.hash = hash;
    slot.key = key;
    return key;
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

// The item of a node: an element of a list, a member of a map.
Json& valueOf(Json& item)
{
    return item;
}

Json& valueOf(Member& item)
{
    return item.value;
}

template <typename Node>
using ItemOf = std::remove_reference_t<decltype(*std::declval<Node&>().items())>;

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
    return node->refs.load(std::memory_order_acquire) == 1;
}

template <typename Node>
void hold(Node* node)
{
    node->refs.fetch_add(1, std::memory_order_relaxed);
}

void copyItem(Json* into, const Json& from, bool deep)
{
    new (into) Json(deep ? Json(from) : from.share());
}

void copyItem(Member* into, const Member& from, bool deep)
{
    new (into) Member{from.key, deep ? Json(from.value) : from.value.share()};
}

template <typename Node>
Node* copied(Node* node, bool deep)
{
    Node* copy = newNode<Node>(node->size);
    for (std::uint32_t i = 0; i < node->size; ++i) {
        copyItem(&copy->items()[i], node->items()[i], deep);
        copy->size = i + 1;
    }
    return copy;
}

// Gives the node up; the last holder destroys its items and frees it.
template <typename Node>
void dropNode(Node* node) noexcept
{
    if (!node || node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    for (std::uint32_t i = 0; i < node->size; ++i)
        valueOf(node->items()[i]).~Json();
    std::free(node);
}

const Json& nullValue()
{
    static const Json null;
    return null;
}

std::uint32_t grownCapacity(std::uint32_t capacity)
{
    return capacity < 4 ? 4 : capacity + capacity / 2 + 1;
}

}  // namespace

// ----- construction and lifetime -----

Json::Json(value_t type)
{
    clearBytes();
    setType(type);
}

Json::Json(initializer_list_t init)
{
    clearBytes();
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

Json::Json(std::vector<Json>&& values)
{
    clearBytes();
    setType(value_t::array);
    if (values.empty())
        return;
    ArrayNode* node = newNode<ArrayNode>(static_cast<std::uint32_t>(values.size()));
    std::memcpy(static_cast<void*>(node->items()), static_cast<const void*>(values.data()), values.size() * sizeof(Json));
    node->size = static_cast<std::uint32_t>(values.size());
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

Json::Json(const Json& other)
{
    clearBytes();
    copyFrom(other, true);
}

Json& Json::operator=(const Json& other)
{
    if (this != &other) {
        Json copy(other);
        swap(copy);
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept
{
    if (this != &other) {
        Json taken(std::move(other));
        swap(taken);
    }
    return *this;
}

Json Json::share() const
{
    Json shared;
    shared.copyFrom(*this, false);
    return shared;
}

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

void Json::release() noexcept
{
    switch (type()) {
    case value_t::string:
        if (heapString()) {
            auto* node = static_cast<StringNode*>(pointer());
            if (node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
                std::free(node);
        }
        break;
    case value_t::array:
        dropNode(arrayNode());
        break;
    case value_t::object:
        dropNode(objectNode());
        break;
    default:
        break;
    }
    clearBytes();
}

void Json::setString(std::string_view text)
{
    clearBytes();
    setType(value_t::string);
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
    m_bytes[1] = 0xFF;
    setPointer(node);
}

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
    if (!node || ownedAlone(node))
        return node;
    Node* copy = copied(node, false);
    const value_t kind = type();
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

void Json::throwTypeError(int id, const char* what) const
{
    throw JsonError(id, "[json.exception.type_error." + std::to_string(id) + "] " + what + type_name());
}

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

Json& Json::member(std::string_view key)
{
    if (is_null())
        setType(value_t::object);
    if (!is_object())
        throwTypeError(305, "cannot use operator[] with a string argument with ");
    const std::ptrdiff_t index = memberIndex(key);
    if (index >= 0)
        return objectToChange()->items()[index].value;
    return emplace(key, Json()).first.operator*();
}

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
    new (&node->items()[node->size]) Json(std::move(value));
    ++node->size;
}

void Json::push_back(const Json& value)
{
    push_back(Json(value));
}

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
    const Key* name = json_detail::internKey(key);
    ObjectNode* node = objectToChange();
    if (!node || node->size == node->capacity) {
        reserve(grownCapacity(node ? node->capacity : 0));
        node = objectNode();
    }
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
    const std::size_t at = std::min(position.index(), size());
    push_back(std::move(value));
    ArrayNode* node = arrayNode();
    Json* items = node->items();
    const std::size_t last = node->size - 1;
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

Json::iterator Json::erase(const_iterator first, const_iterator last)
{
    const std::size_t from = first.index();
    const std::size_t to = std::min(last.index(), size());
    if (from >= to)
        return iterator(this, from);
    if (is_array()) {
        ArrayNode* node = arrayToChange();
        Json* items = node->items();
        for (std::size_t i = from; i < to; ++i)
            items[i].~Json();
        std::memmove(static_cast<void*>(&items[from]), static_cast<const void*>(&items[to]),
                     (node->size - to) * sizeof(Json));
        node->size -= static_cast<std::uint32_t>(to - from);
    } else if (is_object()) {
        ObjectNode* node = objectToChange();
        Member* items = node->items();
        for (std::size_t i = from; i < to; ++i)
            items[i].value.~Json();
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

Json Json::objectFrom(const Key* const* names, Json* values, std::size_t count)
{
    Json result(value_t::object);
    if (count == 0)
        return result;
    ObjectNode* node = newNode<ObjectNode>(static_cast<std::uint32_t>(count));
    result.setPointer(node);
    // A name given twice keeps its first place and its last value.
    std::unordered_set<const Key*> seen;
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
            members[earlier].value = std::move(values[i]);
            continue;
        }
        new (&members[node->size]) Member{names[i], Json()};
        std::memcpy(static_cast<void*>(&members[node->size].value), static_cast<const void*>(&values[i]), sizeof(Json));
        values[i].clearBytes();
        ++node->size;
    }
    return result;
}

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
        for (std::size_t i = 0; i < n; ++i) {
            if (a.elements()[i] < b.elements()[i])
                return true;
            if (b.elements()[i] < a.elements()[i])
                return false;
        }
        return a.size() < b.size();
    }
    case value_t::object:
        return a.dump() < b.dump();
    default:
        return false;
    }
}

bool Json::same(const Json& a, const Json& b) noexcept
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case value_t::object:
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
        if (!std::isfinite(d)) {
            out += "null";
            return;
        }
        end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d);
        break;
    }
    }
    out.append(buffer, std::size_t(end - buffer));
}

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

std::string Json::dump(int indent, char indentChar, bool ensureAscii, error_handler_t) const
{
    std::string out;
    writeValue(*this, out, indent, indentChar, ensureAscii, 0);
    return out;
}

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
    static constexpr std::size_t kLocks = 64;

    std::vector<Json> texts = std::vector<Json>(kSlots);
    std::vector<Json> maps = std::vector<Json>(kSlots);
    std::mutex locks[kLocks];

    Json text(std::string_view value)
    {
        const std::size_t at = json_detail::hashOfText(value) & (kSlots - 1);
        const std::lock_guard hold(locks[at % kLocks]);
        Json& slot = texts[at];
        if (!slot.is_string() || slot.str() != value)
            slot = Json(value);
        return slot.share();
    }

    // The map, or one the same as it met before.
    Json map(Json made)
    {
        const std::size_t count = made.memberCount();
        if (count == 0 || count > 8)
            return made;
        std::uint64_t hash = 0x243f6a8885a308d3ULL;
        for (std::size_t i = 0; i < count; ++i) {
            const Json& value = made.memberValue(i);
            if (value.is_structured())
                return made;
            hash = mixHash(hash, reinterpret_cast<std::uintptr_t>(made.memberKey(i)));
            hash = mixHash(hash, static_cast<std::uint64_t>(value.type()));
            if (value.is_string())
                hash = mixHash(hash, json_detail::hashOfText(value.str()));
            else
                hash = mixHash(hash, value.unsignedValue());
        }
        const std::size_t at = hash & (kSlots - 1);
        const std::lock_guard hold(locks[at % kLocks]);
        Json& slot = maps[at];
        if (!Json::same(slot, made))
            slot = std::move(made);
        return slot.share();
    }
};

Json::RepeatedValues::RepeatedValues()
    : m_table(std::make_unique<Table>())
{
}

Json::RepeatedValues::~RepeatedValues() = default;

namespace {

thread_local Json::RepeatedValues::Table* sharingInto = nullptr;

// Builds values from the reader's events: each list or map is made once its
// end is read, at its exact size.
class Builder
{
public:
    using Reference = nlohmann::json;

    void reset()
    {
        m_frames.clear();
        m_values.clear();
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
        if (sharingInto && value.size() > 14)
            return add(sharingInto->text(value));
        return add(Json(std::string_view(value)));
    }
    bool binary(Reference::binary_t&) { return false; }
    bool start_object(std::size_t)
    {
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
        m_values.resize(frame.values);
        m_names.resize(frame.names);
        // A record itself is never shared with another: only maps inside it.
        if (sharingInto && !m_frames.empty())
            return add(sharingInto->map(std::move(made)));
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
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        m_error = error.what();
        m_errorId = error.id;
        return false;
    }

    Json take()
    {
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
        if (allowExceptions)
            throw JsonError(error.id, error.what());
        return Json(value_t::discarded);
    }
    if (!ok) {
        if (allowExceptions)
            throw JsonError(builder.errorId(), builder.error().empty() ? "[json.exception.parse_error.101] parse error"
                                                                       : builder.error());
        return Json(value_t::discarded);
    }
    return builder.take();
}

Json::SharingRepeats::SharingRepeats(RepeatedValues& values)
    : m_was(sharingInto)
{
    sharingInto = values.m_table.get();
}

Json::SharingRepeats::~SharingRepeats()
{
    sharingInto = m_was;
}

}  // namespace ledgio
