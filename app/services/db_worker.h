#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace ledgio {

// The one worker thread on which every SQLite statement of the stores runs.
QThreadPool& dbThreadPool();

namespace detail {
template <typename R>
using WorkerResult = std::variant<std::conditional_t<std::is_void_v<R>, std::monostate, R>, std::exception_ptr>;
}

// Runs `job` on the stores' worker thread and resumes the caller on its own
// thread with the result; an exception thrown by the job reaches the caller.
template <typename F>
auto onDbThread(F job) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    auto future = QtConcurrent::run(&dbThreadPool(), [job = std::move(job)]() mutable -> detail::WorkerResult<R> {
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                return std::monostate{};
            } else {
                return job();
            }
        } catch (...) {
            return std::current_exception();
        }
    });
    auto result = co_await future;
    if (auto* error = std::get_if<std::exception_ptr>(&result))
        std::rethrow_exception(*error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(std::get<0>(result));
}

}  // namespace ledgio
