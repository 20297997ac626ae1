#include "personal/debts_service.h"

#include "core/audit.h"
#include "core/local_db.h"
#include "core/record_lists.h"
#include "core/store_events.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <stdexcept>

namespace ledgio {

// The three lists of the book, kept as stored; the service replaces a
// list whole before it saves it.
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
        connect(this, &RecordLists::loadFailed, this, [this](const QString& error) { lastLoadError = error; });
    }

    void setList(const std::string& key, RecordList list)
    {
        if (RecordList* held = listToEdit(QString::fromStdString(key)))
            *held = std::move(list);
    }

    QString lastLoadError;
};

struct DebtsService::Read
{
    std::vector<Debt> debts;
    std::vector<DebtPayment> payments;
    std::vector<Person> persons;
    std::set<std::string> unreadable;  // keys that read as empty and must not be written
    std::set<std::string> givenIds;    // keys holding a record that was read without an id
};

namespace {

bool lacksId(const Json& record)
{
    const auto it = record.find("id");
    return it == record.end() || it->is_null() || (it->is_string() && it->str().empty());
}

// The records of a key, or nothing when one of them cannot be read.
template <typename T>
std::optional<std::vector<T>> readRecords(const RecordList& stored, bool& givenIds)
{
    std::vector<T> records;
    records.reserve(stored.size());
    for (const Record& record : stored) {
        if (!T::readable(record))
            return std::nullopt;
        givenIds = givenIds || lacksId(record);
        records.push_back(T::fromMap(record));
    }
    return records;
}

// A copy of `list` whose records share their nodes with it.
RecordList sharedCopy(const RecordList& list)
{
    RecordList copy;
    copy.reserve(list.size());
    for (const Record& record : list)
        copy.push_back(record.share());
    return copy;
}

template <typename T>
RecordList toMaps(const std::vector<T>& records)
{
    RecordList maps;
    maps.reserve(records.size());
    for (const T& record : records)
        maps.push_back(record.toMap());
    return maps;
}

std::string trimmedName(const QString& name)
{
    return name.trimmed().toStdString();
}

}  // namespace

DebtsService& DebtsService::instance()
{
    static DebtsService* service = new DebtsService(LocalDb::named(LocalDb::kPersonalStore));
    return *service;
}

DebtsService::DebtsService(LocalDb& store, QObject* parent)
    : QObject(parent),
      m_lists(std::make_unique<DebtBookLists>(store))
{
    const QString storeName = QString::fromStdString(store.name());
    connect(&StoreEvents::instance(), &StoreEvents::serverWrote, this,
            [this, storeName](const QString& dbName, const QString& key) {
                if (dbName == storeName
                    && (key == QLatin1String(kDebts) || key == QLatin1String(kPayments) || key == QLatin1String(kPersons)))
                    Q_EMIT changedElsewhere();
            });
    connect(&StoreEvents::instance(), &StoreEvents::storeReplaced, this, [this, storeName](const QString& dbName) {
        if (dbName == storeName)
            Q_EMIT changedElsewhere();
    });
}

DebtsService::~DebtsService() = default;

QCoro::Task<DebtsService::Read> DebtsService::read()
{
    m_lists->lastLoadError.clear();
    co_await m_lists->load();
    if (!m_lists->lastLoadError.isEmpty())
        throw std::runtime_error(m_lists->lastLoadError.toStdString());
    // Thousands of records become debts off the interface thread, from
    // copies that share the records the lists hold: a pull that replaces
    // the lists meanwhile changes nothing here.
    std::array<std::optional<RecordList>, 3> taken;
    const char* const keys[] = {kDebts, kPayments, kPersons};
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const QString word = QString::fromLatin1(keys[i]);
        if (!m_lists->unreadableKeys().contains(word))
            taken[i] = sharedCopy(m_lists->list(word));
    }
    // Handed back behind a pointer: awaiting a future copies its result.
    const std::shared_ptr<Read> made = co_await QtConcurrent::run([taken = std::move(taken)]() {
        auto shared = std::make_shared<Read>();
        Read& read = *shared;
        const auto readKey = [&read](const char* key, const std::optional<RecordList>& list, auto& into) {
            using Records = std::decay_t<decltype(into)>;
            bool givenIds = false;
            std::optional<Records> records;
            if (list)
                records = readRecords<typename Records::value_type>(*list, givenIds);
            if (!records) {
                read.unreadable.insert(key);
                return;
            }
            into = std::move(*records);
            if (givenIds)
                read.givenIds.insert(key);
        };
        readKey(kDebts, taken[0], read.debts);
        readKey(kPayments, taken[1], read.payments);
        readKey(kPersons, taken[2], read.persons);
        return shared;
    });
    co_return std::move(*made);
}

