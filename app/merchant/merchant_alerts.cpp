/*
 * Turns the shop's stored lists into notifications. load reads four lists and hands back a
 * callable; calling it with a language runs raise, which goes through products, salaries,
 * customers and suppliers one after another. checkItemLowStock stands apart: it takes a single
 * product, reads the language preference itself and has a stricter idea of when a threshold
 * exists. Notifications go out through showIfNew under a key built from the kind of alert and the
 * name.
 */
#include "merchant/merchant_alerts.h"

#include "core/alert_rules.h"
#include "core/date_time.h"
#include "merchant/ledgio_data_manager.h"
#include "core/ledgio_notification_service.h"
#include "merchant/inventory_item.h"

#include <cstdint>
#include <optional>

namespace ledgio {

using namespace alerts;

// Reading and raising are split so that the language is needed only when the alerts are raised.
QCoro::Task<AlertCheck::Raise> MerchantAlerts::load() const
{
    RecordList products = co_await LedgioDataManager::loadInventory();
    RecordList customers = co_await LedgioDataManager::loadCustomers();
    RecordList suppliers = co_await LedgioDataManager::loadSuppliers();
    RecordList employees = co_await LedgioDataManager::loadEmployees();
    // Raised once: the lists go on to the rules as they are, not copied
    // (ten thousand products took the interface thread tens of
    // milliseconds to copy).
    co_return [products = std::move(products), customers = std::move(customers), suppliers = std::move(suppliers),
               employees = std::move(employees)](QString language) mutable {
        // Moving out of the captures empties them, which is why the lambda is mutable and good for
        // one call. The lambda is no coroutine itself: raise takes its arguments by value, so its
        // own frame holds the lists while it is suspended.
        return raise(std::move(products), std::move(customers), std::move(suppliers), std::move(employees),
                     std::move(language));
    };
}

// The language is copied into each check because the next one still needs it, while each list has
// a single reader and is moved.
QCoro::Task<> MerchantAlerts::raise(RecordList products, RecordList customers, RecordList suppliers,
                                    RecordList employees, QString language)
{
    co_await checkLowStock(std::move(products), language);
    co_await checkSalaries(std::move(employees), language, QStringLiteral("merchant"));
    co_await checkPartyOverdue(std::move(customers), language, false);
    co_await checkPartyOverdue(std::move(suppliers), language, true);
}

// With quantity 20 and sold 16, 4 are left; a product without a threshold of its own is measured
// against 5, so it is alerted.
QCoro::Task<> MerchantAlerts::checkLowStock(RecordList products, QString language)
{
    for (const Record& product : products) {
        // A product in the trash is out of the shop: nothing to reorder.
        if (!InventoryItem::isLive(product))
            continue;
        const std::string name = readTextField(product, "name").strict("name").value_or(std::string());
        if (name.empty())
            continue;
        const std::int64_t remaining = readWholeNumberField(product, "quantity").strict("quantity").value_or(0)
                                       - readWholeNumberField(product, "sold").strict("sold").value_or(0);
        const std::int64_t threshold =
                wholeNumber(readNumberField(product, "lowStockThreshold").strict("lowStockThreshold").value_or(5.0));
        // Nothing left, or more sold than bought in, raises no alert here; checkItemLowStock does
        // alert at 0.
        if (remaining < 1 || remaining > threshold)
            continue;
        const QString qName = toQString(name);
        // The key holds the name alone, so two products of one name share it, and so does one
        // product at different stock levels.
        co_await LedgioNotificationService::showIfNew("low_stock_" + name, text(language, "notif_title_low_stock"),
                           text(language, "notif_body_low_stock",
                                {{QStringLiteral("{name}"), qName}, {QStringLiteral("{qty}"), QString::number(remaining)}}),
                           QStringLiteral("merchant"));
    }
}

// Unlike checkLowStock, a missing threshold reads as 0 here, which ends the check: a product
// without one raises nothing after a sale.
QCoro::Task<> MerchantAlerts::checkItemLowStock(Record product)
{
    const std::int64_t threshold =
            wholeNumber(readNumberField(product, "lowStockThreshold").strict("lowStockThreshold").value_or(0.0));
    if (threshold <= 0 || !InventoryItem::isLive(product))
        co_return;
    const std::string name = readTextField(product, "name").strict("name").value_or(std::string());
    if (name.empty())
        co_return;
    const std::int64_t remaining = readWholeNumberField(product, "quantity").strict("quantity").value_or(0)
                                   - readWholeNumberField(product, "sold").strict("sold").value_or(0);
    if (remaining < 0 || remaining > threshold)
        co_return;
    const QString language = languagePreference();
    // The remaining number is part of the key, so going from 3 left to 2 gives a new key, and
    // neither equals the one checkLowStock uses.
    co_await LedgioNotificationService::showIfNew("low_stock_" + name + "_" + std::to_string(remaining), text(language, "notif_title_low_stock"),
                       text(language, "notif_body_low_stock",
                            {{QStringLiteral("{name}"), toQString(name)}, {QStringLiteral("{qty}"), QString::number(remaining)}}),
                       QStringLiteral("merchant"));
}

// One rule serves both sides; the flag picks the field that holds what is owed and the wording. In
// the transactions a negative amount is a payment and a positive one adds to the debt.
QCoro::Task<> MerchantAlerts::checkPartyOverdue(RecordList parties, QString language, bool suppliers)
{
    const DateTime now = Clock::now();
    const char* owed = suppliers ? "debt" : "balance";
    for (const Record& party : parties) {
        const std::string name = readTextField(party, "name").strict("name").value_or(std::string());
        if (name.empty())
            continue;
        const double balance = readNumberField(party, owed).strict(owed).value_or(0.0);
        // Written as a negation so that a NaN balance is passed over along with zero and negative
        // ones.
        if (!(balance > 0))
            continue;
        std::optional<DateTime> lastPayment;
        std::optional<DateTime> firstDebt;
        for (const Json& entry : listField(party, "transactions")) {
            const std::optional<DateTime> date = readDateField(entry, "date").strict("date");
            if (!date)
                continue;
            const double amount = readNumberField(entry, "amount").strict("amount").value_or(0.0);
            // Keeps the latest payment whatever the order of the entries; entries without a date
            // were skipped above.
            if (amount < 0 && (!lastPayment || *date > *lastPayment))
                lastPayment = date;
            if (amount > 0 && (!firstDebt || *date < *firstDebt))
                firstDebt = date;
        }
        // The wait runs from the last payment, or from the oldest debt when nothing was ever paid.
        // A debt of 1 March with a payment on 10 March counts from 10 March. With neither there is
        // no date to count from.
        const std::optional<DateTime> reference = lastPayment ? lastPayment : firstDebt;
        if (!reference)
            continue;
        const std::int64_t days = wholeDays(*reference, now);
        // Exactly 30 days is still in time; the alert starts at 31.
        if (days <= 30)
            continue;
        const QList<QPair<QString, QString>> values{{QStringLiteral("{name}"), toQString(name)},
                                                    {QStringLiteral("{days}"), QString::number(days)},
                                                    {QStringLiteral("{amount}"), wholeAmount(balance)}};
        if (suppliers) {
            co_await LedgioNotificationService::showIfNew("sup_overdue_" + name, text(language, "notif_title_supplier_due"),
                               text(language, "notif_body_supplier_due", values), QStringLiteral("merchant"));
        } else {
            co_await LedgioNotificationService::showIfNew("cust_overdue_" + name, text(language, "notif_title_customer_overdue"),
                               text(language, "notif_body_customer_overdue", values), QStringLiteral("merchant"));
        }
    }
}

}  // namespace ledgio
