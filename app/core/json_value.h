#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ledgio {

class Json;
template <bool Const>
class JsonItem;

// A failure of a JSON operation: a value of the wrong kind, a member or
// position that is not there, text that is not JSON.
class JsonError : public std::runtime_error
{
public:
    JsonError(int id, const std::string& what)
        : std::runtime_error(what),
          id(id)
    {
    }
    const int id;
};

namespace json_detail {

// A member name, kept once while any value uses it: records repeat the same
// few names tens of thousands of times. Each member holds one count on its
// name; the name is freed when the last count is given up.
struct Key
{
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    char data[1];
    std::string_view view() const { return {data, size}; }
};
// The name's one Key, with a count held for the caller.
const Key* internKey(std::string_view name);
// Another count on a name already held.
void holdKey(const Key* key) noexcept;
// Gives a count up.
void dropKey(const Key* key) noexcept;
std::uint64_t hashOfText(std::string_view text);

struct StringNode;
struct ArrayNode;
struct ObjectNode;
struct Member;

template <typename T>
struct IsVector : std::false_type
{
};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type
{
};
template <typename T>
struct IsStringMap : std::false_type
{
};
template <typename T, typename C, typename A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type
{
};

}  // namespace json_detail

// A JSON value. Records are JSON objects that keep the order in which their
// keys were written and tell integers (3) from reals (3.0), as stored data
// and the account's other devices expect.
//
// The value is 16 bytes: numbers, booleans and texts of up to 14 bytes sit in
// it; longer texts, lists and maps live in nodes of their own, sized to what
// they hold, with member names kept once while they are used. A value of
// any depth is destroyed without recursion. Copies are
// deep, as with any value; share() makes a copy that shares the nodes until
// either side is changed (a frozen copy of a long list costs one counter per
// record), and a change to a shared node copies that node first. A reference
// into a list or map (from operator[], at() or an iterator) is for use at
// once: kept across a share() of a value holding it, a write through it would
// reach the shared copy too. Change a record through the value itself.
//
// The interface follows the usual C++ JSON value (operator[], value(),
// contains(), get<T>(), items(), dump(), parse()).
class Json
{
public:
    enum class value_t : std::uint8_t {
        null,
        object,
        array,
        string,
        boolean,
        number_integer,
        number_unsigned,
        number_float,
        binary,
        discarded
    };
    enum class error_handler_t { strict, replace, ignore };

    using string_t = std::string;
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using value_type = Json;
    using reference = Json&;
    using const_reference = const Json&;
    using exception = JsonError;
    using type_error = JsonError;
    using out_of_range = JsonError;
    using parse_error = JsonError;
    using invalid_iterator = JsonError;
    using initializer_list_t = std::initializer_list<Json>;

    template <bool Const>
    class Iterator;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    template <bool Const>
    class ItemsRange;

