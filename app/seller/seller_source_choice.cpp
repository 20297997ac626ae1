/*
 * Decides which data the cash register works on and builds the matching source. A staff section
 * naming either kind wins over the account types.
 */
#include "seller/seller_source_choice.h"

#include "core/app_state.h"
#include "seller/institution_seller_data_source.h"
#include "seller/merchant_seller_data_source.h"

namespace ledgio {

bool staffSectionIsMerchant(const AppState& state)
{
    if (state.staffSection() == QLatin1String("merchant"))
        return true;
    if (state.staffSection() == QLatin1String("institution"))
        return false;
    // Reached when the section is neither known word. Types holding both "institution" and
    // "bundle" still give the merchant.
    const QStringList types = state.accountTypes();
    if (types.isEmpty())
        return true;
    return types.contains(QStringLiteral("merchant")) || types.contains(QStringLiteral("bundle"));
}

std::unique_ptr<SellerDataSource> resolveSellerDataSource(const AppState& state)
{
    if (staffSectionIsMerchant(state))
        return std::make_unique<MerchantSellerDataSource>();
    return std::make_unique<InstitutionSellerDataSource>();
}

}  // namespace ledgio
