#pragma once

#include "platform/url_launcher.h"

namespace ledgio {

// Opens addresses with the desktop's handler for their scheme.
class DesktopUrlLauncher : public UrlLauncher
{
public:
    bool openExternal(const QUrl& url) override;
};

}  // namespace ledgio
