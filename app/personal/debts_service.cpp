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

QCoro::Task<ServiceOutcome<DebtsService::Read>> DebtsService::read(std::set<std::string> wanted)
{
    m_lists->lastLoadError.clear();
    co_await m_lists->load();
    if (!m_lists->lastLoadError.isEmpty())
        co_return ServiceOutcome<Read>::failed(ServiceFailure::StoreFailed, {}, m_lists->lastLoadError);
    // Thousands of records become debts off the interface thread, from
    // copies that share the records the lists hold: a pull that replaces
    // the lists meanwhile changes nothing here. A list not wanted is not
    // read, and counts as unreadable so that this read never writes it.
    std::array<std::optional<RecordList>, 3> taken;
    const char* const keys[] = {kDebts, kPayments, kPersons};
    std::set<std::string> skipped;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const QString word = QString::fromLatin1(keys[i]);
        if (!wanted.empty() && !wanted.count(keys[i]))
            skipped.insert(keys[i]);
        else if (!m_lists->unreadableKeys().contains(word))
            taken[i] = sharedCopy(m_lists->list(word));
    }
    // Handed back behind a pointer: awaiting a future copies its result.
    const std::shared_ptr<Read> made = co_await QtConcurrent::run([taken = std::move(taken), skipped = std::move(skipped)]() {
        auto shared = std::make_shared<Read>();
        Read& read = *shared;
        read.unreadable = skipped;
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
        if (!skipped.count(kDebts))
            readKey(kDebts, taken[0], read.debts);
        if (!skipped.count(kPayments))
            readKey(kPayments, taken[1], read.payments);
        if (!skipped.count(kPersons))
            readKey(kPersons, taken[2], read.persons);
        return shared;
    });
    co_return ServiceOutcome<Read>::done(std::move(*made));
}

QCoro::Task<ServiceOutcome<>> DebtsService::write(const Read& read, std::vector<std::string> keys)
{
    QStringList refused;
    for (const std::string& key : keys) {
        if (read.unreadable.count(key))
            refused << QString::fromStdString(key);
    }
    if (!refused.isEmpty())
        co_return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, refused.join(QStringLiteral(", ")));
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
    co_return outcomeOfSave(co_await m_lists->save(words));
}

QCoro::Task<ServiceOutcome<DebtsData>> DebtsService::load()
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<DebtsData>::failedAs(read);
    Read& book = *read.value;
    // The ids just given are kept, so that a change by id finds its
    // record; should the write fail, the next load gives new ones.
    if (!book.givenIds.empty())
        co_await write(book, std::vector<std::string>(book.givenIds.begin(), book.givenIds.end()));
    co_return ServiceOutcome<DebtsData>::done(
        DebtsData(std::move(book.debts), std::move(book.payments), std::move(book.persons)));
}

QCoro::Task<ServiceOutcome<std::vector<Person>>> DebtsService::allPersons()
{
    // The persons alone: the debts and payments are neither read nor decoded.
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read({kPersons});
    if (!read.ok())
        co_return ServiceOutcome<std::vector<Person>>::failedAs(read);
    Read& book = *read.value;
    if (book.givenIds.count(kPersons))
        co_await write(book, {kPersons});
    co_return ServiceOutcome<std::vector<Person>>::done(std::move(book.persons));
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

QCoro::Task<ServiceOutcome<Debt>> DebtsService::addDebt(std::string type, std::string personId, double amount,
                                                        DateTime borrowOrLendDate, DateTime dueDate,
                                                        std::string reminderOffset, std::optional<std::string> note,
                                                        std::optional<std::string> attachmentPath)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<Debt>::failedAs(read);
    Read& book = *read.value;
    Debt debt = newDebt(std::move(type), std::move(personId), amount, borrowOrLendDate, dueDate,
                        std::move(reminderOffset), std::move(note), std::move(attachmentPath));
    book.debts.push_back(debt);
    const ServiceOutcome<> written = co_await write(book, {kDebts});
    if (!written.ok())
        co_return ServiceOutcome<Debt>::failedAs(written);
    co_return ServiceOutcome<Debt>::done(std::move(debt));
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

QCoro::Task<ServiceOutcome<Person>> DebtsService::ensurePerson(QString name, std::optional<std::string> personId)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<Person>::failedAs(read);
    Read& book = *read.value;
    if (const Person* found = findPerson(book, name, personId))
        co_return ServiceOutcome<Person>::done(*found);
    Person person{Audit::newId(), trimmedName(name)};
    book.persons.push_back(person);
    const ServiceOutcome<> written = co_await write(book, {kPersons});
    if (!written.ok())
        co_return ServiceOutcome<Person>::failedAs(written);
    co_return ServiceOutcome<Person>::done(std::move(person));
}

QCoro::Task<ServiceOutcome<Debt>> DebtsService::addDebtFor(NewDebt wanted)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<Debt>::failedAs(read);
    Read& book = *read.value;
    std::vector<std::string> keys;
    std::string person;
    if (const Person* found = findPerson(book, wanted.name, wanted.personId)) {
        person = found->id;
    } else {
        book.persons.push_back(Person{Audit::newId(), trimmedName(wanted.name)});
        person = book.persons.back().id;
        keys.push_back(kPersons);
    }
    Debt debt = newDebt(std::move(wanted.type), person, wanted.amount, wanted.borrowOrLendDate, wanted.dueDate,
                        std::move(wanted.reminderOffset), std::move(wanted.note), std::move(wanted.attachmentPath));
    book.debts.push_back(debt);
    keys.push_back(kDebts);
    const ServiceOutcome<> written = co_await write(book, keys);
    if (!written.ok())
        co_return ServiceOutcome<Debt>::failedAs(written);
    co_return ServiceOutcome<Debt>::done(std::move(debt));
}

