#pragma once

#include "core/service_outcome.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <string>

namespace ledgio {

// Whether the owner whose data is on this computer keeps a shop or an
// institution: what staff signing in here work over.
class OwnerSection
{
public:
    static constexpr char kMerchant[] = "merchant";
    static constexpr char kInstitution[] = "institution";

    // The stored texts the choice looks at; none for an absent entry.
    struct Stored
    {
        std::optional<std::string> inventory;     // main store, "ledgio_inventory"
        std::optional<std::string> shopInfo;      // main store, "ledgio_shopinfo"
        std::optional<std::string> instProducts;  // institution store, "inst_products"
        std::optional<std::string> orgInfo;       // institution store, "org_info"
    };

    // First match wins: products in the shop (a list that is not empty),
    // then any filled-in value of the shop profile, give "merchant"; an
    // institution products text longer than 2 characters once trimmed
    // (more than "[]"; "[ ]" counts), then any filled-in value of the
    // institution's header, give "institution"; nothing at all gives
    // "merchant".
    static QString of(const Stored& stored);

    // The same over the stores of this computer, or the failure of the store
    // that could not be read.
    static QCoro::Task<ServiceOutcome<QString>> detect();
};

}  // namespace ledgio
