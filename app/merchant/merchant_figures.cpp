/*
 * Keeps exact running totals and record counts for the merchant lists. recount and recountDay
 * build them from whole lists, count then moves them one record at a time with a sign of 1 or -1,
 * and takeOver copies one list's share from another instance. The glanceSales overloads reach the
 * sales figures from stored text instead. All of these place a sale through dayCounted, so m_day
 * and its two spans have to change together.
 */
#include "merchant/merchant_figures.h"

#include "core/audit.h"
#include "core/date_time.h"
#include "core/json_list_text.h"
#include "core/list_rows.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "merchant/cash_transaction.h"
#include "merchant/inventory_item.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace ledgio {

QDate MerchantFigures::today()
{
    return localDay(Clock::now());
}

bool MerchantFigures::isSaleOf(const Record& sale, const QDate& today)
{
    // Builds a span for this one sale; loops use the overload that takes a span made beforehand.
    return isSaleOf(sale, today, daySpan(today));
}

WrittenDaySpan MerchantFigures::daySpan(const QDate& day)
{
    return WrittenDaySpan(day.year(), day.month(), day.day(), day.year(), day.month(), day.day());
}

bool MerchantFigures::isSaleOf(const Record& sale, const QDate& today, const WrittenDaySpan& span)
{
    if (!sale.is_object() || Audit::isTrashed(sale))
        return false;
    const auto date = sale.find("date");
    if (date == sale.end() || !date->is_string())
        return false;
    const std::string_view text = date->str();
    // Only a date that may fall on `today` is read in full.
    if (!span.mayHold(text))
        return false;
    const auto when = DateTime::parse(text);
    // The written day alone does not decide: 2024-03-07T23:30Z falls on 8 March where local time
    // is two hours ahead.
    return when && localDay(*when) == today;
}

WrittenDaySpan MerchantFigures::laterSpan(const QDate& day)
{
    // addDays carries over month and year ends, so for 2024-12-31 the span starts at 2025-01-01.
    const QDate next = day.addDays(1);
    // Up to the last day whose written form a span can tell apart.
    return WrittenDaySpan(next.year(), next.month(), next.day(), 9997, 12, 31);
}

std::optional<QDate> MerchantFigures::laterDayOf(const Record& sale, const QDate& day, const WrittenDaySpan& later)
{
    // find needs an object, so callers rule out other records first, as dayCounted does.
    const auto date = sale.find("date");
    if (date == sale.end() || !date->is_string() || !later.mayHold(date->str()))
        return std::nullopt;
    const auto when = DateTime::parse(date->str());
    if (!when)
        return std::nullopt;
    const QDate falls = localDay(*when);
    // The span judges only the written day, so the local day is compared again before the sale is
    // given to a later day.
    return falls > day ? std::optional<QDate>(falls) : std::nullopt;
}

std::optional<QDate> MerchantFigures::dayCounted(const Record& sale, bool trashed, const QDate& day,
                                                 const WrittenDaySpan& span, const WrittenDaySpan& later)
{
    if (isSaleOf(sale, day, span))
        return day;
    // A false from isSaleOf may mean trash, no object or just another day. The first two are ruled
    // out here, so that only the last goes on to laterDayOf.
    if (trashed || !sale.is_object())
        return std::nullopt;
    return laterDayOf(sale, day, later);
}

std::optional<QDate> MerchantFigures::dayCounted(const Record& sale, const QDate& day)
{
    return dayCounted(sale, Audit::isTrashed(sale), day, daySpan(day), laterSpan(day));
}

void MerchantFigures::countDay(const Record& sale, bool trashed, int sign)
{
    // The first sale of a later day makes an empty sum in m_later. Taking out its last sale leaves
    // the entry in place, with a sum of zero.
    if (const std::optional<QDate> counted = dayCounted(sale, trashed, m_day, m_daySpan, m_laterSpan))
        (*counted == m_day ? m_today : m_later[*counted]).add(moneyCents(numberOf(sale, "total")), sign);
}

std::vector<std::pair<QDate, double>> MerchantFigures::salesAfter() const
{
    std::vector<std::pair<QDate, double>> totals;
    for (const auto& [day, sum] : m_later) {
        // Skips days whose sales were all taken out again or add up to zero. The map is sorted by
        // day, which gives the result its order.
        if (const double total = sum.value() / 100; total != 0)
            totals.emplace_back(day, total);
    }
    return totals;
}

