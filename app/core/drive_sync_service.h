#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace ledgio {

class DriveApi;

// Keeps one backup of the main store and of the preferences in the
// application-data folder of the user's Google Drive, and brings it back.
// Backup and restore exclude each other: a second one while one runs gives
// false at once. Failures give false and show nothing.
class DriveSyncService
{
public:
    static constexpr char kBackupName[] = "ledgio_backup.json";
    static constexpr char kFolder[] = "appDataFolder";
    static constexpr int kFormatVersion = 2;

    static DriveSyncService& instance();

    // True when the backup file was written.
    QCoro::Task<bool> backupNow();
    // True when a backup was read and written back into the preferences and the main store.
    QCoro::Task<bool> restoreLatest();
    // Drops the held Google client and deletes the stored Google credentials.
    void unbind();

    bool isBusy() const { return m_busy; }

    // Preferences that a backup leaves out and a restore never writes: this
    // device's own synchronisation state and secrets.
    static bool isDeviceOnlyPreference(const std::string& key);

private:
    DriveSyncService() = default;

    QCoro::Task<std::unique_ptr<DriveApi>> api();
    QCoro::Task<bool> runBackup();
    QCoro::Task<bool> runRestore();

    bool m_busy = false;
};

}  // namespace ledgio
