/*
 * Reads and changes the book of debts, payments and persons, held in memory as stored records.
 * Each operation takes a turn from m_turns, brings the lists up to date through ready, edits them
 * in memory and writes the touched ones through save. Lists that cannot be read show as empty, so
 * a change checks for them before it edits. m_generation rises whenever the lists may differ,
 * which tells load whether the snapshot it last handed out still fits; m_storeChangesSeen tells
 * whether the store has moved on since the lists were read.
 */
#include "personal/debts_service.h"

#include "core/audit.h"
#include "core/local_db.h"
#include "core/record_fields.h"
#include "core/record_lists.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace ledgio {

namespace {

// The order matters: load passes the lists to the DebtsData constructor by position, as debts,
// payments and persons.
constexpr const char* kKeys[] = {DebtsService::kDebts, DebtsService::kPayments, DebtsService::kPersons};

// A missing, null or empty text id counts as lacking. An id of another kind, such as a number, is
// kept as it is.
bool lacksId(const Json& record)
{
    const auto it = record.find("id");
    return it == record.end() || it->is_null() || (it->is_string() && it->str().empty());
}

// Whether every record of a list is one its book can keep.
template <typename T>
bool everyReadable(const RecordList& records)
{
    // An empty list passes, so a book with no records is readable.
    return std::all_of(records.begin(), records.end(), [](const Record& record) { return T::readable(record); });
}

bool everyReadable(const QString& word, const RecordList& records)
{
    if (word == QLatin1String(DebtsService::kDebts))
        return everyReadable<Debt>(records);
    if (word == QLatin1String(DebtsService::kPayments))
        return everyReadable<DebtPayment>(records);
    // Any other word is taken for persons, so a fourth list would need its own branch here.
    return everyReadable<Person>(records);
}

std::string trimmedName(const QString& name)
{
    return name.trimmed().toStdString();
}

QString wordOf(const std::string& key)
{
    return QString::fromStdString(key);
}

}  // namespace

// The three lists of the book, kept as stored: the book's one copy.
class DebtBookLists : public RecordLists
{
public:
    explicit DebtBookLists(LocalDb& store)
        : RecordLists(store,
                      {{QString::fromLatin1(DebtsService::kDebts), QString::fromLatin1(DebtsService::kDebts),
                        Kind::List, {}, {}, false},
                       {QString::fromLatin1(DebtsService::kPayments), QString::fromLatin1(DebtsService::kPayments),
                        Kind::List, {}, {}, false},
                       {QString::fromLatin1(DebtsService::kPersons), QString::fromLatin1(DebtsService::kPersons),
                        Kind::List, {}, {}, false}})
    {
        // The awaited load gives no result that ready looks at; the failure reaches it through
        // this field instead.
        connect(this, &RecordLists::loadFailed, this, [this](const QString& error) { lastLoadError = error; });
    }

    // Gives the records of a list that lack an id a new one; whether any did.
    bool giveIds(const QString& word)
    {
        // Nothing is edited while a load is under way or when the list cannot be had for editing;
        // both answer false, so the caller does not write the key back.
        RecordList* list = loading() ? nullptr : listToEdit(word);
        if (!list)
            return false;
        bool gave = false;
        for (Record& record : *list) {
            if (lacksId(record)) {
                record["id"] = Audit::newId();
                gave = true;
            }
        }
        return gave;
    }

    // Empty when the last load went well: ready clears it before each load and tests it
    // afterwards.
    QString lastLoadError;
    // Lists holding a record their book cannot keep, as last read.
    QSet<QString> badRecords;

protected:
    // Works in two steps. The first scans the lists and only collects its findings; the function
    // it returns applies them to badRecords later, so the scan itself never touches this object.
    ReadWork workOnRead() const override
    {
        // Every record is looked at once, off the interface thread, as the lists are read.
        return [](const std::function<const RecordList*(const QString&)>& readList) {
            auto bad = std::make_shared<QSet<QString>>();
            QStringList read;
            for (const char* key : kKeys) {
                const QString word = QString::fromLatin1(key);
                // A list that was not read in this round is left out of `read`, so its earlier
                // mark stands instead of being cleared.
                if (const RecordList* list = readList(word)) {
                    read << word;
                    if (!everyReadable(word, *list))
                        bad->insert(word);
                }
            }
            return std::function<void(RecordLists&)>([bad, read](RecordLists& lists) {
                // The cast holds because this work is handed out by DebtBookLists itself, for its
                // own lists.
                auto& book = static_cast<DebtBookLists&>(lists);
                for (const QString& word : read) {
                    if (bad->contains(word))
                        book.badRecords.insert(word);
                    else
                        book.badRecords.remove(word);
                }
            });
        };
    }
};

