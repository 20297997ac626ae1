#pragma once

#include "core/platform/platform_registry.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ledgio {

// Lets the user choose a file of this computer.
class FileSelector : public PlatformPlugin
{
public:
    // The path of the image file the user chose; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;

    static FileSelector& get();
};

}  // namespace ledgio
