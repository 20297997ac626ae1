#pragma once

#include "core/service_outcome.h"
#include "seller/seller_account.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// Why the accounts refused a change by their rules: the `reason` of its
// outcome. Nothing was written.
namespace SellerAccountRefusal {
inline constexpr char kDuplicateName[] = "duplicate_name";
inline constexpr char kDuplicatePassword[] = "duplicate_password";
}  // namespace SellerAccountRefusal

// The owner's seller and supervisor accounts, one list in the main store
// (synchronised like every entry). Keeps nothing in memory: every operation
// reads the list first, and every change writes it whole.
//
// Every operation answers its outcome. A change is done, refused by the
// rules, or stopped by a stored list that is present but cannot be read (it
// is never written over), changed elsewhere meanwhile, or by the store;
// nothing is written then.
class SellerService
{
public:
    static constexpr char kStoreKey[] = "ledgio_app_users";

    static SellerService& instance();

    // In stored order; empty when nothing is stored or the entry cannot be
    // read; StoreFailed when the store fails.
    QCoro::Task<ServiceOutcome<std::vector<SellerAccount>>> all();
    // Appends a new account. Refused when another account has the same name
    // (trimmed, any letter case), then when one has the same password.
    QCoro::Task<ServiceOutcome<SellerAccount>> add(QString name, QString password, QString role);
    // Replaces the account in place, keeping its id and creation time; a
    // missing or blank password keeps the stored digest. An unknown id
    // changes nothing. Refusals as for add(), the account itself excluded.
    QCoro::Task<ServiceOutcome<>> update(QString id, QString name, std::optional<QString> password, QString role);
    // Drops every account with this id and writes the list back.
    QCoro::Task<ServiceOutcome<>> remove(QString id);
    // The first account whose digest matches; none for an empty password.
    QCoro::Task<ServiceOutcome<std::optional<SellerAccount>>> verifyByPassword(QString password);
    QCoro::Task<ServiceOutcome<bool>> hasAny();

    // Trimmed and lower-cased: the form in which names are compared.
    static QString nameKey(const QString& name);

private:
    SellerService() = default;
    SellerService(const SellerService&) = delete;
    SellerService& operator=(const SellerService&) = delete;

    QCoro::Task<ServiceOutcome<>> save(const std::vector<SellerAccount>& accounts);
};

}  // namespace ledgio