DebtsService& DebtsService::instance()
{
    // Created on first use and never deleted, so its destructor does not run at exit and
    // references to it stay valid until the process ends.
    static DebtsService* service = new DebtsService(LocalDb::named(LocalDb::kPersonalStore));
    return *service;
}

DebtsService::DebtsService(LocalDb& store, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_lists(std::make_unique<DebtBookLists>(store))
{
    // Lists read again, from this service or after a pull, make a new book.
    const auto replaced = [this] { ++m_generation; };
    // A failed load counts as a replacement too, so a snapshot made before it is not handed out as
    // current.
    connect(m_lists.get(), &RecordLists::loaded, this, replaced);
    connect(m_lists.get(), &RecordLists::loadFailed, this, replaced);
    // What a pull or a restore writes to the book is heard from its lists.
    const auto elsewhere = [this] { Q_EMIT changedElsewhere(); };
    connect(m_lists.get(), &RecordLists::changedElsewhere, this, elsewhere);
    connect(m_lists.get(), &RecordLists::replacedElsewhere, this, elsewhere);
}

// Defined here, where DebtBookLists is a complete type, because the unique_ptr that owns it must
// be able to delete it.
DebtsService::~DebtsService() = default;

// Whether the lists can be used without reading the store again: a read has succeeded, the store's
// change count is the one noted then or after a write made here, no load is running and no key is
// marked outdated.
bool DebtsService::listsCurrent() const
{
    return m_listsRead && m_store.changeCount() == m_storeChangesSeen && !m_lists->loading()
           && m_lists->outdatedKeys().isEmpty();
}

// A list is unreadable either as a whole, as RecordLists reports it, or because one of its records
// failed the scan in workOnRead. One bad record is enough to close the whole list to changes.
bool DebtsService::unreadable(const std::string& key) const
{
    const QString word = wordOf(key);
    return m_lists->unreadableKeys().contains(word) || m_lists->badRecords.contains(word);
}

// An unreadable list is presented as empty, so an empty answer does not prove that nothing is
// stored. Code that would write or delete on the strength of it must ask unreadable or refusedFor
// first. The static list keeps the returned reference valid.
const RecordList& DebtsService::recordsOf(const std::string& key) const
{
    static const RecordList none;
    return unreadable(key) ? none : m_lists->list(wordOf(key));
}

// Names every unreadable list among `keys` in `detail`, joined by commas. When none is refused,
// `detail` is left as it was.
std::optional<ServiceFailure> DebtsService::refusedFor(const std::vector<std::string>& keys, QString& detail) const
{
    QStringList refused;
    for (const std::string& key : keys) {
        if (unreadable(key))
            refused << wordOf(key);
    }
    if (refused.isEmpty())
        return std::nullopt;
    detail = refused.join(QStringLiteral(", "));
    return ServiceFailure::Unreadable;
}

// Makes the lists current and gives ids to records of the lists in `keys` that lack one. The
// caller must already hold the turn, as neither this nor save takes it. Unreadable lists are no
// failure here: only a load that fails is, and each caller decides which lists it cannot do
// without.
QCoro::Task<ServiceOutcome<>> DebtsService::ready(std::vector<std::string> keys)
{
    // There are at most two passes. The second only reads again if the id write left the lists out
    // of date, and then stops, so a write that keeps failing cannot loop.
    for (int pass = 0;; ++pass) {
        // The store is read again only when it changed since the lists were
        // read or written here: a pull, a restore, or a write from elsewhere
        // (a pull may also land while the ids below are written).
        if (!listsCurrent()) {
            // Taken before the load: if the store changes while it is being read, the count noted
            // here is already behind and the next call reads again. Taken afterwards, such a
            // change would go unnoticed.
            const std::uint64_t changes = m_store.changeCount();
            m_lists->lastLoadError.clear();
            co_await m_lists->load();
            if (!m_lists->lastLoadError.isEmpty()) {
                m_listsRead = false;
                co_return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, m_lists->lastLoadError);
            }
            m_listsRead = true;
            m_storeChangesSeen = changes;
        }
        if (pass > 0)
            break;
        // A record stored without an id is given one, and its key written
        // back once, so that later changes find it; should the write fail,
        // the next read gives new ones.
        std::vector<std::string> given;
        for (const std::string& key : keys) {
            if (!unreadable(key) && m_lists->giveIds(wordOf(key)))
                given.push_back(key);
        }
        if (given.empty())
            break;
        // The ids changed records in memory, so a snapshot made before them no longer matches.
        ++m_generation;
        co_await save(given);
    }
    co_return ServiceOutcome<>::done();
}

