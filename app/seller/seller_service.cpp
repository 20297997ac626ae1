/*
 * Keeps the staff accounts as one list under a single store key and answers who a password belongs
 * to. Each operation starts from all(), which loads and decodes the list; a change then edits that
 * local copy and hands it to save(), which writes it back whole. A failed read ends the operation
 * before any write. The name and password checks run on the loaded copy, so a refusal leaves the
 * store as it was.
 */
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
    // "  Anna " and "ANNA" both give "anna", so they count as the same name. The key is for
    // comparing only; accounts store the trimmed name in its typed case.
    return name.trimmed().toLower();
}

QCoro::Task<ServiceOutcome<std::vector<SellerAccount>>> SellerService::all()
{
    using Outcome = ServiceOutcome<std::vector<SellerAccount>>;
    // The store gives an empty list for a missing entry and for one that is
    // not a list of maps, never a part of one.
    const ServiceOutcome<RecordList> records = co_await outcomeOfRead(LocalDb::instance().loadList(kStoreKey));
    if (!records.ok())
        co_return Outcome::failedAs(records);
    std::vector<SellerAccount> accounts;
    accounts.reserve(records.value->size());
    for (const Record& record : *records.value)
        accounts.push_back(SellerAccount::fromJson(record));
    co_return Outcome::done(std::move(accounts));
}

QCoro::Task<ServiceOutcome<>> SellerService::save(const std::vector<SellerAccount>& accounts)
{
    // The list replaces the stored one, so callers must pass every account they want kept, not
    // just the changed one.
    Json list = Json::array();
    for (const SellerAccount& account : accounts)
        list.push_back(account.toJson());
    // Refused, with nothing changed, when the stored entry is present but
    // cannot be read as a list of accounts (it is never replaced blindly),
    // or was written elsewhere meanwhile.
    co_return co_await outcomeOfWrite(LocalDb::instance().saveList(kStoreKey, std::move(list)));
}

namespace {

template <typename T>
ServiceOutcome<T> refused(const char* reason)
{
    return ServiceOutcome<T>::failed(ServiceFailure::Refused, QString::fromLatin1(reason));
}

}  // namespace

QCoro::Task<ServiceOutcome<SellerAccount>> SellerService::add(QString name, QString password, QString role)
{
    using Outcome = ServiceOutcome<SellerAccount>;
    auto read = co_await all();
    if (!read.ok())
        co_return Outcome::failedAs(read);
    std::vector<SellerAccount>& accounts = *read.value;
    const QString key = nameKey(name);
    // Names are checked before passwords, so an entry that repeats both is refused for its name.
    for (const SellerAccount& other : accounts) {
        if (nameKey(other.name) == key)
            co_return refused<SellerAccount>(SellerAccountRefusal::kDuplicateName);
    }
    const QString digest = SellerAccount::hashPassword(password);
    // Sign-in finds an account by password alone, so two accounts with one digest could not be
    // told apart: verifyByPassword() would answer the first for both.
    for (const SellerAccount& other : accounts) {
        if (other.password == digest)
            co_return refused<SellerAccount>(SellerAccountRefusal::kDuplicatePassword);
    }

    SellerAccount account;
    account.createdAt = Clock::now();
    // The id is the creation time in microseconds as decimal text, so both fields must come from
    // the same clock reading.
    account.id = QString::number(account.createdAt.microsSinceEpoch());
    account.name = name.trimmed();
    account.password = digest;
    account.role = role;
    accounts.push_back(account);
    const ServiceOutcome<> saved = co_await save(accounts);
    if (!saved.ok())
        co_return Outcome::failedAs(saved);
    co_return Outcome::done(std::move(account));
}

QCoro::Task<ServiceOutcome<>> SellerService::update(QString id, QString name, std::optional<QString> password,
                                                    QString role)
{
    auto read = co_await all();
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    std::vector<SellerAccount>& accounts = *read.value;
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&id](const SellerAccount& account) { return account.id == id; });
    // An unknown id ends as done without a write, so the caller cannot tell it from a real update.
    if (found == accounts.end())
        co_return ServiceOutcome<>::done();
    const auto index = std::distance(accounts.begin(), found);

    const QString key = nameKey(name);
    for (const SellerAccount& other : accounts) {
        // The account itself is skipped, so saving it with its name unchanged, or changed only in
        // letter case, is not refused.
        if (other.id != id && nameKey(other.name) == key)
            co_return refused<void>(SellerAccountRefusal::kDuplicateName);
    }

    QString digest = accounts[index].password;
    // Blank means empty or only spaces. Trimming serves this test alone: " ab " is passed to the
    // hash with its spaces, as verifyByPassword() will pass it.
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
    co_return co_await save(accounts);
}

QCoro::Task<ServiceOutcome<>> SellerService::remove(QString id)
{
    auto read = co_await all();
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    std::vector<SellerAccount>& accounts = *read.value;
    // The list is written back even when no account had this id.
    std::erase_if(accounts, [&id](const SellerAccount& account) { return account.id == id; });
    co_return co_await save(accounts);
}

QCoro::Task<ServiceOutcome<std::optional<SellerAccount>>> SellerService::verifyByPassword(QString password)
{
    using Outcome = ServiceOutcome<std::optional<SellerAccount>>;
    // Answered before the store is read, so an empty password gives no account even when the store
    // would fail.
    if (password.isEmpty())
        co_return Outcome::done(std::nullopt);
    const QString digest = SellerAccount::hashPassword(password);
    const auto accounts = co_await all();
    if (!accounts.ok())
        co_return Outcome::failedAs(accounts);
    for (const SellerAccount& account : *accounts.value) {
        if (account.password == digest)
            co_return Outcome::done(account);
    }
    co_return Outcome::done(std::nullopt);
}

QCoro::Task<ServiceOutcome<bool>> SellerService::hasAny()
{
    const auto accounts = co_await all();
    // A failed read stays a failure and is not turned into false, which lets sign-in tell an
    // unreadable list from an owner without accounts.
    if (!accounts.ok())
        co_return ServiceOutcome<bool>::failedAs(accounts);
    co_return ServiceOutcome<bool>::done(!accounts.value->empty());
}

}  // namespace ledgio
