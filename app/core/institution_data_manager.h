#pragma once

#include "core/json.h"
#include "core/record_lists.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace ledgio {

// The institution's lists in the "institution" store, held by a RecordLists
// over its table. Lists that older versions kept in the main store are read
// from there while the institution's own key is absent, and moved over on
// the first load that reads them.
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

    // The institution table: its words are the store keys.
    static std::vector<RecordLists::Entry> table();
    // A holder of every institution list, for the screens that edit them.
    static RecordLists* makeLists(QObject* parent = nullptr);

    static QCoro::Task<RecordList> loadEmployees();
    static QCoro::Task<RecordList> loadExpenses();
    static QCoro::Task<RecordList> loadContracts();
    static QCoro::Task<RecordList> loadBanks();
    static QCoro::Task<RecordList> loadAssets();

private:
    // Reads one list through a holder of its entry alone.
    static QCoro::Task<RecordList> load(QString word);
};

}  // namespace ledgio
