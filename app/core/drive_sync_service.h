#pragma once

#include "core/drive_backup.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ledgio {

class DriveApi;

// Where a restore has got to.
struct RestoreProgress
{
    enum class Step { Downloading, Checking, KeepingCopy, Writing };
    Step step = Step::Downloading;
    int percent = -1;  // of the download; -1 while unknown
};

// Keeps one backup of the main store and of the preferences in the
// application-data folder of the user's Google Drive, and brings it back.
// Backup and restore exclude each other: a second one while one runs gives
// false (Busy) at once. Failures show nothing; the caller tells the user.
class DriveSyncService
{
public:
    static constexpr char kBackupName[] = "ledgio_backup.json";
    static constexpr char kFolder[] = "appDataFolder";
    static constexpr int kFormatVersion = DriveBackup::kFormatVersion;
    // The folder, in the data folder, that keeps the stores as they were
    // before the last restore.
    static constexpr char kPreviousCopyFolder[] = "before-restore";

    static DriveSyncService& instance();

    // True when the backup file was written.
    QCoro::Task<bool> backupNow();
    // Reads the newest backup whole and checks it (DriveBackup::check)
    // before it changes anything; then keeps a copy of the three stores in
    // kPreviousCopyFolder and writes the main store and the preferences the
    // backup may give. A failure half-way puts the copy back. The entries
    // written go to the synchronisation client as this computer's changes
    // once everything was written and read back.
    QCoro::Task<RestoreOutcome> restoreLatest(std::function<void(RestoreProgress)> progress = {});
    // Where kPreviousCopyFolder lies.
    static QString previousCopyPath();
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
    QCoro::Task<RestoreOutcome> runRestore(std::function<void(RestoreProgress)> progress);
    QCoro::Task<RestoreOutcome> writeRestored(DriveBackup::Contents contents);

    bool m_busy = false;
};

}  // namespace ledgio
