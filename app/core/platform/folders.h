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
    // What the program keeps only to go faster, which it can make again:
    // "cache" inside the stores' folder unless the desktop has a place of
    // its own for it.
    virtual QString cache() const;

    static Folders& get();
};

}  // namespace ledgio
