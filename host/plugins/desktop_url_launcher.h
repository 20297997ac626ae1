#pragma once

#include "core/platform/url_launcher.h"

#include <QString>
#include <QStringList>

namespace ledgio {

// Opens addresses with the desktop's handler for their scheme.
class DesktopUrlLauncher : public UrlLauncher
{
public:
    bool openExternal(const QUrl& url) override;

    // Web and mail addresses always open (the desktop has a browser and a
    // mail handler or says so itself); any other scheme only when a desktop
    // entry declares itself its handler ("x-scheme-handler/<scheme>").
    bool canOpen(const QUrl& url) override;

    // The files that say which desktop entry handles a MIME type, most
    // specific first.
    static QStringList handlerFiles();
    static bool declaresHandler(const QString& fileText, const QString& mimeType);
};

}  // namespace ledgio
