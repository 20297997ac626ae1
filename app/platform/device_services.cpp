/*
 * Gives each of the platform services its static get(), which looks the service up in
 * PlatformRegistry. Nothing is kept here: each call asks the registry again. The class and the
 * PluginKind are written separately in each lookup, so a new service has to pair the two
 * correctly.
 */
#include "platform/file_selector.h"
#include "platform/google_sign_in.h"
#include "platform/local_auth.h"
#include "platform/local_notifications.h"
#include "platform/printing.h"
#include "platform/serial_ports.h"
#include "platform/share_sheet.h"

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
    // The one kind here whose name differs from its class.
    return PlatformRegistry::instance().get<ShareSheet>(PluginKind::Share);
}

}  // namespace ledgio