// Writes the named lists as they stand in memory. The generation rises whether or not the write
// succeeds, since the edits were made before this call.
QCoro::Task<ServiceOutcome<>> DebtsService::save(std::vector<std::string> keys)
{
    QStringList words;
    for (const std::string& key : keys)
        words << wordOf(key);
    // Asked before the write, because the write itself is expected to move the store's count. Only
    // if the lists were current is the new count accepted as seen; otherwise a change from
    // elsewhere would be taken for this one and never read.
    const bool current = listsCurrent();
    const ServiceOutcome<> outcome = outcomeOfSave(co_await m_lists->save(words));
    ++m_generation;
    if (!outcome.ok()) {
        // The lists hold what was not written: the next read takes the store's.
        m_listsRead = false;
        co_return outcome;
    }
    if (current)
        m_storeChangesSeen = m_store.changeCount();
    co_return outcome;
}

// Hands out the shared snapshot, building one only when the last is gone or outdated. An
// unreadable list does not fail the load: it appears in the snapshot as empty.
QCoro::Task<ServiceOutcome<DebtsData>> DebtsService::load()
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<DebtsData>::failedAs(read);
    // The snapshot handed out last is handed out again while it lives and
    // the lists are as they stood: every page shares one book.
    if (m_bookGeneration == m_generation) {
        if (std::optional<DebtsData> kept = m_book.lock())
            co_return ServiceOutcome<DebtsData>::done(std::move(*kept));
    }
    // The snapshot shares the records the lists hold (a counter each), and
    // works out its figures off the interface thread.
    const std::uint64_t generation = m_generation;
    auto lists = std::make_shared<std::array<RecordList, 3>>();
    for (std::size_t k = 0; k < 3; ++k)
        (*lists)[k] = sharedCopy(recordsOf(kKeys[k]));
    // The task owns the array through the shared pointer and moves the lists out of it, so it
    // never reaches into m_lists from the other thread.
    const std::shared_ptr<DebtsData> made = co_await QtConcurrent::run([lists]() {
        return std::make_shared<DebtsData>(std::move((*lists)[0]), std::move((*lists)[1]), std::move((*lists)[2]));
    });
    // Taken out of what the future keeps, so that the book goes with the last page that shows it.
    DebtsData data = std::move(*made);
    // Held weakly, so the service does not keep the book in memory once no page uses it.
    m_book = DebtsData::Weak(data);
    m_bookGeneration = generation;
    co_return ServiceOutcome<DebtsData>::done(std::move(data));
}

QCoro::Task<ServiceOutcome<std::vector<Person>>> DebtsService::allPersons()
{
    // The persons alone: no debt or payment is decoded or written.
    Turns::Turn turn = co_await m_turns.take();
    // Only the persons are named, so only they can be given ids and written back here.
    const ServiceOutcome<> read = co_await ready({kPersons});
    if (!read.ok())
        co_return ServiceOutcome<std::vector<Person>>::failedAs(read);
    const RecordList& records = recordsOf(kPersons);
    std::vector<Person> persons;
    persons.reserve(records.size());
    for (const Record& record : records)
        persons.push_back(Person::fromMap(record));
    co_return ServiceOutcome<std::vector<Person>>::done(std::move(persons));
}

