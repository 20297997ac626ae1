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

#include <QCoroFuture>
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

// A preference value written back with the kind it had.
QCoro::Task<> restorePreference(Preferences& prefs, std::string key, Json value)
{
    if (value.is_string()) {
        co_await prefs.setString(key, toQString(value.get<std::string>()));
    } else if (value.is_boolean()) {
        co_await prefs.setBool(key, value.get<bool>());
    } else if (value.is_number_integer()) {
        co_await prefs.setInt(key, value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        co_await prefs.setDouble(key, value.get<double>());
    } else if (value.is_array()) {
        QStringList list;
        for (const auto& item : value)
            list << toQString(item.is_string() ? item.get<std::string>() : dumpJson(item));
        co_await prefs.setStringList(key, list);
    }
    // Anything else (null, an object) is skipped.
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

QCoro::Task<bool> DriveSyncService::restoreLatest()
{
    if (m_busy)
        co_return false;
    BusyGuard busy(m_busy);
    try {
        co_return co_await runRestore();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> DriveSyncService::runRestore()
{
    auto drive = co_await api();
    if (!drive)
        co_return false;
    const auto file = co_await findBackup(*drive);
    if (!file)
        co_return false;
    const QByteArray bytes = co_await drive->download(toQString(textOf(*file, "id")));
    auto parsed = co_await QtConcurrent::run([bytes]() {
        return parseJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
    if (!parsed || !parsed->is_object())
        co_return false;
    const Json& backup = *parsed;

    auto prefMap = backup.find("prefs");
    if (prefMap == backup.end() || prefMap->is_null())
        prefMap = backup.find("data");
    if (prefMap != backup.end() && prefMap->is_object()) {
        Preferences& prefs = Preferences::get();
        for (const auto& [key, value] : prefMap->items()) {
            if (!isDeviceOnlyPreference(key))
                co_await restorePreference(prefs, key, value);
        }
    }

    const auto db = backup.find("db");
    if (db != backup.end() && db->is_object()) {
        Json entries = Json::object();
        for (const auto& [key, value] : db->items())
            entries[key] = value.is_string() ? value.get<std::string>() : dumpJson(value);
        co_await LocalDb::instance().importAll(std::move(entries));
    }
    co_return true;
}

void DriveSyncService::unbind()
{
    GoogleDesktopAuth::instance().unbind();
}

}  // namespace ledgio
