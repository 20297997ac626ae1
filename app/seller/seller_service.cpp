#include "seller/seller_service.h"

#include "core/local_db.h"

#include <algorithm>
#include <exception>

namespace ledgio {

SellerService& SellerService::instance()
{
    static SellerService service;
    return service;
}

QString SellerService::nameKey(const QString& name)
{
    return name.trimmed().toLower();
}

QCoro::Task<std::vector<SellerAccount>> SellerService::all()
{
    // The store gives an empty list for a missing entry and for one that is
    // not a list of maps, never a part of one.
    const RecordList records = co_await LocalDb::instance().loadList(kStoreKey);
    std::vector<SellerAccount> accounts;
    accounts.reserve(records.size());
    for (const Record& record : records)
        accounts.push_back(SellerAccount::fromJson(record));
    co_return accounts;
}

QCoro::Task<> SellerService::save(const std::vector<SellerAccount>& accounts)
{
    Json list = Json::array();
    for (const SellerAccount& account : accounts)
        list.push_back(account.toJson());
    // Refused, with nothing changed, when the stored entry is present but
    // cannot be read as a list of accounts: it is never replaced blindly.
    co_await LocalDb::instance().saveList(kStoreKey, std::move(list));
}

namespace {

// The failure of a change the store stopped: an unreadable list is never
// written over, a list written elsewhere meanwhile is not replaced.
template <typename T>
ServiceOutcome<T> storeStopped(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UnreadableValueError& unreadable) {
        return ServiceOutcome<T>::failed(ServiceFailure::Unreadable, {}, QString::fromUtf8(unreadable.what()));
    } catch (const OutdatedValueError& outdated) {
        return ServiceOutcome<T>::failed(ServiceFailure::ChangedElsewhere, {}, QString::fromUtf8(outdated.what()));
    } catch (const std::exception& failed) {
        return ServiceOutcome<T>::failed(ServiceFailure::StoreFailed, {}, QString::fromUtf8(failed.what()));
    }
}

template <typename T>
ServiceOutcome<T> refused(const char* reason)
{
    return ServiceOutcome<T>::failed(ServiceFailure::Refused, QString::fromLatin1(reason));
}

}  // namespace

QCoro::Task<ServiceOutcome<SellerAccount>> SellerService::add(QString name, QString password, QString role)
{
    using Outcome = ServiceOutcome<SellerAccount>;
    std::exception_ptr stopped;
    try {
        std::vector<SellerAccount> accounts = co_await all();
        const QString key = nameKey(name);
        for (const SellerAccount& other : accounts) {
            if (nameKey(other.name) == key)
                co_return refused<SellerAccount>(SellerAccountRefusal::kDuplicateName);
        }
        const QString digest = SellerAccount::hashPassword(password);
        for (const SellerAccount& other : accounts) {
            if (other.password == digest)
                co_return refused<SellerAccount>(SellerAccountRefusal::kDuplicatePassword);
        }

        SellerAccount account;
        account.createdAt = Clock::now();
        account.id = QString::number(account.createdAt.microsSinceEpoch());
        account.name = name.trimmed();
        account.password = digest;
        account.role = role;
        accounts.push_back(account);
        co_await save(accounts);
        co_return Outcome::done(std::move(account));
    } catch (const std::exception&) {
        stopped = std::current_exception();
    }
    co_return storeStopped<SellerAccount>(stopped);
}

QCoro::Task<ServiceOutcome<>> SellerService::update(QString id, QString name, std::optional<QString> password,
                                                    QString role)
{
    std::exception_ptr stopped;
    try {
        std::vector<SellerAccount> accounts = co_await all();
        const auto found = std::find_if(accounts.begin(), accounts.end(),
                                        [&id](const SellerAccount& account) { return account.id == id; });
        if (found == accounts.end())
            co_return ServiceOutcome<>::done();
        const auto index = std::distance(accounts.begin(), found);

        const QString key = nameKey(name);
        for (const SellerAccount& other : accounts) {
            if (other.id != id && nameKey(other.name) == key)
                co_return refused<void>(SellerAccountRefusal::kDuplicateName);
        }

        QString digest = accounts[index].password;
        if (password && !password->trimmed().isEmpty()) {
            digest = SellerAccount::hashPassword(*password);
            for (const SellerAccount& other : accounts) {
                if (other.id != id && other.password == digest)
                    co_return refused<void>(SellerAccountRefusal::kDuplicatePassword);
            }
        }

        SellerAccount& account = accounts[index];
        account.name = name.trimmed();
        account.password = digest;
        account.role = role;
        co_await save(accounts);
        co_return ServiceOutcome<>::done();
    } catch (const std::exception&) {
        stopped = std::current_exception();
    }
    co_return storeStopped<void>(stopped);
}

QCoro::Task<ServiceOutcome<>> SellerService::remove(QString id)
{
    std::exception_ptr stopped;
    try {
        std::vector<SellerAccount> accounts = co_await all();
        std::erase_if(accounts, [&id](const SellerAccount& account) { return account.id == id; });
        co_await save(accounts);
        co_return ServiceOutcome<>::done();
    } catch (const std::exception&) {
        stopped = std::current_exception();
    }
    co_return storeStopped<void>(stopped);
}

QCoro::Task<std::optional<SellerAccount>> SellerService::verifyByPassword(QString password)
{
    if (password.isEmpty())
        co_return std::nullopt;
    const QString digest = SellerAccount::hashPassword(password);
    const std::vector<SellerAccount> accounts = co_await all();
    for (const SellerAccount& account : accounts) {
        if (account.password == digest)
            co_return account;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SellerService::hasAny()
{
    const std::vector<SellerAccount> accounts = co_await all();
    co_return !accounts.empty();
}

}  // namespace ledgio
