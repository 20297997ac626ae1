#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <cstddef>

namespace ledgio {

class AppState;

// Starts the exchange with the service for the account that is signed in on
// this computer, the same way at every start and after every sign-in: the
// synchronisation identity, the pull that opens the live pushes, and the
// one-time push of every entry this computer holds.
class AccountSync
{
public:
    // Makes `accountId` and this computer's device the synchronisation
    // identity; from now on the stores can talk to the service.
    static void setIdentity(const AppState& state, const QString& accountId);

    // Pulls what changed on the service and merges it, then brings the
    // profile image and its stored entry in line. False when the pull failed.
    static QCoro::Task<bool> pull(QPointer<AppState> state);

    // The one-time push of every local entry that carries data. Once the
    // service has taken it (the "done" preference), no store is read for it
    // at all. The number of entries handed to the push; 0 when none was made.
    static QCoro::Task<std::size_t> pushOnce();

    // After a sign-in: the pull, then the one-time push, so that what this
    // computer held before reaches the account's other computers too.
    static QCoro::Task<> pullThenPushOnce(QPointer<AppState> state);
};

}  // namespace ledgio
