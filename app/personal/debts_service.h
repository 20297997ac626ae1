#pragma once

#include "core/service_outcome.h"
#include "core/turns.h"
#include "personal/debts_data.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ledgio {

class LocalDb;
class DebtBookLists;

// The one way to read and change the debt book of the store "personal":
// "debts", "debt_payments" and "persons". The book is held once, as the
// records of the store's list holder; the snapshots handed out share those
// records and read a debt from its record when it is asked for, and the
// last snapshot handed out is shared by every page while the lists stay as
// they were. The store is read again whenever it changed since the lists
// were read or written here (a pull, a restore, a write from elsewhere).
// Every change works on the lists as they now stand, changes its records by
// id and writes what it changed in one store transaction; changes run one
// after another, in the order they were asked for, so two overlapping
// actions never lose a write.
//
// A key whose stored text is present but cannot be read (not JSON, not a
// list of objects, or a record whose amount is not a number or whose note
// or attachment is not a text) reads as empty, and every change to it is
// refused as Unreadable, so its text is kept for a repair. Every change
// answers with its outcome: done, or the failure that stopped it and left
// the store as it was.
//
// What a new debt holds; the person is found or made by name as
// ensurePerson does.
struct NewDebt
{
    QString name;
    std::optional<std::string> personId;
    std::string type;  // "owe" or "lend"
    double amount = 0;
    DateTime borrowOrLendDate;
    DateTime dueDate;
    std::string reminderOffset;
    std::optional<std::string> note;
    std::optional<std::string> attachmentPath;
};

class DebtsService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kDebts[] = "debts";
    static constexpr char kPayments[] = "debt_payments";
    static constexpr char kPersons[] = "persons";

    // The service of the store "personal", made on first use.
    static DebtsService& instance();
    explicit DebtsService(LocalDb& store, QObject* parent = nullptr);
    ~DebtsService() override;

    // The three lists together, or StoreFailed when the store cannot be
    // read. A record stored without an id is given one, and its key written
    // back once, so that later changes find it.
    QCoro::Task<ServiceOutcome<DebtsData>> load();
    // The persons alone, for a picker: no debt is read whole, and only the
    // persons are given the ids they lack.
    QCoro::Task<ServiceOutcome<std::vector<Person>>> allPersons();

    // The person with `personId`, else the first whose trimmed name matches
    // the trimmed name in any letter case, else a new person with the
    // trimmed name; only a new person is written.
    QCoro::Task<ServiceOutcome<Person>> ensurePerson(QString name, std::optional<std::string> personId);
    // A debt with the person found or made as ensurePerson does, the new
    // person and the debt written together or not at all.
    QCoro::Task<ServiceOutcome<Debt>> addDebtFor(NewDebt debt);
    QCoro::Task<ServiceOutcome<DebtPayment>> addPayment(std::string debtId, double amount, DateTime paymentDate,
                                                        std::optional<std::string> attachmentPath);

    // Each is done with whether a debt with that id was found and changed;
    // nothing is written when none was.
    QCoro::Task<ServiceOutcome<bool>> trashDebt(std::string id);
    QCoro::Task<ServiceOutcome<bool>> restoreDebt(std::string id);
    QCoro::Task<ServiceOutcome<bool>> markDone(std::string id);
    // The trimmed name; a blank name changes nothing.
    QCoro::Task<ServiceOutcome<bool>> updatePerson(std::string id, QString name);

    // Removes the debt and its payments for good, together.
    QCoro::Task<ServiceOutcome<>> removeDebt(std::string id);
    // Removes every trashed debt and their payments, together; nothing is
    // written when the trash is empty.
    QCoro::Task<ServiceOutcome<>> emptyTrash();
    // Removes the person record alone, and only while none of his debts is
    // outside the trash (his trashed debts stay); done with whether he was
    // removed.
    QCoro::Task<ServiceOutcome<bool>> removePerson(std::string id);

Q_SIGNALS:
    // A pull or a restore wrote the book: open screens read it again.
    void changedElsewhere();

private:
    // The lists as the store holds them, read again when it changed since
    // they were read or written here; the records of the keys named are
    // given the ids they lack, and keep them. Fails when the store does.
    QCoro::Task<ServiceOutcome<>> ready(std::vector<std::string> keys);
    // Whether a key's stored text, or one of its records, cannot be read.
    bool unreadable(const std::string& key) const;
    // The records of a key as they stand; none while it is unreadable.
    const RecordList& recordsOf(const std::string& key) const;
    // Refused as Unreadable when one of the keys is.
    std::optional<ServiceFailure> refusedFor(const std::vector<std::string>& keys, QString& detail) const;
    // Writes the lists of the keys in one transaction, or nothing when refused or failed.
    QCoro::Task<ServiceOutcome<>> save(std::vector<std::string> keys);
    std::optional<Person> findPerson(const QString& name, const std::optional<std::string>& personId) const;
    static Debt newDebt(std::string type, std::string personId, double amount, DateTime borrowOrLendDate,
                        DateTime dueDate, std::string reminderOffset, std::optional<std::string> note,
                        std::optional<std::string> attachmentPath);
    QCoro::Task<ServiceOutcome<bool>> changeDebt(std::string id, std::function<void(Debt&)> change);

    // Whether the lists hold what the store holds: read or written by this
    // service since the store last changed, and not written by a pull since.
    bool listsCurrent() const;

    LocalDb& m_store;
    std::unique_ptr<DebtBookLists> m_lists;
    bool m_listsRead = false;
    std::uint64_t m_storeChangesSeen = 0;
    // Counted up whenever the lists change: read, written or given ids.
    std::uint64_t m_generation = 1;
    // The last snapshot handed out, and the generation of the lists it was made from.
    DebtsData::Weak m_book;
    std::uint64_t m_bookGeneration = 0;
    Turns m_turns;  // its changes, one after another
};

}  // namespace ledgio
