/*
 * Keeps the product-list lock as one JSON object in LocalDb and checks typed passwords against the
 * salted hash in it. Reading goes through read(), which also brings in entries left in SecureStore
 * as long as the preference for that move is not set; setters go through setMember(), which reads,
 * changes one member and writes the object back. tryPassword() is the counted way in: it asks
 * secondsToWait() first, then compares hashes and keeps the failure count and the time of the last
 * failure in Preferences. verify() makes the same comparison but neither waits nor counts.
 */
#include "merchant/inventory_password_service.h"

#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/local_db.h"
#include "core/app_config.h"
#include "core/date_time.h"

#include <QCryptographicHash>

#include <algorithm>

namespace ledgio {

namespace {
constexpr int kFreeAttempts = 3;
constexpr int kFirstWaitSeconds = 30;
constexpr int kLongestWaitSeconds = 3600;

// An exception from get() becomes a null pointer, so a caller has to test it. Without preferences
// read() skips the move of old entries, and the failure count reads as 0.
Preferences* preferences()
{
    try {
        return &Preferences::get();
    } catch (...) {
        return nullptr;
    }
}

SecureStore* secureStore()
{
    try {
        return &SecureStore::get();
    } catch (...) {
        return nullptr;
    }
}
}  // namespace

InventoryPasswordService& InventoryPasswordService::instance()
{
    static InventoryPasswordService service;
    return service;
}

// The salt and the exact text go into the digest, so a different letter case or a trailing space
// gives another hash. Stored hashes stop matching as soon as the configured salt changes.
QString InventoryPasswordService::hash(const QString& password)
{
    const QByteArray text = (AppConfig::inventoryPasswordSalt() + QLatin1Char(':') + password).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<InventoryPasswordService::ReadResult> InventoryPasswordService::read()
{
    ReadResult result;
    const ServiceOutcome<std::optional<std::string>> stored =
            co_await outcomeOfRead(LocalDb::instance().getString(kStoreKey));
    if (!stored.ok()) {
        result.status = ReadStatus::StoreFailed;
        result.error = stored.detail;
        co_return result;
    }
    const std::optional<std::string>& text = *stored.value;
    // An empty string counts as nothing stored, so the status stays Absent and setters may write;
    // text that is not a JSON object becomes Unreadable, which setMember() refuses to overwrite.
    if (text && !text->empty()) {
        if (auto parsed = parseJson(*text); parsed && parsed->is_object()) {
            result.lock = std::move(*parsed);
            result.status = ReadStatus::Stored;
            co_return result;
        }
        result.status = ReadStatus::Unreadable;
    }

    // No usable object: the entries of earlier versions are moved in once.
    Preferences* prefs = preferences();
    if (!prefs || prefs->getBool(kMigratedPreference).value_or(false))
        co_return result;
    // Over an unreadable value the old entries are used for this read but not written, since
    // writing would replace that value. The status is left as it was, so readers see the lock
    // found while setters still fail with Unreadable.
    const bool mayWrite = result.status == ReadStatus::Absent;
    if (auto migrated = co_await migrateFromLegacy(mayWrite))
        result.lock = std::move(*migrated);
    co_return result;
}

QCoro::Task<std::optional<Json>> InventoryPasswordService::migrateFromLegacy(bool mayWrite)
{
    SecureStore* store = secureStore();
    Preferences* prefs = preferences();
    if (!store || !prefs)
        co_return std::nullopt;

    std::optional<QString> enabled, value, phone, code;
    try {
        enabled = co_await store->read(QString::fromLatin1(kLegacyEnabled));
        value = co_await store->read(QString::fromLatin1(kLegacyValue));
        phone = co_await store->read(QString::fromLatin1(kLegacyPhone));
        code = co_await store->read(QString::fromLatin1(kLegacyPhoneCode));
    } catch (...) {
        // Unknown whether anything is there: tried again at the next read.
        co_return std::nullopt;
    }
    if (!enabled && !value && !phone && !code) {
        co_await prefs->setBool(kMigratedPreference, true);
        co_return std::nullopt;
    }

    Json lock = Json::object();
    lock["enabled"] = enabled && *enabled == QLatin1String("true");
    // The old entry is hashed on the way in so that it compares with hash() of a typed password;
    // an empty one leaves out pwdHash, and then no password matches.
    if (value && !value->isEmpty())
        lock["pwdHash"] = toStd(hash(*value));
    if (phone)
        lock["phone"] = toStd(*phone);
    if (code)
        lock["phoneCode"] = toStd(*code);

    // The old entries go only once the object is kept; until then the next
    // read tries again, and this run keeps the lock it found.
    if (!mayWrite || !(co_await write(lock)).ok())
        co_return lock;
    for (const char* key : {kLegacyEnabled, kLegacyValue, kLegacyPhone, kLegacyPhoneCode}) {
        try {
            co_await store->remove(QString::fromLatin1(key));
        } catch (...) {
        }
    }
    co_await prefs->setBool(kMigratedPreference, true);
    co_return lock;
}

QCoro::Task<ServiceOutcome<>> InventoryPasswordService::write(Json lock)
{
    co_return co_await outcomeOfWrite(LocalDb::instance().setString(kStoreKey, dumpJson(lock)));
}

QCoro::Task<ServiceOutcome<>> InventoryPasswordService::setMember(const char* key, std::optional<Json> value)
{
    ReadResult current = co_await read();
    if (current.status == ReadStatus::StoreFailed)
        co_return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, current.error);
    if (current.status == ReadStatus::Unreadable)
        co_return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, QString::fromLatin1(kStoreKey));
    if (value)
        current.lock[key] = std::move(*value);
    else
        current.lock.erase(key);
    co_return co_await write(std::move(current.lock));
}

