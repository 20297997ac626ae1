#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

namespace ledgio {

// One change at a time: each change takes a turn, and the one that comes
// second waits until the first has ended, in the order they asked. A sale,
// a return and the staff home's quiet pull share one, so a pull can never
// land between the read and the write of a sale; a service whose changes
// each read and then write its lists keeps one so no write is lost.
class Turns : public QObject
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
        friend class Turns;
        explicit Turn(Turns* owner) : m_owner(owner) {}
        QPointer<Turns> m_owner;
    };

    using QObject::QObject;
    ~Turns() override;

    // Completes once every earlier turn has ended.
    QCoro::Task<Turn> take();
    bool busy() const { return m_busy; }
    // How many changes wait for their turn.
    std::size_t waiting() const { return m_waiting.size(); }

private:
    struct Waiter;
    void pass();

    bool m_busy = false;
    std::deque<std::shared_ptr<Waiter>> m_waiting;
};

}  // namespace ledgio
