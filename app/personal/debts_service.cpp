#include "personal/debts_service.h"

#include "core/audit.h"
#include "core/local_db.h"
#include "core/record_lists.h"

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
    // Shared with the snapshots handed out; a change edits a copy (own()).
    DebtsData::Shared<Debt> debts;
    DebtsData::Shared<DebtPayment> payments;
    DebtsData::Shared<Person> persons;
    std::set<std::string> unreadable;  // keys that read as empty and must not be written
    std::set<std::string> givenIds;    // keys holding a record that was read without an id
    // For each key, the run of the held list its records were decoded from
    // one for one (0 when ids were given), and the records a change added,
    // replaced or removed: while the held list is still that run, a save
    // changes those records alone, by id, instead of writing every record.
    std::array<std::uint64_t, 3> runs{0, 0, 0};
    struct Edit
    {
        enum Kind { Add, Replace, Remove } kind;
        std::string id;
        Record record;  // none for Remove
    };
    std::array<std::vector<Edit>, 3> edits;
    // Adds an edit of `record` in key `k`.
    template <typename T>
    void edited(std::size_t k, Edit::Kind kind, const T& record)
    {
        edits[k].push_back(Edit{kind, record.id, kind == Edit::Remove ? Record() : record.toMap()});
    }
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

template <typename T>
DebtsData::Shared<T> noRecords()
{
    static const DebtsData::Shared<T> none = std::make_shared<const std::vector<T>>();
    return none;
}

// The list to change: snapshots handed out may share it, so the change is
// made on a copy that takes its place.
template <typename T>
std::vector<T>& own(DebtsData::Shared<T>& list)
{
    auto copy = std::make_shared<std::vector<T>>(*list);
    std::vector<T>& mine = *copy;
    list = std::move(copy);
    return mine;
}

template <typename T>
DebtsData::Shared<T> typed(const std::shared_ptr<const void>& records)
{
    return std::static_pointer_cast<const std::vector<T>>(records);
}

constexpr const char* kKeys[] = {DebtsService::kDebts, DebtsService::kPayments, DebtsService::kPersons};

}  // namespace

DebtsService& DebtsService::instance()
{
    static DebtsService* service = new DebtsService(LocalDb::named(LocalDb::kPersonalStore));
    return *service;
}

