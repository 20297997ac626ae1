#include "shell/account_sync.h"

#include "core/app_state.h"
#include "core/local_db.h"
#include "core/logout_service.h"
#include "core/platform/preferences.h"
#include "core/server_sync_service.h"

#include <vector>

namespace ledgio {

void AccountSync::setIdentity(const AppState& state, const QString& accountId)
{
    ServerSyncService::setIdentity(accountId, state.deviceId(), QStringLiteral("desktop"));
}

QCoro::Task<bool> AccountSync::pull(QPointer<AppState> state)
{
    const bool pulled = co_await ServerSyncService::pullAndMerge();
    if (state) {
        co_await state->syncAvatarFromBlob();
        if (state)
            co_await state->migrateAvatarToBlobIfNeeded();
    }
    co_return pulled;
}

QCoro::Task<std::size_t> AccountSync::pushOnce()
{
    // Every store is read whole for this push: it is done only while the
    // service has not taken it yet.
    if (!ServerSyncService::isReady() || Preferences::get().getBool(ServerSyncService::kInitialPushDone).value_or(false))
        co_return std::size_t{0};
    // It carries what waits: no other send goes meanwhile, which would
    // send the same writes twice.
    const ServerSyncService::InitialPushHold held;
    std::vector<SyncBlob> blobs = co_await LogoutService::collectAllBlobs();
    const std::size_t count = blobs.size();
    co_await ServerSyncService::initialPushIfNeeded(std::move(blobs));
    co_return count;
}

QCoro::Task<> AccountSync::pullThenPushOnce(QPointer<AppState> state)
{
    try {
        co_await pull(state);
    } catch (...) {
    }
    co_await pushOnce();
}

}  // namespace ledgio
