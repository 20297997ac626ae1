#include "core/turns.h"

#include "core/completer.h"

#include <utility>

namespace ledgio {

struct Turns::Waiter
{
    Completer<bool> ready;
};

Turns::Turn::Turn(Turn&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
{
}

Turns::Turn& Turns::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

Turns::Turn::~Turn()
{
    release();
}

void Turns::Turn::release()
{
    if (auto owner = std::exchange(m_owner, nullptr))
        owner->pass();
}

Turns::~Turns()
{
    // Whoever still waits goes on: there is nobody left to wait for.
    for (const auto& waiter : m_waiting)
        waiter->ready.complete(false);
}

QCoro::Task<Turns::Turn> Turns::take()
{
    if (!m_busy) {
        m_busy = true;
        co_return Turn(this);
    }
    auto waiter = std::make_shared<Waiter>();
    m_waiting.push_back(waiter);
    QPointer<Turns> self(this);
    const bool handedOver = co_await waiter->ready.future();
    co_return handedOver && self ? Turn(self.data()) : Turn();
}

void Turns::pass()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The turn goes straight to the next in line; it stays busy.
    auto next = m_waiting.front();
    m_waiting.pop_front();
    next->ready.complete(true);
}

}  // namespace ledgio