QCoro::Task<ServiceOutcome<DebtPayment>> DebtsService::addPayment(std::string debtId, double amount,
                                                                  DateTime paymentDate,
                                                                  std::optional<std::string> attachmentPath)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<DebtPayment>::failedAs(read);
    Read& book = *read.value;
    DebtPayment payment;
    payment.id = Audit::newId();
    payment.debtId = std::move(debtId);
    payment.amount = amount;
    payment.paymentDate = paymentDate.toLocal();
    if (attachmentPath && !attachmentPath->empty())
        payment.attachmentPath = std::move(attachmentPath);
    payment.createdAt = Clock::now();
    book.payments.push_back(payment);
    const ServiceOutcome<> written = co_await write(book, {kPayments});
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

ServiceOutcome<bool> unreadable(const char* key)
{
    return ServiceOutcome<bool>::failed(ServiceFailure::Unreadable, {}, QString::fromLatin1(key));
}

}  // namespace

QCoro::Task<ServiceOutcome<bool>> DebtsService::changeDebt(std::string id, std::function<void(Debt&)> change)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<bool>::failedAs(read);
    Read& book = *read.value;
    const auto it = std::find_if(book.debts.begin(), book.debts.end(), [&id](const Debt& debt) { return debt.id == id; });
    if (it == book.debts.end()) {
        if (book.unreadable.count(kDebts))
            co_return unreadable(kDebts);
        co_return ServiceOutcome<bool>::done(false);
    }
    change(*it);
    co_return changed(co_await write(book, {kDebts}));
}

QCoro::Task<ServiceOutcome<bool>> DebtsService::trashDebt(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.trashedAt = Clock::now();
        debt.updatedAt = *debt.trashedAt;
    });
}

QCoro::Task<ServiceOutcome<bool>> DebtsService::restoreDebt(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.trashedAt.reset();
        debt.updatedAt = Clock::now();
    });
}

QCoro::Task<ServiceOutcome<bool>> DebtsService::markDone(std::string id)
{
    co_return co_await changeDebt(std::move(id), [](Debt& debt) {
        debt.status = "done";
        debt.doneDate = Clock::now();
        debt.updatedAt = *debt.doneDate;
    });
}

QCoro::Task<ServiceOutcome<bool>> DebtsService::updatePerson(std::string id, QString name)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<bool>::failedAs(read);
    Read& book = *read.value;
    const auto it =
        std::find_if(book.persons.begin(), book.persons.end(), [&id](const Person& person) { return person.id == id; });
    if (it == book.persons.end()) {
        if (book.unreadable.count(kPersons))
            co_return unreadable(kPersons);
        co_return ServiceOutcome<bool>::done(false);
    }
    // A person keeps a name: a blank one changes nothing.
    if (name.trimmed().isEmpty())
        co_return ServiceOutcome<bool>::done(false);
    it->name = trimmedName(name);
    co_return changed(co_await write(book, {kPersons}));
}

QCoro::Task<ServiceOutcome<>> DebtsService::removeDebt(std::string id)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    Read& book = *read.value;
    std::erase_if(book.debts, [&id](const Debt& debt) { return debt.id == id; });
    const std::size_t payments =
        std::erase_if(book.payments, [&id](const DebtPayment& payment) { return payment.debtId == id; });
    std::vector<std::string> keys{kDebts};
    if (payments > 0)
        keys.push_back(kPayments);
    co_return co_await write(book, keys);
}

QCoro::Task<ServiceOutcome<>> DebtsService::emptyTrash()
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    Read& book = *read.value;
    std::set<std::string> trashed;
    for (const Debt& debt : book.debts) {
        if (debt.isTrashed())
            trashed.insert(debt.id);
    }
    if (trashed.empty())
        co_return ServiceOutcome<>::done();
    std::erase_if(book.debts, [&trashed](const Debt& debt) { return trashed.count(debt.id) > 0; });
    const std::size_t payments = std::erase_if(
        book.payments, [&trashed](const DebtPayment& payment) { return trashed.count(payment.debtId) > 0; });
    std::vector<std::string> keys{kDebts};
    if (payments > 0)
        keys.push_back(kPayments);
    co_return co_await write(book, keys);
}

QCoro::Task<ServiceOutcome<bool>> DebtsService::removePerson(std::string id)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<bool>::failedAs(read);
    Read& book = *read.value;
    // Read as it stands now: a debt with him may have arrived from another device.
    if (book.unreadable.count(kDebts))
        co_return unreadable(kDebts);
    const bool hasDebts = std::any_of(book.debts.begin(), book.debts.end(), [&id](const Debt& debt) {
        return debt.personId == id && !debt.isTrashed();
    });
    if (hasDebts)
        co_return ServiceOutcome<bool>::done(false);
    const std::size_t removed =
        std::erase_if(book.persons, [&id](const Person& person) { return person.id == id; });
    if (removed == 0) {
        if (book.unreadable.count(kPersons))
            co_return unreadable(kPersons);
        co_return ServiceOutcome<bool>::done(false);
    }
    co_return changed(co_await write(book, {kPersons}));
}

}  // namespace ledgio