    // Constructors.
    Json() noexcept { clearBytes(); }
    Json(std::nullptr_t) noexcept { clearBytes(); }
    Json(value_t type);
    Json(bool b) noexcept
    {
        clearBytes();
        setType(value_t::boolean);
        m_bytes[8] = b ? 1 : 0;
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>, int> = 0>
    Json(T n) noexcept
    {
        setInteger(static_cast<std::int64_t>(n));
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>, int> = 0>
    Json(T n) noexcept
    {
        setUnsigned(static_cast<std::uint64_t>(n));
    }
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Json(T d) noexcept
    {
        setFloat(static_cast<double>(d));
    }
    Json(const char* text) { setString(text ? std::string_view(text) : std::string_view()); }
    Json(const std::string& text) { setString(text); }
    Json(std::string_view text) { setString(text); }
    Json(initializer_list_t init);
    template <typename T, std::enable_if_t<json_detail::IsVector<T>::value && !std::is_same_v<T, std::vector<Json>> &&
                                               std::is_constructible_v<Json, const typename T::value_type&>,
                                           int> = 0>
    Json(const T& values)
        : Json(value_t::array)
    {
        reserve(values.size());
        for (const auto& value : values)
            push_back(Json(value));
    }
    Json(const std::vector<Json>& values);
    Json(std::vector<Json>&& values);
    template <typename T, std::enable_if_t<json_detail::IsStringMap<T>::value &&
                                               std::is_constructible_v<Json, const typename T::mapped_type&>,
                                           int> = 0>
    Json(const T& members)
        : Json(value_t::object)
    {
        for (const auto& [name, value] : members)
            (*this)[name] = Json(value);
    }

    Json(const Json& other);
    Json(Json&& other) noexcept
    {
        copyBytes(other);
        other.clearBytes();
    }
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json() { release(); }

    static Json array() { return Json(value_t::array); }
    static Json array(initializer_list_t init);
    static Json object() { return Json(value_t::object); }
    static Json object(initializer_list_t init);

    // A copy that shares this value's nodes until either is changed. Safe to
    // read from another thread while this one changes the original.
    Json share() const;

    // Reading and writing text.
    static Json parse(std::string_view text, std::nullptr_t = nullptr, bool allow_exceptions = true,
                      bool ignore_comments = false);
    static Json parse(const char* text, std::nullptr_t = nullptr, bool allow_exceptions = true,
                      bool ignore_comments = false)
    {
        return parse(std::string_view(text ? text : ""), nullptr, allow_exceptions, ignore_comments);
    }
    static Json parse(const std::string& text, std::nullptr_t = nullptr, bool allow_exceptions = true,
                      bool ignore_comments = false)
    {
        return parse(std::string_view(text), nullptr, allow_exceptions, ignore_comments);
    }
    // Text that is not valid UTF-8 inside a string is written with U+FFFD in
    // its place; nothing throws.
    std::string dump(int indent = -1, char indentChar = ' ', bool ensureAscii = false,
                     error_handler_t handler = error_handler_t::replace) const;
    void dumpTo(std::string& out) const;

    // Kind.
    value_t type() const noexcept { return static_cast<value_t>(m_bytes[0]); }
    bool is_null() const noexcept { return type() == value_t::null; }
    bool is_object() const noexcept { return type() == value_t::object; }
    bool is_array() const noexcept { return type() == value_t::array; }
    bool is_string() const noexcept { return type() == value_t::string; }
    bool is_boolean() const noexcept { return type() == value_t::boolean; }
    bool is_number() const noexcept { return is_number_integer() || is_number_float(); }
    bool is_number_integer() const noexcept
    {
        return type() == value_t::number_integer || type() == value_t::number_unsigned;
    }
    bool is_number_unsigned() const noexcept { return type() == value_t::number_unsigned; }
    bool is_number_float() const noexcept { return type() == value_t::number_float; }
    bool is_binary() const noexcept { return false; }
    bool is_discarded() const noexcept { return type() == value_t::discarded; }
    bool is_primitive() const noexcept { return is_null() || is_string() || is_boolean() || is_number(); }
    bool is_structured() const noexcept { return is_array() || is_object(); }
    const char* type_name() const noexcept;

    // The text of a string value; empty for any other kind. The view lasts
    // as long as the value is not changed.
    std::string_view str() const noexcept;

    // Size.
    std::size_t size() const noexcept;
    bool empty() const noexcept;
    void reserve(std::size_t count);
    void clear();

    // Members.
    template <typename T, std::enable_if_t<std::is_same_v<std::remove_cv_t<T>, char>, int> = 0>
    Json& operator[](T* key)
    {
        return member(std::string_view(key));
    }
    template <typename T, std::enable_if_t<std::is_same_v<std::remove_cv_t<T>, char>, int> = 0>
    const Json& operator[](T* key) const
    {
        return member(std::string_view(key));
    }
    Json& operator[](const std::string& key) { return member(key); }
    const Json& operator[](const std::string& key) const { return member(key); }
    Json& operator[](std::string_view key) { return member(key); }
    const Json& operator[](std::string_view key) const { return member(key); }
    Json& operator[](std::size_t index);
    const Json& operator[](std::size_t index) const;

    Json& at(std::string_view key);
    const Json& at(std::string_view key) const;
    Json& at(std::size_t index);
    const Json& at(std::size_t index) const;
    template <typename T, std::enable_if_t<std::is_same_v<std::remove_cv_t<T>, char>, int> = 0>
    Json& at(T* key)
    {
        return at(std::string_view(key));
    }
    template <typename T, std::enable_if_t<std::is_same_v<std::remove_cv_t<T>, char>, int> = 0>
    const Json& at(T* key) const
    {
        return at(std::string_view(key));
    }
    Json& at(const std::string& key) { return at(std::string_view(key)); }
    const Json& at(const std::string& key) const { return at(std::string_view(key)); }

    bool contains(std::string_view key) const noexcept;
    std::size_t count(std::string_view key) const noexcept { return contains(key) ? 1 : 0; }
    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;

    // The member's value as the default's type, or the default when the
    // member is absent. Throws on a value that is not a map, or a member of
    // another kind.
    template <typename V>
    auto value(std::string_view key, const V& fallback) const
    {
        using Result = std::conditional_t<std::is_convertible_v<const V&, std::string_view> && !std::is_same_v<V, Json>,
                                          std::string, V>;
        if (!is_object())
            throwTypeError(306, "cannot use value() with ");
        const Json* found = findMember(key);
        if (!found)
            return Result(fallback);
        return found->template get<Result>();
    }

    // Conversions.
    template <typename T>
    T get() const;
    template <typename T>
    T& get_to(T& target) const
    {
        target = get<T>();
        return target;
    }
    template <typename T,
              std::enable_if_t<!std::is_pointer_v<T> && !std::is_same_v<T, std::nullptr_t> && !std::is_same_v<T, char> &&
                                   !std::is_same_v<T, Json> && !std::is_same_v<T, std::string_view> &&
                                   !std::is_same_v<T, std::initializer_list<char>> && !std::is_reference_v<T> &&
                                   (std::is_arithmetic_v<T> || std::is_same_v<T, std::string> ||
                                    json_detail::IsVector<T>::value || json_detail::IsStringMap<T>::value),
                               int> = 0>
    operator T() const
    {
        return get<T>();
    }

    // Changes.
    void push_back(Json&& value);
    void push_back(const Json& value);
    template <typename... Args>
    Json& emplace_back(Args&&... args)
    {
        push_back(Json(std::forward<Args>(args)...));
        return back();
    }
    Json& operator+=(Json&& value)
    {
        push_back(std::move(value));
        return *this;
    }
    Json& operator+=(const Json& value)
    {
        push_back(value);
        return *this;
    }
    std::pair<iterator, bool> emplace(std::string_view key, Json value);
    iterator insert(const_iterator position, Json value);
    template <typename It>
    void insert(const_iterator position, It first, It last);
    std::size_t erase(std::string_view key);
    template <typename T, std::enable_if_t<std::is_same_v<std::remove_cv_t<T>, char>, int> = 0>
    std::size_t erase(T* key)
    {
        return erase(std::string_view(key));
    }
    std::size_t erase(const std::string& key) { return erase(std::string_view(key)); }
    void erase(std::size_t index);
    iterator erase(const_iterator position);
    iterator erase(const_iterator first, const_iterator last);
    void update(const Json& other);
    void swap(Json& other) noexcept
    {
        unsigned char bytes[16];
        __builtin_memcpy(bytes, m_bytes, 16);
        __builtin_memcpy(m_bytes, other.m_bytes, 16);
        __builtin_memcpy(other.m_bytes, bytes, 16);
    }

    Json& front();
    const Json& front() const;
    Json& back();
    const Json& back() const;

    // Walking lists (elements) and maps (member values; key() names them).
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    const_iterator cbegin() const;
    const_iterator cend() const;
    ItemsRange<false> items();
    ItemsRange<true> items() const;

    // Equality as JSON values: members in the same order, numbers by value.
    friend bool operator==(const Json& a, const Json& b) noexcept;
    friend bool operator!=(const Json& a, const Json& b) noexcept { return !(a == b); }
    template <typename T, std::enable_if_t<std::is_constructible_v<Json, const T&> && !std::is_same_v<T, Json>, int> = 0>
    friend bool operator==(const Json& a, const T& b)
    {
        return a == Json(b);
    }
    template <typename T, std::enable_if_t<std::is_constructible_v<Json, const T&> && !std::is_same_v<T, Json>, int> = 0>
    friend bool operator==(const T& a, const Json& b)
    {
        return Json(a) == b;
    }
    template <typename T, std::enable_if_t<std::is_constructible_v<Json, const T&> && !std::is_same_v<T, Json>, int> = 0>
    friend bool operator!=(const Json& a, const T& b)
    {
        return !(a == Json(b));
    }
    template <typename T, std::enable_if_t<std::is_constructible_v<Json, const T&> && !std::is_same_v<T, Json>, int> = 0>
    friend bool operator!=(const T& a, const Json& b)
    {
        return !(Json(a) == b);
    }
    friend bool operator<(const Json& a, const Json& b) noexcept;

    // Exact sameness: as == but integers apart from reals, and reals bit
    // for bit.
    static bool same(const Json& a, const Json& b) noexcept;
    // Whether both share one node (a list or map not changed since share()).
    bool sharesNodeWith(const Json& other) const noexcept;
    // The node of a list or map, to tell shared ones apart; nullptr for any
    // other value and an empty list or map.
    const void* node() const noexcept { return is_structured() ? pointer() : nullptr; }

    class SharingRepeats;
    // The texts and small maps met while reading a long list of records,
    // on any number of threads, so that one met again shares their nodes.
    class RepeatedValues
    {
    public:
        RepeatedValues();
        ~RepeatedValues();
        RepeatedValues(const RepeatedValues&) = delete;
        RepeatedValues& operator=(const RepeatedValues&) = delete;
        struct Table;

    private:
        friend class Json::SharingRepeats;
        std::unique_ptr<Table> m_table;
    };
    // While one lives, values read on this thread share texts and small maps
    // with those `values` met before.
    class SharingRepeats
    {
    public:
        explicit SharingRepeats(RepeatedValues& values);
        ~SharingRepeats();
        SharingRepeats(const SharingRepeats&) = delete;
        SharingRepeats& operator=(const SharingRepeats&) = delete;

    private:
        RepeatedValues::Table* m_was;
    };

    // Raw access for the reader and writer.
    std::int64_t integerValue() const noexcept;
    std::uint64_t unsignedValue() const noexcept;
    double floatValue() const noexcept;
    bool booleanValue() const noexcept { return m_bytes[8] != 0; }
    // The members of a map: (name, value) in order.
    std::size_t memberCount() const noexcept;
    std::string_view memberName(std::size_t index) const noexcept;
    const json_detail::Key* memberKey(std::size_t index) const noexcept;
    const Json& memberValue(std::size_t index) const noexcept;
    const Json* elements() const noexcept;

    // Builds a map from names and values the reader collected; the map takes
    // over the count held on each name (internKey).
    static Json objectFrom(const json_detail::Key* const* names, Json* values, std::size_t count);
    static Json arrayFrom(Json* values, std::size_t count);

    [[noreturn]] void throwTypeError(int id, const char* what) const;

private:
    template <bool>
    friend class Iterator;

    void clearBytes() noexcept { __builtin_memset(m_bytes, 0, 16); }
    void copyBytes(const Json& other) noexcept { __builtin_memcpy(m_bytes, other.m_bytes, 16); }
    void setType(value_t type) noexcept { m_bytes[0] = static_cast<unsigned char>(type); }
    void setInteger(std::int64_t n) noexcept
    {
        clearBytes();
        setType(value_t::number_integer);
        __builtin_memcpy(m_bytes + 8, &n, 8);
    }
    void setUnsigned(std::uint64_t n) noexcept
    {
        clearBytes();
        setType(value_t::number_unsigned);
        __builtin_memcpy(m_bytes + 8, &n, 8);
    }
    void setFloat(double d) noexcept
    {
        clearBytes();
        setType(value_t::number_float);
        __builtin_memcpy(m_bytes + 8, &d, 8);
    }
    void setString(std::string_view text);
    void* pointer() const noexcept
    {
        void* p;
        __builtin_memcpy(&p, m_bytes + 8, sizeof p);
        return p;
    }
    void setPointer(void* p) noexcept { __builtin_memcpy(m_bytes + 8, &p, sizeof p); }
    bool heapString() const noexcept { return m_bytes[1] == 0xFF; }
    json_detail::ArrayNode* arrayNode() const noexcept { return static_cast<json_detail::ArrayNode*>(pointer()); }
    json_detail::ObjectNode* objectNode() const noexcept { return static_cast<json_detail::ObjectNode*>(pointer()); }
    // The node of this list or map, copied first when it is shared.
    json_detail::ArrayNode* arrayToChange();
    json_detail::ObjectNode* objectToChange();
    template <typename Node>
    Node* nodeToChange(Node* node);
    void release() noexcept;
    void copyFrom(const Json& other, bool deep);
    Json& member(std::string_view key);
    const Json& member(std::string_view key) const;
    const Json* findMember(std::string_view key) const noexcept;
    std::ptrdiff_t memberIndex(std::string_view key) const noexcept;

    alignas(8) unsigned char m_bytes[16];
};

namespace json_detail {

struct StringNode
{
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    char data[1];
};

struct Member
{
    const Key* key;
    Json value;
};

struct ArrayNode
{
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    std::uint32_t capacity;
    Json* items() { return reinterpret_cast<Json*>(reinterpret_cast<char*>(this) + 16); }
};

struct ObjectNode
{
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    std::uint32_t capacity;
    Member* items() { return reinterpret_cast<Member*>(reinterpret_cast<char*>(this) + 16); }
};

}  // namespace json_detail

template <bool Const>
class Json::Iterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Json;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const Json*, Json*>;
    using reference = std::conditional_t<Const, const Json&, Json&>;
    using Owner = std::conditional_t<Const, const Json*, Json*>;

    Iterator() = default;
    Iterator(Owner owner, std::size_t index)
        : m_owner(owner),
          m_index(index)
    {
    }
    // A const iterator from a changing one.
    template <bool C = Const, std::enable_if_t<C, int> = 0>
    Iterator(const Iterator<false>& other)
        : m_owner(other.owner()),
          m_index(other.index())
    {
    }

    reference operator*() const { return value(); }
    pointer operator->() const { return &value(); }
    reference operator[](difference_type n) const { return (*this + n).value(); }
    reference value() const
    {
        switch (m_owner->type()) {
        case value_t::array:
            if constexpr (Const)
                return m_owner->elements()[m_index];
            else
                return const_cast<Json&>(m_owner->elements()[m_index]);
        case value_t::object:
            if constexpr (Const)
                return m_owner->memberValue(m_index);
            else
                return const_cast<Json&>(m_owner->memberValue(m_index));
        default:
            return *m_owner;
        }
    }
    // The member's name; throws for a list's element.
    std::string key() const
    {
        if (!m_owner->is_object())
            m_owner->throwTypeError(207, "cannot use key() for non-object iterators");
        return std::string(m_owner->memberName(m_index));
    }
    std::string_view keyView() const { return m_owner->memberName(m_index); }

    Iterator& operator++()
    {
        ++m_index;
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator before = *this;
        ++m_index;
        return before;
    }
    Iterator& operator--()
    {
        --m_index;
        return *this;
    }
    Iterator operator--(int)
    {
        Iterator before = *this;
        --m_index;
        return before;
    }
    Iterator& operator+=(difference_type n)
    {
        m_index = std::size_t(difference_type(m_index) + n);
        return *this;
    }
    Iterator& operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b)
    {
        return difference_type(a.m_index) - difference_type(b.m_index);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index && a.m_owner == b.m_owner; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return !(a == b); }
    friend bool operator<(const Iterator& a, const Iterator& b) { return a.m_index < b.m_index; }
    friend bool operator>(const Iterator& a, const Iterator& b) { return a.m_index > b.m_index; }
    friend bool operator<=(const Iterator& a, const Iterator& b) { return a.m_index <= b.m_index; }
    friend bool operator>=(const Iterator& a, const Iterator& b) { return a.m_index >= b.m_index; }

