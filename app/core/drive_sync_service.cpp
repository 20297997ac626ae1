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
#include "core/file_io.h"
#include "core/private_files.h"
#include "core/store_keys.h"
#include "core/store_events.h"
#include "core/platform/folders.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <set>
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

QString copyOf(const std::string& storeName)
{
    return QDir(DriveSyncService::previousCopyPath()).filePath(QString::fromStdString(storeName) + QStringLiteral(".db"));
}

QString markerPath()
{
    return QDir(DriveSyncService::previousCopyPath()).filePath(QString::fromLatin1(DriveSyncService::kUnfinishedMark));
}

// The stores a restore replaces and what each preference it writes held
// before, written whole before the first store is touched.
QCoro::Task<bool> markUnfinished(const std::vector<std::string>& stores,
                                 const std::vector<std::pair<std::string, std::optional<Json>>>& earlier)
{
    Json mark = Json::object();
    Json names = Json::array();
    for (const std::string& name : stores)
        names.push_back(name);
    mark["stores"] = std::move(names);
    Json preferences = Json::object();
    for (const auto& [key, value] : earlier)
        preferences[key] = value ? *value : Json();
    mark["preferences"] = std::move(preferences);
    co_return co_await writeFileAsync(markerPath(), QByteArray::fromStdString(dumpJson(mark)), FileModes::OwnerOnly);
}

bool clearUnfinishedMark()
{
    QFile::remove(markerPath());
    return !QFileInfo::exists(markerPath());
}

// Puts back the named stores from the copy kept before the restore and the
// preferences as they were; true when all of it was put back.
QCoro::Task<bool> putEverythingBack(std::vector<std::string> stores,
                                    std::vector<std::pair<std::string, std::optional<Json>>> earlier)
{
    Preferences& prefs = Preferences::get();
    bool putBack = true;
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        const std::optional<Json> now = prefs.value(it->first);
        if (now == it->second)
            continue;
        bool done = false;
        if (it->second)
            done = co_await prefs.setValue(it->first, *it->second);
        else
            done = co_await prefs.remove(it->first);
        putBack = putBack && done;
    }
    for (const std::string& name : stores) {
        try {
            co_await LocalDb::named(name).putBack(copyOf(name));
        } catch (...) {
            putBack = false;
        }
    }
    co_return putBack;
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

bool DriveSyncService::isStaffSession()
{
    // A missing role reads as the owner, as the application state reads it.
    const QString role = Preferences::get().getString(AppState::kUserRoleKey).value_or(QString());
    return userRoleFromName(role) != UserRole::Owner;
}

QCoro::Task<bool> DriveSyncService::backupNow()
{
    // The account's one backup is the owner's: a seller's or a supervisor's
    // computer never writes over it.
    if (m_busy || isStaffSession())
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
    Json backup = Json::object();
    backup["v"] = kFormatVersion;
    backup["taken_at"] = Clock::now().toLocal().toIso();
    backup["prefs"] = prefMap;
    // Every store, a module's store that was never written here as an
    // empty object.
    for (const char* name : LocalDb::kStores)
        backup[DriveBackup::memberOf(name)] = co_await LocalDb::named(name).exportAll();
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

    // The copy of an unfinished restore is the only one of the data as it
    // was: it is never written over.
    if (QFileInfo::exists(markerPath()))
        co_return RestoreOutcome{Result::NotPutBack, QDir::toNativeSeparators(previousCopyPath())};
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
    Preferences& prefs = Preferences::get();
    const DateTime now = Clock::now();

    std::vector<std::string> stores;
    for (const DriveBackup::Store& store : contents.stores)
        stores.push_back(store.name);
    // What each preference to be written holds now.
    std::vector<std::pair<std::string, std::optional<Json>>> earlier;
    for (const auto& [key, value] : contents.preferences) {
        std::optional<Json> before = prefs.value(key);
        if (!(before && *before == value))
            earlier.emplace_back(key, std::move(before));
    }
    // From here until the mark is cleared, a start that finds the mark puts
    // everything back: a restore stopped half-way, however it stops, leaves
    // the data as it was before.
    if (!co_await markUnfinished(stores, earlier))
        co_return RestoreOutcome{Result::NotWritten};

    // What the stores write waits to be sent; it goes once all is written.
    std::optional<ServerSyncService::InitialPushHold> holdSends(std::in_place);
    std::vector<std::pair<LocalDb*, std::vector<std::pair<std::string, std::string>>>> written;
    bool failed = false;
    try {
        for (DriveBackup::Store& store : contents.stores) {
            LocalDb& db = LocalDb::named(store.name);
            written.emplace_back(&db, co_await replaceStore(db, std::move(store.entries), now));
        }
        for (auto& [key, value] : contents.preferences) {
            const std::optional<Json> before = prefs.value(key);
            if (before && *before == value)
                continue;
            // A write that fails leaves the preference as it was.
            if (!co_await prefs.setValue(key, value))
                throw std::runtime_error("The preferences cannot be written");
        }
        if (!clearUnfinishedMark())
            throw std::runtime_error("The restore cannot be marked finished");
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // Everything goes back to what it was before the restore.
        const bool putBack = co_await putEverythingBack(stores, earlier);
        if (!putBack)
            co_return RestoreOutcome{Result::NotPutBack, QDir::toNativeSeparators(previousCopyPath())};
        clearUnfinishedMark();
        co_return RestoreOutcome{Result::NotWritten};
    }
    // Read back and whole: now the service may have the restored lists, as
    // this computer's own changes.
    for (auto& [db, entries] : written) {
        db->pushLocalWrites(std::move(entries), now);
        StoreEvents::instance().notifyStoreReplaced(QString::fromStdString(db->name()));
    }
    holdSends.reset();
    co_return RestoreOutcome{Result::Restored};
}

