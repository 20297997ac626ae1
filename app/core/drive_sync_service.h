#pragma once

#include "core/date_time.h"
#include "core/drive_backup.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ledgio {

class DriveApi;
class LocalDb;

// Where a restore has got to.
struct RestoreProgress
{
    enum class Step { Downloading, Checking, KeepingCopy, Writing };
    Step step = Step::Downloading;
    int percent = -1;  // of the download; -1 while unknown
};

// Keeps one backup of the three stores and of the preferences in the
// application-data folder of the user's Google Drive, and brings it back.
// Only the owner writes the backup. Backup and restore exclude each other:
// a second one while one runs gives false (Busy) at once. Failures show
// nothing; the caller tells the user.
class DriveSyncService
{
public:
    static constexpr char kBackupName[] = "ledgio_backup.json";
    static constexpr char kFolder[] = "appDataFolder";
    static constexpr int kFormatVersion = DriveBackup::kFormatVersion;
    // The folder, in the data folder, that keeps the stores as they were
    // before the last restore.
    static constexpr char kPreviousCopyFolder[] = "before-restore";
    // The file, in kPreviousCopyFolder, that is there only while a restore
    // writes: found at a start, the restore stopped half-way.
    static constexpr char kUnfinishedMark[] = "restore-unfinished.json";

    static DriveSyncService& instance();

    // True when the backup file was written; false at once in a seller's
    // or a supervisor's session.
    QCoro::Task<bool> backupNow();
    // Reads the newest backup whole and checks it (DriveBackup::check)
    // before it changes anything; then keeps a copy of the three stores in
    // kPreviousCopyFolder and writes the stores the backup holds and the
    // preferences it may give, all or none: a failure half-way puts the
    // copy back, and a restore stopped half-way (the process killed) is put
    // back at the next start (putBackUnfinishedRestore). The entries
    // written go to the synchronisation client as this computer's changes
    // once everything was written and read back.
    QCoro::Task<RestoreOutcome> restoreLatest(std::function<void(RestoreProgress)> progress = {});
    // Where kPreviousCopyFolder lies.
    static QString previousCopyPath();
    // At a start, before the stores and the preferences are read: puts back
    // the stores and preferences of a restore that stopped half-way. False
    // when they could not all be put back (tried again at the next start).
    static QCoro::Task<bool> putBackUnfinishedRestore();
    // Drops the held Google client and deletes the stored Google credentials.
    void unbind();

    bool isBusy() const { return m_busy; }

    // Preferences that a backup leaves out and a restore never writes: this
    // device's own synchronisation state and secrets.
    static bool isDeviceOnlyPreference(const std::string& key);
    // Whether a seller or a supervisor is signed in here.
    static bool isStaffSession();

private:
    DriveSyncService() = default;

    QCoro::Task<std::unique_ptr<DriveApi>> api();
    QCoro::Task<bool> runBackup();
    QCoro::Task<RestoreOutcome> runRestore(std::function<void(RestoreProgress)> progress);
    QCoro::Task<RestoreOutcome> writeRestored(DriveBackup::Contents contents);
    // Makes one store hold the backup's entries; gives the entries written.
    static QCoro::Task<std::vector<std::pair<std::string, std::string>>> replaceStore(
        LocalDb& db, std::vector<std::pair<std::string, std::string>> entries, DateTime at);

    bool m_busy = false;
};

}  // namespace ledgio
