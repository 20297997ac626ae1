/*
 * Builds the dashboard's facts from the merchant lists, keeps them as a JSON note in the store and
 * brings them back on a later start. Writing goes from the facts through toJson to the store;
 * reading goes from the store through parseJson and fromJson, and then on() fits the facts to the
 * asked day. afterPulls adjusts facts by the records that writes removed and added. Money is added
 * as whole cents in integers there, and a step that cannot be done exactly gives nothing, so that
 * the caller falls back to the lists.
 */
#include "merchant/merchant_dashboard_cache.h"

#include <QTimeZone>

#include "core/audit.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/pulled_writes.h"
#include "core/record_fields.h"
#include "core/service_outcome.h"
#include "merchant/cash_transaction.h"
#include "merchant/merchant_dashboard_figures.h"
#include "merchant/merchant_lists.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace ledgio {

namespace {

// The name shared by read and write; both must use the same one to meet.
constexpr const char* kNote = "merchant_dashboard";
// Written into the note: a note of another layout is not read.
constexpr int kLayout = 1;

// Kinds are checked before get<>, which throws on a mismatch. A real such as 3.0 is refused, and
// so is a negative number, which would turn into a huge size when read as std::size_t.
bool isCount(const Json& value)
{
    return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

// Whole numbers pass as well as reals, since a figure may be stored either way.
bool isAmount(const Json& value)
{
    return value.is_number() && std::isfinite(value.get<double>());
}

// Fills what both of() overloads share. The recent sales, the sales of later days and the zone are
// left for the caller to add. The four list sizes are plain record counts, with no look at the
// trash.
MerchantDashboardFacts factsOf(const MerchantLists& lists, const MerchantFigures& figures, const QDate& today)
{
    MerchantDashboardFacts facts;
    facts.day = today;
    facts.todaySales = figures.todaySales();
    facts.cashBalance = figures.cashBalance();
    facts.activeSales = figures.activeSales();
    facts.liveProducts = figures.liveProducts();
    facts.lowStock = figures.lowStock();
    facts.trash = figures.trash();
    facts.customers = lists.customers.size();
    facts.suppliers = lists.suppliers.size();
    facts.purchases = lists.purchases.size();
    facts.expenses = lists.expenses.size();
    facts.shop = lists.shop;
    return facts;
}

// Whole cents below this are added exactly as integers, and as reals.
constexpr double kExactCents = 1125899906842624.0;  // 2^50

// The whole cents a shown figure was worked out from (a sum in cents / 100).
std::optional<std::int64_t> centsOfShown(double shown)
{
    // Rounding undoes the error of the binary fraction: 0.29 * 100 comes out just under 29 and is
    // rounded to 29.
    const double cents = std::round(shown * 100);
    // Dividing back must give the very same double. 29 / 100 gives 0.29 again, but 0.295 comes
    // back as neither 0.29 nor 0.3 and is refused. The negated comparison also refuses NaN, which
    // must not reach the integer cast.
    if (!(std::fabs(cents) < kExactCents) || cents / 100 != shown)
        return std::nullopt;
    return static_cast<std::int64_t>(cents);
}

// The whole cents a record's amount counts for, as the figures count it.
std::optional<std::int64_t> centsOfAmount(double amount)
{
    const double cents = moneyCents(amount);
    // A result with a fraction, such as 1250.5 cents, is refused: the cast would cut it and the
    // sum would drift from the counted figure.
    if (!(std::fabs(cents) < kExactCents) || cents != std::trunc(cents))
        return std::nullopt;
    return static_cast<std::int64_t>(cents);
}

// What the records a write took out (-1) and put in (1) change.
struct Moved
{
    MerchantFigures counts;  // the counts of products, sales and the trash
    std::int64_t todayCents = 0;
    std::int64_t cashCents = 0;
    // Sales cents by the day they count for, when that is not the day of the facts.
    std::map<QDate, std::int64_t> laterCents;
    std::map<std::string, std::int64_t> sizes;  // by list word
};

// Adds one record to the tally with the sign of its direction. A counted sale of the day edited
// from 100.00 to 120.00 comes as -10000 and then +12000, leaving todayCents at 2000 and the list
// size unchanged. On false the tally may be half updated, so the caller must drop it.
bool follow(Moved& moved, const QString& word, const std::string& text, int sign, const QDate& day)
{
    const std::optional<Json> record = parseJson(text);
    if (!record || !record->is_object())
        return false;
    moved.sizes[toStd(word)] += sign;
    moved.counts.count(word, *record, sign);
    if (word == QLatin1String("sales")) {
        // A sale for which dayCounted gives no day moves no total, though it is already in the
        // sizes and counts above.
        if (const std::optional<QDate> counted = MerchantFigures::dayCounted(*record, day)) {
            const std::optional<std::int64_t> cents = centsOfAmount(numberOf(*record, "total"));
            if (!cents)
                return false;
            (*counted == day ? moved.todayCents : moved.laterCents[*counted]) += sign * *cents;
        }
    } else if (word == QLatin1String("cash")) {
        const double amount = CashTransaction::amountOf(*record);
        // Money going out counts as negative: an outgoing 50.00 that is added gives -5000 cents,
        // and taking that record out again gives +5000.
        const std::optional<std::int64_t> cents = centsOfAmount(CashTransaction::isIn(*record) ? amount : -amount);
        if (!cents)
            return false;
        moved.cashCents += sign * *cents;
    }
    return true;
}

}  // namespace

// Works on a copy, so these facts stay as they were even when a later write makes the whole
// attempt fail.
std::optional<MerchantDashboardFacts> MerchantDashboardFacts::afterPulls(const std::vector<PulledWrite>& writes) const
{
    MerchantDashboardFacts after = *this;
    for (const PulledWrite& write : writes) {
        QString word;
        // Turns the store key back into the list word; the word stays empty when no list has that
        // key.
        for (const QString& known : MerchantLists::saveWords()) {
            if (MerchantLists::storeKeyOf(known) == write.key)
                word = known;
        }
        // A key of no list shown here, or a list no figure reads.
        if (word.isEmpty() || word == QLatin1String("employees"))
            continue;
        // Gives up on the whole result rather than skipping this write, since a skipped one would
        // leave a stale figure among fresh ones.
        if (!write.told || word == QLatin1String("shop"))
            return std::nullopt;
        Moved moved;
        // Removed and added records go into one tally, so a record that was merely changed cancels
        // out wherever its old and new text count alike.
        for (const std::string& text : write.gone) {
            if (!follow(moved, word, text, -1, day))
                return std::nullopt;
        }
        for (const std::string& text : write.came) {
            if (!follow(moved, word, text, 1, day))
                return std::nullopt;
        }
        const std::int64_t size = moved.sizes[toStd(word)];
        // Applies the net size change to an unsigned count. With 3 records, a change of -2 gives
        // 1, while -5 is refused because it would wrap round to a huge number.
        const auto resized = [size](std::size_t& count) {
            if (size < 0 && std::size_t(-size) > count)
                return false;
            count = std::size_t(std::int64_t(count) + size);
            return true;
        };
        if (word == QLatin1String("sales")) {
            const std::optional<std::int64_t> today = centsOfShown(todaySales);
            if (!today)
                return std::nullopt;
            after.todaySales = double(*today + moved.todayCents) / 100;
            after.activeSales += moved.counts.activeSales();
            // Facts that never had the later days stay without them; starting a fresh list here
            // would hold only the pulled sales and look complete.
            if (after.salesAfter) {
                std::map<QDate, std::int64_t> later;
                for (const auto& [sold, total] : *after.salesAfter) {
                    const std::optional<std::int64_t> cents = centsOfShown(total);
                    if (!cents)
                        return std::nullopt;
                    later[sold] = *cents;
                }
                // A day not seen before starts at 0 in the map, which also keeps the days in date
                // order.
                for (const auto& [sold, cents] : moved.laterCents)
                    later[sold] += cents;
                std::vector<std::pair<QDate, double>> days;
                for (const auto& [sold, cents] : later) {
                    // A day whose sales cancelled out is left off: 3000 cents with -3000 moved
                    // leaves no entry, and on() reads a missing day as 0.
                    if (cents != 0)
                        days.emplace_back(sold, double(cents) / 100);
                }
                after.salesAfter = std::move(days);
            }
            // The most recent sales, from the first records of the list.
            RecordList recent;
            for (const std::string& text : write.head) {
                if (recent.size() == MerchantDashboardFigures::kRecentCount)
                    break;
                std::optional<Json> sale = parseJson(text);
                if (!sale)
                    return std::nullopt;
                // The same test recentInvoices applies to the full list, so both ways choose the
                // same sales.
                if (sale->is_object() && !Audit::isTrashed(*sale))
                    recent.push_back(std::move(*sale));
            }
            // A head shorter than kHead is taken to be the whole list, so too few sales in it is a
            // final answer. In a full head, more sales may follow beyond its end, and the recent
            // ones cannot be known.
            if (recent.size() < MerchantDashboardFigures::kRecentCount && write.head.size() >= PulledWrites::kHead)
                return std::nullopt;
            after.recentSales = std::move(recent);
        } else if (word == QLatin1String("inventory")) {
            after.liveProducts += moved.counts.liveProducts();
            after.lowStock += moved.counts.lowStock();
        } else if (word == QLatin1String("cash")) {
            const std::optional<std::int64_t> cash = centsOfShown(cashBalance);
            if (!cash)
                return std::nullopt;
            after.cashBalance = double(*cash + moved.cashCents) / 100;
        } else if ((word == QLatin1String("customers") && !resized(after.customers))
                   || (word == QLatin1String("suppliers") && !resized(after.suppliers))
                   || (word == QLatin1String("purchases") && !resized(after.purchases))
                   || (word == QLatin1String("expenses") && !resized(after.expenses))) {
            // Reached only when the matching resized refused. When it succeeds the count is
            // already changed, the condition is false and control goes on to the trash count.
            return std::nullopt;
        }
        // Sales in the trash and deleted products.
        after.trash += moved.counts.trash();
        // A count below zero means the writes do not fit the facts they were applied to, so none
        // of the result can be used.
        if (after.activeSales < 0 || after.liveProducts < 0 || after.lowStock < 0 || after.trash < 0)
            return std::nullopt;
    }
    return after;
}

// The full form: it also records the later days and the time zone, which on() needs to serve
// another day.
MerchantDashboardFacts MerchantDashboardFacts::of(MerchantLists& lists, const QDate& today)
{
    const MerchantFigures& figures = lists.figures(today);
    MerchantDashboardFacts facts = factsOf(lists, figures, today);
    for (const std::size_t at : MerchantDashboardFigures::recentInvoices(lists.sales))
        facts.recentSales.push_back(lists.sales[at]);
    facts.salesAfter = figures.salesAfter();
    // Which day a sale falls on depends on the zone, so the zone in force at the count is kept
    // beside the totals.
    facts.zone = QTimeZone::systemTimeZoneId();
    return facts;
}

// Facts of 1 May with later sales of 30 on 2 May and 50 on 4 May give, for 2 May, sales of 30 with
// 4 May still ahead. For 3 May they give 0, again with 4 May ahead. Figures that do not depend on
// the day are carried over unchanged.
std::optional<MerchantDashboardFacts> MerchantDashboardFacts::on(const QDate& today) const
{
    // Answered before the checks below, so the facts' own day needs neither the later sales nor
    // the zone.
    if (today == day)
        return *this;
    // An earlier day cannot be served because no sales from before `day` are kept.
    if (!salesAfter || today < day || zone.isEmpty() || zone != QTimeZone::systemTimeZoneId())
        return std::nullopt;
    MerchantDashboardFacts later = *this;
    later.day = today;
    later.todaySales = 0;
    std::vector<std::pair<QDate, double>> after;
    for (const auto& [sold, total] : *salesAfter) {
        if (sold == today)
            later.todaySales = total;
        else if (sold > today)
            after.emplace_back(sold, total);
    }
    later.salesAfter = std::move(after);
    return later;
}

// The later days and the zone stay unset here, so these facts can answer for the glance's own day
// but not for a later one.
MerchantDashboardFacts MerchantDashboardFacts::of(MerchantLists& lists, const MerchantSalesGlance& sales)
{
    const QDate& day = sales.figures.day();
    // A copy on purpose: takeOver changes the figures, and those held by the lists must not take
    // on the glance's sales.
    MerchantFigures figures = lists.figures(day);
    figures.takeOver(QStringLiteral("sales"), sales.figures);
    MerchantDashboardFacts facts = factsOf(lists, figures, day);
    facts.recentSales = sales.recentSales;
    return facts;
}

Json MerchantDashboardCache::toJson(const MerchantDashboardFacts& facts)
{
    Json json = Json::object();
    json["layout"] = kLayout;
    json["day"] = facts.day.toString(Qt::ISODate).toStdString();
    json["todaySales"] = facts.todaySales;
    json["cashBalance"] = facts.cashBalance;
    json["activeSales"] = facts.activeSales;
    json["liveProducts"] = facts.liveProducts;
    json["lowStock"] = facts.lowStock;
    json["trash"] = facts.trash;
    json["customers"] = facts.customers;
    json["suppliers"] = facts.suppliers;
    json["purchases"] = facts.purchases;
    json["expenses"] = facts.expenses;
    json["shop"] = facts.shop;
    json["recentSales"] = Json(facts.recentSales);
    // The later days and the zone are written together or not at all, as fromJson uses them only
    // as a pair.
    if (facts.salesAfter) {
        Json after = Json::array();
        for (const auto& [day, total] : *facts.salesAfter)
            after.push_back(Json{{"day", day.toString(Qt::ISODate).toStdString()}, {"total", total}});
        json["salesAfter"] = std::move(after);
        json["zone"] = facts.zone.toStdString();
    }
    return json;
}

// Rebuilds the facts from a note, or gives nothing as soon as one part does not hold. Nothing is
// repaired or guessed, because the caller can always read the lists instead.
std::optional<MerchantDashboardFacts> MerchantDashboardCache::fromJson(const Json& json)
{
    // A missing layout reads as null, which differs from kLayout, so such a note is refused like
    // one with another number.
    if (!json.is_object() || json.value("layout", Json()) != Json(kLayout))
        return std::nullopt;
    for (const char* key : {"activeSales", "liveProducts", "lowStock", "trash", "customers", "suppliers", "purchases",
                            "expenses"}) {
        if (!isCount(json[key]))
            return std::nullopt;
    }
    if (!isAmount(json["todaySales"]) || !isAmount(json["cashBalance"]) || !json["shop"].is_object() ||
        !json["recentSales"].is_array() || !json["day"].is_string())
        return std::nullopt;
    MerchantDashboardFacts facts;
    facts.day = QDate::fromString(QString::fromStdString(json["day"].get<std::string>()), Qt::ISODate);
    if (!facts.day.isValid())
        return std::nullopt;
    facts.todaySales = json["todaySales"].get<double>();
    facts.cashBalance = json["cashBalance"].get<double>();
    facts.activeSales = json["activeSales"].get<int>();
    facts.liveProducts = json["liveProducts"].get<int>();
    facts.lowStock = json["lowStock"].get<int>();
    facts.trash = json["trash"].get<int>();
    facts.customers = json["customers"].get<std::size_t>();
    facts.suppliers = json["suppliers"].get<std::size_t>();
    facts.purchases = json["purchases"].get<std::size_t>();
    facts.expenses = json["expenses"].get<std::size_t>();
    facts.shop = json["shop"];
    for (const Json& sale : json["recentSales"]) {
        if (!sale.is_object())
            return std::nullopt;
        facts.recentSales.push_back(sale);
    }
    // A note without the sales of the later days serves its own day alone.
    const Json after = json.value("salesAfter", Json());
    const Json zone = json.value("zone", Json());
    if (after.is_array() && zone.is_string()) {
        std::vector<std::pair<QDate, double>> days;
        for (const Json& entry : after) {
            const Json day = entry.is_object() ? entry.value("day", Json()) : Json();
            const Json total = entry.is_object() ? entry.value("total", Json()) : Json();
            const QDate read = day.is_string() ? QDate::fromString(QString::fromStdString(day.get<std::string>()), Qt::ISODate)
                                               : QDate();
            // One bad entry refuses the whole note. Were it skipped, on() would take its day for
            // one without sales and show 0.
            if (!read.isValid() || read <= facts.day || !isAmount(total))
                return std::nullopt;
            days.emplace_back(read, total.get<double>());
        }
        facts.salesAfter = std::move(days);
        facts.zone = QByteArray::fromStdString(zone.get<std::string>());
    }
    return facts;
}

// The store is held by reference across the wait, so it must outlive the task. Keys and day are
// the task's own.
QCoro::Task<std::optional<MerchantDashboardFacts>> MerchantDashboardCache::read(LocalDb& store,
                                                                              std::vector<std::string> keys,
                                                                              QDate today)
{
    // A note the store cannot read is no note: the lists are read instead.
    const ServiceOutcome<std::optional<std::string>> note =
        co_await outcomeOfRead(store.noteIfCurrent(kNote, std::move(keys)));
    // Two cases end here: the read failed, or it went through and there was no current note.
    if (!note.ok() || !*note.value)
        co_return std::nullopt;
    const std::string& text = **note.value;
    const std::optional<Json> json = parseJson(text);
    const std::optional<MerchantDashboardFacts> facts = json ? fromJson(*json) : std::nullopt;
    if (!facts)
        co_return std::nullopt;
    // A sound note can still give nothing here, when it cannot be carried over to today.
    co_return facts->on(today);
}

// As with read, the store must outlive the task. The facts are turned into text before the store
// is asked to keep them.
QCoro::Task<> MerchantDashboardCache::write(LocalDb& store, std::vector<std::string> keys, MerchantDashboardFacts facts)
{
    // A note the store cannot keep is no note: the next start reads the lists.
    co_await outcomeOfWrite(store.keepNote(kNote, dumpJson(toJson(facts)), std::move(keys)));
}

}  // namespace ledgio
