#include "bench_store.h"

#include "json_file_preferences.h"
#include "platform/folders.h"
#include "platform/platform_registry.h"
#include "platform/sqlite_databases.h"
#include "services/local_db.h"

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
