#include "bench_store.h"

#include "json_file_preferences.h"
#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"
#include "core/platform/sqlite_databases.h"
#include "core/local_db.h"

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
{
    auto& registry = PlatformRegistry::instance();
    registry.registerPlugin(PluginKind::Folders, std::make_shared<BenchFolders>(m_dir.path()));
    registry.registerPlugin(PluginKind::Sqlite, std::make_shared<DefaultSqliteDatabases>());
    registry.registerPlugin(PluginKind::Preferences,
                            std::make_shared<JsonFilePreferences>(QDir(m_dir.path()).filePath("preferences.json")));
    QCoro::waitFor(LocalDb::instance().initAndMigrate());
}

}  // namespace ledgio::bench
