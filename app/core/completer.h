#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace ledgio {

// A value that arrives later, once: the first complete() wins and every
// later one is ignored. One coroutine may wait for it; it is resumed from
// the event loop, never from inside complete().
template <typename T>
class Completer
{
public:
    bool isCompleted() const { return m_state->done; }

    void complete(T value) const
    {
        if (m_state->done)
            return;
        m_state->done = true;
        m_state->value.emplace(std::move(value));
        if (auto waiter = std::exchange(m_state->waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    // Completes when the value has arrived, with that value.
    QCoro::Task<T> future() const { return wait(m_state); }

private:
    struct State
    {
        bool done = false;
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        T await_resume() { return std::move(*state->value); }
    };

    static QCoro::Task<T> wait(std::shared_ptr<State> state) { co_return co_await Awaiter{state}; }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace ledgio
