#include "merchant/merchant_dashboard_cache.h"

#include <QTimeZone>

#include "core/local_db.h"
#include "core/service_outcome.h"
#include "merchant/merchant_dashboard_figures.h"
#include "merchant/merchant_lists.h"

#include <cmath>

namespace ledgio {

namespace {

constexpr const char* kNote = "merchant_dashboard";
// Written into the note: a note of another layout is not read.
constexpr int kLayout = 1;

bool isCount(const Json& value)
{
    return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

bool isAmount(const Json& value)
{
    return value.is_number() && std::isfinite(value.get<double>());
}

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

}  // namespace

MerchantDashboardFacts MerchantDashboardFacts::of(MerchantLists& lists, const QDate& today)
{
    const MerchantFigures& figures = lists.figures(today);
    MerchantDashboardFacts facts = factsOf(lists, figures, today);
    for (const std::size_t at : MerchantDashboardFigures::recentInvoices(lists.sales))
        facts.recentSales.push_back(lists.sales[at]);
    facts.salesAfter = figures.salesAfter();
    facts.zone = QTimeZone::systemTimeZoneId();
    return facts;
}

std::optional<MerchantDashboardFacts> MerchantDashboardFacts::on(const QDate& today) const
{
    if (today == day)
        return *this;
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

MerchantDashboardFacts MerchantDashboardFacts::of(MerchantLists& lists, const MerchantSalesGlance& sales)
{
    const QDate& day = sales.figures.day();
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
    if (facts.salesAfter) {
        Json after = Json::array();
        for (const auto& [day, total] : *facts.salesAfter)
            after.push_back(Json{{"day", day.toString(Qt::ISODate).toStdString()}, {"total", total}});
        json["salesAfter"] = std::move(after);
        json["zone"] = facts.zone.toStdString();
    }
    return json;
}

std::optional<MerchantDashboardFacts> MerchantDashboardCache::fromJson(const Json& json)
{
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
            if (!read.isValid() || read <= facts.day || !isAmount(total))
                return std::nullopt;
            days.emplace_back(read, total.get<double>());
        }
        facts.salesAfter = std::move(days);
        facts.zone = QByteArray::fromStdString(zone.get<std::string>());
    }
    return facts;
}

QCoro::Task<std::optional<MerchantDashboardFacts>> MerchantDashboardCache::read(LocalDb& store,
                                                                              std::vector<std::string> keys,
                                                                              QDate today)
{
    // A note the store cannot read is no note: the lists are read instead.
    const ServiceOutcome<std::optional<std::string>> note =
        co_await outcomeOfRead(store.noteIfCurrent(kNote, std::move(keys)));
    if (!note.ok() || !*note.value)
        co_return std::nullopt;
    const std::string& text = **note.value;
    const std::optional<Json> json = parseJson(text);
    const std::optional<MerchantDashboardFacts> facts = json ? fromJson(*json) : std::nullopt;
    if (!facts)
        co_return std::nullopt;
    co_return facts->on(today);
}

QCoro::Task<> MerchantDashboardCache::write(LocalDb& store, std::vector<std::string> keys, MerchantDashboardFacts facts)
{
    // A note the store cannot keep is no note: the next start reads the lists.
    co_await outcomeOfWrite(store.keepNote(kNote, dumpJson(toJson(facts)), std::move(keys)));
}

}  // namespace ledgio