DebtsService::DebtsService(LocalDb& store, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_lists(std::make_unique<DebtBookLists>(store))
{
    // Lists read again, from this service or after a pull, are decoded afresh.
    const auto replaced = [this] {
        for (std::uint64_t& run : m_runs)
            ++run;
    };
    connect(m_lists.get(), &RecordLists::loaded, this, replaced);
    connect(m_lists.get(), &RecordLists::loadFailed, this, replaced);
    // What a pull or a restore writes to the book is heard from its lists.
    const auto elsewhere = [this] { Q_EMIT changedElsewhere(); };
    connect(m_lists.get(), &RecordLists::changedElsewhere, this, elsewhere);
    connect(m_lists.get(), &RecordLists::replacedElsewhere, this, elsewhere);
}

DebtsService::~DebtsService() = default;

bool DebtsService::listsCurrent() const
{
    return m_listsRead && m_store.changeCount() == m_storeChangesSeen && !m_lists->loading()
           && m_lists->outdatedKeys().isEmpty();
}

void DebtsService::keepDecoded(std::size_t k, std::shared_ptr<const void> records)
{
    m_decoded[k] = Decoded{std::move(records), false, false, m_runs[k]};
}

QCoro::Task<ServiceOutcome<DebtsService::Read>> DebtsService::read(std::set<std::string> wanted)
{
    // The store is read again only when it changed since the lists were
    // read or written here: a pull, a restore, or a write from elsewhere.
    if (!listsCurrent()) {
        const std::uint64_t changes = m_store.changeCount();
        m_lists->lastLoadError.clear();
        co_await m_lists->load();
        if (!m_lists->lastLoadError.isEmpty()) {
            m_listsRead = false;
            co_return ServiceOutcome<Read>::failed(ServiceFailure::StoreFailed, {}, m_lists->lastLoadError);
        }
        m_listsRead = true;
        m_storeChangesSeen = changes;
    }
    auto made = std::make_shared<Read>();
    made->debts = noRecords<Debt>();
    made->payments = noRecords<DebtPayment>();
    made->persons = noRecords<Person>();
    const auto setRecords = [&made](std::size_t k, const std::shared_ptr<const void>& records) {
        if (k == 0)
            made->debts = typed<Debt>(records);
        else if (k == 1)
            made->payments = typed<DebtPayment>(records);
        else
            made->persons = typed<Person>(records);
    };
    // A list decoded before, and unchanged since, is shared as it is. The
    // others become records off the interface thread, from copies that
    // share the records the lists hold: a pull that replaces the lists
    // meanwhile changes nothing here. A list not wanted is not read, and
    // counts as unreadable so that this read never writes it.
    std::array<std::optional<RecordList>, 3> taken;
    std::array<std::uint64_t, 3> takenRuns{};
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const QString word = QString::fromLatin1(kKeys[k]);
        const Decoded& decoded = m_decoded[k];
        std::shared_ptr<const void> records = decoded.run == m_runs[k] ? decoded.records.lock() : nullptr;
        if (!wanted.empty() && !wanted.count(kKeys[k])) {
            made->unreadable.insert(kKeys[k]);
        } else if (decoded.run == m_runs[k] && decoded.unreadable) {
            made->unreadable.insert(kKeys[k]);
        } else if (records) {
            setRecords(k, records);
            if (decoded.givenIds)
                made->givenIds.insert(kKeys[k]);
            else
                made->runs[k] = m_runs[k];
        } else if (m_lists->unreadableKeys().contains(word)) {
            made->unreadable.insert(kKeys[k]);
            m_decoded[k] = Decoded{{}, true, false, m_runs[k]};
        } else {
            taken[k] = sharedCopy(m_lists->list(word));
            takenRuns[k] = m_runs[k];
        }
    }
    if (!taken[0] && !taken[1] && !taken[2])
        co_return ServiceOutcome<Read>::done(std::move(*made));
    // Handed back behind a pointer: awaiting a future copies its result.
    struct Fresh
    {
        std::array<std::shared_ptr<const void>, 3> records;
        std::array<bool, 3> unreadable{false, false, false};
        std::array<bool, 3> givenIds{false, false, false};
    };
    const std::shared_ptr<Fresh> fresh = co_await QtConcurrent::run([taken = std::move(taken)]() {
        auto shared = std::make_shared<Fresh>();
        Fresh& fresh = *shared;
        const auto readKey = [&fresh, &taken]<typename T>(std::size_t k, T*) {
            if (!taken[k])
                return;
            bool givenIds = false;
            std::optional<std::vector<T>> records = readRecords<T>(*taken[k], givenIds);
            if (!records) {
                fresh.unreadable[k] = true;
                return;
            }
            fresh.records[k] = std::make_shared<const std::vector<T>>(std::move(*records));
            fresh.givenIds[k] = givenIds;
        };
        readKey(0, static_cast<Debt*>(nullptr));
        readKey(1, static_cast<DebtPayment*>(nullptr));
        readKey(2, static_cast<Person*>(nullptr));
        return shared;
    });
    for (std::size_t k = 0; k < 3; ++k) {
        if (takenRuns[k] == 0)
            continue;
        if (fresh->unreadable[k])
            made->unreadable.insert(kKeys[k]);
        else
            setRecords(k, fresh->records[k]);
        if (fresh->givenIds[k])
            made->givenIds.insert(kKeys[k]);
        else
            made->runs[k] = takenRuns[k];
        // Kept for the next reads only while the list is still the one decoded.
        if (takenRuns[k] == m_runs[k])
            m_decoded[k] = Decoded{fresh->records[k], fresh->unreadable[k], fresh->givenIds[k], m_runs[k]};
    }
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
    const auto keyAt = [](const std::string& key) {
        return std::size_t(std::find(std::begin(kKeys), std::end(kKeys), key) - std::begin(kKeys));
    };
    // A list held as its records were decoded takes the change's records
    // alone, by id; another is written whole from the records.
    const auto byId = [this, &read](std::size_t k) {
        return read.runs[k] != 0 && read.runs[k] == m_runs[k] && !read.edits[k].empty() && !m_lists->loading();
    };
    std::vector<std::string> whole;
    for (const std::string& key : keys) {
        if (!byId(keyAt(key)))
            whole.push_back(key);
    }
    // The records are written into maps off the interface thread; the
    // caller's turn keeps `read` as it is until they are back.
    std::shared_ptr<std::vector<RecordList>> maps;
    if (!whole.empty()) {
        maps = co_await QtConcurrent::run([&read, &whole]() {
            auto shared = std::make_shared<std::vector<RecordList>>();
            std::vector<RecordList>& made = *shared;
            for (const std::string& key : whole) {
                if (key == kDebts)
                    made.push_back(toMaps(*read.debts));
                else if (key == kPayments)
                    made.push_back(toMaps(*read.payments));
                else
                    made.push_back(toMaps(*read.persons));
            }
            return shared;
        });
    }
    const bool current = listsCurrent();
    QStringList words;
    std::vector<std::size_t> written;
    for (const std::string& key : keys) {
        const std::size_t k = keyAt(key);
        const QString word = QString::fromStdString(key);
        const auto wholeAt = std::find(whole.begin(), whole.end(), key);
        if (wholeAt != whole.end()) {
            m_lists->setList(key, std::move((*maps)[std::size_t(wholeAt - whole.begin())]));
        } else {
            for (const Read::Edit& edit : read.edits[k]) {
                if (edit.kind == Read::Edit::Add)
                    m_lists->insert(word, edit.record);
                else if (edit.kind == Read::Edit::Replace)
                    m_lists->replace(word, edit.record);
                else
                    m_lists->remove(word, edit.id);
            }
        }
        words << word;
        ++m_runs[k];
        written.push_back(k);
    }
    const ServiceOutcome<> outcome = outcomeOfSave(co_await m_lists->save(words));
    if (!outcome.ok()) {
        // The lists hold what was not written: the next read takes the store's.
        m_listsRead = false;
        co_return outcome;
    }
    // What was written is the store's now, decoded as it is.
    if (current)
        m_storeChangesSeen = m_store.changeCount();
    for (const std::size_t k : written) {
        if (k == 0)
            keepDecoded(k, read.debts);
        else if (k == 1)
            keepDecoded(k, read.payments);
        else
            keepDecoded(k, read.persons);
    }
    co_return outcome;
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
    // The snapshot handed out last is handed out again while it lives and
    // its lists are as they stand: every page shares one book.
    if (m_bookRuns == m_runs) {
        if (std::optional<DebtsData> kept = m_book.lock())
            co_return ServiceOutcome<DebtsData>::done(std::move(*kept));
    }
    DebtsData data(std::move(book.debts), std::move(book.payments), std::move(book.persons));
    m_book = DebtsData::Weak(data);
    m_bookRuns = m_runs;
    co_return ServiceOutcome<DebtsData>::done(std::move(data));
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
    co_return ServiceOutcome<std::vector<Person>>::done(*book.persons);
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
    own(book.debts).push_back(debt);
    book.edited(0, Read::Edit::Add, debt);
    const ServiceOutcome<> written = co_await write(book, {kDebts});
    if (!written.ok())
        co_return ServiceOutcome<Debt>::failedAs(written);
    co_return ServiceOutcome<Debt>::done(std::move(debt));
}

