#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ledgio {

// How a restore ended. Every result but Restored left the stores and the
// preferences as they were before it started.
struct RestoreOutcome
{
    enum class Result {
        Restored,
        Busy,          // a backup or restore is running
        NoDrive,       // no Google sign-in, or Drive did not answer
        NoBackup,      // Drive holds no backup
        Unreadable,    // the file is not a backup Ledgio can read
        Newer,         // a format version this Ledgio does not know
        NoOwner,       // the backup names no account
        OtherAccount,  // `detail`: the account the backup belongs to
        UnknownKey,    // `detail`: a key no store holds
        WrongKind,     // `detail`: a key whose value is not the kind it holds
        NotWritten,    // the stores or preferences could not be written
        NotPutBack,    // failed half-way and the earlier data could not be put back;
                       // `detail`: the folder of the copy kept before the restore
    };

    Result result = Result::Restored;
    QString detail;

    bool ok() const { return result == Result::Restored; }
    explicit operator bool() const { return ok(); }
};

// The backup file "ledgio_backup.json": one JSON object with the format
// version "v", the time it was taken, the preferences ("prefs", with the
// same map again as "data") and every entry of each store: "db" for the
// main store, "personal" and "institution" for the modules' stores.
// Version 2 files hold the main store alone.
//
// A module's store with no entry at all is one the module never wrote on
// the computer that made the backup (emptying a list leaves its key, holding
// "[]"): the backup does not hold that store, and a restore leaves it as it
// is, as it leaves the modules' stores of a version 2 file. A store the
// backup holds is replaced whole. The main store is always held.
//
// check() reads a downloaded file whole and tells what a restore may take
// from it, or why it takes nothing.
class DriveBackup
{
public:
    static constexpr int kFormatVersion = 3;
    // The oldest version a restore still reads.
    static constexpr int kOldestVersion = 2;

    // One store a restore replaces, with every entry it is to hold.
    struct Store
    {
        std::string name;  // LocalDb::kStores
        std::vector<std::pair<std::string, std::string>> entries;  // key, data text
    };

    // What a restore writes: the stores the backup holds, in the order of
    // LocalDb::kStores, and the preferences.
    struct Contents
    {
        std::vector<Store> stores;
        std::vector<std::pair<std::string, Json>> preferences;
    };

    // The member of the file that holds a store's entries.
    static const char* memberOf(std::string_view storeName);

    // The file checked whole: the format version; the owner, which must be
    // `account` (the signed-in account ID); every key of every store known
    // with a value of the kind it holds. Of the preferences only those that
    // describe the data are taken, each when its value is one Ledgio
    // writes; a path only when it lies inside `documents`.
    static std::variant<Contents, RestoreOutcome> check(const QByteArray& bytes, const QString& account,
                                                        const QString& documents);

    // Whether a restore may take the preference with this value from a backup.
    static bool takesPreference(const std::string& key, const Json& value, const QString& documents);
};

}  // namespace ledgio
