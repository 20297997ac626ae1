#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ledgio {

class LocalDb;
class MerchantLists;

// What the merchant dashboard shows: its figures, the sizes of the lists its
// cards count, the shop's name and logo and the most recent sales.
struct MerchantDashboardFacts
{
    QDate day;  // the day of "today's sales"
    double todaySales = 0;
    double cashBalance = 0;
    int activeSales = 0;
    int liveProducts = 0;
    int lowStock = 0;
    int trash = 0;
    std::size_t customers = 0;
    std::size_t suppliers = 0;
    std::size_t purchases = 0;
    std::size_t expenses = 0;
    Record shop = Json::object();
    RecordList recentSales;  // the first sales of the list not in the trash, newest first

    // As the lists stand, with today's figures for `today`.
    static MerchantDashboardFacts of(MerchantLists& lists, const QDate& today);
};

// The dashboard's facts, kept in a file beside the stores with the stamps of
// the store keys they were worked out from. A start whose store still has
// those stamps, on the same day, shows the dashboard from them at once,
// while the lists are read; any write to one of the keys since, here or by a
// pull or a restore, changes its stamp and the file is not used.
class MerchantDashboardCache
{
public:
    // The keys' stamps are asked for at once, before anything asked for
    // after this call.
    static QCoro::Task<std::optional<MerchantDashboardFacts>> read(LocalDb& store, std::vector<std::string> keys,
                                                                   QDate today);
    // Asks for the keys' stamps at once: the facts must be those of the
    // stored lists, with no save of them running or queued before.
    static QCoro::Task<> write(LocalDb& store, std::vector<std::string> keys, MerchantDashboardFacts facts);
    // Removes the file (an account's data wiped, say).
    static QCoro::Task<> forget();

    static QString path();
    static Json toJson(const MerchantDashboardFacts& facts);
    static std::optional<MerchantDashboardFacts> fromJson(const Json& json);
};

}  // namespace ledgio
