#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace ledgio {

// The one worker thread on which every SQLite statement of the stores runs.
QThreadPool& dbThreadPool();

// How many store jobs have been handed to the worker and not yet come back.
// Quitting waits until it is zero, so that no queued write is lost.
int pendingDbJobs();

namespace detail {
void adjustPendingDbJobs(int delta);

// Counts one job from the moment it is queued until its result is back.
struct PendingDbJob
{
    PendingDbJob() { adjustPendingDbJobs(1); }
    ~PendingDbJob() { adjustPendingDbJobs(-1); }
    PendingDbJob(const PendingDbJob&) = delete;
    PendingDbJob& operator=(const PendingDbJob&) = delete;
};

template <typename R>
using WorkerResult = std::variant<std::conditional_t<std::is_void_v<R>, std::monostate, R>, std::exception_ptr>;
}

// Where a job goes among the jobs waiting for the worker.
enum class DbTurn
{
    Queued,  // after the jobs waiting
    First,   // before the jobs waiting (after the one running): for a short
             // job someone waits on, which touches nothing the waiting jobs write
    Last,    // after every job waiting, and after those queued meanwhile too:
             // for a long read nobody looks at, such as a whole store read
             // for a backup or a send, which must not hold up the screens
};

// Runs `job` on the stores' worker thread and resumes the caller on its own
// thread with the result; an exception thrown by the job reaches the caller.
template <typename F>
auto onDbThread(F job, DbTurn turn) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    const detail::PendingDbJob pending;
    // The result is handed over through a shared slot and moved out, never
    // copied: a store's lists can hold tens of thousands of records.
    auto slot = std::make_shared<detail::WorkerResult<R>>(std::exception_ptr{});
    const int priority = turn == DbTurn::First ? 1 : turn == DbTurn::Last ? -1 : 0;
    QFuture<void> done = QtConcurrent::task([job = std::move(job), slot]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                *slot = std::monostate{};
            } else {
                *slot = job();
            }
        } catch (...) {
            *slot = std::current_exception();
        }
    }).onThreadPool(dbThreadPool()).withPriority(priority).spawn();
    co_await done;
    if (auto* error = std::get_if<std::exception_ptr>(slot.get()))
        std::rethrow_exception(*error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(std::get<0>(*slot));
}

// The same, `first` as DbTurn::First.
template <typename F>
auto onDbThread(F job, bool first = false) -> QCoro::Task<std::invoke_result_t<F>>
{
    return onDbThread(std::move(job), first ? DbTurn::First : DbTurn::Queued);
}

}  // namespace ledgio
