/*
 * Lets one holder at a time through and queues the rest in order of arrival. take() grants a free
 * turn at once or waits; a turn's release or destruction calls pass(), which wakes the front
 * waiter. The busy flag stays set during that handover, so a newcomer cannot slip in ahead.
 */
#include "seller/seller_store_turns.h"

#include "core/completer.h"

#include <utility>

namespace ledgio {

struct SellerStoreTurns::Waiter
{
    Completer<bool> ready;
};

SellerStoreTurns::Turn::Turn(Turn&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
{
}

SellerStoreTurns::Turn& SellerStoreTurns::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

SellerStoreTurns::Turn::~Turn()
{
    release();
}

void SellerStoreTurns::Turn::release()
{
    // The owner is cleared first, so a second release, or the destructor after one, passes nothing
    // on.
    if (auto owner = std::exchange(m_owner, nullptr))
        owner->pass();
}

SellerStoreTurns::~SellerStoreTurns()
{
    // Whoever still waits goes on: there is nobody left to wait for.
    for (const auto& waiter : m_waiting)
        waiter->ready.complete(false);
}

QCoro::Task<SellerStoreTurns::Turn> SellerStoreTurns::take()
{
    if (!m_busy) {
        m_busy = true;
        co_return Turn(this);
    }
    auto waiter = std::make_shared<Waiter>();
    m_waiting.push_back(waiter);
    QPointer<SellerStoreTurns> self(this);
    const bool handedOver = co_await waiter->ready.future();
    // When the queue is destroyed the waiter gets false and an empty turn, which releases nothing.
    co_return handedOver && self ? Turn(self.data()) : Turn();
}

void SellerStoreTurns::pass()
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
