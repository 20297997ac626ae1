#pragma once

#include "seller/seller_data_source.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

namespace ledgio {

class AppState;

// Signs a seller or a supervisor in on this computer with the owner's
// account ID and the account's password. When the computer holds another
// account's data, that data is first sent to its own account and erased
// only once the service has taken it; then the owner's data is pulled, the
// account is found by its password and the staff session is recorded in the
// state, which brings up the seller's or the supervisor's home.
class SellerSignIn
{
public:
    enum class Outcome {
        Seller,         // signed in as a seller
        Supervisor,     // signed in as a supervisor
        SwitchRefused,  // the erase of another account's data was not confirmed: nothing changed
        PushFailed,     // that data could not be sent: nothing was erased
        NoData,         // the pull worked and the owner has no accounts
        NoConnection,   // no accounts here and the pull failed
        WrongPassword,  // no account has this password
        Abandoned       // the one who asked went away: the sign-in stopped there
    };

    // The step a failed sign-in stopped at: the reason of its failure, and
    // the key of the login's text that names it. What the steps before it
    // did stays done; nothing after it was tried.
    static constexpr char kCheckingThisComputer[] = "failed_local_data";  // reading what this computer holds
    static constexpr char kErasing[] = "failed_erase";            // erasing another account's data
    static constexpr char kReadingAccounts[] = "failed_accounts";  // reading the owner's accounts
    static constexpr char kReadingSection[] = "failed_section";    // reading whether the owner keeps a shop
    static constexpr char kKeepingSession[] = "failed_session";    // keeping the session on this computer

    struct Asker
    {
        // Whether the one who asked is still there; checked after every wait.
        std::function<bool()> present;
        // Whether this computer's data (another account's) may be erased.
        std::function<QCoro::Task<bool>()> confirmSwitch;
    };

    // The account ID as typed, trimmed and in capitals.
    static QString accountIdOf(const QString& typed);
    // "LDG-" and two groups of four capital hexadecimal digits.
    static bool isAccountId(const QString& id);

    // `accountId` is an account ID (isAccountId); `password` is used exactly
    // as typed. Done with how it ended, or the failure of the step it
    // stopped at (its reason one of the steps above).
    static QCoro::Task<ServiceOutcome<Outcome>> signIn(QPointer<AppState> state, QString accountId, QString password, Asker asker);

    // Ends the staff session: at once on this computer, so that the next
    // one at the till starts at the login. StoreFailed when the preferences
    // did not keep it (Ledgio may open in this session next time).
    static QCoro::Task<ServiceOutcome<>> signOut(AppState& state);

    // The name and logo of the shop, or of the institution when the shop
    // has neither, as the login shows them.
    static QCoro::Task<ServiceOutcome<SellerBrand>> loginBrand();
};

}  // namespace ledgio
