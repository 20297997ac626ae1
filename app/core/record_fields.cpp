/*
 * Reads single members out of JSON records whose shape cannot be relied on. The read...Field
 * functions tell a member that is absent or null from one of the wrong kind; readField() turns
 * that into a yes or no and fills a variable, while the ...Of functions boil it down to a plain
 * value. Lookups of a key go through one helper, so a record that is not an object reads as having
 * no members.
 */
#include "core/record_fields.h"

#include "core/number_text.h"

#include <cmath>
#include <limits>

namespace ledgio {

namespace {

// The member, or nothing when absent or null.
const Json* member(const Json& record, const char* key)
{
    if (!record.is_object())
        return nullptr;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return nullptr;
    // Points into `record`, so it holds only while the record lives unchanged.
    return &*it;
}

// A present value as text: a text as it is, a real in its number text,
// anything else in its JSON form.
std::string textForm(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_float())
        return numberText(value.get<double>());
    return dumpJson(value);
}

template <typename T>
FieldRead<T> found(T value)
{
    return {FieldRead<T>::State::Read, std::move(value)};
}

// The value is a bare default, so the state must be looked at before it is used.
template <typename T>
FieldRead<T> wrongKind()
{
    return {FieldRead<T>::State::WrongKind, T{}};
}

// A fixed set, where std::isspace would depend on the locale and is undefined for negative chars.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

FieldRead<double> readNumberField(const Json& record, const char* key)
{
    const Json* value = member(record, key);
    if (!value)
        return {};
    if (!value->is_number())
        return wrongKind<double>();
    // Unsigned is asked first because is_number_integer() is true for unsigned numbers too; read
    // as signed, 18446744073709551615 would turn into -1.
    const double number = value->is_number_unsigned() ? static_cast<double>(value->get<std::uint64_t>())
                          : value->is_number_integer() ? static_cast<double>(value->get<std::int64_t>())
                                                       : value->get<double>();
    if (!std::isfinite(number))
        return wrongKind<double>();
    return found(number);
}

FieldRead<std::int64_t> readWholeNumberField(const Json& record, const char* key)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const Json* value = member(record, key);
    if (!value)
        return {};
    if (!value->is_number())
        return wrongKind<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto whole = value->get<std::uint64_t>();
        // Held at the largest signed value: 9223372036854775808 reads as 9223372036854775807.
        return found(whole > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(whole));
    }
    if (value->is_number_integer())
        return found(value->get<std::int64_t>());
    const double real = value->get<double>();
    if (!std::isfinite(real))
        return wrongKind<std::int64_t>();
    // Within what a double tells apart of the 64-bit range.
    constexpr double kLimit = 9.2e18;
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double cut = std::trunc(real);
    // Converting a double outside the 64-bit range is undefined, so the bound comes before the
    // cast. 1e19 reads as 9200000000000000000, a little below where a large unsigned number is
    // held.
    if (cut >= kLimit)
        return found(static_cast<std::int64_t>(kLimit));
    if (cut <= -kLimit)
        return found(-static_cast<std::int64_t>(kLimit));
    return found(static_cast<std::int64_t>(cut));
}

FieldRead<std::string> readTextField(const Json& record, const char* key)
{
    const Json* value = member(record, key);
    if (!value)
        return {};
    // Numbers are not turned into text here; textFormOf() does that.
    if (!value->is_string())
        return wrongKind<std::string>();
    return found(value->get<std::string>());
}

std::optional<DateTime> readStoredDate(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    return DateTime::parse(text);
}

FieldRead<DateTime> readDateField(const Json& record, const char* key)
{
    const FieldRead<std::string> text = readTextField(record, key);
    if (!text.read())
        return {text.wrongKind() ? FieldRead<DateTime>::State::WrongKind : FieldRead<DateTime>::State::Absent, {}};
    const std::optional<DateTime> date = readStoredDate(text.value);
    // Text that is no date reads like an absent member, not as the wrong kind, so it does not make
    // a caller reject the record.
    return date ? found(*date) : FieldRead<DateTime>{};
}

FieldRead<bool> readBooleanField(const Json& record, const char* key)
{
    const Json* value = member(record, key);
    if (!value)
        return {};
    // Neither 0 and 1 nor the text "true" pass for a boolean.
    if (!value->is_boolean())
        return wrongKind<bool>();
    return found(value->get<bool>());
}

namespace {

// False means the wrong kind alone. An absent member gives true and leaves `out` as it was, so a
// default set beforehand survives.
template <typename T, typename Out>
bool keep(const FieldRead<T>& field, Out& out)
{
    if (field.wrongKind())
        return false;
    if (field.read())
        out = field.value;
    return true;
}

}  // namespace

bool readField(const Json& record, const char* key, double& out)
{
    return keep(readNumberField(record, key), out);
}

bool readField(const Json& record, const char* key, std::string& out)
{
    return keep(readTextField(record, key), out);
}

// An absent member does not empty the optional; whatever it held stays.
bool readField(const Json& record, const char* key, std::optional<std::string>& out)
{
    return keep(readTextField(record, key), out);
}

double numberOf(const Json& record, const char* key, double fallback)
{
    return readNumberField(record, key).valueOr(fallback);
}

std::int64_t wholeNumberOf(const Json& record, const char* key, std::int64_t fallback)
{
    return readWholeNumberField(record, key).valueOr(fallback);
}

std::string textOf(const Json& record, const char* key)
{
    return readTextField(record, key).valueOr(std::string());
}

// The fallback stands in for an absent or null member only; an empty text that is present comes
// back empty.
std::string textFormOf(const Json& record, const char* key, const std::string& fallback)
{
    const Json* value = member(record, key);
    return value ? textForm(*value) : fallback;
}

QString fieldText(const Json& record, const char* key)
{
    return toQString(textFormOf(record, key));
}

Record textFormsOf(const Json& map)
{
    Record texts = Json::object();
    if (!map.is_object())
        return texts;
    // A null keeps its key with an empty text, unlike in the lookups above, where it counts as
    // absent: {"a": null, "b": "x"} becomes {"a": "", "b": "x"}.
    for (auto it = map.begin(); it != map.end(); ++it)
        texts[it.key()] = it->is_null() ? std::string() : textForm(*it);
    return texts;
}

// A caller cannot tell a missing date from one that does not parse; readDateField() has already
// made them the same.
std::optional<DateTime> dateOf(const Json& record, const char* key)
{
    return readDateField(record, key).optional();
}

bool booleanOf(const Json& record, const char* key)
{
    return readBooleanField(record, key).valueOr(false);
}

}  // namespace ledgio