QCoro::Task<> DebtsService::write(const Read& read, std::vector<std::string> keys)
{
    std::vector<std::string> refused;
    for (const std::string& key : keys) {
        if (read.unreadable.count(key))
            refused.push_back(key);
    }
    if (!refused.empty())
        throw UnreadableValueError(refused);
    // The records are written into maps off the interface thread; the
    // caller's turn keeps `read` as it is until they are back.
    const std::shared_ptr<std::vector<RecordList>> maps = co_await QtConcurrent::run([&read, &keys]() {
        auto shared = std::make_shared<std::vector<RecordList>>();
        std::vector<RecordList>& made = *shared;
        for (const std::string& key : keys) {
            if (key == kDebts)
                made.push_back(toMaps(read.debts));
            else if (key == kPayments)
                made.push_back(toMaps(read.payments));
            else
                made.push_back(toMaps(read.persons));
        }
        return shared;
    });
    QStringList words;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        m_lists->setList(keys[i], std::move((*maps)[i]));
        words << QString::fromStdString(keys[i]);
    }
    const ListsSaveOutcome outcome = co_await m_lists->save(words);
    if (!outcome.refused.isEmpty()) {
        std::vector<std::string> names;
        for (const QString& key : outcome.refused)
            names.push_back(key.toStdString());
        throw UnreadableValueError(names);
    }
    if (!outcome.outdated.isEmpty()) {
        std::vector<std::string> names;
        for (const QString& key : outcome.outdated)
            names.push_back(key.toStdString());
        throw OutdatedValueError(names);
    }
    if (!outcome.failedKey.isEmpty())
        throw SaveRunError(outcome.failedKey.toStdString(), outcome.error.toStdString());
}

QCoro::Task<DebtsData> DebtsService::load()
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    if (!book.givenIds.empty()) {
        // The ids just given are kept, so that a change by id finds its
        // record; should the write fail, the next load gives new ones.
        try {
            co_await write(book, std::vector<std::string>(book.givenIds.begin(), book.givenIds.end()));
        } catch (const std::exception&) {
        }
    }
    co_return DebtsData(std::move(book.debts), std::move(book.payments), std::move(book.persons));
}

QCoro::Task<std::vector<Debt>> DebtsService::allDebts()
{
    const DebtsData data = co_await load();
    co_return data.debts();
}

QCoro::Task<std::vector<DebtPayment>> DebtsService::allPayments()
{
    const DebtsData data = co_await load();
    co_return data.payments();
}

QCoro::Task<std::vector<Person>> DebtsService::allPersons()
{
    const DebtsData data = co_await load();
    co_return data.persons();
}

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

QCoro::Task<Debt> DebtsService::addDebt(std::string type, std::string personId, double amount,
                                        DateTime borrowOrLendDate, DateTime dueDate, std::string reminderOffset,
                                        std::optional<std::string> note, std::optional<std::string> attachmentPath)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    Debt debt = newDebt(std::move(type), std::move(personId), amount, borrowOrLendDate, dueDate,
                        std::move(reminderOffset), std::move(note), std::move(attachmentPath));
    book.debts.push_back(debt);
    co_await write(book, {kDebts});
    co_return debt;
}

const Person* DebtsService::findPerson(const Read& read, const QString& name,
                                       const std::optional<std::string>& personId)
{
    if (personId) {
        for (const Person& person : read.persons) {
            if (person.id == *personId)
                return &person;
        }
    }
    const QString wanted = name.trimmed().toLower();
    for (const Person& person : read.persons) {
        if (QString::fromStdString(person.name).trimmed().toLower() == wanted)
            return &person;
    }
    return nullptr;
}

QCoro::Task<Person> DebtsService::ensurePerson(QString name, std::optional<std::string> personId)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    if (const Person* found = findPerson(book, name, personId))
        co_return *found;
    Person person{Audit::newId(), trimmedName(name)};
    book.persons.push_back(person);
    co_await write(book, {kPersons});
    co_return person;
}

QCoro::Task<Debt> DebtsService::addDebtFor(QString name, std::optional<std::string> personId, std::string type,
                                           double amount, DateTime borrowOrLendDate, DateTime dueDate,
                                           std::string reminderOffset, std::optional<std::string> note,
                                           std::optional<std::string> attachmentPath)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    std::vector<std::string> keys;
    std::string person;
    if (const Person* found = findPerson(book, name, personId)) {
        person = found->id;
    } else {
        book.persons.push_back(Person{Audit::newId(), trimmedName(name)});
        person = book.persons.back().id;
        keys.push_back(kPersons);
    }
    Debt debt = newDebt(std::move(type), person, amount, borrowOrLendDate, dueDate, std::move(reminderOffset),
                        std::move(note), std::move(attachmentPath));
    book.debts.push_back(debt);
    keys.push_back(kDebts);
    co_await write(book, keys);
    co_return debt;
}

