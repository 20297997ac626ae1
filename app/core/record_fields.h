#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace ledgio {

// Reading one field of a stored record, the same way everywhere.
//
// A field is absent when the record has no such member, holds null there,
// or is no map at all. A number is any JSON number, whole or real; an
// unsigned whole number reads as itself; a value that is not finite is no
// number. A whole number is a whole JSON number, or a real one cut toward
// zero, held within the range of a 64-bit integer. A date is a text in the
// stored ISO-8601 form, spaces around it ignored. A boolean is only true or
// false.

// A field of another kind than asked, for readers that refuse a record of
// the wrong shape instead of taking it for an empty one.
class WrongFieldKind : public std::runtime_error
{
public:
    explicit WrongFieldKind(const char* field)
        : std::runtime_error(std::string("unexpected kind of value in \"") + field + "\"")
    {
    }
};

// What reading a field found.
template <typename T>
struct FieldRead
{
    enum class State { Absent, Read, WrongKind };
    State state = State::Absent;
    T value{};

    bool absent() const { return state == State::Absent; }
    bool read() const { return state == State::Read; }
    bool wrongKind() const { return state == State::WrongKind; }
    // The value, or `fallback` when absent or of another kind.
    T valueOr(T fallback) const { return read() ? value : fallback; }
    std::optional<T> optional() const { return read() ? std::optional<T>(value) : std::nullopt; }
    // The value, nothing when absent; throws WrongFieldKind for another kind.
    std::optional<T> strict(const char* field) const
    {
        if (wrongKind())
            throw WrongFieldKind(field);
        return optional();
    }
};

FieldRead<double> readNumberField(const Json& record, const char* key);
FieldRead<std::int64_t> readWholeNumberField(const Json& record, const char* key);
FieldRead<std::string> readTextField(const Json& record, const char* key);
// A text that is empty or does not read as a date is absent.
FieldRead<DateTime> readDateField(const Json& record, const char* key);
FieldRead<bool> readBooleanField(const Json& record, const char* key);

// The lenient forms: absent and other kinds read as the fallback.
double numberOf(const Json& record, const char* key, double fallback = 0.0);
std::int64_t wholeNumberOf(const Json& record, const char* key, std::int64_t fallback = 0);
// (textOf, the text or "", is declared in core/json.h.)
// The text, or any other value in its stored form: 5 reads "5", a real
// its number text (150.0 reads "150.0", 1e16 "10000000000000000.0"), true
// "true"; `fallback` when absent.
std::string textFormOf(const Json& record, const char* key, const std::string& fallback = {});
// The same as a QString; "" when absent.
QString fieldText(const Json& record, const char* key);
// A map whose members are all texts: each member's text form, null as "".
// A value that is not a map gives an empty map.
Record textFormsOf(const Json& map);
std::optional<DateTime> dateOf(const Json& record, const char* key);
// True only for a stored true.
bool booleanOf(const Json& record, const char* key);

// The strict forms, for records that must not be taken for empty ones and
// written over: an absent field leaves `out` as it is; a field of another
// kind answers false.
bool readField(const Json& record, const char* key, double& out);
bool readField(const Json& record, const char* key, std::string& out);
bool readField(const Json& record, const char* key, std::optional<std::string>& out);

// A date as stored: nothing when empty or unreadable.
std::optional<DateTime> readStoredDate(std::string_view text);

}  // namespace ledgio
