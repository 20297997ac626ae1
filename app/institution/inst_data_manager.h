#pragma once

#include "core/json.h"
#include "core/record_lists.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

namespace ledgio {

// The institution's values in the "institution" store: five lists and the
// header "org_info". The lists are read and written through a RecordLists
// over its table. Employees and expenses that older versions kept in the
// main store ("inst_employees", "inst_expenses") are read from there while
// the institution's own key is absent or holds an empty list, and moved
// over by the first load that reads them; a list that cannot be read is
// never overwritten and takes nothing from the older key.
class InstitutionDataManager
{
public:
    static constexpr char kEmployees[] = "employees";
    static constexpr char kExpenses[] = "expenses";
    static constexpr char kContracts[] = "contracts";
    static constexpr char kBanks[] = "banks";
    static constexpr char kAssets[] = "assets";
    static constexpr char kOrgInfo[] = "org_info";
    static constexpr char kLegacyEmployees[] = "inst_employees";
    static constexpr char kLegacyExpenses[] = "inst_expenses";

    // The five list words in their save order; each is its own store key.
    static const QStringList& listWords();
    // The table of the five lists.
    static std::vector<RecordLists::Entry> table();
    // The header's entry: one map.
    static RecordLists::Entry orgInfoEntry();
    // A holder of every institution list, for the screens that edit them.
    static RecordLists* makeLists(QObject* parent = nullptr);

    // One list as stored, for the alerts; empty when absent or unreadable.
    static QCoro::Task<RecordList> loadEmployees();
    static QCoro::Task<RecordList> loadContracts();
    static QCoro::Task<RecordList> loadBanks();

    // Reads one list through a holder of its entry alone, moving it from
    // its older key when it was read from there.
    static QCoro::Task<RecordList> load(QString word);
};

}  // namespace ledgio