// Builds the record without storing it; the caller inserts and saves it. An empty note or
// attachment path is left unset, so that "none" has a single form, and both time stamps start out
// equal.
Debt DebtsService::newDebt(std::string type, std::string personId, double amount, DateTime borrowOrLendDate,
                          DateTime dueDate, std::string reminderOffset, std::optional<std::string> note,
                          std::optional<std::string> attachmentPath)
{
    Debt debt;
    debt.id = Audit::newId();
    debt.type = std::move(type);
    debt.personId = std::move(personId);
    debt.amount = amount;
    debt.borrowOrLendDate = borrowOrLendDate.toLocal();
    debt.dueDate = dueDate.toLocal();
    debt.reminderOffset = std::move(reminderOffset);
    if (note && !note->empty())
        debt.note = std::move(note);
    if (attachmentPath && !attachmentPath->empty())
        debt.attachmentPath = std::move(attachmentPath);
    debt.status = "active";
    debt.createdAt = Clock::now();
    debt.updatedAt = debt.createdAt;
    return debt;
}

// Looks by id first. An id that matches nobody falls through to the name instead of failing. Names
// are compared trimmed and in lower case, so " Anna " finds "anna", and the first match in stored
// order wins.
std::optional<Person> DebtsService::findPerson(const QString& name, const std::optional<std::string>& personId) const
{
    const RecordList& persons = recordsOf(kPersons);
    if (personId) {
        for (const Record& person : persons) {
            if (memberReads(person, "id", *personId))
                return Person::fromMap(person);
        }
    }
    const QString wanted = name.trimmed().toLower();
    for (const Record& record : persons) {
        Person person = Person::fromMap(record);
        if (QString::fromStdString(person.name).trimmed().toLower() == wanted)
            return person;
    }
    return std::nullopt;
}

// Returns the matching person, or adds one. Nothing is written when a match is found. The
// arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<ServiceOutcome<Person>> DebtsService::ensurePerson(QString name, std::optional<std::string> personId)
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<Person>::failedAs(read);
    if (std::optional<Person> found = findPerson(name, personId))
        co_return ServiceOutcome<Person>::done(std::move(*found));
    QString detail;
    // With an unreadable list findPerson finds nobody, so without this check a new person would be
    // inserted into a list that could not be read.
    if (const auto refused = refusedFor({kPersons}, detail))
        co_return ServiceOutcome<Person>::failed(*refused, {}, detail);
    Person person{Audit::newId(), trimmedName(name)};
    m_lists->insert(wordOf(kPersons), person.toMap());
    const ServiceOutcome<> written = co_await save({kPersons});
    if (!written.ok())
        co_return ServiceOutcome<Person>::failedAs(written);
    co_return ServiceOutcome<Person>::done(std::move(person));
}

// Adds the debt and, if no person matches, the person as well, with both lists written by one
// save. The keys are gathered first so that a refusal comes before anything is edited in memory.
QCoro::Task<ServiceOutcome<Debt>> DebtsService::addDebtFor(NewDebt wanted)
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<Debt>::failedAs(read);
    std::vector<std::string> keys;
    std::optional<Person> person = findPerson(wanted.name, wanted.personId);
    if (!person) {
        person = Person{Audit::newId(), trimmedName(wanted.name)};
        keys.push_back(kPersons);
    }
    keys.push_back(kDebts);
    QString detail;
    if (const auto refused = refusedFor(keys, detail))
        co_return ServiceOutcome<Debt>::failed(*refused, {}, detail);
    Debt debt = newDebt(std::move(wanted.type), person->id, wanted.amount, wanted.borrowOrLendDate, wanted.dueDate,
                        std::move(wanted.reminderOffset), std::move(wanted.note), std::move(wanted.attachmentPath));
    // The persons key is at the front only when a new person was made above.
    if (keys.front() == kPersons)
        m_lists->insert(wordOf(kPersons), person->toMap());
    m_lists->insert(wordOf(kDebts), debt.toMap());
    const ServiceOutcome<> written = co_await save(keys);
    if (!written.ok())
        co_return ServiceOutcome<Debt>::failedAs(written);
    co_return ServiceOutcome<Debt>::done(std::move(debt));
}