const Person* DebtsService::findPerson(const Read& read, const QString& name,
                                       const std::optional<std::string>& personId)
{
    if (personId) {
        for (const Person& person : *read.persons) {
            if (person.id == *personId)
                return &person;
        }
    }
    const QString wanted = name.trimmed().toLower();
    for (const Person& person : *read.persons) {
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
    own(book.persons).push_back(person);
    book.edited(2, Read::Edit::Add, person);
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
        std::vector<Person>& persons = own(book.persons);
        persons.push_back(Person{Audit::newId(), trimmedName(wanted.name)});
        person = persons.back().id;
        book.edited(2, Read::Edit::Add, persons.back());
        keys.push_back(kPersons);
    }
    Debt debt = newDebt(std::move(wanted.type), person, wanted.amount, wanted.borrowOrLendDate, wanted.dueDate,
                        std::move(wanted.reminderOffset), std::move(wanted.note), std::move(wanted.attachmentPath));
    own(book.debts).push_back(debt);
    book.edited(0, Read::Edit::Add, debt);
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
    own(book.payments).push_back(payment);
    book.edited(1, Read::Edit::Add, payment);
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
    const auto found = [&id](const Debt& debt) { return debt.id == id; };
    if (std::none_of(book.debts->begin(), book.debts->end(), found)) {
        if (book.unreadable.count(kDebts))
            co_return unreadable(kDebts);
        co_return ServiceOutcome<bool>::done(false);
    }
    std::vector<Debt>& debts = own(book.debts);
    Debt& debt = *std::find_if(debts.begin(), debts.end(), found);
    change(debt);
    book.edited(0, Read::Edit::Replace, debt);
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
        debt.updatedAt = Clock::stamp();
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
    const auto found = [&id](const Person& person) { return person.id == id; };
    if (std::none_of(book.persons->begin(), book.persons->end(), found)) {
        if (book.unreadable.count(kPersons))
            co_return unreadable(kPersons);
        co_return ServiceOutcome<bool>::done(false);
    }
    // A person keeps a name: a blank one changes nothing.
    if (name.trimmed().isEmpty())
        co_return ServiceOutcome<bool>::done(false);
    std::vector<Person>& persons = own(book.persons);
    Person& person = *std::find_if(persons.begin(), persons.end(), found);
    person.name = trimmedName(name);
    book.edited(2, Read::Edit::Replace, person);
    co_return changed(co_await write(book, {kPersons}));
}

