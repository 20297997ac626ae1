#include "merchant/merchant_lists.h"

#include "l10n/app_localizations.h"
#include "core/audit.h"
#include "merchant/cash_transaction.h"
#include "merchant/inventory_item.h"
#include "merchant/shop_info.h"
#include "core/app_state.h"
#include "core/ledgio_data_manager.h"
#include "core/local_db.h"
#include "core/record_snapshot.h"
#include "core/store_events.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace ledgio {

namespace {

using DM = LedgioDataManager;

struct WordKey
{
    const char* word;
    const char* key;
};

constexpr WordKey kWords[] = {
    {"inventory", DM::kInventory}, {"customers", DM::kCustomers}, {"suppliers", DM::kSuppliers},
    {"sales", DM::kSales},         {"purchases", DM::kPurchases}, {"expenses", DM::kExpenses},
    {"employees", DM::kEmployees}, {"cash", DM::kCashTransactions}, {"shop", DM::kShopInfo},
};

// The stored text with every blank left out equals `empty` ("[]" or "{}").
bool blankOr(const std::string& text, const char* empty)
{
    std::string compact;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact.push_back(c);
        if (compact.size() > 2)
            return false;
    }
    return compact.empty() || compact == empty;
}

// An entry that loaded empty: was there something that could not be read?
QCoro::Task<bool> storedButUnreadable(std::string key, const char* empty)
{
    const auto data = co_await LocalDb::instance().getString(std::move(key));
    co_return data && !blankOr(*data, empty);
}

}  // namespace

MerchantLists::MerchantLists(QObject* parent)
    : QObject(parent),
      shop(ShopInfo::defaults())
{
    connect(&StoreEvents::instance(), &StoreEvents::serverWrote, this,
            [this](const QString& dbName, const QString& key) {
                if (dbName != QLatin1String(LocalDb::kMainStore) || !isMerchantKey(key))
                    return;
                m_readAgain = m_readAgain || m_loading;
                Q_EMIT changedElsewhere(key);
            });
    connect(&StoreEvents::instance(), &StoreEvents::storeReplaced, this, [this](const QString& dbName) {
        if (dbName != QLatin1String(LocalDb::kMainStore))
            return;
        m_readAgain = m_readAgain || m_loading;
        Q_EMIT replacedElsewhere();
    });
}

const QStringList& MerchantLists::saveWords()
{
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
    return {};
}

bool MerchantLists::isMerchantKey(const QString& storeKey)
{
    for (const auto& entry : kWords) {
        if (storeKey == QLatin1String(entry.key))
            return true;
    }
    return false;
}

RecordList* MerchantLists::listOf(const QString& word)
{
    RecordList* lists[] = {&inventory, &customers, &suppliers, &sales, &purchases, &expenses, &employees, &cash};
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        if (word == QLatin1String(kWords[i].word))
            return lists[i];
    }
    return nullptr;
}

QCoro::Task<> MerchantLists::load()
{
    QPointer<MerchantLists> self(this);
    m_loading = true;
    RecordList read[8];
    QSet<QString> notLoaded;
    Record storedShop;
    std::map<QString, RecordSnapshot> snapshots;
    // A server write or a restore that lands while the keys are read may
    // have come after a key was read: everything is read again.
    do {
        m_readAgain = false;
        notLoaded.clear();
        for (int i = 0; i < 8; ++i) {
            read[i] = co_await DM::loadList(kWords[i].key);
            if (read[i].empty() && co_await storedButUnreadable(kWords[i].key, "[]"))
                notLoaded.insert(QString::fromLatin1(kWords[i].key));
            if (!self)
                co_return;
        }
        storedShop = co_await DM::loadMap();
        if (storedShop.empty() && co_await storedButUnreadable(DM::kShopInfo, "{}"))
            notLoaded.insert(QString::fromLatin1(DM::kShopInfo));
        if (!self)
            co_return;
        // The first snapshot of each list is a full copy: taken off this thread.
        snapshots = co_await QtConcurrent::run([&read]() {
            std::map<QString, RecordSnapshot> made;
            for (int i = 0; i < 8; ++i)
                made.emplace(QString::fromLatin1(kWords[i].word), RecordSnapshot::copyOf(read[i]));
            return made;
        });
        if (!self)
            co_return;
    } while (m_readAgain);
    RecordList* lists[] = {&inventory, &customers, &suppliers, &sales, &purchases, &expenses, &employees, &cash};
    for (int i = 0; i < 8; ++i)
        std::swap(*lists[i], read[i]);
    std::swap(m_snapshots, snapshots);
    // What was replaced is freed off this thread too.
    (void)QtConcurrent::run([old = std::make_shared<std::pair<std::vector<RecordList>, std::map<QString, RecordSnapshot>>>(
                           std::vector<RecordList>(std::make_move_iterator(std::begin(read)),
                                                   std::make_move_iterator(std::end(read))),
                           std::move(snapshots))]() mutable { old.reset(); });
    shop = ShopInfo::layOver(storedShop);
    m_notLoaded = std::move(notLoaded);
    m_loading = false;
    Q_EMIT loaded();
}

