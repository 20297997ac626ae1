#include "desktop_url_launcher.h"

#include <QDesktopServices>

namespace ledgio {

bool DesktopUrlLauncher::openExternal(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace ledgio
