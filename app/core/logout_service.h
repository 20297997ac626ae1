#pragma once

#include "core/server_sync_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace ledgio {

class AppState;

// What leaving an account takes: the full push of every store, the
// forgetting of the sign-in, the wipe once the push was accepted, and the
// local export of all stores.
class LogoutService
{
public:
    // The questions a logout asks the one who started it.
    struct Asker
    {
        // Whether the one who asked is still there; a logout whose asker is
        // gone before the sign-in is forgotten stops and changes nothing.
        std::function<bool()> present;
        // Shows that the stores are being sent; gives what hides it again.
        std::function<std::function<void()>()> showPushing;
        // After a push the service did not accept: true to try again, false
        // to sign out keeping the stores.
        std::function<QCoro::Task<bool>()> retryAfterFailedPush;
    };
    enum class Outcome {
        Wiped,     // every store was pushed, then emptied; signed out
        Kept,      // signed out without a full push: the stores were kept
        Abandoned  // the asker went away first: nothing changed
    };
    // The whole logout: the full push (again while the asker wants it), then
    // the forgetting of the sign-in, with the wipe only after an accepted push.
    static QCoro::Task<Outcome> logOut(QPointer<AppState> state, Asker asker);

    // Every entry of the main, "personal" and "institution" stores, in that
    // order, except those whose data is empty, "[]" or "{}".
    static QCoro::Task<std::vector<SyncBlob>> collectAllBlobs();
    // True when the service accepted the full push (or there was nothing to send).
    static QCoro::Task<bool> syncBeforeLogout();
    // Signs out of Google and forgets the grant and the Drive credentials;
    // with `wipe`, also empties the stores and forgets the synchronisation
    // state. The steps on the application state are skipped once `state` is gone.
    static QCoro::Task<> clearSessionAndCache(bool wipe, QPointer<AppState> state);

    // Empties every store, forgets the synchronisation state and the
    // account's settings: what a change of account on this computer takes.
    static QCoro::Task<> forgetAccountData(QPointer<AppState> state);

    // Writes "<documents>/ledgio_backup_<ms>.json", readable by its owner
    // only, and gives its path. Throws with the reason when it fails.
    static QCoro::Task<QString> exportBackup();
};

}  // namespace ledgio
