/*
 * Each get() here looks its service up in the registry on every call and caches nothing, so a
 * service must be registered before its first use. A service registered under the right kind but
 * with another type also throws PluginMissing, because the lookup ends in a dynamic_cast.
 */
#include "core/platform/folders.h"
#include "core/platform/secure_store.h"
#include "core/platform/sqlite_databases.h"
#include "core/platform/url_launcher.h"
#include "core/platform/window_manager.h"

#include <sqlite3.h>

#include <stdexcept>

namespace ledgio {

SecureStore& SecureStore::get()
{
    return PlatformRegistry::instance().get<SecureStore>(PluginKind::SecureStore);
}

Folders& Folders::get()
{
    return PlatformRegistry::instance().get<Folders>(PluginKind::Folders);
}

QString Folders::cache() const
{
    return applicationSupport() + QStringLiteral("/cache");
}

SqliteDatabases& SqliteDatabases::get()
{
    return PlatformRegistry::instance().get<SqliteDatabases>(PluginKind::Sqlite);
}

UrlLauncher& UrlLauncher::get()
{
    return PlatformRegistry::instance().get<UrlLauncher>(PluginKind::UrlLauncher);
}

ScreenInfo& ScreenInfo::get()
{
    return PlatformRegistry::instance().get<ScreenInfo>(PluginKind::ScreenInfo);
}

WindowManager& WindowManager::get()
{
    return PlatformRegistry::instance().get<WindowManager>(PluginKind::WindowManager);
}

sqlite3* DefaultSqliteDatabases::open(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // A failed open usually still yields a handle, which must be closed. The reason is copied into
    // a string first, since closing frees the message; db is null only when SQLite had no memory
    // for it.
    if (rc != SQLITE_OK) {
        const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw std::runtime_error("Cannot open the database " + path.toStdString() + ": " + reason);
    }
    // A statement that meets another connection's lock retries for up to 5000 ms before it reports
    // busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

}  // namespace ledgio
