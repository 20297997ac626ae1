#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

struct MerchantSalesGlance;
class RowTexts;

// The figures the merchant frame shows at every save (today's sales, the
// counts of its cards, the low-stock count and the cash balance), worked out
// once when the lists are read and then kept up to date from the records
// each save changed, so that a save never goes over every sale again.
// Each figure is the sum, in whole cents (moneyCents), of the totals and
// amounts as they are shown, and the sums are exact: a record taken out
// takes out exactly what it put in, so nothing drifts however many saves
// add and remove.
class MerchantFigures
{
public:
    // Works every figure out again from the lists, today's sales for `today`.
    void recount(const RecordList& inventory, const RecordList& sales, const RecordList& cash, const QDate& today);
    // Works today's sales out again for another day.
    void recountDay(const RecordList& sales, const QDate& today);
    // The sales' figures (today's sales for `today`, the counts of sales in
    // and out of the trash) of a sales list as stored, worked out from its
    // text without decoding it: of each sale only the members they read, so
    // that a start with nothing to show can show them early. Also the
    // first `recentCount` sales not in the trash, read whole. Nothing when
    // the text is not a list of maps as far as the glance can tell.
    static std::optional<MerchantSalesGlance> glanceSales(std::string_view text, const QDate& today,
                                                          std::size_t recentCount);
    // The same of a sales list kept by record, from its records' texts.
    static std::optional<MerchantSalesGlance> glanceSales(const RowTexts& rows, const QDate& today,
                                                          std::size_t recentCount);

    // A record of the list named by `word` ("inventory", "sales", "cash")
    // entered the lists (`sign` 1) or left them (-1); other words count for
    // nothing.
    void count(const QString& word, const Record& record, int sign);

    // Takes the figures of the list named by `word` from `counted`, which
    // counted that list alone; the others stay as they are.
    void takeOver(const QString& word, const MerchantFigures& counted);

    const QDate& day() const { return m_day; }
    double todaySales() const { return m_today.value() / 100; }
    int activeSales() const { return m_activeSales; }
    int liveProducts() const { return m_liveProducts; }
    int lowStock() const { return m_lowStock; }
    int trash() const { return m_trashedSales + m_deletedProducts; }
    double cashBalance() const { return m_cash.value() / 100; }

    // The local day of the application's clock.
    static QDate today();

    // The sales of the days after day(), for the day they come: each day
    // after it on which sales not in the trash fall, with their total as
    // today's sales on that day would count it, in day order.
    std::vector<std::pair<QDate, double>> salesAfter() const;

    // Whether a sale counts in today's sales on `today`, as
    // MerchantDashboardFigures::todaySales counts it, reading its date
    // only when it may fall on that day.
    static bool isSaleOf(const Record& sale, const QDate& today);
    // The day a sale counts on in the figures of `day`: that day (today's
    // sales), a day after it (salesAfter), or none.
    static std::optional<QDate> dayCounted(const Record& sale, const QDate& day);

private:
    // The dates that may fall on `day`, by the day they are written with.
    static WrittenDaySpan daySpan(const QDate& day);
    static bool isSaleOf(const Record& sale, const QDate& today, const WrittenDaySpan& span);
    // The dates that may fall after `day`, and the day after `day` a sale
    // falls on, if any.
    static WrittenDaySpan laterSpan(const QDate& day);
    static std::optional<QDate> laterDayOf(const Record& sale, const QDate& day, const WrittenDaySpan& later);
    // The day a sale counts on, `day` or one after it: isSaleOf on `day`,
    // else, out of the trash, laterDayOf. Nothing when neither.
    static std::optional<QDate> dayCounted(const Record& sale, bool trashed, const QDate& day,
                                           const WrittenDaySpan& span, const WrittenDaySpan& later);
    // Adds a sale (`sign` 1) to the sales of the day it counts on, from
    // day() on, or takes it out (-1).
    void countDay(const Record& sale, bool trashed, int sign);

    // The sales of one part of a list, counted apart (on a thread of its
    // own), then taken in, part after part in the order of the sales.
    struct SalesCount
    {
        int active = 0;
        int trashed = 0;
        std::vector<double> today;  // the totals of today's sales in cents, in order
        std::vector<std::pair<QDate, double>> later;  // the totals of the sales after today in cents, by day

        // Counts a sale; whether it is in the trash.
        bool add(const Record& sale, const QDate& day, const WrittenDaySpan& span, const WrittenDaySpan& later);
    };
    void takeIn(const SalesCount& counted);

    // What a glance tells of one run of sales: their counts, and the texts
    // of the first ones not in the trash.
    struct GlancePart
    {
        SalesCount sales;
        std::vector<std::string_view> firstActive;  // at most the recent count
    };
    // Counts one sale's text into `part`; false when it is no map as far as
    // the glance can tell.
    static bool glanceAt(GlancePart& part, std::string_view sale, const QDate& today, const WrittenDaySpan& span,
                         const WrittenDaySpan& later, std::size_t recentCount);
    // The glance from every run's part, in the order of the sales.
    static std::optional<MerchantSalesGlance> glanceOf(const std::vector<GlancePart>& parts, const QDate& today,
                                                       std::size_t recentCount);

    // A sum of reals held exactly, as a list of partial sums that do not
    // overlap (Shewchuk's algorithm): adding and then taking out a value
    // leaves the sum exactly as it was.
    class ExactSum
    {
    public:
        // Adds `value` (`sign` 1) or takes it out (-1).
        void add(double value, int sign);
        void clear();
        double value() const;

    private:
        std::vector<double> m_partials;
        int m_nans = 0;
        int m_plusInfinities = 0;
        int m_minusInfinities = 0;
    };

    QDate m_day;
    WrittenDaySpan m_daySpan;
    WrittenDaySpan m_laterSpan;
    ExactSum m_today;
    std::map<QDate, ExactSum> m_later;  // the sales of the days after m_day
    ExactSum m_cash;
    int m_activeSales = 0;
    int m_trashedSales = 0;
    int m_liveProducts = 0;
    int m_deletedProducts = 0;
    int m_lowStock = 0;
};

// What a glance at the sales' text told (MerchantFigures::glanceSales).
struct MerchantSalesGlance
{
    MerchantFigures figures;  // the sales' figures only
    RecordList recentSales;   // the first sales not in the trash, in order
};

}  // namespace ledgio
