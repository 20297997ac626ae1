#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace standin {

// Reads an ISO-8601 time as microseconds since the epoch, so that times
// written by different devices compare as instants. Accepts "T" or a blank
// between date and time, 0 to 6 fraction digits, and "Z", "+hh:mm", "+hhmm"
// or no zone at all (then it is this computer's local time).
std::optional<std::int64_t> parseInstant(const std::string& text);

// The current time in UTC: "2024-05-01T10:15:30.123Z".
std::string nowUtcText();

// The current time as microseconds since the epoch, never going back
// between two calls.
std::int64_t nowMicros();

}  // namespace standin
