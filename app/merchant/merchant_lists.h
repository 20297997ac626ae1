#pragma once

#include "core/record_snapshot.h"
#include "core/json.h"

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

// What one save run did. A run is written whole or not at all: when a key
// is refused or the store fails, `written` and `unchanged` are empty and
// `notWritten` names every key of the run.
struct MerchantSaveOutcome
{
    QStringList written;     // store keys written, in order
    QStringList unchanged;   // store keys whose text was already stored
    QStringList refused;     // store keys whose stored value cannot be read; they stopped the run
    QStringList notWritten;  // every store key of a run that wrote nothing because it was refused or failed
    QString failedKey;       // the key whose write failed and ended the run, if any
    QString error;           // the failure's text

    bool ok() const { return failedKey.isEmpty() && refused.isEmpty(); }
};

// The merchant lists and the shop profile of the main store, loaded once and
// owned for as long as the merchant frame lives. The screens of the merchant
// module borrow the very same lists, change them in place and then ask for
// the lists they touched to be saved by their save words.
class MerchantLists : public QObject
{
    Q_OBJECT

public:
    explicit MerchantLists(QObject* parent = nullptr);

    // The save words in their fixed order, and the store key of each.
    static const QStringList& saveWords();
    static std::string storeKeyOf(const QString& word);  // "" for an unknown word

    // Reads the eight lists and then the shop profile, one after another, and
    // then replaces the lists all at once. The lists count as loading from
    // the start of every load to its end. When the server writes one of
    // these keys, or the store is replaced, while a load reads, the load
    // reads everything again before it replaces the lists: what it hands
    // over is never older than the store. A key whose stored text is
    // present but cannot be read as a list (or, for the shop, a map) loads
    // empty and is marked as not loaded. Not started again before it ends.
    QCoro::Task<> load();
    bool loading() const { return m_loading; }

    // Writes the lists named by the words, as they stand when the run
    // starts, in the given order and in one store transaction; unknown words
    // are skipped. Every key is checked before any is written: when one is
    // marked as not loaded, or its stored value cannot be read, nothing of
    // the run is written. A failed write leaves the whole run unwritten. An
    // unchanged list is not written again. Safe to start again before a run
    // ends.
    QCoro::Task<MerchantSaveOutcome> saveKeys(QStringList words);

    // Units that open sale edits took back into stock, by product name.
    // While any are held, a write of the inventory adds them back to `sold`
    // of the first product of that name: the store keeps the committed stock
    // whatever list is saved meanwhile. `units` below 0 releases.
    void holdBack(const std::string& name, std::int64_t units);
    const std::map<std::string, std::int64_t>& heldBack() const { return m_heldBack; }

    // Store keys whose stored value could not be read at the last load.
    const QSet<QString>& notLoadedKeys() const { return m_notLoaded; }

    RecordList inventory;
    RecordList customers;
    RecordList suppliers;
    RecordList sales;        // newest first
    RecordList purchases;    // newest first
    RecordList expenses;
    RecordList employees;
    RecordList cash;         // newest first
    Record shop;

    // The list behind a save word; nullptr for "shop" and unknown words.
    RecordList* listOf(const QString& word);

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

    // Whether the store key is one of the merchant keys.
    static bool isMerchantKey(const QString& storeKey);

Q_SIGNALS:
    // A load finished and the lists were replaced.
    void loaded();
    // The server's copy of one of these keys was written into the main store.
    void changedElsewhere(const QString& storeKey);
    // The whole main store was replaced (a restore): every list is older
    // than the store.
    void replacedElsewhere();

private:
    // The list of a save word frozen for its write, sharing what it can with
    // the list's previous snapshot; the inventory carries the held-back units.
    RecordSnapshot snapshotToWrite(const QString& word);

    bool m_loading = true;
    bool m_readAgain = false;  // the store changed while a load was reading it
    std::map<QString, RecordSnapshot> m_snapshots;  // by save word
    QSet<QString> m_notLoaded;
    std::map<std::string, std::int64_t> m_heldBack;
};

}  // namespace ledgio
