#pragma once

#include "core/service_outcome.h"
#include "core/turns.h"
#include "core/json.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace ledgio {

class LocalDb;
class PersonalEntryLists;

// The personal accounts as one load read them: the stored entries, the
// newest first, and the monthly budget.
struct PersonalBook
{
    RecordList entries;
    double budget = 0;
    // The stored entries are present but cannot be read: nothing is added
    // to them until they are repaired.
    bool entriesUnreadable = false;
};

// The one way to read and change the personal accounts of the store
// "personal": the entries under "transactions" and the budget under
// "budget". Older versions kept them in the main store as
// "personal_transactions" and "personal_budget"; the first load moves them
// over while the new keys are empty, and drops the older key once moved.
// Stored entries that cannot be read are never written over, and the older
// key then stays.
//
// Changes run one after another. New entries are written on top of the
// list as read afresh, so a pull that landed meanwhile is kept. Each answers
// with its outcome: done, or the failure that stopped it, and then nothing
// was written.
class PersonalEntriesService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kEntries[] = "transactions";
    static constexpr char kBudget[] = "budget";
    static constexpr char kOlderEntries[] = "personal_transactions";
    static constexpr char kOlderBudget[] = "personal_budget";

    static PersonalEntriesService& instance();
    PersonalEntriesService(LocalDb& store, LocalDb& mainStore, QObject* parent = nullptr);
    ~PersonalEntriesService() override;

    // The book, once the older version's entries and budget are moved over.
    QCoro::Task<ServiceOutcome<PersonalBook>> load();
    // Puts the entries (the newest first) at the head of the list and
    // writes the list in one transaction.
    QCoro::Task<ServiceOutcome<>> addEntries(RecordList entries);
    // Writes the budget; a number that is not finite is written as 0.
    QCoro::Task<ServiceOutcome<>> setBudget(double budget);

Q_SIGNALS:
    // A pull or a restore wrote the entries or the budget.
    void changedElsewhere();

private:
    struct Read
    {
        RecordList stored;
        bool unreadable = false;
        double budget = 0;
    };

    // The lists as stored; a store error comes back as its failure.
    QCoro::Task<ServiceOutcome<Read>> read();
    // The rest of read(): moves an older version's entries and budget over.
    QCoro::Task<ServiceOutcome<Read>> readMoving();

    LocalDb& m_store;
    LocalDb& m_mainStore;
    std::unique_ptr<PersonalEntryLists> m_lists;
    Turns m_turns;  // its changes, one after another
};

}  // namespace ledgio
