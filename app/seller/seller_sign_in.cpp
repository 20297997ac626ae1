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
    return SellerBrand{toQString(textOf(map, "logo")).trimmed(), toQString(textOf(map, "name")).trimmed()};
}

}  // namespace

QString SellerSignIn::accountIdOf(const QString& typed)
{
    return typed.trimmed().toUpper();
}

bool SellerSignIn::isAccountId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^LDG-[0-9A-F]{4}-[0-9A-F]{4}$"));
    return pattern.match(id).hasMatch();
}

QCoro::Task<SellerSignIn::Outcome> SellerSignIn::signIn(QPointer<AppState> state, QString accountId,
                                                        QString password, Asker asker)
{
    const auto gone = [&state, &asker] { return !state || !asker.present(); };
    try {
        if (gone())
            co_return Outcome::Abandoned;
        if (accountId != accountIdOf(state->userHandle())) {
            const bool hasData = co_await LocalDb::hasAnyData();
            if (gone())
                co_return Outcome::Abandoned;
            if (hasData) {
                const bool erase = co_await asker.confirmSwitch();
                if (gone())
                    co_return Outcome::Abandoned;
                if (!erase)
                    co_return Outcome::SwitchRefused;
                // What is here belongs to this computer's own account: it
                // reaches that account before anything is erased.
                ServerSyncService::setIdentity(state->userHandle(), state->deviceId(), kDesktop);
                const bool pushed = co_await LogoutService::syncBeforeLogout();
                if (gone())
                    co_return Outcome::Abandoned;
                if (!pushed)
                    co_return Outcome::PushFailed;
            }
            co_await LogoutService::forgetAccountData(state);
            if (gone())
                co_return Outcome::Abandoned;
            co_await state->restoreHandle(accountId);
        }

        ServerSyncService::setIdentity(accountId, state->deviceId(), kDesktop);
        const bool pulled = co_await ServerSyncService::pullAndMerge();
        if (gone())
            co_return Outcome::Abandoned;
        SellerService& accounts = SellerService::instance();
        const auto any = co_await accounts.hasAny();
        if (!any.ok())
            co_return gone() ? Outcome::Abandoned : Outcome::Failed;
        if (!*any.value)
            co_return gone() ? Outcome::Abandoned : pulled ? Outcome::NoData : Outcome::NoConnection;
        const auto verified = co_await accounts.verifyByPassword(password);
        if (gone())
            co_return Outcome::Abandoned;
        if (!verified.ok())
            co_return Outcome::Failed;
        const std::optional<SellerAccount>& account = *verified.value;
        if (!account)
            co_return Outcome::WrongPassword;
        const QString section = co_await OwnerSection::detect();
        if (gone())
            co_return Outcome::Abandoned;

        // The root screen follows the state: the session is set before the
        // signed-in flag, so that the staff home is the first screen shown.
        co_await state->setStaffSection(section);
        if (account->isSupervisor())
            co_await state->setSupervisorSession(account->name, account->id);
        else
            co_await state->setSellerSession(account->name, account->id);
        co_await state->setLoggedIn(true);
        co_return account->isSupervisor() ? Outcome::Supervisor : Outcome::Seller;
    } catch (...) {
        co_return Outcome::Failed;
    }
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
    if (brand.logo.isEmpty() && brand.name.isEmpty()) {
        const auto org = co_await outcomeOfRead(LocalDb::named(LocalDb::kInstitutionStore).loadMap("org_info"));
        if (!org.ok())
            co_return Outcome::failedAs(org);
        brand = brandOf(*org.value);
    }
    co_return Outcome::done(std::move(brand));
}

}  // namespace ledgio
