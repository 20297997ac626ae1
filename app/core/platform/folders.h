#pragma once

#include "core/platform/platform_registry.h"

#include <QString>

namespace ledgio {

// The application's folders.
class Folders : public PlatformPlugin
{
public:
    virtual QString applicationSupport() const = 0;  // the stores
    virtual QString documents() const = 0;           // files the user keeps

    static Folders& get();
};

}  // namespace ledgio
