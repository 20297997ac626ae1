/*
 * Tracks the screens open over a frame and keeps the record lists busy with one hold per screen,
 * let go when that widget is destroyed. A change reported meanwhile is only remembered as a flag.
 * The flag is spent by left() or by the last screen's destruction, whichever comes first, so a
 * held change is announced once.
 */
#include "kit/open_screens.h"

#include "core/record_lists.h"
#include "kit/navigator.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

namespace ledgio {

OpenScreens::OpenScreens(RecordLists& lists, QObject* parent) : QObject(parent), m_lists(&lists) {}

OpenScreens::~OpenScreens()
{
    // Cut off here because a screen's destroyed() handler uses members that are about to go.
    for (const QPointer<QWidget>& screen : std::exchange(m_screens, {})) {
        if (screen)
            disconnect(screen, nullptr, this, nullptr);
    }
}

void OpenScreens::hold(QWidget* screen)
{
    m_screens.append(screen);
    auto busy = std::make_shared<RecordLists::Busy>(m_lists->busy());
    connect(screen, &QObject::destroyed, this, [this, screen, busy] {
        busy->release();
        // The QPointer is already null when destroyed() is emitted, so null entries go too.
        m_screens.removeIf([screen](const QPointer<QWidget>& open) { return !open || open.data() == screen; });
        // However the last screen went, what it covered is brought up to date.
        if (m_screens.isEmpty())
            release();
        Q_EMIT closed();
    });
}

bool OpenScreens::holdBackWhileOpen()
{
    if (m_screens.isEmpty())
        return false;
    m_heldBack = true;
    return true;
}

void OpenScreens::left()
{
    release();
}

void OpenScreens::release()
{
    if (std::exchange(m_heldBack, false))
        Q_EMIT uncovered();
}

void OpenScreens::closeAll()
{
    // A copy, since a screen deleted while closing would change m_screens under the loop.
    const QList<QPointer<QWidget>> screens = m_screens;
    for (const QPointer<QWidget>& screen : screens) {
        if (screen)
            Navigator::closeRoute(screen);
    }
}

}  // namespace ledgio
