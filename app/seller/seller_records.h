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

// The stored record of a return of `items` worth `total`, made now; its id
// is the moment in microseconds.
Record returnRecord(const SellerReturn& entry, Json items, double total);

// What is left to return of an invoice line of `qty`: what already came back
// of its product (`returned`, shared by the invoice's lines in their order)
// is set against it first and taken off `returned`.
double leftToReturn(double qty, double& returned);

}  // namespace SellerRecords

}  // namespace ledgio
