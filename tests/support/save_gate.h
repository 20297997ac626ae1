#pragma once

#include "core/db_worker.h"
#include "core/record_lists.h"

#include <QObject>

#include <future>

namespace ledgio::test {

// A store that writes only once released, as a slow disk would: from the
// first save asked of the lists, the stores' worker is held until release(),
// so that the save's writes (and any store work after them) wait for it.
class SaveGate
{
public:
    explicit SaveGate(RecordLists& lists)
    {
        QObject::connect(&lists, &RecordLists::saveStarted, &m_scope, [this] {
            if (++runs == 1)
                (void)QtConcurrent::run(&dbThreadPool(), [opened = m_opened] { opened.wait(); });
        });
    }
    ~SaveGate() { release(); }
    SaveGate(const SaveGate&) = delete;
    SaveGate& operator=(const SaveGate&) = delete;

    void release()
    {
        if (!std::exchange(m_released, true))
            m_open.set_value();
    }

    int runs = 0;  // the saves asked of the lists

private:
    QObject m_scope;
    std::promise<void> m_open;
    std::shared_future<void> m_opened = m_open.get_future().share();
    bool m_released = false;
};

// Counts the saves asked of the lists while it lives.
struct SaveCount
{
    explicit SaveCount(RecordLists& lists)
    {
        QObject::connect(&lists, &RecordLists::saveStarted, &scope, [this] { ++runs; });
    }
    QObject scope;
    int runs = 0;
};

}  // namespace ledgio::test
