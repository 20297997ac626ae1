#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <optional>

namespace ledgio {

// The rules of a shop's customer: {name, phone, balance, transactions}.
// A positive balance means the customer owes the shop. Customers carry no
// identifier; they are addressed by their position in the list.
class CustomerRecord
{
public:
    enum class Filter { All, OwesMe, IOwe, Overdue };

    // Filter keys "all", "owes_me", "i_owe", "overdue"; anything else is "all".
    static Filter filterOf(const QString& key);
    static QString keyOf(Filter filter);

    // {"name", "phone", "balance": 0.0, "transactions": []}, texts as typed.
    static Record make(const QString& name, const QString& phone);
    // Sets name and phone; the balance and the entries stay.
    static void rename(Record& customer, const QString& name, const QString& phone);

    static QString nameOf(const Record& customer);
    static QString phoneOf(const Record& customer);
    static double balanceOf(const Record& customer);

    // Whole days since the reference date (the last payment, else the
    // earliest charge) when the balance is above 0 and more than 30 days
    // have gone by; nothing otherwise.
    static std::optional<int> daysLate(const Record& customer, const DateTime& now);
    static bool isOverdue(const Record& customer, const DateTime& now) { return daysLate(customer, now).has_value(); }

    // The search text trimmed and in lower case.
    static QString searchKey(const QString& text);
    // Whether a customer passes a search key (from searchKey) and a filter.
    static bool passes(const Record& customer, const QString& key, Filter filter, bool overdue);
    // The same test over already lowered texts, for lists that keep them.
    static bool passes(const QString& lowerName, const QString& lowerPhone, double balance, bool overdue,
                       const QString& key, Filter filter);

    // Records an entry of `amount` (above 0): they owe me adds it, I owe
    // them takes it off the balance.
    static void addEntry(Record& customer, bool theyOweMe, double amount, const QString& note, const DateTime& now);

    // The figures of the summary cards, over every customer.
    struct Summary
    {
        double receivables = 0.0;  // positive balances added up
        int overdueCount = 0;
        double overdueSum = 0.0;
        int count = 0;
    };
    static Summary summarize(const RecordList& customers, const DateTime& now);
};

}  // namespace ledgio
