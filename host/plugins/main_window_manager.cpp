#include "main_window_manager.h"

#include <algorithm>

namespace ledgio {

MainWindowManager::MainWindowManager(QWidget* window, std::shared_ptr<ScreenInfo> screens)
    : m_window(window), m_screens(std::move(screens))
{
}

QCoro::Task<> MainWindowManager::ensureInitialized()
{
    // The window exists from the start; it only needs its style applied so
    // that its sizes are final before it is placed.
    if (QWidget* window = m_window.data())
        window->ensurePolished();
    co_return;
}

QWidget* MainWindowManager::window() const
{
    return m_window.data();
}

void MainWindowManager::setTitle(const QString& title)
{
    if (m_window)
        m_window->setWindowTitle(title);
}

void MainWindowManager::setNormalTitleBar()
{
    if (!m_window)
        return;
    const Qt::WindowFlags flags = m_window->windowFlags();
    Qt::WindowFlags normal = flags & ~(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    normal |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint;
    if (normal == flags)
        return;
    // Changing the flags hides a visible window.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlags(normal);
    if (visible)
        m_window->show();
}

void MainWindowManager::leaveFullScreenAndRestore()
{
    if (m_window) {
        m_window->setWindowState(m_window->windowState()
                                 & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    }
}

QSize MainWindowManager::fitted(const QSize& size) const
{
    // On a display smaller than the size asked, the window, its frame
    // included, takes the display's available area instead.
    const QRect area = m_screens ? m_screens->availableAreaUnderCursor() : QRect();
    if (!m_window || area.isEmpty())
        return size;
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    return size.boundedTo((area.size() - frame).expandedTo(QSize(1, 1)));
}

void MainWindowManager::setSize(const QSize& size)
{
    if (m_window)
        m_window->resize(fitted(size));
}

void MainWindowManager::setMinimumSize(const QSize& size)
{
    if (m_window)
        m_window->setMinimumSize(fitted(size));
}

void MainWindowManager::center()
{
    if (!m_window || !m_screens)
        return;
    const QRect area = m_screens->availableAreaUnderCursor();
    if (area.isEmpty())
        return;
    const QSize frame = m_window->frameGeometry().size();
    // A window larger than the area keeps its title bar on the display.
    const int x = area.x() + std::max(0, (area.width() - frame.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - frame.height()) / 2);
    m_window->move(x, y);
}

void MainWindowManager::show()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
}

void MainWindowManager::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

}  // namespace ledgio
