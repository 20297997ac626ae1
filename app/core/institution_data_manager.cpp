/*
 * Describes the institution's five lists as store entries and loads them one at a time, each
 * through a short-lived holder over the institution store. The loaders differ only in the key they
 * pass to the shared load, which picks the matching entry, reads it and saves it again when it
 * came from the older place. The holder made for editing is built from the same table, so both use
 * the same keys and fallbacks.
 */
#include "core/institution_data_manager.h"

#include "core/local_db.h"

#include <utility>

namespace ledgio {

std::vector<RecordLists::Entry> InstitutionDataManager::table()
{
    const QString mainStore = QString::fromLatin1(LocalDb::kMainStore);
    const auto entry = [](const char* key) {
        return RecordLists::Entry{QString::fromLatin1(key), QString::fromLatin1(key)};
    };
    RecordLists::Entry employees = entry(kEmployees);
    // Only employees and expenses have an older place to be read from: "employees", for one, falls
    // back to "inst_employees" in the main store.
    employees.olderKey = QString::fromLatin1(kLegacyEmployees);
    employees.olderStore = mainStore;
    RecordLists::Entry expenses = entry(kExpenses);
    expenses.olderKey = QString::fromLatin1(kLegacyExpenses);
    expenses.olderStore = mainStore;
    return {employees, expenses, entry(kContracts), entry(kBanks), entry(kAssets)};
}

RecordLists* InstitutionDataManager::makeLists(QObject* parent)
{
    return new RecordLists(LocalDb::named(LocalDb::kInstitutionStore), table(), parent);
}

QCoro::Task<RecordList> InstitutionDataManager::load(QString word)
{
    std::vector<RecordLists::Entry> entries;
    // Taken by reference so that the match can be moved out of the temporary table, which lives
    // until the loop ends.
    for (RecordLists::Entry& entry : table()) {
        if (entry.word == word)
            entries.push_back(std::move(entry));
    }
    RecordLists lists(LocalDb::named(LocalDb::kInstitutionStore), std::move(entries));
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

QCoro::Task<RecordList> InstitutionDataManager::loadExpenses()
{
    return load(QString::fromLatin1(kExpenses));
}

QCoro::Task<RecordList> InstitutionDataManager::loadContracts()
{
    return load(QString::fromLatin1(kContracts));
}

QCoro::Task<RecordList> InstitutionDataManager::loadBanks()
{
    return load(QString::fromLatin1(kBanks));
}

QCoro::Task<RecordList> InstitutionDataManager::loadAssets()
{
    return load(QString::fromLatin1(kAssets));
}

}  // namespace ledgio
