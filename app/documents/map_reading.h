#pragma once

#include "core/record_fields.h"

namespace ledgio {

// A map whose members are all texts (textFormsOf), under the name the cash
// register still reads it by.
inline Record textsOnly(const Json& map)
{
    return textFormsOf(map);
}

}  // namespace ledgio
