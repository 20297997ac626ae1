#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ledgio {

// Base of every platform service the application reaches through the registry.
class PlatformPlugin
{
public:
    virtual ~PlatformPlugin() = default;
};

// The names under which the platform services are registered.
namespace PluginKind {
inline constexpr char FileSelector[] = "file_selector";
inline constexpr char SerialPorts[] = "serial_ports";
inline constexpr char LocalNotifications[] = "local_notifications";
inline constexpr char SecureStore[] = "secure_storage";
inline constexpr char GoogleSignIn[] = "google_sign_in";
inline constexpr char LocalAuth[] = "local_auth";
inline constexpr char Folders[] = "path_provider";
inline constexpr char Printing[] = "printing";
inline constexpr char ScreenInfo[] = "screen_retriever";
inline constexpr char Share[] = "share";
inline constexpr char Preferences[] = "shared_preferences";
inline constexpr char Sqlite[] = "sqlite";
inline constexpr char UrlLauncher[] = "url_launcher";
inline constexpr char WindowManager[] = "window_manager";
}  // namespace PluginKind

class PluginMissing : public std::runtime_error
{
public:
    explicit PluginMissing(const QString& kind)
        : std::runtime_error("The platform service \"" + kind.toStdString() + "\" is not available.")
    {
    }
};

// The registry by name. The host registers the real services in a fixed
// order; tests register fakes.
class PlatformRegistry
{
public:
    static PlatformRegistry& instance();

    void registerPlugin(const QString& kind, std::shared_ptr<PlatformPlugin> plugin);
    void clear();
    QStringList kinds() const;  // in the order of registration

    PlatformPlugin* find(const QString& kind) const;

    template <typename T>
    T* find(const QString& kind) const
    {
        return dynamic_cast<T*>(find(kind));
    }

    // The service of that kind; throws PluginMissing when none is registered.
    template <typename T>
    T& get(const QString& kind) const
    {
        if (T* plugin = find<T>(kind))
            return *plugin;
        throw PluginMissing(kind);
    }

private:
    std::vector<std::pair<QString, std::shared_ptr<PlatformPlugin>>> m_plugins;
};

}  // namespace ledgio
