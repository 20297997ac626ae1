/*
 * Starts the application as a chain of coroutines on the host's event loop. appMain launches
 * startApplication, which prepares window, stores, preferences, notifications and sign-in one
 * after another and then places the root widget in the view. Window set-up and the server steps go
 * through detached, so a slow or failing one does not hold up the first screen. The state of each
 * start is kept in one list, whose last element is what appState gives.
 */
#include "ledgio_main.h"

#include "ledgio_app.h"
#include "platform/sqlite_databases.h"
#include "platform/window_manager.h"
#include "providers/app_state.h"
#include "services/ledgio_api.h"
#include "services/ledgio_notification_service.h"
#include "services/local_db.h"
#include "services/server_sync_service.h"
#include "services/sync_auth.h"
#include "utils/theme.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace ledgio {

namespace {

const QSize kWindowSize(1280, 800);
const QSize kMinimumSize(1000, 640);

// The state of each start. The process starts once; the states of earlier
// starts (tests start several times) stay alive for the screens and steps
// that may still hold them.
std::vector<std::unique_ptr<AppState>>& states()
{
    // Each state sits behind its own pointer, so references to earlier states stay valid when the
    // vector grows.
    static std::vector<std::unique_ptr<AppState>> all;
    return all;
}

// Sizes, centres, shows and focuses the main window; runs beside the rest
// of the start-up.
QCoro::Task<> setUpWindow()
{
    WindowManager& window = WindowManager::get();
    window.setTitle(QStringLiteral("Ledgio"));
    window.setNormalTitleBar();
    window.leaveFullScreenAndRestore();
    window.setSize(kWindowSize);
    window.center();
    window.setMinimumSize(kMinimumSize);
    co_await window.ensureInitialized();
    // Size and centre are set again after the wait and before show, so the window appears at
    // kWindowSize whatever size it took meanwhile.
    window.setSize(kWindowSize);
    window.center();
    window.show();
    window.focus();
}

// Every local entry that carries data, handed to the one-time initial push.
QCoro::Task<> doInitialPush()
{
    if (!ServerSyncService::isReady())
        co_return;
    std::vector<SyncBlob> blobs;
    for (const char* name : {LocalDb::kMainStore, LocalDb::kPersonalStore, LocalDb::kInstitutionStore}) {
        const auto rows = co_await LocalDb::named(name).exportAllWithTimestamps();
        for (const auto& row : rows) {
            // Entries without data are left out, so an empty local entry is never offered to the
            // server as content.
            if (!LocalDb::isEmptyData(row.data))
                blobs.push_back(SyncBlob{name, row.key, row.data, row.updatedAt});
        }
    }
    co_await ServerSyncService::initialPushIfNeeded(std::move(blobs));
}

QCoro::Task<> linkThisDevice(QPointer<AppState> state)
{
    const LinkOutcome outcome = co_await ServerSyncService::linkDevice(false);
    // The state is tested after the wait, since the pointer turns null if the state was destroyed
    // in between.
    if (outcome == LinkOutcome::Evicted && state)
        co_await forceLogoutEvicted(*state);
}

QCoro::Task<> firstPull(QPointer<AppState> state)
{
    // The avatar steps come after this wait, so they run on stores that already hold the merged
    // server entries.
    co_await ServerSyncService::pullAndMerge(writeBlobFromServer, blobUpdatedAt);
    if (state) {
        state->syncAvatarFromBlob();
        state->migrateAvatarToBlobIfNeeded();
    }
}

// Runs a task to its end on its own and swallows its failure: the steps
// started without waiting report nothing to the start-up.
QCoro::Task<> detached(QCoro::Task<> task)
{
    try {
        // The task is a by-value parameter and so lives in this coroutine's frame until it ends;
        // the caller may drop everything at once.
        co_await std::move(task);
    } catch (...) {
    }
}

}  // namespace

AppState* appState()
{
    return states().empty() ? nullptr : states().back().get();
}

// The strings are taken by value because the coroutine can be suspended after the caller's own
// copies are gone.
QCoro::Task<> writeBlobFromServer(std::string dbName, std::string key, std::string data, DateTime time)
{
    if (LocalDb* store = LocalDb::forSyncName(dbName))
        co_await store->setStringFromServer(std::move(key), std::move(data), time);
}

// An unknown store gives no time, the counterpart of writeBlobFromServer ignoring it.
QCoro::Task<std::optional<std::string>> blobUpdatedAt(std::string dbName, std::string key)
{
    if (LocalDb* store = LocalDb::forSyncName(dbName))
        co_return co_await store->getUpdatedAt(std::move(key));
    co_return std::nullopt;
}

QCoro::Task<LedgioApp*> startApplication(QWidget* view)
{
    // The view may be destroyed during one of the waits below, so the guard is tested before the
    // raw pointer is used again.
    QPointer<QWidget> viewGuard(view);
    LedgioTheme::loadFonts();
    // The stores open through the system's SQLite library.
    SqliteDatabases::get();

    co_await WindowManager::get().ensureInitialized();
    // A QCoro task starts running when called and goes on after its task object is dropped, so the
    // window set-up interleaves with the steps below.
    detached(setUpWindow());

    co_await LocalDb::instance().initAndMigrate();

    // Listed before the preferences are read, so appState is already non-null while they load.
    states().push_back(std::make_unique<AppState>());
    AppState& state = *states().back();
    co_await state.loadPreferences();

    co_await LedgioNotificationService::init();

    co_await SyncAuth::loadGrant();
    LedgioApi::initAuth();
    ServerSyncService::initAuth();

    if (state.isLoggedIn() && !state.userHandle().isEmpty()) {
        detached(LedgioApi::registerHandle(state.deviceId(), state.userHandle()));
        // The identity must be set before the three tasks below, because each begins to run as
        // soon as it is called. They do not wait for one another, so no code may count on the pull
        // ending before the push.
        ServerSyncService::setIdentity(state.userHandle(), state.deviceId(), QStringLiteral("desktop"));
        QPointer<AppState> guard(&state);
        detached(linkThisDevice(guard));
        detached(firstPull(guard));
        detached(doInitialPush());
    }

    if (!viewGuard)
        co_return nullptr;
    if (!view->layout()) {
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // A repeated start in the same view replaces the earlier root; only direct children are
    // searched, so nothing nested deeper is touched.
    for (auto* old : view->findChildren<LedgioApp*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* root = new LedgioApp(state, view);
    view->layout()->addWidget(root);
    root->show();
    co_return root;
}

void appMain(QWidget* view)
{
    QPointer<QWidget> guard(view);
    // The view is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while captures would die with this local lambda when appMain returns.
    auto run = [](QPointer<QWidget> target) -> QCoro::Task<> {
        try {
            co_await startApplication(target);
        } catch (const std::exception& error) {
            // If the view is already gone, the guard gives null and the message appears without a
            // parent.
            QMessageBox::critical(target, QStringLiteral("Ledgio"),
                                  QStringLiteral("Ledgio could not start.\n\n") + QString::fromUtf8(error.what()));
            QCoreApplication::exit(1);
        }
    };
    run(guard);
}

}  // namespace ledgio