QCoro::Task<ServiceOutcome<std::optional<QString>>> InventoryPasswordService::textMember(const char* key)
{
    using Outcome = ServiceOutcome<std::optional<QString>>;
    const ReadResult current = co_await read();
    if (current.status == ReadStatus::StoreFailed)
        co_return Outcome::failed(ServiceFailure::StoreFailed, {}, current.error);
    const auto it = current.lock.find(key);
    if (it == current.lock.end() || !it->is_string())
        co_return Outcome::done(std::nullopt);
    co_return Outcome::done(toQString(it->get<std::string>()));
}

QCoro::Task<bool> InventoryPasswordService::isEnabled()
{
    co_return co_await lockState() == LockState::On;
}

QCoro::Task<InventoryPasswordService::LockState> InventoryPasswordService::lockState()
{
    const ReadResult current = co_await read();
    if (current.status == ReadStatus::StoreFailed)
        co_return LockState::Unavailable;
    // A member that is missing or not a real boolean reads as Off: the text "true" does not switch
    // the lock on.
    const auto it = current.lock.find("enabled");
    co_return it != current.lock.end() && it->is_boolean() && it->get<bool>() ? LockState::On : LockState::Off;
}

QCoro::Task<ServiceOutcome<>> InventoryPasswordService::setEnabled(bool enabled)
{
    co_return co_await setMember("enabled", Json(enabled));
}

QCoro::Task<ServiceOutcome<>> InventoryPasswordService::setPassword(QString password)
{
    co_return co_await setMember("pwdHash", Json(toStd(hash(password))));
}

QCoro::Task<ServiceOutcome<bool>> InventoryPasswordService::verify(QString password)
{
    const auto stored = co_await textMember("pwdHash");
    if (!stored.ok())
        co_return ServiceOutcome<bool>::failedAs(stored);
    co_return ServiceOutcome<bool>::done(*stored.value && **stored.value == hash(password));
}

QCoro::Task<ServiceOutcome<>> InventoryPasswordService::clearPassword()
{
    co_return co_await setMember("pwdHash", std::nullopt);
}

QCoro::Task<ServiceOutcome<std::optional<QString>>> InventoryPasswordService::getPhone()
{
    co_return co_await textMember("phone");
}

QCoro::Task<ServiceOutcome<>> InventoryPasswordService::setPhone(QString phone)
{
    co_return co_await setMember("phone", Json(toStd(phone)));
}

