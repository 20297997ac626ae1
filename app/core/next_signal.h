#pragma once

#include <QObject>

#include <coroutine>

namespace ledgio {

// `co_await nextSignal(sender, &Sender::signal)` waits for the next emission
// of a signal without arguments and resumes exactly once, inside that
// emission. Unlike a general signal awaiter it leaves nothing queued behind:
// a second emission that follows at once finds no connection, so it can never
// reach a waiter that has already moved on. When the sender goes away first,
// the waiter is never resumed.
template <typename Sender, typename Signal>
class NextSignal
{
public:
    NextSignal(Sender* sender, Signal signal) : m_sender(sender), m_signal(signal) {}

    bool await_ready() const noexcept { return m_sender == nullptr; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            m_sender, m_signal, m_sender, [waiting]() { waiting.resume(); }, Qt::SingleShotConnection);
    }

    void await_resume() const noexcept {}

private:
    Sender* m_sender;
    Signal m_signal;
};

template <typename Sender, typename Signal>
NextSignal<Sender, Signal> nextSignal(Sender* sender, Signal signal)
{
    return NextSignal<Sender, Signal>(sender, signal);
}

}  // namespace ledgio
