/*
 * Gives the usable area of the screen under the pointer, else the primary one's; empty when there
 * is none.
 */
#include "desktop_screen_info.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace ledgio {

QRect DesktopScreenInfo::availableAreaUnderCursor() const
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace ledgio
