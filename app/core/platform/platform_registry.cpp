/*
 * Holds the platform plugins in one process-wide list, keyed by kind and searched from the front.
 * Registration shares ownership, while lookups hand out bare pointers.
 */
#include "core/platform/platform_registry.h"

namespace ledgio {

PlatformRegistry& PlatformRegistry::instance()
{
    static PlatformRegistry registry;
    return registry;
}

void PlatformRegistry::registerPlugin(const QString& kind, std::shared_ptr<PlatformPlugin> plugin)
{
    for (auto& entry : m_plugins) {
        if (entry.first == kind) {
            // Replacing in place keeps one entry per kind and its position in kinds(). The
            // registry's share of the old plugin ends here, so pointers from find() may dangle.
            entry.second = std::move(plugin);
            return;
        }
    }
    m_plugins.emplace_back(kind, std::move(plugin));
}

void PlatformRegistry::clear()
{
    m_plugins.clear();
}

QStringList PlatformRegistry::kinds() const
{
    QStringList names;
    for (const auto& entry : m_plugins)
        names << entry.first;
    return names;
}

PlatformPlugin* PlatformRegistry::find(const QString& kind) const
{
    for (const auto& entry : m_plugins) {
        if (entry.first == kind)
            return entry.second.get();
    }
    return nullptr;
}

}  // namespace ledgio
