#include "core/drive_sync_service.h"

#include "core/platform/preferences.h"
#include "core/app_state.h"
#include "core/drive_api.h"
#include "core/drive_credentials.h"
#include "core/google_authorized_client.h"
#include "core/google_desktop_auth.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
#include "core/date_time.h"
#include "core/json.h"
#include "core/private_files.h"
#include "core/store_events.h"
#include "core/platform/folders.h"

#include <QCoroFuture>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace ledgio {

namespace {

const QString kQuery = QStringLiteral("name = 'ledgio_backup.json' and trashed = false");
const QString kMime = QStringLiteral("application/json");

// Clears the busy flag however the operation ends.
class BusyGuard
{
public:
    explicit BusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }

private:
    bool& m_flag;
};

// The newest backup file, or nothing.
QCoro::Task<std::optional<Json>> findBackup(DriveApi& drive)
{
    auto files = co_await drive.list({kQuery, QString::fromLatin1(DriveSyncService::kFolder),
                                      QStringLiteral("files(id,name,modifiedTime)"), 1,
                                      QStringLiteral("modifiedTime desc")});
    if (files.empty())
        co_return std::nullopt;
    co_return std::move(files.front());
}

// Deletes every other copy of the backup; its own failures are ignored.
QCoro::Task<> pruneOldBackups(DriveApi& drive, QString keepId)
{
    std::vector<Json> files;
    try {
        files = co_await drive.list(
            {kQuery, QString::fromLatin1(DriveSyncService::kFolder), QStringLiteral("files(id)"), 100, QString()});
    } catch (...) {
        co_return;
    }
    for (const Json& file : files) {
        const QString id = toQString(textOf(file, "id"));
        if (id.isEmpty() || id == keepId)
            continue;
        try {
            co_await drive.remove(id);
        } catch (...) {
        }
    }
}

// Keeps the three stores as they are now in the previous-copy folder,
// replacing the copy kept before the last restore only once the new one is whole.
QCoro::Task<> keepPreviousCopy()
{
    const QString finalPath = DriveSyncService::previousCopyPath();
    const QString fresh = finalPath + QStringLiteral(".new");
    QDir(fresh).removeRecursively();
    if (!PrivateFiles::makeFolder(fresh))
        throw std::runtime_error("The copy of the stores cannot be made");
    for (const char* name : LocalDb::kStores)
        co_await LocalDb::named(name).copyTo(QDir(fresh).filePath(QString::fromLatin1(name) + QStringLiteral(".db")));
    QDir(finalPath).removeRecursively();
    if (!QDir().rename(fresh, finalPath))
        throw std::runtime_error("The copy of the stores cannot be kept");
}

}  // namespace

DriveSyncService& DriveSyncService::instance()
{
    static DriveSyncService service;
    return service;
}

bool DriveSyncService::isDeviceOnlyPreference(const std::string& key)
{
    // The device identity belongs to this computer: a restore from another
    // one must not make the two computers one device.
    return key == SyncAuth::kGrantKey || key == DriveCredentials::kSecureKey
        || key == ServerSyncService::kLastServerSyncAt || key == ServerSyncService::kInitialPushDone
        || key == AppState::kDeviceIdKey;
}

QCoro::Task<std::unique_ptr<DriveApi>> DriveSyncService::api()
{
    auto client = co_await GoogleDesktopAuth::instance().desktopClientOrConsent();
    if (!client)
        co_return std::unique_ptr<DriveApi>();
    co_return std::make_unique<DriveApi>(std::move(client));
}

