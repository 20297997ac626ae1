#pragma once

#include "core/json.h"
#include "core/service_outcome.h"
#include "support/test_platform.h"

#include <QtGlobal>

#include <string>

namespace ledgio::test {

// The reason of a change that is expected to be refused; "" when it was made.
inline std::string failureOf(QCoro::Task<ServiceOutcome<>>&& task)
{
    return toStd(await(std::move(task)).reason);
}

// Whether the change was made; a refusal is told in the test's output.
inline bool made(QCoro::Task<ServiceOutcome<>>&& task)
{
    const auto outcome = await(std::move(task));
    if (!outcome.ok())
        qWarning("refused: %s", qPrintable(outcome.reason));
    return outcome.ok();
}

}  // namespace ledgio::test
