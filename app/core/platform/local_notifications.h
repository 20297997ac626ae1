#pragma once

#include "core/platform/platform_registry.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// Notifications shown by the desktop outside the application's window.
class LocalNotifications : public PlatformPlugin
{
public:
    // Finds out what the desktop offers. Never fails: without a notification
    // server, show() does nothing.
    virtual QCoro::Task<> init() = 0;

    // Shows one notification; the texts are shown as plain text. A later
    // notification with the same `id` takes the place of the earlier one.
    virtual void show(int id, const QString& title, const QString& body) = 0;

    static LocalNotifications& get();
};

}  // namespace ledgio
