#pragma once

#include <QString>

namespace ledgio {

// Settings of the build, each overridden at run time by the environment
// variable of the same name.
class AppConfig
{
public:
    static QString serviceUrl();      // LEDGIO_SERVICE_URL
    static QString downloadPage();    // LEDGIO_DOWNLOAD_PAGE
    static QString googleClientId();  // LEDGIO_GOOGLE_CLIENT_ID
    static QString googleClientSecret();
    static QString googleAuthUrl();
    static QString googleTokenUrl();
    static QString googleUserinfoUrl();
    static QString googleDriveUrl();
    static QString googleDriveUploadUrl();
    // The salt of the inventory password's hash, fixed by the build
    // (LEDGIO_INV_PWD_SALT): every computer of an account must use the same.
    static QString inventoryPasswordSalt();

    // This application's build number.
    static constexpr int kBuildNumber = 4084;
};

}  // namespace ledgio
