#include "merchant/merchant_dashboard_cache.h"

#include "core/file_io.h"
#include "core/local_db.h"
#include "core/platform/folders.h"
#include "merchant/merchant_dashboard_figures.h"
#include "merchant/merchant_lists.h"

#include <QDir>

#include <cmath>

namespace ledgio {

namespace {

// Written into the file: a file of another layout is not read.
constexpr int kLayout = 1;

Json stampsJson(const std::vector<std::string>& keys, const std::vector<std::string>& stamps)
{
    Json json = Json::object();
    for (std::size_t i = 0; i < keys.size() && i < stamps.size(); ++i)
        json[keys[i]] = stamps[i];
    return json;
}

bool isCount(const Json& value)
{
    return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

bool isAmount(const Json& value)
{
    return value.is_number() && std::isfinite(value.get<double>());
}

}  // namespace

MerchantDashboardFacts MerchantDashboardFacts::of(MerchantLists& lists, const QDate& today)
{
    const MerchantFigures& figures = lists.figures(today);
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
    for (const std::size_t at : MerchantDashboardFigures::recentInvoices(lists.sales))
        facts.recentSales.push_back(lists.sales[at]);
    return facts;
}

QString MerchantDashboardCache::path()
{
    return QDir(Folders::get().applicationSupport()).filePath(QStringLiteral("merchant_dashboard.json"));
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
    return facts;
}

QCoro::Task<std::optional<MerchantDashboardFacts>> MerchantDashboardCache::read(LocalDb& store,
                                                                              std::vector<std::string> keys,
                                                                              QDate today)
{
    // Both are asked for before this returns: the stamps come before any
    // read or write asked for after this call.
    auto stamps = store.stamps(keys);
    auto bytes = readFileAsync(path());
    const std::optional<QByteArray> text = co_await bytes;
    const std::vector<std::string> now = co_await stamps;
    if (!text)
        co_return std::nullopt;
    const std::optional<Json> json = parseJson(std::string_view(text->constData(), std::size_t(text->size())));
    if (!json || !json->is_object() || !json->contains("stamps") || (*json)["stamps"] != stampsJson(keys, now))
        co_return std::nullopt;
    std::optional<MerchantDashboardFacts> facts = fromJson((*json)["facts"]);
    if (!facts || facts->day != today)
        co_return std::nullopt;
    co_return facts;
}

QCoro::Task<> MerchantDashboardCache::write(LocalDb& store, std::vector<std::string> keys, MerchantDashboardFacts facts)
{
    auto stamps = store.stamps(keys);
    Json json = Json::object();
    json["facts"] = toJson(facts);
    const std::vector<std::string> now = co_await stamps;
    json["stamps"] = stampsJson(keys, now);
    co_await writeFileAsync(path(), QByteArray::fromStdString(dumpJson(json)));
}

QCoro::Task<> MerchantDashboardCache::forget()
{
    co_await removeFileAsync(path());
}

}  // namespace ledgio