void MerchantFigures::recount(const RecordList& inventory, const RecordList& sales, const RecordList& cash,
                              const QDate& today)
{
    m_liveProducts = m_deletedProducts = m_lowStock = 0;
    m_activeSales = m_trashedSales = 0;
    m_cash.clear();
    // Products and cash go through count, the same path a later save takes, so a record is taken
    // out by the rule that put it in.
    for (const Record& item : inventory)
        count(QStringLiteral("inventory"), item, 1);
    for (const Record& entry : cash)
        count(QStringLiteral("cash"), entry, 1);
    // The day and its spans are set before the parts are counted, because the threads read the
    // spans from these members.
    m_day = today;
    m_daySpan = daySpan(today);
    m_laterSpan = laterSpan(today);
    m_today.clear();
    m_later.clear();
    // A long list of sales is counted in parts on several threads; today's
    // few totals are then added in the order of the sales.
    constexpr std::size_t kPartSales = 4096;
    // Rounded up: 10000 sales make three parts, of 4096, 4096 and 1808, and an empty list makes
    // none.
    std::vector<SalesCount> parts((sales.size() + kPartSales - 1) / kPartSales);
    // Each call writes only to its own element of parts, and the vector keeps its size meanwhile,
    // so no lock is needed.
    const auto countPart = [&](std::size_t part) {
        const std::size_t end = std::min(sales.size(), (part + 1) * kPartSales);
        for (std::size_t i = part * kPartSales; i < end; ++i)
            parts[part].add(sales[i], today, m_daySpan, m_laterSpan);
    };
    inParts(parts.size(), countPart);
    for (const SalesCount& counted : parts)
        takeIn(counted);
}

bool MerchantFigures::SalesCount::add(const Record& sale, const QDate& day, const WrittenDaySpan& span,
                                      const WrittenDaySpan& laterSpan)
{
    const bool inTrash = Audit::isTrashed(sale);
    if (inTrash)
        ++trashed;
    else
        ++active;
    // Here day is the date asked about and today is this struct's list of totals. Each total is
    // turned into cents on its own before any adding, as countDay does, so a sale taken out later
    // matches what was put in.
    if (const std::optional<QDate> counted = dayCounted(sale, inTrash, day, span, laterSpan)) {
        if (*counted == day)
            today.push_back(moneyCents(numberOf(sale, "total")));
        else
            later.emplace_back(*counted, moneyCents(numberOf(sale, "total")));
    }
    // glanceAt uses the answer to decide whether the sale may be among the recent ones.
    return inTrash;
}

void MerchantFigures::takeIn(const SalesCount& counted)
{
    // Adds to what is already there, so the sums must start empty: recount clears them, and
    // glanceOf begins with fresh figures.
    m_activeSales += counted.active;
    m_trashedSales += counted.trashed;
    for (const double total : counted.today)
        m_today.add(total, 1);
    for (const auto& [day, total] : counted.later)
        m_later[day].add(total, 1);
}

namespace {

// The only members of a sale that the figures read: isSaleOf, Audit::isTrashed
// and the total.
const std::vector<std::string_view> kSaleMembers = {"status", "date", "total"};

}  // namespace

bool MerchantFigures::glanceAt(GlancePart& part, std::string_view sale, const QDate& today,
                               const WrittenDaySpan& span, const WrittenDaySpan& later, std::size_t recentCount)
{
    // Just the listed members are read, which is all that SalesCount::add needs.
    const std::optional<Json> members = glanceMembers(sale, kSaleMembers);
    if (!members)
        return false;
    const bool trashed = part.sales.add(*members, today, span, later);
    // A run cannot know how many active sales come before it, so it keeps up to the full
    // recentCount. The views point into the stored text, which must stay alive until glanceOf has
    // parsed them.
    if (!trashed && part.firstActive.size() < recentCount)
        part.firstActive.push_back(sale);
    return true;
}

