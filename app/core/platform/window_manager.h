#pragma once

#include "core/platform/platform_registry.h"

#include <QCoroTask>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace ledgio {

// Where the displays are.
class ScreenInfo : public PlatformPlugin
{
public:
    // The available area of the display under the mouse pointer, or of the
    // primary display when none holds it.
    virtual QRect availableAreaUnderCursor() const = 0;

    static ScreenInfo& get();
};

// The main window's size, place and focus.
class WindowManager : public PlatformPlugin
{
public:
    virtual QCoro::Task<> ensureInitialized() = 0;
    virtual QWidget* window() const = 0;

    virtual void setTitle(const QString& title) = 0;
    virtual void setNormalTitleBar() = 0;  // title bar with its window buttons
    virtual void leaveFullScreenAndRestore() = 0;
    virtual void setSize(const QSize& size) = 0;
    virtual void setMinimumSize(const QSize& size) = 0;
    virtual void center() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;

    static WindowManager& get();
};

}  // namespace ledgio
