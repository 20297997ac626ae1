#pragma once

#include <QCoroTask>

#include <utility>

namespace ledgio {

// Runs a task to its end on its own, without the caller waiting for it; its
// result and its failure are dropped. For steps a screen or the start-up
// starts and does not report on.
template <typename T>
QCoro::Task<> detached(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

}  // namespace ledgio