std::optional<MerchantSalesGlance> MerchantFigures::glanceOf(const std::vector<GlancePart>& parts, const QDate& today,
                                                             std::size_t recentCount)
{
    MerchantSalesGlance glance;
    MerchantFigures& figures = glance.figures;
    // Set although the parts are already counted: a later count on these figures goes through
    // countDay, which needs the day and spans.
    figures.m_day = today;
    figures.m_daySpan = daySpan(today);
    figures.m_laterSpan = laterSpan(today);
    // Today's totals are added in the order of the sales, as recount adds them.
    for (const GlancePart& part : parts) {
        figures.takeIn(part.sales);
        for (const std::string_view text : part.firstActive) {
            // Leaves only the inner loop, since the remaining runs must still be taken in for
            // their counts.
            if (glance.recentSales.size() == recentCount)
                break;
            // The glance looked at a few members only, so the full parse may still fail. The whole
            // glance is then given up rather than returned with a sale left out.
            std::optional<Json> sale = parseJson(text);
            if (!sale)
                return std::nullopt;
            glance.recentSales.push_back(std::move(*sale));
        }
    }
    return glance;
}

std::optional<MerchantSalesGlance> MerchantFigures::glanceSales(std::string_view text, const QDate& today,
                                                                std::size_t recentCount)
{
    const WrittenDaySpan span = daySpan(today);
    const WrittenDaySpan later = laterSpan(today);
    RunResults<GlancePart> runs;
    const std::optional<std::size_t> count =
        readListAsCut(text, kMaxJsonDepth, 0, [&](const ListRun& run) {
            // Filled locally and handed over under the run's index, so the parts can be joined in
            // list order whichever run ends first.
            GlancePart part;
            for (std::size_t i = 0; i < run.count; ++i) {
                // The pair holds offsets into the whole text, with end just past the sale.
                const auto [begin, end] = run.elements[i];
                if (!glanceAt(part, text.substr(begin, end - begin), today, span, later, recentCount))
                    return false;
            }
            std::vector<GlancePart> made;
            made.push_back(std::move(part));
            runs.put(run.index, std::move(made));
            return true;
        },
        /*making=*/false);
    if (!count)
        return std::nullopt;
    // The number of runs is the count divided by kListRun, rounded up, so a short last run is
    // included.
    return glanceOf(runs.joined((*count + kListRun - 1) / kListRun), today, recentCount);
}

std::optional<MerchantSalesGlance> MerchantFigures::glanceSales(const RowTexts& rows, const QDate& today,
                                                                std::size_t recentCount)
{
    const WrittenDaySpan span = daySpan(today);
    const WrittenDaySpan later = laterSpan(today);
    std::vector<GlancePart> parts((rows.size() + kListRun - 1) / kListRun);
    // Turns false at the first row that is no sale, and the other runs then stop at their next
    // step. Relaxed order is enough, because the flag guards no other data and a run that sees it
    // late only reads a few rows more.
    std::atomic<bool> sales{true};
    inParts(parts.size(), [&](std::size_t run) {
        const std::size_t end = std::min(rows.size(), (run + 1) * kListRun);
        for (std::size_t i = run * kListRun; i < end && sales.load(std::memory_order_relaxed); ++i) {
            if (!glanceAt(parts[run], rows.at(i), today, span, later, recentCount))
                sales.store(false, std::memory_order_relaxed);
        }
    });
    if (!sales.load())
        return std::nullopt;
    return glanceOf(parts, today, recentCount);
}

void MerchantFigures::takeOver(const QString& word, const MerchantFigures& counted)
{
    if (word == QLatin1String("inventory")) {
        m_liveProducts = counted.m_liveProducts;
        m_deletedProducts = counted.m_deletedProducts;
        m_lowStock = counted.m_lowStock;
    } else if (word == QLatin1String("sales")) {
        // The day and spans go along with the sums, which hold only for the day they were counted
        // for.
        m_activeSales = counted.m_activeSales;
        m_trashedSales = counted.m_trashedSales;
        m_day = counted.m_day;
        m_daySpan = counted.m_daySpan;
        m_laterSpan = counted.m_laterSpan;
        m_today = counted.m_today;
        m_later = counted.m_later;
    } else if (word == QLatin1String("cash")) {
        m_cash = counted.m_cash;
    }
}

