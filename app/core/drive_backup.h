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
// same map again as "data") and every entry of the main store ("db").
// check() reads a downloaded file whole and tells what a restore may take
// from it, or why it takes nothing.
class DriveBackup
{
public:
    static constexpr int kFormatVersion = 2;

    // What a restore writes: the main store's entries and the preferences.
    struct Contents
    {
        std::vector<std::pair<std::string, std::string>> mainStore;  // key, data text
        std::vector<std::pair<std::string, Json>> preferences;
    };

    // The file checked whole: the format version; the owner, which must be
    // `account` (the signed-in account ID); every store key known with a
    // value of the kind it holds. Of the preferences only those that
    // describe the data are taken, each when its value is one Ledgio
    // writes; a path only when it lies inside `documents`.
    static std::variant<Contents, RestoreOutcome> check(const QByteArray& bytes, const QString& account,
                                                        const QString& documents);

    // Whether a restore may take the preference with this value from a backup.
    static bool takesPreference(const std::string& key, const Json& value, const QString& documents);
};

}  // namespace ledgio
