/*
 * Puts a benchmark's stores and preferences in one folder and readies them for use. Both
 * constructors end in open(), which registers the folder, SQLite and preferences services before
 * LocalDb is opened and migrated, because the plugins must be in the registry first. Coroutines
 * are waited for in place, so the stores are ready when the constructor returns. signInOwner()
 * works on those stores and preferences, so a BenchStore must exist before it is called.
 */
#include "bench_store.h"

#include "json_file_preferences.h"
#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"
#include "core/platform/sqlite_databases.h"
#include "core/local_db.h"
#include "core/app_state.h"
#include "core/platform/preferences.h"
#include "core/server_sync_service.h"
#include "shell/module_counts.h"

#include <QCoroTask>
#include <QDir>

#include <memory>

namespace ledgio::bench {

namespace {

class BenchFolders : public Folders
{
public:
    explicit BenchFolders(QString root) : m_root(std::move(root)) {}
    QString applicationSupport() const override { return m_root; }
    QString documents() const override { return m_root; }

private:
    QString m_root;
};

}  // namespace

BenchStore::BenchStore()
    : m_folder(m_dir.path())
{
    open();
}

BenchStore::BenchStore(const QString& folder)
    : m_dir(QString()),
      m_folder(folder)
{
    // This store lives in the caller's folder, so the temporary one is given up at once; the
    // caller's folder stays when this object goes.
    m_dir.remove();
    open();
}

void BenchStore::open()
{
    // What start-up does before the stores open.
    registerModuleCounts();
    auto& registry = PlatformRegistry::instance();
    registry.registerPlugin(PluginKind::Folders, std::make_shared<BenchFolders>(m_folder));
    registry.registerPlugin(PluginKind::Sqlite, std::make_shared<DefaultSqliteDatabases>());
    registry.registerPlugin(PluginKind::Preferences,
                            std::make_shared<JsonFilePreferences>(QDir(m_folder).filePath("preferences.json")));
    QCoro::waitFor(LocalDb::instance().initAndMigrate());
}

QString BenchStore::signInOwner(const QString& section, const QString& institutionType)
{
    // This state ends with the call, so a later start sees only what the setters stored.
    AppState state;
    QCoro::waitFor(state.loadPreferences());
    QCoro::waitFor(state.setLanguage(QStringLiteral("en")));
    QCoro::waitFor(state.setLoggedIn(true));
    QCoro::waitFor(state.setActiveSection(section));
    if (!institutionType.isEmpty())
        QCoro::waitFor(state.setInstitutionType(institutionType));
    QCoro::waitFor(state.setOwnerSession());
    QCoro::waitFor(Preferences::get().setBool(ServerSyncService::kInitialPushDone, true));
    return state.userHandle();
}

}  // namespace ledgio::bench
