#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

namespace ledgio {

// One change of the owner's data at a time on this computer: a sale, a
// return and the staff home's quiet pull each take a turn, and the one that
// comes second waits until the first has ended. A pull can then never land
// between the read and the write of a sale.
class SellerStoreTurns : public QObject
{
    Q_OBJECT

public:
    // Held while a change runs; the next waiting change starts when it goes.
    class Turn
    {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        ~Turn();
        void release();

    private:
        friend class SellerStoreTurns;
        explicit Turn(SellerStoreTurns* owner) : m_owner(owner) {}
        QPointer<SellerStoreTurns> m_owner;
    };

    using QObject::QObject;
    ~SellerStoreTurns() override;

    // Completes once every earlier turn has ended.
    QCoro::Task<Turn> take();
    bool busy() const { return m_busy; }

private:
    struct Waiter;
    void pass();

    bool m_busy = false;
    std::deque<std::shared_ptr<Waiter>> m_waiting;
};

}  // namespace ledgio
