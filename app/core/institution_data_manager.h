#pragma once

#include "core/json.h"

#include <QCoroTask>

#include <string>

namespace ledgio {

// The institution's lists in the "institution" store. Lists that older
// versions kept in the main store are moved over on the first load that
// finds the institution's own key empty.
class InstitutionDataManager
{
public:
    static constexpr char kEmployees[] = "employees";
    static constexpr char kExpenses[] = "expenses";
    static constexpr char kContracts[] = "contracts";
    static constexpr char kBanks[] = "banks";
    static constexpr char kAssets[] = "assets";
    static constexpr char kLegacyEmployees[] = "inst_employees";
    static constexpr char kLegacyExpenses[] = "inst_expenses";

    static QCoro::Task<RecordList> loadEmployees();
    static QCoro::Task<RecordList> loadExpenses();
    static QCoro::Task<RecordList> loadContracts();
    static QCoro::Task<RecordList> loadBanks();
    static QCoro::Task<RecordList> loadAssets();

private:
    static QCoro::Task<RecordList> load(std::string key, std::string legacyKey = {});
};

}  // namespace ledgio
