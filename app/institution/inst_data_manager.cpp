/*
 * Describes where the institution's lists are stored and loads single lists for callers that need
 * no lasting holder. table() is the one source of entries: makeLists() passes it on whole, and
 * load() picks out the entry for one word. Loading can also write, because a list found under its
 * older key is saved under the new one.
 */
#include "institution/inst_data_manager.h"

#include "core/local_db.h"

#include <utility>

namespace ledgio {

namespace {

LocalDb& institutionStore()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

// table() returns a fresh vector on each call, so moving entries out of it harms no shared state.
// An unknown word gives an empty result.
std::vector<RecordLists::Entry> entriesOf(const QString& word)
{
    std::vector<RecordLists::Entry> entries;
    for (RecordLists::Entry& entry : InstitutionDataManager::table()) {
        if (entry.word == word)
            entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

const QStringList& InstitutionDataManager::listWords()
{
    static const QStringList words = {QString::fromLatin1(kEmployees), QString::fromLatin1(kExpenses),
                                      QString::fromLatin1(kContracts), QString::fromLatin1(kBanks),
                                      QString::fromLatin1(kAssets)};
    return words;
}

// Keep the order in step with listWords(). Only employees and expenses have an older key, and
// olderWhenEmpty lets it be used even when the new key holds an empty list.
std::vector<RecordLists::Entry> InstitutionDataManager::table()
{
    const QString mainStore = QString::fromLatin1(LocalDb::kMainStore);
    const auto entry = [](const char* key) {
        return RecordLists::Entry{QString::fromLatin1(key), QString::fromLatin1(key)};
    };
    RecordLists::Entry employees = entry(kEmployees);
    employees.olderKey = QString::fromLatin1(kLegacyEmployees);
    employees.olderStore = mainStore;
    employees.olderWhenEmpty = true;
    RecordLists::Entry expenses = entry(kExpenses);
    expenses.olderKey = QString::fromLatin1(kLegacyExpenses);
    expenses.olderStore = mainStore;
    expenses.olderWhenEmpty = true;
    return {employees, expenses, entry(kContracts), entry(kBanks), entry(kAssets)};
}

// This entry is not part of table(), so neither makeLists() nor load() covers it.
RecordLists::Entry InstitutionDataManager::orgInfoEntry()
{
    RecordLists::Entry entry{QString::fromLatin1(kOrgInfo), QString::fromLatin1(kOrgInfo), RecordLists::Kind::Map};
    entry.giveIds = false;
    return entry;
}

// The parent owns the returned holder; without one, the caller must delete it.
RecordLists* InstitutionDataManager::makeLists(QObject* parent)
{
    return new RecordLists(institutionStore(), table(), parent);
}

// The holder lives in the coroutine until the save has finished. `word` is taken by value because
// it is used again after the awaits.
QCoro::Task<RecordList> InstitutionDataManager::load(QString word)
{
    RecordLists lists(institutionStore(), entriesOf(word));
    co_await lists.load();
    RecordList list = lists.list(word);
    // A list still read from the main store moves into the institution's
    // own key, which drops the older one; nothing moves while the
    // institution's own entry cannot be read.
    if (lists.readFromOlder(word))
        co_await lists.save({word});
    co_return list;
}

QCoro::Task<RecordList> InstitutionDataManager::loadEmployees()
{
    return load(QString::fromLatin1(kEmployees));
}

QCoro::Task<RecordList> InstitutionDataManager::loadContracts()
{
    return load(QString::fromLatin1(kContracts));
}

QCoro::Task<RecordList> InstitutionDataManager::loadBanks()
{
    return load(QString::fromLatin1(kBanks));
}

}  // namespace ledgio
