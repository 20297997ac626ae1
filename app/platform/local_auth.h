#pragma once

#include "platform/platform_registry.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// Proves that the person at the computer is its signed-in user (the app lock).
class LocalAuth : public PlatformPlugin
{
public:
    // True once the user has proved it; false when cancelled or impossible.
    // `reason` tells the user why it is asked.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;

    static LocalAuth& get();
};

}  // namespace ledgio
