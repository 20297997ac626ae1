#pragma once

#include "core/platform/platform_registry.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// Hands a file or a text to another application or person.
class ShareSheet : public PlatformPlugin
{
public:
    // Completes when the user has finished with the sharing choices.
    virtual QCoro::Task<> shareFile(QString path, QString subject) = 0;
    virtual QCoro::Task<> shareText(QString text) = 0;

    static ShareSheet& get();
};

}  // namespace ledgio