QCoro::Task<bool> DriveSyncService::backupNow()
{
    if (m_busy)
        co_return false;
    BusyGuard busy(m_busy);
    try {
        co_return co_await runBackup();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> DriveSyncService::runBackup()
{
    auto drive = co_await api();
    if (!drive)
        co_return false;

    Preferences& prefs = Preferences::get();
    Json prefMap = Json::object();
    for (const std::string& key : prefs.keys()) {
        if (isDeviceOnlyPreference(key))
            continue;
        if (auto value = prefs.value(key))
            prefMap[key] = std::move(*value);
    }
    Json db = co_await LocalDb::instance().exportAll();

    Json backup = Json::object();
    backup["v"] = kFormatVersion;
    backup["taken_at"] = Clock::now().toLocal().toIso();
    backup["prefs"] = prefMap;
    backup["db"] = std::move(db);
    backup["data"] = std::move(prefMap);
    // A large store is encoded off the interface thread.
    QByteArray content = co_await QtConcurrent::run(
        [backup = std::move(backup)]() { return QByteArray::fromStdString(dumpJson(backup)); });

    QString keepId;
    const auto existing = co_await findBackup(*drive);
    if (!existing) {
        Json metadata = Json::object();
        metadata["name"] = kBackupName;
        metadata["parents"] = Json::array({kFolder});
        metadata["mimeType"] = toStd(kMime);
        const Json created = co_await drive->create(std::move(metadata), std::move(content), kMime);
        keepId = toQString(textOf(created, "id"));
    } else {
        const QString foundId = toQString(textOf(*existing, "id"));
        Json metadata = Json::object();
        metadata["name"] = kBackupName;
        const Json updated = co_await drive->update(foundId, std::move(metadata), std::move(content), kMime);
        keepId = toQString(textOf(updated, "id"));
        if (keepId.isEmpty())
            keepId = foundId;
    }
    if (!keepId.isEmpty())
        co_await pruneOldBackups(*drive, keepId);

    co_await prefs.setString("lastSyncAt", toQString(Clock::now().toLocal().toIso()));
    co_return true;
}

QString DriveSyncService::previousCopyPath()
{
    return QDir(Folders::get().applicationSupport()).filePath(QString::fromLatin1(kPreviousCopyFolder));
}

QCoro::Task<RestoreOutcome> DriveSyncService::restoreLatest(std::function<void(RestoreProgress)> progress)
{
    if (m_busy)
        co_return RestoreOutcome{RestoreOutcome::Result::Busy};
    BusyGuard busy(m_busy);
    try {
        co_return co_await runRestore(std::move(progress));
    } catch (...) {
        // Drive failed before anything was changed.
        co_return RestoreOutcome{RestoreOutcome::Result::NoDrive};
    }
}

QCoro::Task<RestoreOutcome> DriveSyncService::runRestore(std::function<void(RestoreProgress)> progress)
{
    using Result = RestoreOutcome::Result;
    const auto tell = [progress](RestoreProgress::Step step, int percent = -1) {
        if (progress)
            progress(RestoreProgress{step, percent});
    };
    auto drive = co_await api();
    if (!drive)
        co_return RestoreOutcome{Result::NoDrive};
    tell(RestoreProgress::Step::Downloading);
    const auto file = co_await findBackup(*drive);
    if (!file)
        co_return RestoreOutcome{Result::NoBackup};
    QByteArray bytes = co_await drive->download(toQString(textOf(*file, "id")), [tell](qint64 received, qint64 total) {
        tell(RestoreProgress::Step::Downloading, total > 0 ? static_cast<int>(received * 100 / total) : -1);
    });

    // Read and checked whole, off the interface thread, before anything changes.
    tell(RestoreProgress::Step::Checking);
    const QString account = Preferences::get().getString(AppState::kUserHandleKey).value_or(QString());
    const QString documents = Folders::get().documents();
    auto checked = co_await QtConcurrent::run([bytes = std::move(bytes), account, documents]() {
        return DriveBackup::check(bytes, account, documents);
    });
    if (auto* refusal = std::get_if<RestoreOutcome>(&checked))
        co_return *refusal;

    tell(RestoreProgress::Step::KeepingCopy);
    try {
        co_await keepPreviousCopy();
    } catch (...) {
        co_return RestoreOutcome{Result::NotWritten};
    }
    tell(RestoreProgress::Step::Writing);
    co_return co_await writeRestored(std::move(std::get<DriveBackup::Contents>(checked)));
}

QCoro::Task<RestoreOutcome> DriveSyncService::writeRestored(DriveBackup::Contents contents)
{
    using Result = RestoreOutcome::Result;
    LocalDb& store = LocalDb::instance();
    Preferences& prefs = Preferences::get();
    const DateTime now = Clock::now();
    std::vector<std::pair<std::string, std::string>> written;
    bool storeReplaced = false;
    // What each preference held before, to be written back on a failure.
    std::vector<std::pair<std::string, std::optional<Json>>> earlier;
    bool failed = false;
    try {
        written = co_await store.replaceEntries(std::move(contents.mainStore), now);
        storeReplaced = true;
        for (auto& [key, value] : contents.preferences) {
            std::optional<Json> before = prefs.value(key);
            if (before && *before == value)
                continue;
            // A write that fails leaves the preference as it was.
            if (!co_await prefs.setValue(key, value))
                throw std::runtime_error("The preferences cannot be written");
            earlier.emplace_back(key, std::move(before));
        }
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // Everything goes back to what it was before the restore.
        bool putBack = true;
        for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
            bool done = false;
            if (it->second)
                done = co_await prefs.setValue(it->first, *it->second);
            else
                done = co_await prefs.remove(it->first);
            putBack = putBack && done;
        }
        if (storeReplaced) {
            const QString copy = QDir(previousCopyPath()).filePath(QString::fromLatin1(LocalDb::kMainStore) + QStringLiteral(".db"));
            try {
                co_await store.putBack(copy);
            } catch (...) {
                putBack = false;
            }
        }
        if (!putBack)
            co_return RestoreOutcome{Result::NotPutBack, QDir::toNativeSeparators(previousCopyPath())};
        co_return RestoreOutcome{Result::NotWritten};
    }
    // Read back and whole: now the service may have the restored lists, as
    // this computer's own changes.
    store.pushLocalWrites(std::move(written), now);
    StoreEvents::instance().notifyStoreReplaced(QString::fromLatin1(LocalDb::kMainStore));
    co_return RestoreOutcome{Result::Restored};
}

void DriveSyncService::unbind()
{
    GoogleDesktopAuth::instance().unbind();
}

}  // namespace ledgio