QCoro::Task<ServiceOutcome<std::optional<QString>>> InventoryPasswordService::getPhoneCode()
{
    co_return co_await textMember("phoneCode");
}

QCoro::Task<ServiceOutcome<>> InventoryPasswordService::setPhoneCode(QString code)
{
    co_return co_await setMember("phoneCode", Json(toStd(code)));
}

// The wait doubles with each wrong entry from the third on: 3 give 30 seconds, 4 give 60, 9 give
// 1920, and 10 would give 3840 but are held at 3600.
int InventoryPasswordService::waitAfterFailures(int failures)
{
    if (failures < kFreeAttempts)
        return 0;
    // The cap keeps the shift inside an int for large counts: 30 << 16 is 1,966,080, already far
    // above the longest wait.
    const int doublings = std::min(failures - kFreeAttempts, 16);
    return std::min(kLongestWaitSeconds, kFirstWaitSeconds << doublings);
}

int InventoryPasswordService::failedAttempts() const
{
    Preferences* prefs = preferences();
    if (!prefs)
        return 0;
    // The stored count is held to 0 to 1000 before it is narrowed to int, so a negative or huge
    // value cannot upset the arithmetic.
    return int(std::clamp<std::int64_t>(prefs->getInt(kFailedAttemptsPreference).value_or(0), 0, 1000));
}

int InventoryPasswordService::secondsToWait() const
{
    const int wait = waitAfterFailures(failedAttempts());
    if (wait == 0)
        return 0;
    Preferences* prefs = preferences();
    const auto lastText = prefs ? prefs->getString(kLastFailurePreference) : std::nullopt;
    const auto last = lastText ? DateTime::parse(toStd(*lastText)) : std::nullopt;
    if (!last)
        return 0;
    // A clock set back would make the elapsed time negative; held at 0, the wait is then its full
    // length and not longer.
    const std::int64_t elapsedMicros = std::max<std::int64_t>(0, Clock::nowUtc().microsSinceEpoch() - last->microsSinceEpoch());
    const std::int64_t leftMicros = std::int64_t(wait) * 1'000'000 - elapsedMicros;
    if (leftMicros <= 0)
        return 0;
    // Rounded up, so that the last part of a second still counts: 1 microsecond left gives 1, not
    // 0, which would mean the wait is over.
    return int((leftMicros + 999'999) / 1'000'000);
}

QCoro::Task<InventoryPasswordService::Attempt> InventoryPasswordService::tryPassword(QString password)
{
    Attempt attempt;
    attempt.failures = failedAttempts();
    // Tested before the store is read, so an entry during the wait is neither compared nor counted
    // and does not lengthen the wait.
    if (const int wait = secondsToWait(); wait > 0) {
        attempt.result = Attempt::Result::MustWait;
        attempt.secondsToWait = wait;
        co_return attempt;
    }
    const ReadResult current = co_await read();
    if (current.status == ReadStatus::StoreFailed) {
        attempt.result = Attempt::Result::Unavailable;
        co_return attempt;
    }
    // Without a stored hash an entry is wrong whatever was typed, and is counted as such.
    const auto it = current.lock.find("pwdHash");
    const bool right = it != current.lock.end() && it->is_string()
                       && toQString(it->get<std::string>()) == hash(password);
    Preferences* prefs = preferences();
    if (right) {
        attempt.result = Attempt::Result::Right;
        attempt.failures = 0;
        if (prefs && prefs->contains(kFailedAttemptsPreference)) {
            co_await prefs->remove(kFailedAttemptsPreference);
            co_await prefs->remove(kLastFailurePreference);
        }
        co_return attempt;
    }
    attempt.result = Attempt::Result::Wrong;
    // The count is read again because other work may have changed it while read() was suspended.
    // The third wrong entry gives failures 3 and secondsToWait 30.
    attempt.failures = failedAttempts() + 1;
    attempt.secondsToWait = waitAfterFailures(attempt.failures);
    if (prefs) {
        co_await prefs->setInt(kFailedAttemptsPreference, attempt.failures);
        co_await prefs->setString(kLastFailurePreference, toQString(Clock::nowUtc().toIso()));
    }
    co_return attempt;
}

}  // namespace ledgio
