#pragma once

#include "core/json.h"

#include <optional>
#include <string>

namespace ledgio {

// Strict reading of one member of a stored record. A missing or null member
// leaves the default; a member of another kind than asked makes the read
// fail (false), so that a record of the wrong shape is never taken for an
// empty one and then written over.
bool readTextMember(const Json& map, const char* key, std::string& out);
bool readOptionalTextMember(const Json& map, const char* key, std::optional<std::string>& out);
// Any finite JSON number, whole or real.
bool readRealMember(const Json& map, const char* key, double& out);

// A map whose members are all texts: texts as they are, null as "", other
// values as their JSON text. A value that is not a map gives an empty map.
Record textsOnly(const Json& map);

}  // namespace ledgio
