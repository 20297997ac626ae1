/*
 * Binds the merchant's stored lists and shop profile to the RecordLists base and keeps the
 * dashboard figures in step with them. The table kWords joins each word to its storage key, and
 * the base is built from it. During a load, glanceOnRead can supply early sales figures and
 * workOnRead counts the lists just read; after that, listChanged passes on the records that left
 * or came. Units held back by holdBack affect only what toWrite returns, not the live products.
 */
#include "merchant/merchant_lists.h"

#include "l10n/app_localizations.h"
#include "core/audit.h"
#include "core/list_rows.h"
#include "merchant/cash_transaction.h"
#include "merchant/inventory_item.h"
#include "merchant/merchant_dashboard_figures.h"
#include "merchant/shop_info.h"
#include "core/app_state.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/record_merge.h"
#include "core/record_snapshot.h"

#include <memory>
#include <string_view>

namespace ledgio {

namespace {

using DM = LedgioDataManager;

struct WordKey
{
    const char* word;
    const char* key;
};

// The constructor, workOnRead and toWrite name these words as literals, so a word changed here
// must change there too.
constexpr WordKey kWords[] = {
    {"inventory", DM::kInventory}, {"customers", DM::kCustomers}, {"suppliers", DM::kSuppliers},
    {"sales", DM::kSales},         {"purchases", DM::kPurchases}, {"expenses", DM::kExpenses},
    {"employees", DM::kEmployees}, {"cash", DM::kCashTransactions}, {"shop", DM::kShopInfo},
};

std::vector<RecordLists::Entry> merchantTable()
{
    std::vector<RecordLists::Entry> table;
    for (const auto& entry : kWords) {
        // Compared as a string_view, because == on two char pointers would compare addresses. Only
        // the shop is a map; the other entries are lists.
        const bool shop = std::string_view(entry.word) == "shop";
        table.push_back({QString::fromLatin1(entry.word), QString::fromLatin1(entry.key),
                         shop ? RecordLists::Kind::Map : RecordLists::Kind::List, {}, {}, false});
    }
    return table;
}

}  // namespace

void MerchantLists::registerCountedFields()
{
    // A product's units sold and in stock, a line's quantity, a customer's
    // or supplier's balance, the cash in the box.
    RecordMerge::countFields({"sold", "quantity", "qty", "balance", "cashBalance"});
}

// The base is built first, so its entries exist when the members are bound to them. These
// references cannot be bound again, so they rely on the base keeping each list at the same
// address.
MerchantLists::MerchantLists(QObject* parent)
    : RecordLists(LocalDb::instance(), merchantTable(), parent),
      inventory(*listToEdit(QStringLiteral("inventory"))),
      customers(*listToEdit(QStringLiteral("customers"))),
      suppliers(*listToEdit(QStringLiteral("suppliers"))),
      sales(*listToEdit(QStringLiteral("sales"))),
      purchases(*listToEdit(QStringLiteral("purchases"))),
      expenses(*listToEdit(QStringLiteral("expenses"))),
      employees(*listToEdit(QStringLiteral("employees"))),
      cash(*listToEdit(QStringLiteral("cash"))),
      shop(*mapToEdit(QStringLiteral("shop")))
{
    // shop refers to the base's own map, so this fills the stored entry itself and the profile has
    // its defaults before any load.
    shop = ShopInfo::defaults();
    // The shop's lists may be filled and saved by their owner before a load.
    startEmpty();
    // The short lists first, in the order the dashboard's cards open them,
    // the products next and the sales, by far the longest, last.
    handOverAsRead({QStringLiteral("shop"), QStringLiteral("cash"), QStringLiteral("customers"),
                    QStringLiteral("suppliers"), QStringLiteral("purchases"), QStringLiteral("expenses"),
                    QStringLiteral("employees"), QStringLiteral("inventory"), QStringLiteral("sales")});
    // The shop profile is laid over its defaults as soon as it is read.
    connect(this, &RecordLists::listRead, this, [this](const QString& word) {
        if (word == QLatin1String("shop"))
            shop = ShopInfo::layOver(shop);
    });
}

RecordLists::ReadWork MerchantLists::workOnRead() const
{
    // The figures go over every product and sale: they are counted on the
    // lists just read, off the interface thread, and taken with them.
    const QDate today = MerchantFigures::today();
    // Captures the day but not this, because the work runs away from the interface thread. All
    // lists are thus counted for one day, even if midnight passes meanwhile.
    return [today](const std::function<const RecordList*(const QString&)>& readList) {
        auto figures = std::make_shared<MerchantFigures>();
        QStringList counted;
        const RecordList none;
        // Notes which lists could be had. One that readList does not give counts as empty here and
        // stays out of counted, so the step below leaves its present figures alone instead of
        // setting them to zero.
        const auto listOf = [&](const char* word) -> const RecordList& {
            const RecordList* list = readList(QString::fromLatin1(word));
            if (list)
                counted << QString::fromLatin1(word);
            return list ? *list : none;
        };
        // The three arguments may be evaluated in any order. That changes only the order of
        // counted, and takeOver treats each word apart.
        figures->recount(listOf("inventory"), listOf("sales"), listOf("cash"), today);
        return std::function<void(RecordLists&)>([figures, counted](RecordLists& lists) {
            for (const QString& word : counted)
                static_cast<MerchantLists&>(lists).m_figures.takeOver(word, *figures);
        });
    };
}

RecordLists::TextGlance MerchantLists::glanceOnRead(const QString& word) const
{
    // An empty function stands for no glance, which is the answer for every list but the sales.
    if (!m_glanceAtSales || word != QLatin1String("sales"))
        return {};
    const QDate today = MerchantFigures::today();
    return [today](const StoredList& stored) -> std::function<void(RecordLists&)> {
        // A list kept by record is glanced at row by row, any other through its whole text.
        auto glance = stored.rows
                          ? MerchantFigures::glanceSales(*stored.rows, today, MerchantDashboardFigures::kRecentCount)
                          : MerchantFigures::glanceSales(stored.text, today, MerchantDashboardFigures::kRecentCount);
        // When the text cannot be glanced at, m_salesGlance stays as it is and no signal is sent.
        if (!glance)
            return {};
        // std::function needs a callable that can be copied, so the glance is held by a shared
        // pointer. Its content is moved out when the step runs, so the step is good for one call.
        return [glance = std::make_shared<MerchantSalesGlance>(std::move(*glance))](RecordLists& lists) {
            auto& merchant = static_cast<MerchantLists&>(lists);
            merchant.m_salesGlance = std::move(*glance);
            Q_EMIT merchant.salesGlanced();
        };
    };
}

const MerchantFigures& MerchantLists::figures(const QDate& today)
{
    // Goes over every sale again only when the day asked for differs from the one counted, as on
    // the first call after midnight. The reference returned is to the live figures, which later
    // changes go on updating.
    if (m_figures.day() != today)
        m_figures.recountDay(sales, today);
    return m_figures;
}

void MerchantLists::listChanged(const QString& word, const RecordList& live, const std::vector<std::size_t>& came,
                                const RecordSnapshot& before, const std::vector<std::size_t>& gone)
{
    // Positions in gone belong to the list before the change, those in came to the live list. If a
    // sale of today goes from 10 to 12 and stands in both, 1000 cents are taken out and 1200 put
    // in.
    for (const std::size_t at : gone)
        m_figures.count(word, before.at(at), -1);
    for (const std::size_t at : came)
        m_figures.count(word, live[at], 1);
}

const QStringList& MerchantLists::saveWords()
{
    // Made once from kWords, so the words keep the order of the table.
    static const QStringList words = [] {
        QStringList list;
        for (const auto& entry : kWords)
            list << QString::fromLatin1(entry.word);
        return list;
    }();
    return words;
}

std::string MerchantLists::storeKeyOf(const QString& word)
{
    for (const auto& entry : kWords) {
        if (word == QLatin1String(entry.word))
            return entry.key;
    }
    // An unknown word gives an empty key.
    return {};
}

RecordList* MerchantLists::listOf(const QString& word)
{
    return listToEdit(word);
}

void MerchantLists::holdBack(const std::string& name, std::int64_t units)
{
    // A name not seen before starts at 0. Holding back 3 and then -3 removes the entry, so toWrite
    // can again return the snapshot untouched.
    auto& held = m_heldBack[name];
    held += units;
    if (held == 0)
        m_heldBack.erase(name);
}

RecordSnapshot MerchantLists::toWrite(const QString& word, const RecordSnapshot& taken)
{
    if (word != QLatin1String("inventory") || m_heldBack.empty())
        return taken;
    // The next snapshot shares with the list as it is, not as it is written.
    std::vector<std::pair<std::size_t, Record>> adjustments;
    // Names are struck off this copy as they are found, while m_heldBack keeps its units for the
    // next write. The loop ends early once no name is left.
    std::map<std::string, std::int64_t> pending = m_heldBack;
    for (std::size_t i = 0; i < inventory.size() && !pending.empty(); ++i) {
        const Record& record = inventory[i];
        if (!record.is_object())
            continue;
        const auto it = pending.find(textOf(record, "name"));
        if (it == pending.end())
            continue;
        // Only a copy is changed, so the live product keeps its own count. With 10 sold and -3
        // held, the written record says 7.
        Record adjusted = record;
        adjusted["sold"] = wholeNumberOf(record, "sold") + it->second;
        adjustments.emplace_back(i, std::move(adjusted));
        pending.erase(it);  // only the first product of the name
    }
    // The positions were taken from the live inventory, so taken must hold the same products in
    // the same order. A held name that matches no product changes nothing.
    return taken.with(std::move(adjustments));
}

double MerchantLists::cashBalanceOf(const RecordList& cash)
{
    return CashTransaction::balanceOf(cash);
}

RecordList MerchantLists::activeSales(const RecordList& sales)
{
    RecordList active;
    for (const auto& sale : sales) {
        if (!Audit::isTrashed(sale))
            active.push_back(sale);
    }
    return active;
}

// Gives the size of what activeSales would return, without building that list.
int MerchantLists::activeSalesCount(const RecordList& sales)
{
    int count = 0;
    for (const auto& sale : sales)
        count += Audit::isTrashed(sale) ? 0 : 1;
    return count;
}

int MerchantLists::liveProductCount(const RecordList& inventory)
{
    int count = 0;
    for (const auto& item : inventory)
        count += InventoryItem::isLive(item) ? 1 : 0;
    return count;
}

int MerchantLists::trashCount(const RecordList& sales, const RecordList& inventory)
{
    int count = 0;
    // Sales and products go by different status values, kTrashed and kDeleted, so each list is
    // tested for its own.
    for (const auto& sale : sales)
        count += Audit::statusOf(sale) == Audit::kTrashed ? 1 : 0;
    for (const auto& item : inventory)
        count += Audit::statusOf(item) == Audit::kDeleted ? 1 : 0;
    return count;
}

QString MerchantLists::auditActorName(const AppState& state, const QString& language)
{
    // An employee is named by user name, any other role by e-mail. If the chosen one is empty, the
    // owner label in the given language stands in, for an employee too.
    const QString name = state.role() == UserRole::Employee ? state.currentUserName() : state.userEmail();
    if (name.isEmpty())
        return LedgioLocalizations::t(language, QStringLiteral("role_owner"));
    return name;
}

}  // namespace ledgio
