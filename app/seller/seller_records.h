#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/record_lists.h"
#include "core/service_outcome.h"
#include "seller/seller_data_source.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// What the cash register's sources and its cashbox read and write alike in
// the owner's stored records.
namespace SellerRecords {

// An amount a sale or return may hold: 0 or more, finite, within the number limit.
bool validAmount(double value);

// False for no lines, or a line whose quantity, price or total is negative,
// not finite or beyond the number limit.
bool validLines(const std::vector<SellerSaleLine>& lines);

// How a save of a sale or return ended it: written, or refused (unreadable,
// store failed); none when a pull changed a list meanwhile and the
// operation may start again over the new lists.
std::optional<ServiceOutcome<>> endOfSave(const ListsSaveOutcome& save);

// A service's outcome as the cash register answers it: done, or the
// refusal its failure names, with the failure's detail.
template <typename T>
ServiceOutcome<> refusalOf(const ServiceOutcome<T>& outcome)
{
    if (outcome.ok())
        return ServiceOutcome<>::done();
    const char* reason = outcome.failure == ServiceFailure::Unreadable         ? SellerRefusal::kUnreadable
                         : outcome.failure == ServiceFailure::ChangedElsewhere ? SellerRefusal::kChangedElsewhere
                         : outcome.failure == ServiceFailure::StoreFailed      ? SellerRefusal::kStoreFailed
                                                                               : nullptr;
    ServiceOutcome<> refused = reason ? SellerRefusal::outcome(reason)
                                      : ServiceOutcome<>::failed(outcome.failure, outcome.reason);
    refused.detail = outcome.detail;
    return refused;
}

// What is left to return of an invoice line of `qty`: what already came back
// of its product (`returned`, shared by the invoice's lines in their order)
// is set against it first and taken off `returned`.
double leftToReturn(double qty, double& returned);

}  // namespace SellerRecords

}  // namespace ledgio