QCoro::Task<MerchantSaveOutcome> MerchantLists::saveKeys(QStringList words)
{
    QPointer<MerchantLists> self(this);
    MerchantSaveOutcome outcome;
    QStringList keys;  // the run's store keys, in order, each once
    QStringList runWords;
    for (const QString& word : words) {
        const QString key = QString::fromStdString(storeKeyOf(word));
        if (key.isEmpty() || keys.contains(key))
            continue;
        keys << key;
        runWords << word;
    }
    if (keys.isEmpty())
        co_return outcome;
    // Every key is checked before any is written.
    for (const QString& key : keys) {
        if (m_notLoaded.contains(key))
            outcome.refused << key;
    }
    if (!outcome.refused.isEmpty()) {
        outcome.notWritten = keys;
        co_return outcome;
    }
    // The lists as they stand now; later changes go with a later run.
    std::vector<ValueToSave> values;
    values.reserve(std::size_t(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& word = runWords.at(i);
        if (word == QLatin1String("shop"))
            values.push_back({toStd(keys.at(i)), Json(shop)});
        else
            values.push_back({toStd(keys.at(i)), snapshotToWrite(word)});
    }
    try {
        const std::vector<bool> written = co_await LocalDb::instance().saveRunIfChanged(std::move(values));
        for (qsizetype i = 0; i < keys.size(); ++i)
            (written[std::size_t(i)] ? outcome.written : outcome.unchanged) << keys.at(i);
    } catch (const UnreadableValueError& error) {
        // Became unreadable since the load (a pull, another program).
        for (const std::string& key : error.keys()) {
            outcome.refused << QString::fromStdString(key);
            if (self)
                m_notLoaded.insert(QString::fromStdString(key));
        }
        outcome.notWritten = keys;
    } catch (const SaveRunError& error) {
        outcome.failedKey = QString::fromStdString(error.key());
        outcome.error = QString::fromUtf8(error.what());
        outcome.notWritten = keys;
    } catch (const std::exception& error) {
        outcome.failedKey = keys.front();
        outcome.error = QString::fromUtf8(error.what());
        outcome.notWritten = keys;
    }
    co_return outcome;
}

void MerchantLists::holdBack(const std::string& name, std::int64_t units)
{
    auto& held = m_heldBack[name];
    held += units;
    if (held == 0)
        m_heldBack.erase(name);
}

RecordSnapshot MerchantLists::snapshotToWrite(const QString& word)
{
    RecordSnapshot& previous = m_snapshots[word];
    previous = RecordSnapshot::take(*listOf(word), previous);
    if (word != QLatin1String("inventory") || m_heldBack.empty())
        return previous;
    // The next snapshot shares with the list as it is, not as it is written.
    std::vector<std::pair<std::size_t, Record>> adjustments;
    std::map<std::string, std::int64_t> pending = m_heldBack;
    for (std::size_t i = 0; i < inventory.size() && !pending.empty(); ++i) {
        const Record& record = inventory[i];
        if (!record.is_object())
            continue;
        const auto it = pending.find(textOf(record, "name"));
        if (it == pending.end())
            continue;
        Record adjusted = record;
        adjusted["sold"] = InventoryItem::wholeUnits(record, "sold") + it->second;
        adjustments.emplace_back(i, std::move(adjusted));
        pending.erase(it);  // only the first product of the name
    }
    return previous.with(std::move(adjustments));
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
    for (const auto& sale : sales)
        count += Audit::statusOf(sale) == Audit::kTrashed ? 1 : 0;
    for (const auto& item : inventory)
        count += Audit::statusOf(item) == Audit::kDeleted ? 1 : 0;
    return count;
}

QString MerchantLists::auditActorName(const AppState& state, const QString& language)
{
    const QString name = state.role() == UserRole::Employee ? state.currentUserName() : state.userEmail();
    if (name.isEmpty())
        return LedgioLocalizations::t(language, QStringLiteral("role_owner"));
    return name;
}

}  // namespace ledgio
