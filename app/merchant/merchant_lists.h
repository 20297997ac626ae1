#pragma once

#include "core/record_lists.h"
#include "core/record_snapshot.h"
#include "core/json.h"
#include "merchant/merchant_figures.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>

namespace ledgio {

class AppState;

// What one save run did (see ListsSaveOutcome).
using MerchantSaveOutcome = ListsSaveOutcome;

// The merchant lists and the shop profile of the main store: a RecordLists
// over the merchant table, plus what only the shop needs (units held back by
// open sale edits, and the figures the frame shows). The screens of the
// merchant module borrow the very same lists, change them in place and then
// ask for the lists they touched to be saved by their save words.
//
// Records are kept as stored: a record gets its id where the shop creates
// it, not when it is read.
class MerchantLists : public RecordLists
{
    Q_OBJECT

public:
    explicit MerchantLists(QObject* parent = nullptr);

    // Names to the join the counts of the shop's records that every
    // computer moves; start-up calls it before anything is joined.
    static void registerCountedFields();

    // The save words in their fixed order, and the store key of each.
    static const QStringList& saveWords();
    static std::string storeKeyOf(const QString& word);  // "" for an unknown word

    // The same as save(): the lists named by the words, in one transaction.
    QCoro::Task<MerchantSaveOutcome> saveKeys(QStringList words, std::optional<MovesSlot> movesSlot = std::nullopt)
    {
        return save(std::move(words), std::move(movesSlot));
    }

    // Units that open sale edits took back into stock, by product name.
    // While any are held, a write of the inventory adds them back to `sold`
    // of the first product of that name: the store keeps the committed stock
    // whatever list is saved meanwhile. `units` below 0 releases.
    void holdBack(const std::string& name, std::int64_t units);
    const std::map<std::string, std::int64_t>& heldBack() const { return m_heldBack; }

    // Store keys whose stored value could not be read at the last load.
    const QSet<QString>& notLoadedKeys() const { return unreadableKeys(); }

    // The lists, lent by reference; a load swaps their contents in place.
    RecordList& inventory;
    RecordList& customers;
    RecordList& suppliers;
    RecordList& sales;        // newest first
    RecordList& purchases;    // newest first
    RecordList& expenses;
    RecordList& employees;
    RecordList& cash;         // newest first
    Record& shop;

    // The list behind a save word; nullptr for "shop" and unknown words.
    RecordList* listOf(const QString& word);

    // The figures the frame shows, as of the last load or save of the lists,
    // with today's sales for the day of `today` (worked out again when the
    // day has changed).
    const MerchantFigures& figures(const QDate& today);

    // Asked for before the first load by a screen with nothing to show
    // until the lists are read: that load glances at the sales' text for
    // their figures before decoding it, and tells salesGlanced, before the
    // sales are handed over.
    void glanceAtSales() { m_glanceAtSales = true; }
    // What the glance at the sales told, until the first load ends.
    const MerchantSalesGlance* salesGlance() const { return m_salesGlance ? &*m_salesGlance : nullptr; }

    // The cash balance (CashTransaction::balanceOf).
    double cashBalance() const { return cashBalanceOf(cash); }
    static double cashBalanceOf(const RecordList& cash);
    // The sales that are not in the trash, in their order.
    static RecordList activeSales(const RecordList& sales);
    static int activeSalesCount(const RecordList& sales);
    // Products not deleted.
    static int liveProductCount(const RecordList& inventory);
    // Trashed sales plus deleted products.
    static int trashCount(const RecordList& sales, const RecordList& inventory);
    // The name the audit stamps of merchant records carry.
    static QString auditActorName(const AppState& state, const QString& language);

Q_SIGNALS:
    void salesGlanced();

protected:
    ReadWork workOnRead() const override;
    TextGlance glanceOnRead(const QString& word) const override;
    void afterLoad() override { m_salesGlance.reset(); }
    // The inventory carries the held-back units.
    RecordSnapshot toWrite(const QString& word, const RecordSnapshot& taken) override;
    // The figures follow the records a save changed.
    void listChanged(const QString& word, const RecordList& live, const std::vector<std::size_t>& came,
                     const RecordSnapshot& before, const std::vector<std::size_t>& gone) override;

private:
    std::map<std::string, std::int64_t> m_heldBack;
    MerchantFigures m_figures;
    bool m_glanceAtSales = false;
    std::optional<MerchantSalesGlance> m_salesGlance;
};

}  // namespace ledgio
