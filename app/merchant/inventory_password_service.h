#pragma once

#include "core/json.h"
#include "core/service_outcome.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

namespace ledgio {

// The shop owner's lock on changes to the product list: one JSON object
// stored under `ledgio_inv_lock` in the main store (and synchronised like
// every entry) with `enabled`, `pwdHash`, `phone` and `phoneCode`.
//
// Every setter reads the object, changes one member and writes the whole
// object back; members it does not know stay. Setters are done only when
// the object was written. They write nothing, and fail, when the store
// could not be read or written (StoreFailed) or when the stored value is
// present but is not an object (Unreadable): an entry that cannot be read
// is never replaced by a smaller one. Readers fail only when the store
// could not be read, so that a failed store is never taken for no password
// or no phone.
//
// Wrong entries are counted in a preference of this computer only; from the
// third one on, each next try has to wait, longer after each wrong entry.
class InventoryPasswordService
{
public:
    static InventoryPasswordService& instance();

    static constexpr char kStoreKey[] = "ledgio_inv_lock";
    static constexpr char kMigratedPreference[] = "inv_lock_migrated";
    static constexpr char kFailedAttemptsPreference[] = "inv_pwd_failed_attempts";
    static constexpr char kLastFailurePreference[] = "inv_pwd_last_failure_at";

    // Entries of earlier versions in the secure store, moved once into the object.
    static constexpr char kLegacyEnabled[] = "inv_pwd_enabled";
    static constexpr char kLegacyValue[] = "inv_pwd_value";
    static constexpr char kLegacyPhone[] = "inv_pwd_phone";
    static constexpr char kLegacyPhoneCode[] = "inv_pwd_phone_code";

    enum class LockState {
        Off,          // no lock: actions go ahead
        On,           // the password is asked
        Unavailable,  // the store could not be read: actions are refused
    };

    // What a counted password entry gave.
    struct Attempt
    {
        enum class Result { Right, Wrong, MustWait, Unavailable };
        Result result = Result::Wrong;
        int failures = 0;       // wrong entries counted so far (0 after a right one)
        int secondsToWait = 0;  // for MustWait: how long before the next try
    };

    // Whether the lock is on; false too when it cannot be read.
    QCoro::Task<bool> isEnabled();
    // Whether the lock is on, telling a store failure apart from "off".
    QCoro::Task<LockState> lockState();

    QCoro::Task<ServiceOutcome<>> setEnabled(bool enabled);
    // Stores the hash of the password as typed; `enabled` is not touched.
    QCoro::Task<ServiceOutcome<>> setPassword(QString password);
    // False when no hash is stored, else whether the password matches.
    // Not counted: see tryPassword.
    QCoro::Task<ServiceOutcome<bool>> verify(QString password);
    QCoro::Task<ServiceOutcome<>> clearPassword();
    // The member as stored; none when absent or not a text.
    QCoro::Task<ServiceOutcome<std::optional<QString>>> getPhone();
    QCoro::Task<ServiceOutcome<>> setPhone(QString phone);
    QCoro::Task<ServiceOutcome<std::optional<QString>>> getPhoneCode();
    QCoro::Task<ServiceOutcome<>> setPhoneCode(QString code);

    // A password entry typed by the user: refused without a check while a
    // wait runs; a wrong one is counted, a right one clears the count.
    QCoro::Task<Attempt> tryPassword(QString password);
    // Seconds left before the next entry may be checked (0: now).
    int secondsToWait() const;
    int failedAttempts() const;
    // The wait that follows the given number of wrong entries.
    static int waitAfterFailures(int failures);

    // The stored hash: SHA-256 over "<salt>:<password>" as lower-case hex.
    static QString hash(const QString& password);

private:
    InventoryPasswordService() = default;

    enum class ReadStatus { Stored, Absent, Unreadable, StoreFailed };
    struct ReadResult
    {
        Json lock = Json::object();
        ReadStatus status = ReadStatus::Absent;
        QString error;  // the store's error text, for StoreFailed
    };

    QCoro::Task<ReadResult> read();
    QCoro::Task<ServiceOutcome<>> write(Json lock);
    QCoro::Task<std::optional<Json>> migrateFromLegacy(bool mayWrite);
    QCoro::Task<ServiceOutcome<>> setMember(const char* key, std::optional<Json> value);
    QCoro::Task<ServiceOutcome<std::optional<QString>>> textMember(const char* key);
};

}  // namespace ledgio
