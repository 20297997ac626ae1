#pragma once

#include "core/json.h"

#include <array>

namespace ledgio {

// The shop's letterhead: name, phone, address, logo path and WhatsApp
// number, one JSON object of texts under `ledgio_shopinfo`. Values are kept
// exactly as typed; readers trim them before use.
class ShopInfo
{
public:
    static constexpr std::array<const char*, 5> kKeys = {"name", "phone", "address", "logo", "whatsapp"};

    // The five keys, each an empty text, in their fixed order.
    static Record defaults();

    // The defaults with a stored record laid over them: a stored key that is
    // one of the five replaces its value in place, any other stored key is
    // added behind them in the stored order. Every value becomes a text.
    static Record layOver(const Record& stored);

    // A value of the record, trimmed; "" when absent.
    static QString trimmed(const Record& shop, const char* key);
};

}  // namespace ledgio
