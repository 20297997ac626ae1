// The inventory password's stored object, its hash, the move of the entries
// of earlier versions, the count of wrong entries and store failures.
#include "json_file_preferences.h"
#include "core/platform/preferences.h"
#include "merchant/inventory_password_service.h"
#include "core/local_db.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "core/app_config.h"
#include "core/date_time.h"

#include <QCryptographicHash>
#include <QFloat16>
#include <QDir>
#include <QTest>


using namespace ledgio;
using namespace ledgio::test;

namespace {
// Database key of the JSON object that holds the whole lock; the saboteur blocks writes by this
// same key.
constexpr char kKey[] = "ledgio_inv_lock";
using Entries = QMap<QString, QString>;
}  // namespace

// The tests share one service instance, one database and one platform, so they depend on init()
// and cleanup() to start from nothing. Changes under test go through the service, while stored()
// and store() reach the database directly, to check what was really written or to plant an entry.
class InventoryPasswordTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    InventoryPasswordService& service = InventoryPasswordService::instance();

    std::optional<Json> stored()
    {
        const auto text = await(LocalDb::instance().getString(kKey));
        if (!text)
            return std::nullopt;
        return Json::parse(*text);
    }
    void store(const std::string& text) { await(LocalDb::instance().setString(kKey, text)); }
    QString storePath() const { return QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db"); }
    // Sets the flag that marks the old entries as moved. QVERIFY in a helper returns from the
    // helper only, so the calling test goes on after a failure here.
    void markMigrated() { QVERIFY(await(Preferences::get().setBool("inv_lock_migrated", true))); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    void init()
    {
        m_platform->resetPreferences();
        m_platform->secureStore->values.clear();
        // A fixed clock moves only through Clock::advance(), which lets the waits be tested to the
        // half second without sleeping.
        Clock::setFixed(DateTime::fromUtcParts(2025, 3, 1, 9));
    }
    void cleanup()
    {
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    void theHashIsTheSaltedSha256InHex()
    {
        QCOMPARE(AppConfig::inventoryPasswordSalt(), QStringLiteral("zorqel_tum_pady_k2"));
        // What is hashed is the salt, a colon and the password as typed. The blanks around Secret
        // are part of it, so a trimmed password would give another hash.
        const QByteArray expected = QCryptographicHash::hash("zorqel_tum_pady_k2: Secret ", QCryptographicHash::Sha256).toHex();
        QCOMPARE(InventoryPasswordService::hash(QStringLiteral(" Secret ")), QString::fromLatin1(expected));
        QCOMPARE(InventoryPasswordService::hash(QStringLiteral("كلمة")).size(), 64);
    }

    void settersKeepOrderAndForeignKeys()
    {
        store(R"({"phone":"1","note":"kept"})");
        QVERIFY(await(service.setPassword(QStringLiteral("pw"))).ok());
        QVERIFY(await(service.setEnabled(true)).ok());
        QVERIFY(await(service.setPhone(QStringLiteral("222"))).ok());
        QVERIFY(await(service.setPhoneCode(QStringLiteral("+20"))).ok());
        const Json lock = *stored();
        // The phone is replaced where it stood and the foreign note stays; pwdHash, enabled and
        // phoneCode are appended in the order of the calls.
        QCOMPARE(QString::fromStdString(lock.dump()),
                 QStringLiteral(R"({"phone":"222","note":"kept","pwdHash":")") + InventoryPasswordService::hash("pw")
                     + QStringLiteral(R"(","enabled":true,"phoneCode":"+20"})"));
        QVERIFY(await(service.isEnabled()));
        QVERIFY(await(service.verify(QStringLiteral("pw"))).value.value_or(false));
        QVERIFY(!await(service.verify(QStringLiteral("pw "))).value.value_or(false));
        QVERIFY(!await(service.verify(QStringLiteral("PW"))).value.value_or(false));
        // Two optionals are nested: the outer one is empty when the read fails, the inner one when
        // no phone is stored. value_or folds both into an empty result, so the comparison passes
        // only with a real value.
        QCOMPARE(await(service.getPhone()).value.value_or(std::nullopt), std::optional<QString>(QStringLiteral("222")));
        QCOMPARE(await(service.getPhoneCode()).value.value_or(std::nullopt), std::optional<QString>(QStringLiteral("+20")));

        QVERIFY(await(service.clearPassword()).ok());
        QVERIFY(!stored()->contains("pwdHash"));
        // Clearing removes only the hash. The lock stays enabled, and without a hash not even the
        // empty password matches.
        QVERIFY(stored()->value("enabled", false));
        QVERIFY(!await(service.verify(QString())).value.value_or(false));
    }

    void onlyTheBooleanTrueEnables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("true") << R"({"enabled":true})" << true;
        QTest::newRow("text true") << R"({"enabled":"true"})" << false;
        QTest::newRow("one") << R"({"enabled":1})" << false;
        QTest::newRow("false") << R"({"enabled":false})" << false;
        QTest::newRow("not an object") << R"([{"enabled":true}])" << false;
        QTest::newRow("not JSON") << "{enabled" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyTheBooleanTrueEnables()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        markMigrated();
        store(text.toStdString());
        QCOMPARE(await(service.isEnabled()), enabled);
        // Text that cannot be used as an object counts as Off; Unavailable is for a store that
        // cannot be read, as aStoreFailureIsNotAnOpenLock() shows.
        QCOMPARE(await(service.lockState()), enabled ? InventoryPasswordService::LockState::On
                                                     : InventoryPasswordService::LockState::Off);
    }

    void verifyIsFalseWithoutAHash()
    {
        markMigrated();
        QVERIFY(!await(service.verify(QString())).value.value_or(false));
        store(R"({"enabled":true,"pwdHash":42})");
        QVERIFY(!await(service.verify(QStringLiteral("42"))).value.value_or(false));
    }

    void anUnreadableEntryIsNeverReplaced()
    {
        markMigrated();
        // Valid JSON, but an array has no place for named keys. Storing a fresh object would lose
        // what is there, so the setters fail and the text stays unchanged.
        store("[1,2]");
        QVERIFY(!await(service.setPassword(QStringLiteral("pw"))).ok());
        QCOMPARE(await(service.setEnabled(true)).failure, ServiceFailure::Unreadable);
        QCOMPARE(*await(LocalDb::instance().getString(kKey)), std::string("[1,2]"));
    }

    void aFirstStartWithNothingWritesNothing()
    {
        // The first call into the service runs the move. Finding nothing, it sets the flag but
        // writes no object, so the phone set later is the sole key and no enabled appears.
        QVERIFY(!await(service.isEnabled()));
        QCOMPARE(Preferences::get().getBool("inv_lock_migrated"), std::optional<bool>(true));
        QVERIFY(!stored());
        QVERIFY(await(service.setPhone(QStringLiteral("5"))).ok());
        QCOMPARE(QString::fromStdString(stored()->dump()), QStringLiteral(R"({"phone":"5"})"));
    }

    void theOldEntriesMoveOnce_data()
    {
        QTest::addColumn<Entries>("legacy");
        QTest::addColumn<QString>("expected");
        const QString hash = InventoryPasswordService::hash(QStringLiteral("old pw"));
        QTest::newRow("on with a password")
            << Entries{{"inv_pwd_enabled", "true"}, {"inv_pwd_value", "old pw"}}
            << QStringLiteral(R"({"enabled":true,"pwdHash":"%1"})").arg(hash);
        // An empty old password leaves out pwdHash; hashing it would make the empty text a valid
        // password.
        QTest::newRow("empty password")
            << Entries{{"inv_pwd_enabled", "true"}, {"inv_pwd_value", ""}}
            << QStringLiteral(R"({"enabled":true})");
        // Once an old entry is found, enabled is written out even when it was missing, here as
        // false.
        QTest::newRow("phone only")
            << Entries{{"inv_pwd_phone", "123"}, {"inv_pwd_phone_code", "+966"}}
            << QStringLiteral(R"({"enabled":false,"phone":"123","phoneCode":"+966"})");
        QTest::newRow("enabled in capitals")
            << Entries{{"inv_pwd_enabled", "TRUE"}, {"inv_pwd_value", "old pw"}}
            << QStringLiteral(R"({"enabled":false,"pwdHash":"%1"})").arg(hash);
    }
    void theOldEntriesMoveOnce()
    {
        QFETCH(Entries, legacy);
        QFETCH(QString, expected);
        m_platform->secureStore->values = legacy;
        // Called for its side effect: the move happens inside, so the answer itself is not used.
        await(service.isEnabled());
        QCOMPARE(QString::fromStdString(stored()->dump()), expected);
        QVERIFY(m_platform->secureStore->values.isEmpty());
        QCOMPARE(Preferences::get().getBool("inv_lock_migrated"), std::optional<bool>(true));
        // Also runs for the TRUE row, where the lock is off: verify looks at the hash, not at
        // enabled.
        if (legacy.value("inv_pwd_value") == "old pw")
            QVERIFY(await(service.verify(QStringLiteral("old pw"))).value.value_or(false));

        // Done once: entries that show up later stay where they are.
        await(LocalDb::instance().remove(kKey));
        m_platform->secureStore->values.insert("inv_pwd_enabled", "true");
        QVERIFY(!await(service.isEnabled()));
        QVERIFY(!stored());
    }

    void theOldEntriesStayUntilTheObjectIsStored()
    {
        m_platform->secureStore->values = {{"inv_pwd_enabled", "true"}, {"inv_pwd_value", "old"}};
        {
            // The store works again once the saboteur goes out of scope, so the braces mark how
            // long the fault lasts.
            StoreSaboteur saboteur(storePath());
            saboteur.refuseWrites(kKey);
            // The lock found is kept for this run even though it could not be stored.
            QVERIFY(await(service.isEnabled()));
            QVERIFY(await(service.verify(QStringLiteral("old"))).value.value_or(false));
            // Deleting the old entries or setting the flag before the object is stored would lose
            // the lock at the next start. Both therefore wait for a write that succeeds.
            QCOMPARE(m_platform->secureStore->values.size(), 2);
            QVERIFY(!Preferences::get().getBool("inv_lock_migrated").value_or(false));
        }
        QVERIFY(await(service.isEnabled()));
        QVERIFY(m_platform->secureStore->values.isEmpty());
        QVERIFY(stored()->value("enabled", false));
    }

    void aStoreFailureIsNotAnOpenLock()
    {
        markMigrated();
        QVERIFY(await(service.setPassword(QStringLiteral("pw"))).ok());
        QVERIFY(await(service.setEnabled(true)).ok());
        {
            StoreSaboteur saboteur(storePath());
            saboteur.refuseReads();
            // Unavailable is kept apart from Off so that a caller does not take a failed read for
            // a lock that was switched off.
            QCOMPARE(await(service.lockState()), InventoryPasswordService::LockState::Unavailable);
            QVERIFY(!await(service.clearPassword()).ok());
            // A failed read is neither a wrong password nor a missing phone.
            QCOMPARE(await(service.clearPassword()).failure, ServiceFailure::StoreFailed);
            QCOMPARE(await(service.verify(QStringLiteral("pw"))).failure, ServiceFailure::StoreFailed);
            QCOMPARE(await(service.getPhone()).failure, ServiceFailure::StoreFailed);
        }
        {
            StoreSaboteur saboteur(storePath());
            saboteur.refuseWrites(kKey);
            QVERIFY(!await(service.setEnabled(false)).ok());
            QVERIFY(!await(service.setPassword(QStringLiteral("other"))).ok());
            QCOMPARE(await(service.setPhone(QStringLiteral("1"))).failure, ServiceFailure::StoreFailed);
        }
        // Neither refused change may leave a trace: the lock is still on, and pw, not other, is
        // still the password.
        QVERIFY(await(service.isEnabled()));
        QVERIFY(await(service.verify(QStringLiteral("pw"))).value.value_or(false));
    }

    void wrongEntriesMakeTheNextTryWait()
    {
        using Result = InventoryPasswordService::Attempt::Result;
        markMigrated();
        QVERIFY(await(service.setPassword(QStringLiteral("pw"))).ok());
        // The first two wrong entries are counted but cost no wait; the third starts one of 30
        // seconds.
        for (int i = 1; i <= 2; ++i) {
            const auto attempt = await(service.tryPassword(QStringLiteral("no")));
            QCOMPARE(attempt.result, Result::Wrong);
            QCOMPARE(attempt.failures, i);
            QCOMPARE(service.secondsToWait(), 0);
        }
        QCOMPARE(await(service.tryPassword(QStringLiteral("no"))).failures, 3);
        QCOMPARE(service.secondsToWait(), 30);
        // While the wait runs even the right password is not checked.
        auto waiting = await(service.tryPassword(QStringLiteral("pw")));
        QCOMPARE(waiting.result, Result::MustWait);
        QCOMPARE(waiting.secondsToWait, 30);
        // The clock advances in microseconds. After 29.5 of 30 seconds the remaining 0.5 is
        // rounded up to 1, so 0 appears only when the wait is really over.
        Clock::advance(29'500'000);
        QCOMPARE(service.secondsToWait(), 1);
        Clock::advance(500'000);
        QCOMPARE(service.secondsToWait(), 0);
        // The count goes from 3 to 4, so the try made during the wait was not counted.
        QCOMPARE(await(service.tryPassword(QStringLiteral("no"))).failures, 4);
        QCOMPARE(service.secondsToWait(), 60);

        // The count is a preference of this computer only, kept over a restart.
        m_platform->reloadPreferences();
        QCOMPARE(service.failedAttempts(), 4);
        QVERIFY(!await(LocalDb::instance().getString("inv_pwd_failed_attempts")));

        Clock::advance(60'000'000);
        QCOMPARE(await(service.tryPassword(QStringLiteral("pw"))).result, Result::Right);
        // A right password clears the count and the wait together, so the earlier wrong entries no
        // longer weigh on later tries.
        QCOMPARE(service.failedAttempts(), 0);
        QCOMPARE(service.secondsToWait(), 0);
    }

    void theWaitGrowsAndStops()
    {
        QCOMPARE(InventoryPasswordService::waitAfterFailures(2), 0);
        QCOMPARE(InventoryPasswordService::waitAfterFailures(3), 30);
        // With 30 seconds after three failures and 60 after four, 120 after five continues the
        // doubling.
        QCOMPARE(InventoryPasswordService::waitAfterFailures(5), 120);
        // Doubling on through 500 failures would overflow any built-in integer type, so the wait
        // stops at 3600 seconds, one hour.
        QCOMPARE(InventoryPasswordService::waitAfterFailures(500), 3600);
    }
};

QTEST_GUILESS_MAIN(InventoryPasswordTest)
#include "test_inventory_password.moc"
