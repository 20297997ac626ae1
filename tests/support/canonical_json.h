#pragma once

#include "core/json.h"

#include <string>

namespace ledgio::test {

// A value written with the keys of every object in one order, so that two
// values that hold the same give the same text; with `anyOrder`, the items
// of every list sorted too (the same records, whatever their order).
std::string canonicalJson(const Json& value, bool anyOrder = false);

}  // namespace ledgio::test
