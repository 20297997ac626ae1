#pragma once

#include "core/platform/platform_registry.h"

#include <QUrl>

namespace ledgio {

class UrlLauncher : public PlatformPlugin
{
public:
    // Opens the address in the browser or the application that handles it.
    virtual bool openExternal(const QUrl& url) = 0;

    // Whether some application of this computer handles the address's scheme.
    virtual bool canOpen(const QUrl& url) { return url.isValid() && !url.scheme().isEmpty(); }

    static UrlLauncher& get();
};

}  // namespace ledgio
