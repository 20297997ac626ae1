/*
 * Decides who owes, who is late and who matches a search in the customer list. Names, phones,
 * balances and entries go through PartyRecord with the customer kind fixed, while the lateness
 * rule and the filters live here. daysLate draws on the payment and charge times from
 * PartyTransaction, and isOverdue and summarize build on it. Nothing is kept between calls, so
 * callers pass in the record and the current time.
 */
#include "merchant/customer_record.h"

#include "core/number_text.h"
#include "merchant/party_record.h"
#include "merchant/party_transaction.h"

#include <algorithm>
#include <limits>

namespace ledgio {

namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
// The limit itself is not late: 30 whole days still pass, 31 count as overdue.
constexpr std::int64_t kOverdueAfterDays = 30;

}  // namespace

CustomerRecord::Filter CustomerRecord::filterOf(const QString& key)
{
    if (key == QLatin1String("owes_me"))
        return Filter::OwesMe;
    if (key == QLatin1String("i_owe"))
        return Filter::IOwe;
    if (key == QLatin1String("overdue"))
        return Filter::Overdue;
    return Filter::All;
}

QString CustomerRecord::keyOf(Filter filter)
{
    switch (filter) {
    case Filter::OwesMe:
        return QStringLiteral("owes_me");
    case Filter::IOwe:
        return QStringLiteral("i_owe");
    case Filter::Overdue:
        return QStringLiteral("overdue");
    case Filter::All:
        break;
    }
    return QStringLiteral("all");
}

Record CustomerRecord::make(const QString& name, const QString& phone)
{
    return PartyRecord::make(PartyRecord::Kind::Customer, name, phone);
}

void CustomerRecord::rename(Record& customer, const QString& name, const QString& phone)
{
    PartyRecord::rename(customer, name, phone);
}

QString CustomerRecord::nameOf(const Record& customer)
{
    return PartyRecord::nameOf(customer);
}

QString CustomerRecord::phoneOf(const Record& customer)
{
    return PartyRecord::phoneOf(customer);
}

double CustomerRecord::balanceOf(const Record& customer)
{
    return PartyRecord::totalOf(PartyRecord::Kind::Customer, customer);
}

std::optional<int> CustomerRecord::daysLate(const Record& customer, const DateTime& now)
{
    // Written as a negated test so that a balance that is not a number also ends here.
    if (!(balanceOf(customer) > 0))
        return std::nullopt;
    // A payment restarts the count: with a charge 90 days old and a payment 10 days old, the
    // customer stands at 10 days and is not late.
    auto reference = PartyTransaction::lastPaymentAt(customer);
    if (!reference)
        reference = PartyTransaction::earliestChargeAt(customer);
    if (!reference)
        return std::nullopt;
    // Integer division truncates toward zero, as the rule wants.
    const std::int64_t days = (now.microsSinceEpoch() - reference->microsSinceEpoch()) / kMicrosPerDay;
    // 30 days and 23 hours come to 30 here and return nothing; 31 full days return 31.
    if (days <= kOverdueAfterDays)
        return std::nullopt;
    return static_cast<int>(std::min<std::int64_t>(days, std::numeric_limits<int>::max()));
}

QString CustomerRecord::searchKey(const QString& text)
{
    return text.trimmed().toLower();
}

bool CustomerRecord::passes(const Record& customer, const QString& key, Filter filter, bool overdue)
{
    return passes(nameOf(customer).toLower(), phoneOf(customer).toLower(), balanceOf(customer), overdue, key,
                  filter);
}

bool CustomerRecord::passes(const QString& lowerName, const QString& lowerPhone, double balance, bool overdue,
                            const QString& key, Filter filter)
{
    // An empty key matches everyone; any other may sit anywhere in the name or the phone, and all
    // three texts must be in lower case already.
    if (!key.isEmpty() && !lowerName.contains(key) && !lowerPhone.contains(key))
        return false;
    switch (filter) {
    case Filter::All:
        return true;
    case Filter::OwesMe:
        return balance > 0;
    case Filter::IOwe:
        return balance < 0;
    // The caller passes the lateness in, so this test needs no clock.
    case Filter::Overdue:
        return overdue;
    }
    return true;
}

void CustomerRecord::addEntry(Record& customer, bool theyOweMe, double amount, const QString& note,
                              const DateTime& now)
{
    PartyRecord::addEntry(PartyRecord::Kind::Customer, customer, theyOweMe, amount, note, now);
}

CustomerRecord::Summary CustomerRecord::summarize(const RecordList& customers, const DateTime& now)
{
    Summary summary;
    summary.count = static_cast<int>(customers.size());
    CentSum receivables;
    CentSum overdue;
    for (const Record& customer : customers) {
        const double balance = balanceOf(customer);
        // A customer the shop owes takes nothing off the receivables: balances of 80 and -50 give
        // 80.
        if (balance > 0)
            receivables.add(balance);
        if (isOverdue(customer, now)) {
            ++summary.overdueCount;
            overdue.add(balance);
        }
    }
    summary.receivables = receivables.value();
    summary.overdueSum = overdue.value();
    return summary;
}

}  // namespace ledgio
