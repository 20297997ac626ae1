/*
 * Reads the employees, contracts and bank accounts once, then checks that snapshot and raises a
 * notification for each finding. load() does the reading and returns a callable; calling it with a
 * language starts raise(), which runs the three checks one after another. Both checks defined here
 * skip records they cannot name, since the name is part of the notification's key and its text.
 */
#include "institution/inst_alerts.h"

#include "core/alert_rules.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "institution/inst_data_manager.h"
#include "core/ledgio_notification_service.h"

#include <cstdint>
#include <optional>

namespace ledgio {

using namespace alerts;

// The lists move into the callable, so changes made to the stores after loading are not seen by
// the checks.
QCoro::Task<AlertCheck::Raise> InstitutionAlerts::load() const
{
    RecordList employees = co_await InstitutionDataManager::loadEmployees();
    RecordList contracts = co_await InstitutionDataManager::loadContracts();
    RecordList accounts = co_await InstitutionDataManager::loadBanks();
    co_return [employees = std::move(employees), contracts = std::move(contracts),
               accounts = std::move(accounts)](QString language) {
        return raise(employees, contracts, accounts, std::move(language));
    };
}

// The parameters are taken by value because a coroutine may outlive its caller's variables;
// references could dangle after the first co_await.
QCoro::Task<> InstitutionAlerts::raise(RecordList employees, RecordList contracts, RecordList accounts,
                                       QString language)
{
    co_await checkSalaries(std::move(employees), language, QStringLiteral("institution"));
    co_await checkContractsExpiring(std::move(contracts), language);
    co_await checkNegativeBalances(std::move(accounts), language);
}

QCoro::Task<> InstitutionAlerts::checkContractsExpiring(RecordList contracts, QString language)
{
    const DateTime now = Clock::now();
    for (const Record& contract : contracts) {
        // The title names the contract, and the client stands in when the title is empty. With
        // neither, the contract raises nothing.
        std::string name = readTextField(contract, "title").strict("title").value_or(std::string());
        if (name.empty())
            name = readTextField(contract, "client").strict("client").value_or(std::string());
        if (name.empty())
            continue;
        const std::optional<DateTime> end = readDateField(contract, "endDate").strict("endDate");
        if (!end)
            continue;
        // Both ends of the range count: 0 and 7 days left raise an alert, 8 does not, and a
        // negative count is passed over.
        const std::int64_t days = wholeDays(now, *end);
        if (days < 0 || days > 7)
            continue;
        // The end date is part of the key, so a contract given a new end date gets a new key.
        co_await LedgioNotificationService::showIfNew("contract_expiring_" + name + "_" + end->toLocal().toIso(),
                           text(language, "notif_title_contract_expiring"),
                           text(language, "notif_body_contract_expiring",
                                {{QStringLiteral("{name}"), toQString(name)}, {QStringLiteral("{days}"), QString::number(days)}}),
                           QStringLiteral("institution"));
    }
}

// Rebuilds each balance from the opening amount and the movements, as no stored total is read.
// Opening 100, a deposit of 50 and a withdrawal of 200 give -50, which raises an alert.
QCoro::Task<> InstitutionAlerts::checkNegativeBalances(RecordList accounts, QString language)
{
    for (const Record& account : accounts) {
        const std::string name = readTextField(account, "name").strict("name").value_or(std::string());
        if (name.empty())
            continue;
        CentSum balance;
        balance.add(readNumberField(account, "opening").strict("opening").value_or(0.0));
        // Transfers count like deposits or withdrawals depending on their direction; a movement of
        // another type leaves the balance as it is.
        for (const Json& movement : listField(account, "transactions")) {
            const std::string type = readTextField(movement, "type").strict("type").value_or(std::string());
            const double amount = readNumberField(movement, "amount").strict("amount").value_or(0.0);
            if (type == "deposit" || type == "transfer_in")
                balance.add(amount);
            else if (type == "withdraw" || type == "transfer_out")
                balance.subtract(amount);
        }
        // An account at exactly zero raises nothing.
        if (!(balance.value() < 0))
            continue;
        co_await LedgioNotificationService::showIfNew("neg_balance_" + name, text(language, "notif_title_negative_balance"),
                           text(language, "notif_body_negative_balance",
                                {{QStringLiteral("{name}"), toQString(name)}, {QStringLiteral("{amount}"), wholeAmount(balance.value())}}),
                           QStringLiteral("institution"));
    }
}

}  // namespace ledgio
