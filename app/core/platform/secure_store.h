#pragma once

#include "core/platform/platform_registry.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ledgio {

// Secrets of the application (the synchronisation grant, Google credentials).
// A store that cannot be reached reads as empty; nothing is ever kept in a
// plain file.
class SecureStore : public PlatformPlugin
{
public:
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    static SecureStore& get();
};

}  // namespace ledgio
