#pragma once

#include "core/json.h"

#include <optional>
#include <string>

namespace ledgio {

// A map whose members are all texts: texts as they are, null as "", other
// values as their JSON text. A value that is not a map gives an empty map.
Record textsOnly(const Json& map);

}  // namespace ledgio
