#pragma once

#include "core/service_outcome.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace ledgio::test {

// What a service's change was done with. A change that failed fails the
// test that counted on it, with its reason.
inline std::string failureOf(ServiceFailure failure, const QString& detail)
{
    static const char* const names[] = {"none", "unreadable", "changed elsewhere", "refused", "store failed"};
    return std::string("the change failed (") + names[static_cast<int>(failure)] + "): " + detail.toStdString();
}

template <typename T>
T succeeded(ServiceOutcome<T> outcome)
{
    if (!outcome.ok())
        throw std::runtime_error(failureOf(outcome.failure, outcome.reason + QLatin1Char(' ') + outcome.detail));
    return std::move(*outcome.value);
}

inline void succeeded(const ServiceOutcome<>& outcome)
{
    if (!outcome.ok())
        throw std::runtime_error(failureOf(outcome.failure, outcome.reason + QLatin1Char(' ') + outcome.detail));
}

}  // namespace ledgio::test
