#include "generated_plugin_registrant.h"

#include "main_window.h"

#include "desktop_google_sign_in.h"
#include "desktop_screen_info.h"
#include "desktop_url_launcher.h"
#include "dbus_notifications.h"
#include "dialog_file_selector.h"
#include "json_file_preferences.h"
#include "keychain_secure_store.h"
#include "lib_serial_ports.h"
#include "main_window_manager.h"
#include "pam_local_auth.h"
#include "qt_printing.h"
#include "share_dialog.h"
#include "standard_folders.h"

#include "core/platform/platform_registry.h"
#include "core/platform/sqlite_databases.h"

#include <memory>

namespace ledgio {

void registerGeneratedPlugins(PlatformRegistry& registry, MainWindow& window)
{
    // 1. File selection.
    registry.registerPlugin(PluginKind::FileSelector, std::make_shared<DialogFileSelector>());
    // 2-4. Firebase Authentication, Firebase core and Firebase Cloud Messaging:
    // the application never calls them, so nothing is registered in their place.
    // 5. Serial ports.
    registry.registerPlugin(PluginKind::SerialPorts, std::make_shared<LibSerialPorts>());
    // 6. Local notifications.
    registry.registerPlugin(PluginKind::LocalNotifications, std::make_shared<DbusNotifications>());
    // 7. Secure storage.
    registry.registerPlugin(PluginKind::SecureStore, std::make_shared<KeychainSecureStore>());
    // 8. Google sign-in.
    registry.registerPlugin(PluginKind::GoogleSignIn, std::make_shared<DesktopGoogleSignIn>());
    // 9. Local authentication.
    registry.registerPlugin(PluginKind::LocalAuth, std::make_shared<PamLocalAuth>());
    // 10. Camera barcode scanning: no desktop screen uses a camera; scanners
    // type into the fields or come over a serial port.
    // 11. Application folders.
    registry.registerPlugin(PluginKind::Folders, std::make_shared<StandardFolders>());
    // 12. PDF printing.
    registry.registerPlugin(PluginKind::Printing, std::make_shared<QtPrinting>());
    // 13. Screen information.
    auto screens = std::make_shared<DesktopScreenInfo>();
    registry.registerPlugin(PluginKind::ScreenInfo, screens);
    // 14. Sharing.
    registry.registerPlugin(PluginKind::Share, std::make_shared<ShareDialog>());
    // 15. Preferences.
    registry.registerPlugin(PluginKind::Preferences,
                            std::make_shared<JsonFilePreferences>(JsonFilePreferences::defaultFilePath()));
    // 16. SQLite databases.
    registry.registerPlugin(PluginKind::Sqlite, std::make_shared<DefaultSqliteDatabases>());
    // 17. URL launching.
    registry.registerPlugin(PluginKind::UrlLauncher, std::make_shared<DesktopUrlLauncher>());
    // 18. Window management.
    registry.registerPlugin(PluginKind::WindowManager, std::make_shared<MainWindowManager>(&window, screens));
}

}  // namespace ledgio