QCoro::Task<DebtPayment> DebtsService::addPayment(std::string debtId, double amount, DateTime paymentDate,
                                                  std::optional<std::string> attachmentPath)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    DebtPayment payment;
    payment.id = Audit::newId();
    payment.debtId = std::move(debtId);
    payment.amount = amount;
    payment.paymentDate = paymentDate.toLocal();
    if (attachmentPath && !attachmentPath->empty())
        payment.attachmentPath = std::move(attachmentPath);
    payment.createdAt = Clock::now();
    book.payments.push_back(payment);
    co_await write(book, {kPayments});
    co_return payment;
}

QCoro::Task<bool> DebtsService::changeDebt(std::string id, std::function<void(Debt&)> change)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    const auto it = std::find_if(book.debts.begin(), book.debts.end(), [&id](const Debt& debt) { return debt.id == id; });
    if (it == book.debts.end()) {
        if (book.unreadable.count(kDebts))
            throw UnreadableValueError(std::string(kDebts));
        co_return false;
    }
    change(*it);
    co_await write(book, {kDebts});
    co_return true;
}

QCoro::Task<bool> DebtsService::trashDebt(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.trashedAt = Clock::now();
        debt.updatedAt = *debt.trashedAt;
    });
}

QCoro::Task<bool> DebtsService::restoreDebt(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.trashedAt.reset();
        debt.updatedAt = Clock::now();
    });
}

QCoro::Task<bool> DebtsService::markDone(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.status = "done";
        debt.doneDate = Clock::now();
        debt.updatedAt = *debt.doneDate;
    });
}

QCoro::Task<bool> DebtsService::updatePerson(std::string id, QString name)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    const auto it =
        std::find_if(book.persons.begin(), book.persons.end(), [&id](const Person& person) { return person.id == id; });
    if (it == book.persons.end()) {
        if (book.unreadable.count(kPersons))
            throw UnreadableValueError(std::string(kPersons));
        co_return false;
    }
    // A person keeps a name: a blank one changes nothing.
    if (name.trimmed().isEmpty())
        co_return false;
    it->name = trimmedName(name);
    co_await write(book, {kPersons});
    co_return true;
}

QCoro::Task<> DebtsService::removeDebt(std::string id)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    std::erase_if(book.debts, [&id](const Debt& debt) { return debt.id == id; });
    const std::size_t payments =
        std::erase_if(book.payments, [&id](const DebtPayment& payment) { return payment.debtId == id; });
    std::vector<std::string> keys{kDebts};
    if (payments > 0)
        keys.push_back(kPayments);
    co_await write(book, keys);
}

QCoro::Task<> DebtsService::emptyTrash()
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    std::set<std::string> trashed;
    for (const Debt& debt : book.debts) {
        if (debt.isTrashed())
            trashed.insert(debt.id);
    }
    if (trashed.empty())
        co_return;
    std::erase_if(book.debts, [&trashed](const Debt& debt) { return trashed.count(debt.id) > 0; });
    const std::size_t payments = std::erase_if(
        book.payments, [&trashed](const DebtPayment& payment) { return trashed.count(payment.debtId) > 0; });
    std::vector<std::string> keys{kDebts};
    if (payments > 0)
        keys.push_back(kPayments);
    co_await write(book, keys);
}

QCoro::Task<bool> DebtsService::removePerson(std::string id)
{
    Turns::Turn turn = co_await m_turns.take();
    Read book = co_await read();
    // Read as it stands now: a debt with him may have arrived from another device.
    if (book.unreadable.count(kDebts))
        throw UnreadableValueError(std::string(kDebts));
    const bool hasDebts = std::any_of(book.debts.begin(), book.debts.end(), [&id](const Debt& debt) {
        return debt.personId == id && !debt.isTrashed();
    });
    if (hasDebts)
        co_return false;
    const std::size_t removed =
        std::erase_if(book.persons, [&id](const Person& person) { return person.id == id; });
    if (removed == 0) {
        if (book.unreadable.count(kPersons))
            throw UnreadableValueError(std::string(kPersons));
        co_return false;
    }
    co_await write(book, {kPersons});
    co_return true;
}

}  // namespace ledgio