// Stores the payment alone: the debt is neither looked up nor changed, so paying the full amount
// does not set its status to done.
QCoro::Task<ServiceOutcome<DebtPayment>> DebtsService::addPayment(std::string debtId, double amount,
                                                                  DateTime paymentDate,
                                                                  std::optional<std::string> attachmentPath)
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<DebtPayment>::failedAs(read);
    QString detail;
    if (const auto refused = refusedFor({kPayments}, detail))
        co_return ServiceOutcome<DebtPayment>::failed(*refused, {}, detail);
    DebtPayment payment;
    payment.id = Audit::newId();
    payment.debtId = std::move(debtId);
    payment.amount = amount;
    payment.paymentDate = paymentDate.toLocal();
    if (attachmentPath && !attachmentPath->empty())
        payment.attachmentPath = std::move(attachmentPath);
    payment.createdAt = Clock::now();
    m_lists->insert(wordOf(kPayments), payment.toMap());
    const ServiceOutcome<> written = co_await save({kPayments});
    if (!written.ok())
        co_return ServiceOutcome<DebtPayment>::failedAs(written);
    co_return ServiceOutcome<DebtPayment>::done(std::move(payment));
}

namespace {

// Whether a change was made, or why it was not.
ServiceOutcome<bool> changed(const ServiceOutcome<>& written)
{
    return written.ok() ? ServiceOutcome<bool>::done(true) : ServiceOutcome<bool>::failedAs(written);
}

ServiceOutcome<bool> refusedAs(const char* key)
{
    return ServiceOutcome<bool>::failed(ServiceFailure::Unreadable, {}, QString::fromLatin1(key));
}

// The ids of the records of a list that pass `test`.
std::vector<std::string> idsWhere(const RecordList& records, const std::function<bool(const Record&)>& test)
{
    // Callers remove from the same lists afterwards, so the ids are copied out first instead of
    // removing while the records are walked.
    std::vector<std::string> ids;
    for (const Record& record : records) {
        if (test(record))
            ids.push_back(textFormOf(record, "id"));
    }
    return ids;
}

}  // namespace

// The shared path for changing one debt. True means changed and written, false that no debt has
// the id, and a failure that the list was refused or the store failed. `change` must leave the id
// alone: replace is given only the record, with nothing else to tell which one it stands for.
QCoro::Task<ServiceOutcome<bool>> DebtsService::changeDebt(std::string id, std::function<void(Debt&)> change)
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<bool>::failedAs(read);
    if (unreadable(kDebts))
        co_return refusedAs(kDebts);
    const QString word = wordOf(kDebts);
    const std::optional<Record> found = m_lists->find(word, id);
    if (!found)
        co_return ServiceOutcome<bool>::done(false);
    Debt debt = Debt::fromMap(*found);
    change(debt);
    m_lists->replace(word, debt.toMap());
    co_return changed(co_await save({kDebts}));
}

QCoro::Task<ServiceOutcome<bool>> DebtsService::trashDebt(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.trashedAt = Clock::now();
        // One reading of the clock serves both fields, so they agree exactly.
        debt.updatedAt = *debt.trashedAt;
    });
}

// Clears only the trash mark. The status is untouched, so a debt that was done when trashed comes
// back as done.
QCoro::Task<ServiceOutcome<bool>> DebtsService::restoreDebt(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.trashedAt.reset();
        debt.updatedAt = Clock::stamp();
    });
}

// Adds no payment, so what was paid stays as recorded. Marking a done debt again moves its done
// date to now.
QCoro::Task<ServiceOutcome<bool>> DebtsService::markDone(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.status = "done";
        debt.doneDate = Clock::now();
        debt.updatedAt = *debt.doneDate;
    });
}