QCoro::Task<std::vector<std::pair<std::string, std::string>>> DriveSyncService::replaceStore(
    LocalDb& db, std::vector<std::pair<std::string, std::string>> entries, DateTime at)
{
    // A list or map the backup does not hold is emptied here and sent empty,
    // so that the service's copy is emptied too: written as any save is,
    // against the copy both sides held, it removes what both held and keeps
    // what the other side added since.
    std::set<std::string> held;
    for (const auto& entry : entries)
        held.insert(entry.first);
    std::vector<ValueToSave> emptied;
    for (const KvRow& row : co_await db.exportAllWithTimestamps()) {
        if (held.count(row.key) || StoreKeys::besideList(row.key))
            continue;
        const auto kind = StoreKeys::kindOf(db.name(), row.key);
        if (kind == StoreKeys::Kind::Records)
            emptied.push_back({row.key, Json::array()});
        else if (kind == StoreKeys::Kind::Map)
            emptied.push_back({row.key, Json::object()});
        else
            continue;
        entries.emplace_back(row.key, dumpJson(std::get<Json>(emptied.back().value)));
    }
    std::vector<std::pair<std::string, std::string>> written;
    if (!emptied.empty()) {
        std::vector<std::string> keys;
        for (const ValueToSave& value : emptied)
            keys.push_back(value.key);
        try {
            const std::vector<bool> wrote = co_await db.saveRunIfChanged(std::move(emptied));
            for (std::size_t i = 0; i < wrote.size(); ++i) {
                if (wrote[i])
                    written.emplace_back(keys[i], entries[entries.size() - keys.size() + i].second);
            }
        } catch (const UnreadableValueError&) {
            // A stored value that cannot be read is replaced with the rest.
        }
    }
    // The records a list leaves are noted beside it, as every save notes
    // them, and sent: those notes stay whatever the backup held of them.
    // A computer's series of numbers only goes on: the numbers it gave
    // since the backup stay given.
    for (const KvRow& row : co_await db.exportAllWithTimestamps()) {
        if (!StoreKeys::besideList(row.key))
            continue;
        if (!held.count(row.key)) {
            entries.emplace_back(row.key, row.data);
        } else if (StoreKeys::seriesOf(db.name(), row.key)) {
            for (auto& entry : entries) {
                if (entry.first == row.key)
                    entry.second = row.data;
            }
        }
    }
    // The store then holds exactly the backup's entries and the emptied ones.
    auto replaced = co_await db.replaceEntries(std::move(entries), at);
    for (auto& entry : replaced)
        written.push_back(std::move(entry));
    co_return written;
}

QCoro::Task<bool> DriveSyncService::putBackUnfinishedRestore()
{
    if (!QFileInfo::exists(markerPath()))
        co_return true;
    const auto bytes = co_await readFileAsync(markerPath());
    const auto mark = bytes ? parseJson(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())))
                            : std::nullopt;
    // A mark that cannot be read names nothing: every store is put back.
    std::vector<std::string> stores;
    std::vector<std::pair<std::string, std::optional<Json>>> earlier;
    if (mark && mark->is_object() && mark->contains("stores") && (*mark)["stores"].is_array()) {
        for (const Json& name : (*mark)["stores"]) {
            if (name.is_string() && LocalDb::forSyncName(name.get<std::string>()))
                stores.push_back(name.get<std::string>());
        }
        if (mark->contains("preferences") && (*mark)["preferences"].is_object()) {
            for (const auto& [key, value] : (*mark)["preferences"].items())
                earlier.emplace_back(key, value.is_null() ? std::nullopt : std::optional<Json>(value));
        }
    } else {
        stores.assign(std::begin(LocalDb::kStores), std::end(LocalDb::kStores));
    }
    if (!co_await putEverythingBack(std::move(stores), std::move(earlier)))
        co_return false;
    co_return clearUnfinishedMark();
}

void DriveSyncService::unbind()
{
    GoogleDesktopAuth::instance().unbind();
}

}  // namespace ledgio
