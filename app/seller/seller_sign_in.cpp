/*
 * Takes a staff member from an account ID and a password to a recorded session, and gives the
 * login screen its brand. The sign-in runs in a fixed order: clear out another account's data if
 * need be, pull the owner's data, find the account by password, read the section, then record the
 * session. Each wait may outlive the screen or the state, so both are checked again before the
 * next step. Steps already done are not undone when a later one fails.
 */
#include "seller/seller_sign_in.h"

#include "core/app_state.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/logout_service.h"
#include "seller/seller_service.h"
#include "core/server_sync_service.h"
#include "seller/owner_section.h"

#include <QRegularExpression>

namespace ledgio {

namespace {

const QString kDesktop = QStringLiteral("desktop");

SellerBrand brandOf(const Record& map)
{
    // Trimmed so that a field holding only spaces counts as empty when loginBrand() decides
    // whether to look further.
    return SellerBrand{toQString(textOf(map, "logo")).trimmed(), toQString(textOf(map, "name")).trimmed()};
}

}  // namespace

QString SellerSignIn::accountIdOf(const QString& typed)
{
    // " ldg-12ab-00ff " becomes "LDG-12AB-00FF". isAccountId() accepts capitals only, so typed
    // text has to pass through here first.
    return typed.trimmed().toUpper();
}

bool SellerSignIn::isAccountId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^LDG-[0-9A-F]{4}-[0-9A-F]{4}$"));
    return pattern.match(id).hasMatch();
}

QCoro::Task<ServiceOutcome<SellerSignIn::Outcome>> SellerSignIn::signIn(QPointer<AppState> state, QString accountId,
                                                                        QString password, Asker asker)
{
    using Result = ServiceOutcome<Outcome>;
    // The state is a guarded pointer that turns null when the object is destroyed, so it must be
    // tested after a wait before it is used again.
    const auto gone = [&state, &asker] { return !state || !asker.present(); };
    const auto ended = [](Outcome outcome) { return Result::done(outcome); };
    // A step that failed, named by its reason; a sign-in whose asker went
    // away meanwhile is abandoned all the same.
    const auto stoppedAt = [&gone](const char* step, const auto& failed) {
        // Callers also come here with a step that succeeded while the asker left. This test comes
        // first, so failedAs() is reached only with a real failure.
        if (gone())
            return Result::done(Outcome::Abandoned);
        Result stopped = Result::failedAs(failed);
        stopped.reason = QString::fromLatin1(step);
        return stopped;
    };

    if (gone())
        co_return ended(Outcome::Abandoned);
    // The stored handle is normalised too, so a difference in case or outer spaces does not count
    // as another account and lead to an erase.
    if (accountId != accountIdOf(state->userHandle())) {
        const ServiceOutcome<bool> hasData = co_await outcomeOfRead(LocalDb::hasAnyData());
        if (!hasData.ok() || gone())
            co_return stoppedAt(kCheckingThisComputer, hasData);
        if (*hasData.value) {
            const bool erase = co_await asker.confirmSwitch();
            if (gone())
                co_return ended(Outcome::Abandoned);
            if (!erase)
                co_return ended(Outcome::SwitchRefused);
            // What is here belongs to this computer's own account: it
            // reaches that account before anything is erased.
            ServerSyncService::setIdentity(state->userHandle(), state->deviceId(), kDesktop);
            const bool pushed = co_await LogoutService::syncBeforeLogout();
            if (gone())
                co_return ended(Outcome::Abandoned);
            if (!pushed)
                co_return ended(Outcome::PushFailed);
        }
        // Reached without a question or a push when the computer holds no data; otherwise only
        // after the erase was confirmed and the push succeeded.
        const ServiceOutcome<> erased = co_await outcomeOfWrite(LogoutService::forgetAccountData(state));
        if (!erased.ok() || gone())
            co_return stoppedAt(kErasing, erased);
        const ServiceOutcome<> switched = co_await outcomeOfWrite(state->restoreHandle(accountId));
        if (!switched.ok() || gone())
            co_return stoppedAt(kKeepingSession, switched);
    }

    // Set again because a switch may have left the identity on the previous account, and the pull
    // must run for the new one.
    ServerSyncService::setIdentity(accountId, state->deviceId(), kDesktop);
    // A failed pull does not end the sign-in: accounts already stored here can still be matched.
    // The result matters only if none are found.
    const bool pulled = co_await ServerSyncService::pullAndMerge();
    if (gone())
        co_return ended(Outcome::Abandoned);
    SellerService& accounts = SellerService::instance();
    const auto any = co_await accounts.hasAny();
    if (!any.ok() || gone())
        co_return stoppedAt(kReadingAccounts, any);
    if (!*any.value)
        co_return ended(pulled ? Outcome::NoData : Outcome::NoConnection);
    const auto verified = co_await accounts.verifyByPassword(password);
    if (!verified.ok() || gone())
        co_return stoppedAt(kReadingAccounts, verified);
    const std::optional<SellerAccount>& account = *verified.value;
    if (!account)
        co_return ended(Outcome::WrongPassword);
    // Read before anything of the session is set, so a failure here leaves the session untouched.
    const ServiceOutcome<QString> section = co_await OwnerSection::detect();
    if (!section.ok() || gone())
        co_return stoppedAt(kReadingSection, section);

    // The root screen follows the state: the session is set before the
    // signed-in flag, so that the staff home is the first screen shown.
    const bool supervisor = account->isSupervisor();
    ServiceOutcome<> session = co_await outcomeOfWrite(state->setStaffSection(*section.value));
    // The state may have gone during the wait. Each later step runs only if the one before it was
    // kept and the state is still there.
    if (session.ok() && state) {
        session = co_await outcomeOfWrite(supervisor ? state->setSupervisorSession(account->name, account->id)
                                                     : state->setSellerSession(account->name, account->id));
    }
    if (session.ok() && state) {
        // The flag lives in memory at once; the preferences keep it when they can.
        const ServiceOutcome<bool> signedIn = co_await outcomeOfRead(state->setLoggedIn(true));
        if (!signedIn.ok())
            session = ServiceOutcome<>::failedAs(signedIn);
    }
    // Only the state is asked about here: once the session is recorded, the sign-in counts as done
    // even if the asker has left.
    if (!state)
        co_return ended(Outcome::Abandoned);
    if (!session.ok())
        co_return stoppedAt(kKeepingSession, session);
    co_return ended(supervisor ? Outcome::Supervisor : Outcome::Seller);
}

QCoro::Task<ServiceOutcome<>> SellerSignIn::signOut(AppState& state)
{
    if (!co_await state.setLoggedIn(false))
        co_return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, QStringLiteral("preferences"));
    co_return ServiceOutcome<>::done();
}

QCoro::Task<ServiceOutcome<SellerBrand>> SellerSignIn::loginBrand()
{
    using Outcome = ServiceOutcome<SellerBrand>;
    const auto shop = co_await outcomeOfRead(LocalDb::instance().loadMap(LedgioDataManager::kShopInfo));
    if (!shop.ok())
        co_return Outcome::failedAs(shop);
    SellerBrand brand = brandOf(*shop.value);
    // The institution is asked only when both fields are empty. A shop with a name but no logo
    // keeps its name alone; the two brands are not mixed.
    if (brand.logo.isEmpty() && brand.name.isEmpty()) {
        const auto org = co_await outcomeOfRead(LocalDb::named(LocalDb::kInstitutionStore).loadMap("org_info"));
        if (!org.ok())
            co_return Outcome::failedAs(org);
        brand = brandOf(*org.value);
    }
    co_return Outcome::done(std::move(brand));
}

}  // namespace ledgio
