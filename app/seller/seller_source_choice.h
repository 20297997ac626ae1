#pragma once

#include "seller/seller_data_source.h"

#include <memory>

namespace ledgio {

class AppState;

// Whether the cash register works over the merchant's data: the staff
// section when it is set, else the owner's account types (none, "merchant"
// or "bundle" mean merchant).
bool staffSectionIsMerchant(const AppState& state);

// A new source for the state: the merchant source when staffSectionIsMerchant
// holds, else the institution's source over its documents and products.
std::unique_ptr<SellerDataSource> resolveSellerDataSource(const AppState& state);

}  // namespace ledgio