// Answers false, with nothing written, for an unknown id as well as for a blank name. Debts refer
// to a person by id, so they need no change after a renaming.
QCoro::Task<ServiceOutcome<bool>> DebtsService::updatePerson(std::string id, QString name)
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<bool>::failedAs(read);
    if (unreadable(kPersons))
        co_return refusedAs(kPersons);
    const QString word = wordOf(kPersons);
    const std::optional<Record> found = m_lists->find(word, id);
    if (!found)
        co_return ServiceOutcome<bool>::done(false);
    // A person keeps a name: a blank one changes nothing.
    if (name.trimmed().isEmpty())
        co_return ServiceOutcome<bool>::done(false);
    Person person = Person::fromMap(*found);
    person.name = trimmedName(name);
    m_lists->replace(word, person.toMap());
    co_return changed(co_await save({kPersons}));
}

// Deletes the debt and its payments outright, without the trash. Only the debts list must be
// readable: unreadable payments look empty here, so that list is neither edited nor written.
QCoro::Task<ServiceOutcome<>> DebtsService::removeDebt(std::string id)
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    QString detail;
    if (const auto refused = refusedFor({kDebts}, detail))
        co_return ServiceOutcome<>::failed(*refused, {}, detail);
    m_lists->remove(wordOf(kDebts), id);
    const std::vector<std::string> payments =
        idsWhere(recordsOf(kPayments), [&id](const Record& payment) { return memberReads(payment, "debtId", id); });
    for (const std::string& payment : payments)
        m_lists->remove(wordOf(kPayments), payment);
    std::vector<std::string> keys{kDebts};
    // The payments are written only if some were removed, which spares rewriting an unchanged
    // list.
    if (!payments.empty())
        keys.push_back(kPayments);
    co_return co_await save(keys);
}

// Removes every trashed debt together with its payments in a single save. With nothing in the
// trash it succeeds without writing, and an unreadable debts list looks the same, as recordsOf
// gives it as empty.
QCoro::Task<ServiceOutcome<>> DebtsService::emptyTrash()
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    const std::vector<std::string> trashed = idsWhere(recordsOf(kDebts), &Debt::trashedRecord);
    if (trashed.empty())
        co_return ServiceOutcome<>::done();
    // A set keeps the lookup short for each payment, and drops repeated ids before the removals.
    const std::set<std::string> gone(trashed.begin(), trashed.end());
    for (const std::string& debt : gone)
        m_lists->remove(wordOf(kDebts), debt);
    const std::vector<std::string> payments = idsWhere(recordsOf(kPayments), [&gone](const Record& payment) {
        return gone.count(textFormOf(payment, "debtId")) > 0;
    });
    for (const std::string& payment : payments)
        m_lists->remove(wordOf(kPayments), payment);
    std::vector<std::string> keys{kDebts};
    if (!payments.empty())
        keys.push_back(kPayments);
    co_return co_await save(keys);
}

// Answers false when a debt outside the trash still names the person, or when the id is unknown.
// Trashed debts do not hold a person back, so one restored later may name somebody who is gone.
QCoro::Task<ServiceOutcome<bool>> DebtsService::removePerson(std::string id)
{
    Turns::Turn turn = co_await m_turns.take();
    const ServiceOutcome<> read = co_await ready({kDebts, kPayments, kPersons});
    if (!read.ok())
        co_return ServiceOutcome<bool>::failedAs(read);
    // Read as it stands now: a debt with him may have arrived from another device.
    if (unreadable(kDebts))
        co_return refusedAs(kDebts);
    // Reached only with a readable list. An unreadable one would look empty, and a person with
    // debts would pass as having none.
    const RecordList& debts = recordsOf(kDebts);
    const bool hasDebts = std::any_of(debts.begin(), debts.end(), [&id](const Record& debt) {
        return memberReads(debt, "personId", id) && !Debt::trashedRecord(debt);
    });
    if (hasDebts)
        co_return ServiceOutcome<bool>::done(false);
    if (unreadable(kPersons))
        co_return refusedAs(kPersons);
    if (!m_lists->find(wordOf(kPersons), id))
        co_return ServiceOutcome<bool>::done(false);
    m_lists->remove(wordOf(kPersons), id);
    co_return changed(co_await save({kPersons}));
}

}  // namespace ledgio
