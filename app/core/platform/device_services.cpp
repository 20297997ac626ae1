/*
 * Gives each desktop service a typed entry point over the shared plugin registry. Every accessor
 * pairs its interface with one PluginKind and asks the registry again on each call, keeping no
 * reference of its own. The kind and the type must agree with what was registered.
 */
#include "core/platform/file_selector.h"
#include "core/platform/google_sign_in.h"
#include "core/platform/local_auth.h"
#include "core/platform/local_notifications.h"
#include "core/platform/printing.h"
#include "core/platform/serial_ports.h"
#include "core/platform/share_sheet.h"

namespace ledgio {

FileSelector& FileSelector::get()
{
    return PlatformRegistry::instance().get<FileSelector>(PluginKind::FileSelector);
}

SerialPorts& SerialPorts::get()
{
    return PlatformRegistry::instance().get<SerialPorts>(PluginKind::SerialPorts);
}

LocalNotifications& LocalNotifications::get()
{
    return PlatformRegistry::instance().get<LocalNotifications>(PluginKind::LocalNotifications);
}

GoogleSignIn& GoogleSignIn::get()
{
    return PlatformRegistry::instance().get<GoogleSignIn>(PluginKind::GoogleSignIn);
}

LocalAuth& LocalAuth::get()
{
    return PlatformRegistry::instance().get<LocalAuth>(PluginKind::LocalAuth);
}

Printing& Printing::get()
{
    return PlatformRegistry::instance().get<Printing>(PluginKind::Printing);
}

ShareSheet& ShareSheet::get()
{
    // The kind is Share, not the class name, so a share plugin has to be registered under that
    // one.
    return PlatformRegistry::instance().get<ShareSheet>(PluginKind::Share);
}

}  // namespace ledgio
