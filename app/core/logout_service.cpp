/*
 * Signs the user out, empties the local stores once a full push was accepted, and separately
 * exports all stores to a backup file. logOut repeats syncBeforeLogout until it succeeds or the
 * asker declines another try, and only then calls clearSessionAndCache, which goes on to
 * forgetAccountData when wiping. That order matters: the sign-in and the stores stay untouched
 * until the push is settled, so a logout abandoned before then has nothing to undo.
 */
#include "core/logout_service.h"

#include "core/platform/folders.h"
#include "core/platform/google_sign_in.h"
#include "core/platform/preferences.h"
#include "core/app_state.h"
#include "core/drive_credentials.h"
#include "core/drive_sync_service.h"
#include "core/local_db.h"
#include "core/sync_auth.h"
#include "core/date_time.h"
#include "core/json.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace ledgio {

namespace {


// Swallows any exception, so that one failed sign-out step does not stop the steps after it. The
// task is taken by value and so lives in this coroutine's frame while it is awaited.
QCoro::Task<> ignoringFailure(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// The whole file at once, for its owner only; the error text when it fails.
QString writePrivateFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("The documents folder cannot be made.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Narrowed while the file is still empty, so the contents are not written under wider default
    // permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        // A short write must not be committed: the temporary file is discarded and whatever stood
        // at the path before stays.
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QString();
}

}  // namespace

QCoro::Task<std::vector<SyncBlob>> LogoutService::collectAllBlobs()
{
    std::vector<SyncBlob> blobs;
    for (const char* name : LocalDb::kStores) {
        const auto rows = co_await LocalDb::named(name).exportAllWithTimestamps();
        for (const auto& row : rows) {
            if (!LocalDb::isEmptyData(row.data))
                blobs.push_back(SyncBlob{name, row.key, row.data, row.updatedAt});
        }
    }
    co_return blobs;
}

QCoro::Task<bool> LogoutService::syncBeforeLogout()
{
    if (!ServerSyncService::isReady())
        co_return false;
    try {
        auto blobs = co_await collectAllBlobs();
        co_return co_await ServerSyncService::pushAllToServer(std::move(blobs));
    } catch (...) {
        // A failure while reading the stores or pushing them counts as a push not accepted, so
        // logOut asks about a retry instead of wiping.
        co_return false;
    }
}

QCoro::Task<LogoutService::Outcome> LogoutService::logOut(QPointer<AppState> state, Asker asker)
{
    bool wipe = false;
    while (true) {
        if (!asker.present())
            co_return Outcome::Abandoned;
        const std::function<void()> hidePushing = asker.showPushing();
        const bool uploaded = co_await syncBeforeLogout();
        // The callback may be empty. It runs before the result is looked at, so the notice is gone
        // before any retry question appears.
        if (hidePushing)
            hidePushing();
        if (uploaded) {
            wipe = true;
            break;
        }
        if (!asker.present())
            co_return Outcome::Abandoned;
        if (!co_await asker.retryAfterFailedPush()) {
            wipe = false;
            break;
        }
    }
    // The asker may have left during the last wait. The sign-out still goes through, but with an
    // empty pointer, which skips the steps on the application state.
    co_await clearSessionAndCache(wipe, asker.present() ? state : QPointer<AppState>());
    co_return wipe ? Outcome::Wiped : Outcome::Kept;
}

QCoro::Task<> LogoutService::clearSessionAndCache(bool wipe, QPointer<AppState> state)
{
    if (auto* google = PlatformRegistry::instance().find<GoogleSignIn>(PluginKind::GoogleSignIn)) {
        co_await ignoringFailure(google->disconnect());
        co_await ignoringFailure(google->signOut());
    }
    DriveSyncService::instance().unbind();
    co_await SyncAuth::saveGrant(QString());
    co_await Preferences::get().remove(DriveCredentials::kSecureKey);
    if (wipe)
        co_await forgetAccountData(state);
    if (state)
        co_await state->setLoggedIn(false);
}

QCoro::Task<> LogoutService::forgetAccountData(QPointer<AppState> state)
{
    co_await LocalDb::wipeAllDatabases();
    co_await ServerSyncService::resetForLogout();
    if (state)
        co_await state->clearForAccountSwitch();
}

QCoro::Task<QString> LogoutService::exportBackup()
{
    Json main = co_await LocalDb::instance().exportAll();
    Json institution = co_await LocalDb::named(LocalDb::kInstitutionStore).exportAll();
    Json personal = co_await LocalDb::named(LocalDb::kPersonalStore).exportAll();

    const QString documents = Folders::get().documents();
    // Read once, so that the file name and the "date" field tell the same moment.
    const DateTime now = Clock::now();
    const QString path = QDir(documents).filePath(QStringLiteral("ledgio_backup_")
                                                  + QString::number(now.millisSinceEpoch()) + QStringLiteral(".json"));
    Json file = Json::object();
    file["version"] = "1.0";
    file["date"] = now.toLocal().toIso();
    // Each stored text goes in as a JSON string, as it is stored.
    file["ledgio"] = std::move(main);
    file["institution"] = std::move(institution);
    file["personal"] = std::move(personal);

    // Serialising and writing run on a pool thread, keeping a large export off the calling one.
    // The lambda owns its path and JSON, and a write failure comes back as text, to be thrown
    // after the await.
    const QString error = co_await QtConcurrent::run([path, file = std::move(file)]() {
        return writePrivateFile(path, QByteArray::fromStdString(dumpJson(file)));
    });
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return path;
}

}  // namespace ledgio
