#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ledgio {

class LocalDb;
class MerchantLists;
struct MerchantSalesGlance;
struct PulledWrite;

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
    // The sales of the days after `day` (MerchantFigures::salesAfter), and
    // the time zone they were told in; nothing when they were not counted.
    std::optional<std::vector<std::pair<QDate, double>>> salesAfter;
    QByteArray zone;

    // The facts on a later day `today`: today's sales are those counted for
    // it. Nothing when they were not counted, or in another time zone.
    std::optional<MerchantDashboardFacts> on(const QDate& today) const;

    // The facts once pulls made `writes` (PulledWrites::since) to the store
    // of the lists they were worked out from, followed from the records the
    // writes took out and put in rather than from every record: each figure
    // is the sum in cents a count of the lists as written gives. Nothing
    // when a write cannot be followed so (a list whose change is not told,
    // the shop profile, a figure beyond exact cents): the lists are then
    // read again.
    std::optional<MerchantDashboardFacts> afterPulls(const std::vector<PulledWrite>& writes) const;

    // As the lists stand, with today's figures for `today`.
    static MerchantDashboardFacts of(MerchantLists& lists, const QDate& today);
    // As the lists stand but the sales, which are as the glance at their
    // text told (its day's figures).
    static MerchantDashboardFacts of(MerchantLists& lists, const MerchantSalesGlance& sales);
};

// The dashboard's facts, kept as a note of the store that holds the shop's
// keys, good while none of them is written. A start whose store still holds
// them as they were shows the dashboard from the note at once while the
// lists are read, on the same day or a later one (the note tells the sales
// of the days after its own); a write to one of the keys since, here or by
// a pull or a restore, leaves the note unused.
class MerchantDashboardCache
{
public:
    // Nothing when there is no such note, also when the store cannot read it.
    static QCoro::Task<std::optional<MerchantDashboardFacts>> read(LocalDb& store, std::vector<std::string> keys,
                                                                   QDate today);
    // The facts must be those of the stored lists, with no save of them
    // running: the note is kept against the keys as they stand when the
    // store gets to it, after every write asked for before this call.
    static QCoro::Task<> write(LocalDb& store, std::vector<std::string> keys, MerchantDashboardFacts facts);

    static Json toJson(const MerchantDashboardFacts& facts);
    static std::optional<MerchantDashboardFacts> fromJson(const Json& json);
};

}  // namespace ledgio
