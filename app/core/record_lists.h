#pragma once

#include "core/record_merge.h"
#include "core/record_snapshot.h"
#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

class LocalDb;
class RowTexts;
struct StoredListFacts;

// What one save did. A save is written whole or not at all: when a key is
// refused or the store fails, `written` and `unchanged` are empty and
// `notWritten` names every key of the save.
struct ListsSaveOutcome
{
    QStringList written;     // store keys written, in order
    QStringList unchanged;   // store keys whose text was already stored
    QStringList refused;     // store keys whose stored value cannot be read; they stopped the save
    QStringList outdated;    // store keys changed elsewhere and not read again yet; they stopped the save
    QStringList notWritten;  // every store key of a save that wrote nothing
    QString failedKey;       // the key whose write failed and ended the save, if any
    QString error;           // the failure's text

    bool ok() const { return failedKey.isEmpty() && refused.isEmpty() && outdated.isEmpty(); }
};

// Follows the saves of every list holder from the moment it is made:
// settled() ends once the saves running then, and every save started since,
// have ended, and tells whether all of them wrote (or had nothing to write).
// Made just before a change's save is started, it tells when the change is
// in the store, so that "saved" is said only then.
class ListSaveWatch : public QObject
{
    Q_OBJECT

public:
    ListSaveWatch();
    ~ListSaveWatch() override;

    QCoro::Task<bool> settled();

    // Told by every holder's save when it starts and when it ends.
    static void noteSaveStarted();
    static void noteSaveEnded(bool wrote);

Q_SIGNALS:
    void ended();

private:
    int m_waiting = 0;
    bool m_wrote = true;
};

// The JSON lists (and maps) of one store, read together and written back by
// the words that name them. The table of entries says which keys it holds;
// the holder knows nothing of what the records mean.
//
// Records are addressed by their "id": every record is given one when it is
// read without one (it is stored with the next save of its list), so a
// screen edits "the record with this id" and keeps no position or reference
// across a reload.
//
// A key written by a pull is read again as soon as nobody holds the lists
// busy and no load runs. Until it has been read again its list is outdated.
// A save that names an outdated list of records with ids joins it first,
// record by record, with what the store holds (RecordMerge, with the list
// as last read or written here as the base): the pull and the changes made
// here both stay, and the joined list is what the holder then holds and the
// save writes. Any other outdated key (a map, records without ids, a list
// that a restore replaced) refuses the save as a whole: nothing is ever
// saved over a store newer than what was read; every list such a refused
// save named is then read again once nothing holds the lists, dropping the
// change it did not save. While a load runs the lists can be read but not changed,
// and nothing is saved.
class RecordLists : public QObject
{
    Q_OBJECT

public:
    enum class Kind { List, Map };

    struct Entry
    {
        QString word;            // the name screens read, change and save it by
        QString key;             // its key in the store
        Kind kind = Kind::List;  // a list of records, or one map
        QString olderKey = {};   // read instead while `key` is absent; empty for none
        QString olderStore = {}; // the store of `olderKey`; empty for this store
        bool giveIds = true;     // a record read without an id gets one; false keeps records as stored
        bool olderWhenEmpty = false;  // `olderKey` is also read while `key` holds an empty value
    };

    // Where insert() puts a record.
    enum class At { Front, Back };

    // Taken by a screen while it edits a record or shows a popup over the
    // lists: a reload that a pull asks for waits until every token is gone.
    class [[nodiscard]] Busy
    {
    public:
        Busy() = default;
        Busy(Busy&& other) noexcept;
        Busy& operator=(Busy&& other) noexcept;
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        ~Busy() { release(); }
        void release();

    private:
        friend class RecordLists;
        explicit Busy(RecordLists* lists);
        QPointer<RecordLists> m_lists;
    };

    RecordLists(LocalDb& store, std::vector<Entry> entries, QObject* parent = nullptr);

    LocalDb& store() const { return m_store; }
    QStringList words() const;
    QString keyOf(const QString& word) const;  // "" for an unknown word
    QString wordOf(const QString& key) const;  // "" for an unknown key
    // Keys of this store the holder does not read but whose pulls it tells
    // all the same (changedElsewhere), for an owner that reads them itself:
    // every piece of news of a pull reaches the owner through its holder.
    void watch(const QStringList& keys);

