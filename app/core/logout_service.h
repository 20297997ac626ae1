#pragma once

#include "core/server_sync_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <vector>

namespace ledgio {

class AppState;

// What leaving an account takes: the full push of every store, the
// forgetting of the sign-in, the wipe once the push was accepted, and the
// local export of all stores.
class LogoutService
{
public:
    // Every entry of the main, "personal" and "institution" stores, in that
    // order, except those whose data is empty, "[]" or "{}".
    static QCoro::Task<std::vector<SyncBlob>> collectAllBlobs();
    // True when the service accepted the full push (or there was nothing to send).
    static QCoro::Task<bool> syncBeforeLogout();
    // Signs out of Google and forgets the grant and the Drive credentials;
    // with `wipe`, also empties the stores and forgets the synchronisation
    // state. The steps on the application state are skipped once `state` is gone.
    static QCoro::Task<> clearSessionAndCache(bool wipe, QPointer<AppState> state);

    // Writes "<documents>/ledgio_backup_<ms>.json", readable by its owner
    // only, and gives its path. Throws with the reason when it fails.
    static QCoro::Task<QString> exportBackup();
};

}  // namespace ledgio
