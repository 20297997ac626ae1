/*
 * Answers the application's settings by asking setting() for an environment variable with a
 * built-in macro as the fallback. Nothing is cached, so each call reads the environment again.
 * Service and Drive base addresses also lose their trailing slashes, while the inventory salt
 * comes from the build alone.
 */
#include "core/app_config.h"

#include <QByteArray>

namespace ledgio {

namespace {
QString setting(const char* name, const char* fallback)
{
    const QByteArray value = qgetenv(name);
    // A variable that is set but empty counts as unset, so it cannot blank out the built-in value.
    if (!value.isEmpty())
        return QString::fromUtf8(value);
    return QString::fromUtf8(fallback);
}

QString withoutTrailingSlash(QString url)
{
    // A loop, so that "host//" becomes "host" and a path starting with a slash can be appended
    // without doubling it.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
}  // namespace

QString AppConfig::serviceUrl()
{
    return withoutTrailingSlash(setting("LEDGIO_SERVICE_URL", LEDGIO_DEFAULT_SERVICE_URL));
}

QString AppConfig::downloadPage()
{
    return setting("LEDGIO_DOWNLOAD_PAGE", LEDGIO_DEFAULT_DOWNLOAD_PAGE);
}

QString AppConfig::googleClientId()
{
    return setting("LEDGIO_GOOGLE_CLIENT_ID", LEDGIO_DEFAULT_GOOGLE_CLIENT_ID);
}

QString AppConfig::googleClientSecret()
{
    return setting("LEDGIO_GOOGLE_CLIENT_SECRET", LEDGIO_DEFAULT_GOOGLE_CLIENT_SECRET);
}

QString AppConfig::googleAuthUrl()
{
    return setting("LEDGIO_GOOGLE_AUTH_URL", LEDGIO_DEFAULT_GOOGLE_AUTH_URL);
}

QString AppConfig::googleTokenUrl()
{
    return setting("LEDGIO_GOOGLE_TOKEN_URL", LEDGIO_DEFAULT_GOOGLE_TOKEN_URL);
}

QString AppConfig::googleUserinfoUrl()
{
    return setting("LEDGIO_GOOGLE_USERINFO_URL", LEDGIO_DEFAULT_GOOGLE_USERINFO_URL);
}

QString AppConfig::googleDriveUrl()
{
    return withoutTrailingSlash(setting("LEDGIO_GOOGLE_DRIVE_URL", LEDGIO_DEFAULT_GOOGLE_DRIVE_URL));
}

QString AppConfig::googleDriveUploadUrl()
{
    return withoutTrailingSlash(setting("LEDGIO_GOOGLE_DRIVE_UPLOAD_URL", LEDGIO_DEFAULT_GOOGLE_DRIVE_UPLOAD_URL));
}

QString AppConfig::inventoryPasswordSalt()
{
    return QString::fromUtf8(LEDGIO_INV_PWD_SALT);
}

}  // namespace ledgio