    // Reads every entry (the store is asked for all of them at once, and
    // each is decoded as soon as its text comes) and replaces the lists when
    // all are read; when a pull or a restore writes one of its keys while it
    // reads, it reads everything again first, so what it hands over is never
    // older than the store, and a list a pull writes after it was handed
    // over is read again before the load ends (while no screen holds the
    // lists). A store failure leaves the lists not yet handed over as they
    // were and is told by loadFailed. A key whose stored text is present but
    // cannot be read as its kind loads empty and is listed by
    // unreadableKeys(); the entry's older key is read only while its own key
    // is absent. A holder that hands each list over as it is read
    // (handOverAsRead) does the same one list at a time, and its reload
    // after a pull reads only the lists the pull wrote.
    QCoro::Task<> load();
    // True until the first load ends and while any load runs.
    bool loading() const { return !m_loaded || m_reading; }
    // Whether every list named by the words can be read, changed and saved
    // now: read by the load that runs or by the last one, and not changed
    // elsewhere since. Unknown words are skipped.
    bool readable(const QStringList& words) const;
    const QSet<QString>& unreadableKeys() const { return m_unreadable; }
    // Whether the entry was read from its older key, which still holds it.
    bool readFromOlder(const QString& word) const;
    // Whether a list differs from what the last load read or the last save
    // took; false for an unknown word or a map.
    bool changedSinceTaken(const QString& word) const;
    // Store keys written elsewhere since their list was read.
    const QSet<QString>& outdatedKeys() const { return m_outdated; }

    // The records of a list, for showing; empty for an unknown word.
    const RecordList& list(const QString& word) const;
    // A copy of the first record of the list with that id.
    std::optional<Record> find(const QString& word, const std::string& id) const;
    // The map of a map entry; empty for an unknown word.
    const Record& map(const QString& word) const;

    // Changes, refused (false, or "" for insert) for an unknown word and
    // while a load runs. insert() gives the record an id when it has none
    // and answers it.
    std::string insert(const QString& word, Record record, At at = At::Back);
    // Puts the record in the place of the first record with the same id.
    bool replace(const QString& word, Record record);
    // Changes the first record with that id in place.
    bool update(const QString& word, const std::string& id, const std::function<void(Record&)>& change);
    // Removes every record with that id; the number removed.
    std::size_t remove(const QString& word, const std::string& id);
    bool setMap(const QString& word, Record map);

    // Writes the entries named by the words, as they stand when the save
    // starts, in one store transaction; unknown words are skipped. Every key
    // is checked before any is written: an unreadable key, an outdated key
    // that cannot be joined with the store's copy, or any key while a load
    // runs, means nothing of the save is written. A list a pull wrote, even
    // just before the save reached it, is joined and saved joined. An
    // entry whose text is already stored is not written again; an entry read
    // from its older key drops that key once its own key is written. The
    // outcome is also told by saveFinished. Safe to start again before a
    // save ends. A reload waits for every running save: it could read a
    // list before the save wrote it.
    // `movesSlot`, when given, keeps the moves of the counts this save
    // writes in that slot (see MovesSlot).
    QCoro::Task<ListsSaveOutcome> save(QStringList words, std::optional<MovesSlot> movesSlot = std::nullopt);

