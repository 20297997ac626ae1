#include "core/institution_data_manager.h"

#include "core/local_db.h"

namespace ledgio {

QCoro::Task<RecordList> InstitutionDataManager::load(std::string key, std::string legacyKey)
{
    LocalDb& store = LocalDb::named(LocalDb::kInstitutionStore);
    RecordList list = co_await store.loadList(key);
    if (!list.empty() || legacyKey.empty())
        co_return list;
    RecordList legacy = co_await LocalDb::instance().loadList(legacyKey);
    if (!legacy.empty()) {
        Json array = Json::array();
        for (const Record& record : legacy)
            array.push_back(record);
        bool moved = true;
        try {
            co_await store.saveList(key, std::move(array));
        } catch (const UnreadableValueError&) {
            // The institution's own entry holds something that is not a
            // list: it stays as it is, and so does the older list.
            moved = false;
        }
        if (moved)
            co_await LocalDb::instance().remove(legacyKey);
    }
    co_return legacy;
}

QCoro::Task<RecordList> InstitutionDataManager::loadEmployees()
{
    return load(kEmployees, kLegacyEmployees);
}

QCoro::Task<RecordList> InstitutionDataManager::loadExpenses()
{
    return load(kExpenses, kLegacyExpenses);
}

QCoro::Task<RecordList> InstitutionDataManager::loadContracts()
{
    return load(kContracts);
}

QCoro::Task<RecordList> InstitutionDataManager::loadBanks()
{
    return load(kBanks);
}

QCoro::Task<RecordList> InstitutionDataManager::loadAssets()
{
    return load(kAssets);
}

}  // namespace ledgio
