/*
 * Reads and writes the personal entries and the monthly budget, each public operation holding a
 * turn from its start to its end. load() and addEntries() both go through read(), which refreshes
 * the lists and lets readMoving() bring over what the main store still holds under the older keys.
 * They share m_lists and its lastLoadError, so read() must run only while a turn is held.
 * setBudget() writes its one key without reading first.
 */
#include "personal/personal_entries_service.h"

#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"

#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace ledgio {

// The list of entries, kept as stored: entries have no id.
class PersonalEntryLists : public RecordLists
{
public:
    explicit PersonalEntryLists(LocalDb& store)
        : RecordLists(store, {{QString::fromLatin1(PersonalEntriesService::kEntries),
                               QString::fromLatin1(PersonalEntriesService::kEntries), Kind::List, {}, {}, false}})
    {
        // Loading reports failure by signal, not by result; the text is kept here for read() to
        // turn into an outcome.
        connect(this, &RecordLists::loadFailed, this, [this](const QString& error) { lastLoadError = error; });
    }

    void setEntries(RecordList list)
    {
        // Without a list to edit, the new entries are dropped and the held state stays.
        if (RecordList* held = listToEdit(QString::fromLatin1(PersonalEntriesService::kEntries)))
            *held = std::move(list);
    }

    QString lastLoadError;
};

namespace {

// A stored number text as a finite number; 0 for anything else.
double budgetOf(const std::optional<std::string>& text)
{
    if (!text)
        return 0;
    return parseNumber(std::string_view(*text)).value_or(0.0);
}

}  // namespace

PersonalEntriesService& PersonalEntriesService::instance()
{
    // Created on the first call and never deleted, so references to it hold until the process
    // ends.
    static auto* service = new PersonalEntriesService(LocalDb::named(LocalDb::kPersonalStore), LocalDb::instance());
    return *service;
}

PersonalEntriesService::PersonalEntriesService(LocalDb& store, LocalDb& mainStore, QObject* parent)
    : QObject(parent), m_store(store), m_mainStore(mainStore), m_lists(std::make_unique<PersonalEntryLists>(store))
{
    // What a pull or a restore writes to the entries or the budget is heard
    // from the entries' lists, which watch the budget they do not read.
    m_lists->watch({QString::fromLatin1(kBudget)});
    const auto elsewhere = [this] { Q_EMIT changedElsewhere(); };
    connect(m_lists.get(), &RecordLists::changedElsewhere, this, elsewhere);
    connect(m_lists.get(), &RecordLists::replacedElsewhere, this, elsewhere);
}

// Defined here because the header only declares PersonalEntryLists, and unique_ptr needs the whole
// type to delete it.
PersonalEntriesService::~PersonalEntriesService() = default;

QCoro::Task<ServiceOutcome<PersonalEntriesService::Read>> PersonalEntriesService::read()
{
    // Cleared first, or an error from an earlier load would fail this one too.
    m_lists->lastLoadError.clear();
    co_await m_lists->load();
    if (!m_lists->lastLoadError.isEmpty())
        co_return ServiceOutcome<Read>::failed(ServiceFailure::StoreFailed, {}, m_lists->lastLoadError);
    // Moving the older entries over reads and writes the store itself.
    ServiceOutcome<ServiceOutcome<Read>> moved = co_await outcomeOfRead(readMoving());
    if (!moved.ok())
        co_return ServiceOutcome<Read>::failedAs(moved);
    co_return std::move(*moved.value);
}

QCoro::Task<ServiceOutcome<PersonalEntriesService::Read>> PersonalEntriesService::readMoving()
{
    const QString word = QString::fromLatin1(kEntries);
    Read read;
    read.unreadable = m_lists->unreadableKeys().contains(word);
    read.stored = sharedCopy(m_lists->list(word));

    // The entries of an older version move over once, and only onto an
    // empty list: a list that cannot be read is left for a repair.
    if (!read.unreadable && read.stored.empty()) {
        RecordList older = co_await m_mainStore.loadList(kOlderEntries);
        if (!older.empty()) {
            // Passed as a copy, since older is still needed for the result after the save.
            m_lists->setEntries(older);
            const ServiceOutcome<> moved = outcomeOfSave(co_await m_lists->save({word}));
            if (!moved.ok())
                co_return ServiceOutcome<Read>::failedAs(moved);
            read.stored = std::move(older);
            // Removed only after the save succeeded. A failed save returns above with the older
            // key in place, so the next load tries again.
            co_await m_mainStore.remove(kOlderEntries);
        }
    }

    read.budget = budgetOf(co_await m_store.getString(kBudget));
    // 0 also stands for a missing or unparsable budget. With "abc" stored here and "250" under the
    // older key, 250 is saved, returned and the older key removed. This runs even when the entries
    // are unreadable.
    if (read.budget == 0) {
        const double older = budgetOf(co_await m_mainStore.getString(kOlderBudget));
        if (older != 0) {
            co_await m_store.saveDouble(kBudget, older);
            co_await m_mainStore.remove(kOlderBudget);
            read.budget = older;
        }
    }
    co_return ServiceOutcome<Read>::done(std::move(read));
}

QCoro::Task<ServiceOutcome<PersonalBook>> PersonalEntriesService::load()
{
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<PersonalBook>::failedAs(read);
    Read& stored = *read.value;
    PersonalBook book;
    book.entries = std::move(stored.stored);
    book.budget = stored.budget;
    // Unreadable entries do not fail the load: the budget is still handed out, with the flag set.
    book.entriesUnreadable = stored.unreadable;
    co_return ServiceOutcome<PersonalBook>::done(std::move(book));
}

QCoro::Task<ServiceOutcome<>> PersonalEntriesService::addEntries(RecordList entries)
{
    // Taken before the read, so that no other change falls between reading the list and saving it.
    // Adding A and then B to [x] while they overlap ends as [B, A, x].
    Turns::Turn turn = co_await m_turns.take();
    ServiceOutcome<Read> read = co_await this->read();
    if (!read.ok())
        co_return ServiceOutcome<>::failedAs(read);
    const Read& stored = *read.value;
    if (stored.unreadable)
        co_return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, QString::fromLatin1(kEntries));
    // The stored entries go behind the new ones, which keeps the newest first.
    appendShared(entries, stored.stored);
    m_lists->setEntries(std::move(entries));
    co_return outcomeOfSave(co_await m_lists->save({QString::fromLatin1(kEntries)}));
}

QCoro::Task<ServiceOutcome<>> PersonalEntriesService::setBudget(double budget)
{
    // The turn keeps this write from landing between a load's look at the budget and its copying
    // of the older one.
    Turns::Turn turn = co_await m_turns.take();
    co_return co_await outcomeOfWrite(m_store.saveDouble(kBudget, std::isfinite(budget) ? budget : 0.0));
}

}  // namespace ledgio