    Busy busy();
    bool isBusy() const { return m_busy > 0; }
    // Whether a save of these lists has started and not ended.
    bool saving() const { return m_saving > 0; }

Q_SIGNALS:
    // A load ended and the lists were replaced.
    void loaded();
    // A holder that hands each list over as it is read: the list of the word
    // was just read and replaced; `loaded` follows once every list is.
    void listRead(const QString& word);
    // A load failed in the store; the lists are as they were.
    void loadFailed(const QString& error);
    // A save began with these store keys, before anything is checked or
    // written; saveFinished follows.
    void saveStarted(const QStringList& keys);
    void saveFinished(const ListsSaveOutcome& outcome);
    // A pull wrote the store key of an entry (or its older key), or a key
    // it watches.
    void changedElsewhere(const QString& key);
    // The whole store was replaced (a restore): every list is older than it.
    void replacedElsewhere();

protected:
    // For a holder whose records are lent by reference to code that edits
    // them in place: the list or map of a word, whatever the state of the
    // lists; nullptr for an unknown word or another kind. The references
    // stay valid for the holder's life (a load swaps the contents).
    RecordList* listToEdit(const QString& word);
    Record* mapToEdit(const QString& word);
    // The lists count as read empty, so they can be saved before a first
    // load (a holder filled by its owner rather than read).
    void startEmpty();
    // Each list is handed over as soon as it is read, in the order of the
    // words (the others after them, in the table's order), rather than all
    // at once when every one is: a screen over the first lists need not wait
    // for the longest. While a load runs, a list it has handed over can be
    // changed and saved; the others cannot.
    void handOverAsRead(QStringList order);
    // Called when a load has replaced the lists, before `loaded`.
    virtual void afterLoad() {}
    // Work a holder does over the lists a load has just read, off the
    // interface thread, before they are handed over (figures over every
    // record): given the read list of a word (nullptr for none), it answers
    // what to do with its result on the interface thread, just before
    // afterLoad(). Made on the interface thread; it must not reach the
    // holder until the answer runs. A holder that hands each list over as
    // it is read is asked once per list, and given that list alone.
    using ReadWork = std::function<std::function<void(RecordLists&)>(
        const std::function<const RecordList*(const QString& word)>& readList)>;
    virtual ReadWork workOnRead() const { return {}; }
public:
    // A glance at a long list's stored text as the first load reads it, before its
    // decoding, for what a screen can show before the list is handed over
    // (figures over every record): the list is asked of the store before the
    // others, the glance runs off the interface thread on the text, and what
    // it answers is done on the interface thread, while the load is still
    // the one that read it, before the decoding starts. A glance that
    // answers nothing, or throws, changes nothing.
    // The glance is given the list's whole text, or, for a list kept by
    // record, its records' texts.
    struct StoredList
    {
        std::string_view text;
        const RowTexts* rows = nullptr;  // set for a list kept by record; `text` is then empty
    };
    using TextGlance = std::function<std::function<void(RecordLists&)>(const StoredList& stored)>;

protected:
    virtual TextGlance glanceOnRead(const QString& word) const
    {
        Q_UNUSED(word);
        return {};
    }
    // Called when a save starts, before `saveStarted`, for each list entry
    // it names whose records changed since the last save or load: `came`
    // are positions in `live` of records new or changed, `gone` positions in
    // `before` (the list as last saved or read) of records no longer in the
    // list as they were. A holder keeps figures up to date from this
    // without going over every record.
    virtual void listChanged(const QString& word, const RecordList& live, const std::vector<std::size_t>& came,
                             const RecordSnapshot& before, const std::vector<std::size_t>& gone)
    {
        Q_UNUSED(word);
        Q_UNUSED(live);
        Q_UNUSED(came);
        Q_UNUSED(before);
        Q_UNUSED(gone);
    }
    // The snapshot written for a list entry; `taken` is the list as it is.
    virtual RecordSnapshot toWrite(const QString& word, const RecordSnapshot& taken)
    {
        Q_UNUSED(word);
        return taken;
    }

private:
    // The store's facts of a list as it was read, made off this thread for
    // the first save to hand over.
    struct FactsMaking
    {
        std::atomic<bool> made{false};
        std::shared_ptr<StoredListFacts> facts;
    };
    struct Held
    {
        Entry entry;
        RecordList list;
        Record map = Json::object();
        RecordSnapshot lastSnapshot;         // shared with the next one
        RecordSnapshot stored;               // the list as the store held it when last read or written here
        bool fromOlder = false;              // read from the older key, which still holds it
        std::uint64_t serverWritesSeen = 0;  // the store's count for the key before it was read
        std::optional<std::uint64_t> writesSeen;  // the store's count of every write of the key before it was read
        std::shared_ptr<FactsMaking> storedFacts;  // of a long list as read, made off this thread
    };

    Held* heldOf(const QString& word);
    const Held* heldOf(const QString& word) const;
    Held* changeable(const QString& word, Kind kind);
    void onServerWrote(const QString& storeName, const QString& key);
    void onStoreReplaced(const QString& storeName);
    void reloadWhenIdle();
    void endBusy();
    QCoro::Task<> readLists(bool every);  // every list, or those written elsewhere only
    bool joinable(const Held& held) const;
    void dropRefused(const QStringList& keys);
    QCoro::Task<bool> joinWithStore(std::size_t index);
    // Joins the lists of `run` at the positions `which`: the keys of those
    // that could not be joined; nothing once the holder is gone.
    QCoro::Task<std::optional<QStringList>> joinWithStore(std::vector<Held*> run, std::vector<std::size_t> which);
    bool readNow(const Held& held) const;

    LocalDb& m_store;
    std::vector<Held> m_held;
    QSet<QString> m_unreadable;
    QSet<QString> m_watched;              // keys told but not read
    QSet<QString> m_outdated;             // every key until the first load
    QSet<QString> m_pulled;               // outdated keys a pull wrote, and no restore replaced since they were read
    QSet<QString> m_replaced;             // keys a restore replaced since they were read
    QSet<QString> m_pulledWhileReading;
    QStringList m_readOrder;              // handed over one at a time, in this order, when set
    bool m_eachAsRead = false;
    QSet<QString> m_handedOver;           // keys the running load has handed over
    std::uint64_t m_loadRun = 0;          // the newest load; older ones drop what they read
    bool m_loaded = false;
    bool m_reading = false;
    int m_busy = 0;
    int m_saving = 0;
};

// Finds again, after a dialog, the record a screen asked about at `hint`:
// the record with its id, however it changed meanwhile, or, for a record
// stored without an id, the record equal to it. Nothing when it is gone.
std::optional<std::size_t> findAgain(const RecordList& list, const Record& asked, std::size_t hint);

}  // namespace ledgio
