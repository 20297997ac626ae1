#pragma once

#include "core/record_lists.h"
#include "core/json.h"
#include "institution/org_info.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ledgio {

// The institution's five lists and its header, read together from the
// "institution" store. The frame owns them and lends each list by
// reference to the module screen that edits it; the screen changes the
// records in place and calls back, and saveChanged() writes the lists that
// changed.
//
// Saves run one after another. Only a list that differs from what was read
// or last handed to a save is written, so a change to one list never writes
// back the others (and with them what another computer synchronised). A
// list whose stored value could not be read is never written; its changes
// are refused at every save. A save that failed is tried again, with its
// lists, at the next change. The header is read only.
class InstitutionLists : public RecordLists
{
    Q_OBJECT

public:
    explicit InstitutionLists(QObject* parent = nullptr);

    // The lists, lent by reference; a load swaps their contents in place.
    RecordList& employees;
    RecordList& expenses;   // newest first
    RecordList& contracts;
    RecordList& banks;
    RecordList& assets;

    OrgInfo orgInfo() const;

    // The list behind a list word; nullptr for any other word.
    RecordList* listOf(const QString& word);
    // Store keys of the five lists that could not be read at the last load.
    QStringList unreadableLists() const;

    // Writes the lists that changed since they were read or last saved, and
    // those whose last save failed. While a save runs, the next one waits
    // for it; changes made meanwhile go with it.
    void saveChanged();
    bool saving() const { return m_running; }

Q_SIGNALS:
    // A save started by saveChanged() ended. Lists refused because they
    // could not be read are in `refused`, whatever else was written.
    void changesSaved(const ListsSaveOutcome& outcome);

protected:
    void afterLoad() override;

private:
    QCoro::Task<> runSaves();

    QSet<QString> m_retry;  // words whose last save did not write
    bool m_running = false;
    bool m_again = false;
};

}  // namespace ledgio