QCoro::Task<ServiceOutcome<>> DebtsService::removeDebt(std::string id)
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    Read& book = *read.value;
    std::erase_if(own(book.debts), [&id](const Debt& debt) { return debt.id == id; });
    book.edited(0, Read::Edit::Remove, Debt{.id = id});
    const auto paidOn = [&id](const DebtPayment& payment) { return payment.debtId == id; };
    const bool payments = std::any_of(book.payments->begin(), book.payments->end(), paidOn);
    if (payments)
        std::erase_if(own(book.payments), paidOn);
    std::vector<std::string> keys{kDebts};
    if (payments)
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
    for (const Debt& debt : *book.debts) {
        if (debt.isTrashed())
            trashed.insert(debt.id);
    }
    if (trashed.empty())
        co_return ServiceOutcome<>::done();
    std::erase_if(own(book.debts), [&trashed](const Debt& debt) { return trashed.count(debt.id) > 0; });
    for (const std::string& id : trashed)
        book.edited(0, Read::Edit::Remove, Debt{.id = id});
    const auto paidOn = [&trashed](const DebtPayment& payment) { return trashed.count(payment.debtId) > 0; };
    const bool payments = std::any_of(book.payments->begin(), book.payments->end(), paidOn);
    if (payments)
        std::erase_if(own(book.payments), paidOn);
    std::vector<std::string> keys{kDebts};
    if (payments)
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
    const bool hasDebts = std::any_of(book.debts->begin(), book.debts->end(), [&id](const Debt& debt) {
        return debt.personId == id && !debt.isTrashed();
    });
    if (hasDebts)
        co_return ServiceOutcome<bool>::done(false);
    const auto isHim = [&id](const Person& person) { return person.id == id; };
    if (std::none_of(book.persons->begin(), book.persons->end(), isHim)) {
        if (book.unreadable.count(kPersons))
            co_return unreadable(kPersons);
        co_return ServiceOutcome<bool>::done(false);
    }
    std::erase_if(own(book.persons), isHim);
    book.edited(2, Read::Edit::Remove, Person{.id = id, .name = {}});
    co_return changed(co_await write(book, {kPersons}));
}

}  // namespace ledgio