void MerchantFigures::recountDay(const RecordList& sales, const QDate& today)
{
    // The counts of active and trashed sales do not depend on the day, so they are left alone.
    m_day = today;
    m_today.clear();
    // Gone through once, but most dates are told apart by their first ten
    // characters.
    m_daySpan = daySpan(today);
    m_laterSpan = laterSpan(today);
    m_later.clear();
    for (const Record& sale : sales)
        countDay(sale, Audit::isTrashed(sale), 1);
}

void MerchantFigures::count(const QString& word, const Record& record, int sign)
{
    if (word == QLatin1String("inventory")) {
        // The three tests are independent, so one product may move more than one counter.
        m_liveProducts += InventoryItem::isLive(record) ? sign : 0;
        m_deletedProducts += Audit::statusOf(record) == Audit::kDeleted ? sign : 0;
        m_lowStock += InventoryItem::isLowStock(record) ? sign : 0;
    } else if (word == QLatin1String("sales")) {
        const bool trashed = Audit::isTrashed(record);
        m_activeSales += trashed ? 0 : sign;
        m_trashedSales += trashed ? sign : 0;
        // Until a day has been set there is nothing to place a sale against, so only the two
        // counters move.
        if (m_day.isValid())
            countDay(record, trashed, sign);
    } else if (word == QLatin1String("cash")) {
        // Two signs combine here: money going out is negated, then sign puts it in or takes it
        // out. Removing an outgoing 20 therefore adds 2000 cents back to the balance.
        const double amount = CashTransaction::amountOf(record);
        m_cash.add(moneyCents(CashTransaction::isIn(record) ? amount : -amount), sign);
    }
}

void MerchantFigures::ExactSum::add(double value, int sign)
{
    // NaN and infinities are only counted. Inside the partials they could not be taken out again,
    // since infinity minus infinity is NaN.
    if (std::isnan(value)) {
        m_nans += sign;
        return;
    }
    if (std::isinf(value)) {
        (value > 0 ? m_plusInfinities : m_minusInfinities) += sign;
        return;
    }
    value *= sign;
    std::size_t kept = 0;
    // Carries value through the partials, smallest first, keeping each rounding error as a partial
    // of its own. Adding 1 to 1e16 rounds to 1e16 with an error of 1, so both are kept, and taking
    // 1e16 out again leaves exactly 1.
    for (double partial : m_partials) {
        // The error formula below is exact only when value is the larger of the two. partial is a
        // copy, so the swap does not touch the list.
        if (std::fabs(value) < std::fabs(partial))
            std::swap(value, partial);
        const double high = value + partial;
        const double low = partial - (high - value);
        // kept never passes the element being read, so writing in place overwrites nothing still
        // needed.
        if (low != 0.0)
            m_partials[kept++] = low;
        value = high;
    }
    m_partials.resize(kept);
    m_partials.push_back(value);
}

void MerchantFigures::ExactSum::clear()
{
    m_partials.clear();
    m_nans = m_plusInfinities = m_minusInfinities = 0;
}

double MerchantFigures::ExactSum::value() const
{
    // Infinities of both signs have no sum, so they give NaN as floating-point addition does.
    if (m_nans > 0 || (m_plusInfinities > 0 && m_minusInfinities > 0))
        return std::nan("");
    if (m_plusInfinities > 0)
        return INFINITY;
    if (m_minusInfinities > 0)
        return -INFINITY;
    if (m_partials.empty())
        return 0.0;
    // The partials, largest last, rounded once to the nearest double.
    std::size_t n = m_partials.size() - 1;
    double high = m_partials[n];
    double low = 0.0;
    // Adds from the largest down and stops at the first inexact step; what is left can matter only
    // when that step was a tie.
    while (n > 0) {
        const double x = high;
        const double y = m_partials[--n];
        high = x + y;
        low = y - (high - x);
        if (low != 0.0)
            break;
    }
    // Settles a tie by the sign of the next partial. With partials 1e-20, 1 and 1e16, the first
    // step gives 1e16 with low 1, exactly half a step. The rest is positive, so the result becomes
    // 1e16 + 2.
    if (n > 0 && ((low < 0 && m_partials[n - 1] < 0) || (low > 0 && m_partials[n - 1] > 0))) {
        const double y = low * 2;
        const double x = high + y;
        if (y == x - high)
            high = x;
    }
    return high;
}

}  // namespace ledgio