    Owner owner() const { return m_owner; }
    std::size_t index() const { return m_index; }

private:
    Owner m_owner = nullptr;
    std::size_t m_index = 0;
};

// items(): each entry has key() (the member's name, or the element's
// position as text) and value(); also read as [key, value].
template <bool Const>
class JsonItem
{
public:
    using Owner = std::conditional_t<Const, const Json*, Json*>;

    JsonItem(Owner owner, std::size_t index)
        : m_it(owner, index)
    {
    }
    std::string key() const
    {
        if (m_it.owner()->is_object())
            return std::string(m_it.owner()->memberName(m_it.index()));
        return std::to_string(m_it.index());
    }
    std::conditional_t<Const, const Json&, Json&> value() const { return m_it.value(); }
    JsonItem& operator*() { return *this; }
    JsonItem& operator++()
    {
        ++m_it;
        return *this;
    }
    bool operator==(const JsonItem& other) const { return m_it == other.m_it; }
    bool operator!=(const JsonItem& other) const { return m_it != other.m_it; }

    template <std::size_t N>
    decltype(auto) get() const
    {
        if constexpr (N == 0)
            return key();
        else
            return value();
    }

private:
    Json::Iterator<Const> m_it;
};

template <bool Const>
class Json::ItemsRange
{
public:
    using Owner = std::conditional_t<Const, const Json*, Json*>;

