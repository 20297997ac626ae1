/*
 * Binds the five editable lists to the entries of the institution store's table and writes back
 * the ones that need it. While a save is running, saveChanged() only raises a flag; runSaves() is
 * the one loop that picks the lists, awaits the write and reports the outcome, repeating until the
 * flag stays down. Lists that failed, or that afterLoad() found under an older key, wait in
 * m_retry for the next round.
 */
#include "institution/inst_lists.h"

#include "core/detached.h"
#include "institution/inst_data_manager.h"
#include "core/local_db.h"

#include <QPointer>

namespace ledgio {

namespace {

std::vector<RecordLists::Entry> frameTable()
{
    std::vector<RecordLists::Entry> entries = InstitutionDataManager::table();
    entries.push_back(InstitutionDataManager::orgInfoEntry());
    return entries;
}

QString word(const char* key)
{
    return QString::fromLatin1(key);
}

}  // namespace

// The base is built from the table first, so the lists exist before the references are bound. The
// pointers are dereferenced unchecked, so the table must hold all five words.
InstitutionLists::InstitutionLists(QObject* parent)
    : RecordLists(LocalDb::named(LocalDb::kInstitutionStore), frameTable(), parent),
      employees(*listToEdit(word(InstitutionDataManager::kEmployees))),
      expenses(*listToEdit(word(InstitutionDataManager::kExpenses))),
      contracts(*listToEdit(word(InstitutionDataManager::kContracts))),
      banks(*listToEdit(word(InstitutionDataManager::kBanks))),
      assets(*listToEdit(word(InstitutionDataManager::kAssets)))
{
}

OrgInfo InstitutionLists::orgInfo() const
{
    return OrgInfo::fromMap(map(word(InstitutionDataManager::kOrgInfo)));
}

RecordList* InstitutionLists::listOf(const QString& listWord)
{
    return InstitutionDataManager::listWords().contains(listWord) ? listToEdit(listWord) : nullptr;
}

QStringList InstitutionLists::unreadableLists() const
{
    QStringList keys;
    for (const QString& listWord : InstitutionDataManager::listWords()) {
        if (unreadableKeys().contains(keyOf(listWord)))
            keys << keyOf(listWord);
    }
    return keys;
}

void InstitutionLists::afterLoad()
{
    // The lists are as stored now: nothing is left to try again.
    m_retry.clear();
    // A list still read from the main store's older key moves under the
    // institution's own key now, once, rather than at the next change.
    for (const QString& listWord : InstitutionDataManager::listWords()) {
        if (readFromOlder(listWord) && !unreadableKeys().contains(keyOf(listWord)))
            m_retry.insert(listWord);
    }
    if (!m_retry.isEmpty())
        saveChanged();
}

void InstitutionLists::saveChanged()
{
    // Set before the check, so a loop that is already running sees it and goes round once more.
    m_again = true;
    if (!m_running)
        detached(runSaves());
}

QCoro::Task<> InstitutionLists::runSaves()
{
    // The object may be deleted during the await; after it, members are touched only if this
    // pointer is still set.
    QPointer<InstitutionLists> self(this);
    m_running = true;
    while (m_again) {
        // Lowered before the lists are scanned: a change that arrives during the await raises it
        // again and gets its own round.
        m_again = false;
        QStringList words;
        QStringList refused;
        for (const QString& listWord : InstitutionDataManager::listWords()) {
            if (!changedSinceTaken(listWord) && !m_retry.contains(listWord))
                continue;
            // Refused on its own, so that the other lists are still written.
            if (unreadableKeys().contains(keyOf(listWord)))
                refused << keyOf(listWord);
            else
                words << listWord;
        }
        // Nothing to write or refuse: no signal goes out, and the loop condition decides whether
        // to go on.
        if (words.isEmpty() && refused.isEmpty())
            continue;
        ListsSaveOutcome outcome;
        if (!words.isEmpty()) {
            outcome = co_await save(words);
            if (!self)
                co_return;
            for (const QString& listWord : words) {
                if (outcome.notWritten.contains(keyOf(listWord)))
                    m_retry.insert(listWord);
                else
                    m_retry.remove(listWord);
            }
        }
        for (const QString& key : refused) {
            outcome.refused << key;
            outcome.notWritten << key;
        }
        Q_EMIT changesSaved(outcome);
    }
    m_running = false;
}

}  // namespace ledgio
