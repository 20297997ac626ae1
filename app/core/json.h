#pragma once

#include <QString>
#include "core/json_value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

// A record is a JSON object (see Json).
using Record = Json;
using RecordList = std::vector<Record>;

inline QString toQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string toStd(const QString& text) { return text.toStdString(); }

// The deepest nesting of lists and maps that parseJson accepts. Records are a
// handful of levels deep.
constexpr int kMaxJsonDepth = 64;

// Parses JSON text; nothing when the text is not JSON or nests deeper than
// kMaxJsonDepth. Never throws.
std::optional<Json> parseJson(std::string_view text);

// The text a JSON text (a string, quotes and all, nothing around it) reads
// as, exactly as parseJson reads it, worked out on several threads when it
// is long: megabytes of a list sent as one text are read this way. Nothing
// when it holds a \u escape, or anything the plain reader refuses or may
// read otherwise: the caller then asks parseJson, which decides.
// With `letGoOfRead`, what was read of `quoted` is given back to the system
// as it is read (see letGoOfRead in long_text.h): `quoted` must not be read
// again, whether or not a text comes back.
std::optional<std::string> readPlainJsonText(std::string_view quoted, bool letGoOfRead = false);

// Compact JSON text; invalid UTF-8 inside texts is replaced, never thrown on.
std::string dumpJson(const Json& value);

// The text of a member: the string itself, or "" when absent or not a text.
std::string textOf(const Json& object, const char* key);

// Appends the records of `list` to `into`, sharing their nodes
// (Json::share()): it costs a counter per record, and a record changed on
// either side is copied then.
inline void appendShared(RecordList& into, const RecordList& list)
{
    into.reserve(into.size() + list.size());
    for (const Record& record : list)
        into.push_back(record.share());
}

// A copy of the records that shares their nodes, as appendShared.
inline RecordList sharedCopy(const RecordList& list)
{
    RecordList copy;
    appendShared(copy, list);
    return copy;
}

}  // namespace ledgio