    explicit ItemsRange(Owner owner)
        : m_owner(owner)
    {
    }
    JsonItem<Const> begin() const { return JsonItem<Const>(m_owner, 0); }
    JsonItem<Const> end() const
    {
        return JsonItem<Const>(m_owner, m_owner->is_structured() ? m_owner->size() : (m_owner->is_null() ? 0 : 1));
    }

private:
    Owner m_owner;
};

template <typename T>
T Json::get() const
{
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<U, Json>) {
        return *this;
    } else if constexpr (std::is_same_v<U, bool>) {
        if (!is_boolean())
            throwTypeError(302, "type must be boolean, but is ");
        return booleanValue();
    } else if constexpr (std::is_arithmetic_v<U>) {
        switch (type()) {
        case value_t::number_integer:
            return static_cast<U>(integerValue());
        case value_t::number_unsigned:
            return static_cast<U>(unsignedValue());
        case value_t::number_float:
            return static_cast<U>(floatValue());
        case value_t::boolean:
            return static_cast<U>(booleanValue());
        default:
            throwTypeError(302, "type must be number, but is ");
        }
    } else if constexpr (std::is_same_v<U, std::string>) {
        if (!is_string())
            throwTypeError(302, "type must be string, but is ");
        return std::string(str());
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        if (!is_null())
            throwTypeError(302, "type must be null, but is ");
        return nullptr;
    } else if constexpr (json_detail::IsVector<U>::value) {
        if (!is_array())
            throwTypeError(302, "type must be array, but is ");
        U result;
        result.reserve(size());
        for (const Json& element : *this)
            result.push_back(element.template get<typename U::value_type>());
        return result;
    } else if constexpr (json_detail::IsStringMap<U>::value) {
        if (!is_object())
            throwTypeError(302, "type must be object, but is ");
        U result;
        for (std::size_t i = 0; i < memberCount(); ++i)
            result.emplace(std::string(memberName(i)), memberValue(i).template get<typename U::mapped_type>());
        return result;
    } else {
        static_assert(sizeof(U) == 0, "Json cannot be read as this type");
    }
}

template <typename It>
void Json::insert(const_iterator position, It first, It last)
{
    std::vector<Json> values;
    for (; first != last; ++first)
        values.emplace_back(*first);
    std::size_t at = position.index();
    for (Json& value : values)
        insert(const_iterator(this, at++), std::move(value));
}

inline Json::const_iterator Json::cbegin() const
{
    return begin();
}

inline Json::const_iterator Json::cend() const
{
    return end();
}

std::ostream& operator<<(std::ostream& out, const Json& value);

// Appends `text` as one JSON text, quoted and escaped as dump() writes it.
void appendJsonText(std::string_view text, std::string& out);

}  // namespace ledgio

namespace std {

template <bool Const>
struct tuple_size<ledgio::JsonItem<Const>> : std::integral_constant<std::size_t, 2>
{
};
template <std::size_t N, bool Const>
struct tuple_element<N, ledgio::JsonItem<Const>>
{
    using type = decltype(std::declval<ledgio::JsonItem<Const>>().template get<N>());
};

}  // namespace std
