#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <type_traits>
#include <utility>

namespace ledgio {

// Awaits a future and resumes the waiting coroutine exactly once, on the
// thread that waits. A watcher may report "finished" more than once when the
// work ends while it is being attached; a second resume of a coroutine that
// has already moved on would run freed memory.
template <typename T>
class FutureAwaiter
{
public:
    explicit FutureAwaiter(QFuture<T> future) : m_future(std::move(future)) {}

    bool await_ready() const noexcept { return m_future.isFinished() || m_future.isCanceled(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto* watcher = new QFutureWatcher<T>();
        QObject::connect(
            watcher, &QFutureWatcherBase::finished, watcher,
            [watcher, waiting]() {
                watcher->deleteLater();
                waiting.resume();
            },
            Qt::SingleShotConnection);
        watcher->setFuture(m_future);
    }

    T await_resume()
    {
        if constexpr (std::is_void_v<T>)
            m_future.waitForFinished();  // rethrows what the work threw
        else
            return m_future.result();
    }

private:
    QFuture<T> m_future;
};

// Runs `work` on the shared thread pool; `co_await offThread(...)` gives its
// result (or rethrows its exception) back on the waiting thread.
template <typename Work>
auto offThread(Work&& work)
{
    using Result = std::invoke_result_t<std::decay_t<Work>>;
    return FutureAwaiter<Result>(QtConcurrent::run(std::forward<Work>(work)));
}

}  // namespace ledgio
