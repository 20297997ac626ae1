// Drive backup and restore against the loopback stand-in of Google Drive.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "merchant/screens/merchant_screen.h"
#include "core/drive_credentials.h"
#include "core/drive_sync_service.h"
#include "core/google_desktop_auth.h"
#include "core/local_db.h"
#include "core/private_files.h"
#include "core/server_sync_service.h"
#include "core/audit.h"
#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"
#include "documents/inst_docs_service.h"
#include "institution/inst_data_manager.h"
#include "institution/inst_employee.h"
#include "institution/inst_lists.h"
#include "personal/debts_service.h"
#include "shell/drive_restore_tile.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/standin.h"
#include "support/test_platform.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFloat16>
#include <QLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Backs the three local stores and the preferences up to a loopback Drive and restores them,
// checking the requests sent, the file held there and what is left on this computer. init() gives
// each test an emptied service, wiped stores and credentials with an hour to run, then signs in
// and pulls once, so that later writes are pushed to the sync service as well. Backups come from
// backupNow() or are planted with seedDriveFile(), and restoreLatest() takes them back. Where
// nothing may change, everything() is compared before and after; preferences that fail or stall
// stop a restore at a chosen write. Sends still running would disturb those comparisons, so
// syncSettles() has to come first.
DriveCredentials credentials(DateTime expiry)
{
    DriveCredentials c;
    c.accessToken = QStringLiteral("access-1");
    c.expiry = expiry;
    c.refreshToken = QStringLiteral("refresh-1");
    c.idToken = QStringLiteral("id-1");
    c.scopes = {QStringLiteral("openid"), QStringLiteral("email")};
    return c;
}

// The metadata and content parts of a recorded multipart upload.
std::pair<Json, Json> uploadParts(const Json& request)
{
    const QString type = QString::fromStdString(request["headers"].value("content-type", std::string()));
    // Takes all that follows "boundary=" in the header, so it relies on the boundary being the
    // last parameter and unquoted.
    const QString boundary = type.section(QStringLiteral("boundary="), 1);
    const QString body = QString::fromStdString(request["body"].get<std::string>());
    const QStringList parts = body.split(QStringLiteral("--") + boundary);
    // "", metadata, content, "--"
    if (parts.size() < 4)
        return {};
    // A part is headers, a blank line and the body. Everything after the first blank line is kept,
    // later ones included, and the last two characters are the line break that belongs to the next
    // boundary.
    const auto partBody = [](const QString& part) {
        return part.section(QStringLiteral("\r\n\r\n"), 1).chopped(2).toStdString();
    };
    // A part that is not JSON becomes a null value, so the caller's comparison fails and shows it.
    return {parseJson(partBody(parts[1])).value_or(Json()), parseJson(partBody(parts[2])).value_or(Json())};
}

// The account signed in here. Backups made by backupOf() carry it, since a restore refuses a file
// that names another account or none.
const QString kAccount = QStringLiteral("LDG-AAAA-1111");

// Preferences whose writes of one key fail, as a full disk would.
class FailingPreferences : public JsonFilePreferences
{
public:
    // Opened on the same file as the platform's preferences, so the writes that succeed really
    // reach the file a test compares.
    FailingPreferences(QString path, std::string failingKey)
        : JsonFilePreferences(std::move(path)), m_failingKey(std::move(failingKey))
    {
    }
    // Reports the failure without touching the file. Writes of other keys and all reads go to the
    // base class as usual.
    QCoro::Task<bool> setValue(std::string key, Json value) override
    {
        if (key == m_failingKey)
            co_return false;
        co_return co_await JsonFilePreferences::setValue(std::move(key), std::move(value));
    }

private:
    std::string m_failingKey;
};

// Preferences whose write of one key waits until the test lets it end, as
// a process killed at that moment never ends it: then it fails.
class StalledPreferences : public JsonFilePreferences
{
public:
    StalledPreferences(QString path, std::string stalledKey)
        : JsonFilePreferences(std::move(path)), m_stalledKey(std::move(stalledKey))
    {
        // One start of the timer ends one wait; a repeating timer would go on firing.
        release.setSingleShot(true);
    }
    QCoro::Task<bool> setValue(std::string key, Json value) override
    {
        // The flag is raised before the coroutine suspends, so a test that sees it knows the write
        // is being held.
        if (key == m_stalledKey) {
            stalled = true;
            // Nothing in this class starts the timer: until the test does, the restore that asked
            // for this write stays suspended.
            co_await qCoro(&release, &QTimer::timeout);
            co_return false;
        }
        co_return co_await JsonFilePreferences::setValue(std::move(key), std::move(value));
    }

    bool stalled = false;
    // The test starts it to let the held write end, which then reports failure.
    QTimer release;

private:
    std::string m_stalledKey;
};

// A missing file gives a text of its own, so a file that appears or disappears makes a difference,
// and so does an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Keeps the order in which the object holds its keys, so comparing with a list checks the order of
// writing as well.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

}  // namespace

class DriveTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Plays both the sync service and Drive, and records the requests it receives until reset()
    // empties it.
    Standin m_standin;

    // The platform's own preferences, even while a test has registered a failing or stalled set in
    // their place.
    Preferences& prefs() { return *m_platform->preferences; }
    DriveSyncService& drive() { return DriveSyncService::instance(); }

    // Puts the credentials straight into the secure store, as if consent had been given earlier.
    // An expiry in the past makes the access token one that has to be refreshed.
    void storeCredentials(DateTime expiry)
    {
        m_platform->secureStore->values.insert(QString::fromLatin1(DriveCredentials::kSecureKey),
                                               QString::fromStdString(credentials(expiry).toJsonText()));
    }

    Json driveFiles() { return m_standin.send("GET", QStringLiteral("/_standin/drive/files")).json(); }

    // Plants a file under the backup's name and returns its id. Files planted later count as
    // newer, which the tests of updating and restoring rely on. An empty list of parents puts the
    // file outside the application's folder.
    std::string seedDriveFile(const std::string& content, Json parents = Json::array({"appDataFolder"}))
    {
        const Json body{{"name", "ledgio_backup.json"}, {"parents", parents}, {"content", content}};
        return m_standin.send("POST", QStringLiteral("/_standin/drive/files"),
                              QByteArray::fromStdString(body.dump()))
            .json()
            .value("id", std::string());
    }

    // Employees added as the institution's frame adds them: into its lists,
    // then saved.
    static bool addEmployees(const QStringList& names)
    {
        InstitutionLists lists;
        // The stored employees are loaded first, so saving adds to them and does not replace them.
        await(lists.load());
        for (const QString& name : names) {
            InstEmployee employee;
            employee.name = name;
            employee.salary = 900.0;
            lists.employees.push_back(employee.toMap());
        }
        // The spy is set before saving starts, so the signal cannot be missed.
        QSignalSpy saved(&lists, &InstitutionLists::changesSaved);
        lists.saveChanged();
        if (!QTest::qWaitFor([&] { return !saved.isEmpty(); }, LEDGIO_TEST_WAIT_MS)) {
            qWarning() << "the institution's lists were never saved";
            return false;
        }
        const auto outcome = saved.first().first().value<ListsSaveOutcome>();
        // The employees must be the one list written: a save that also rewrote untouched lists, or
        // wrote none, is turned down here.
        if (outcome.written != QStringList{QStringLiteral("employees")}) {
            qWarning() << "the employees were not written:" << outcome.written << outcome.notWritten;
            return false;
        }
        return true;
    }

    // The stores' members of the backup the stand-in of Google holds in
    // the application's folder, read back from it: each store's keys with
    // their data texts, in key order. Nothing, with a warning, when no
    // backup arrived there, more than one did, or it cannot be read.
    std::optional<QString> storesInTheHeldBackup()
    {
        std::vector<Json> held;
        for (const Json& file : driveFiles()) {
            // Parents are searched one by one, as a file may have several or none. One outside the
            // application's folder is passed over even when its name fits.
            bool inFolder = false;
            for (const auto& [position, parent] : file["parents"].items())
                inFolder = inFolder || parent == Json("appDataFolder");
            if (inFolder && file["name"] == Json("ledgio_backup.json"))
                held.push_back(file);
        }
        // More than one copy would mean that pruning had failed, and then it would be unclear
        // which one a restore takes.
        if (held.size() != 1) {
            qWarning() << held.size() << "backups in the application's folder on Drive, not one";
            return std::nullopt;
        }
        const std::optional<Json> content = parseJson(held.front().value("content", std::string()));
        if (!content || !content->is_object()) {
            qWarning() << "the backup on Drive is not a JSON object:" << toQString(held.front().value("content", std::string()));
            return std::nullopt;
        }
        Json stores = Json::object();
        // A store without entries must still be present as an empty object; leaving it out is
        // reported as an error.
        for (const char* member : {"db", "personal", "institution"}) {
            if (!content->contains(member) || !(*content)[member].is_object()) {
                qWarning() << "the backup on Drive holds no store" << member;
                return std::nullopt;
            }
            // Json keeps the order of insertion, so the keys are sorted through a map. Otherwise
            // two equal stores could give different texts.
            std::map<std::string, Json> sorted;
            for (const auto& [key, value] : (*content)[member].items())
                sorted.emplace(key, value);
            Json entries = Json::object();
            for (auto& [key, value] : sorted)
                entries[key] = value;
            stores[member] = std::move(entries);
        }
        // Given back as text, so that a failed comparison prints both sides.
        return toQString(dumpJson(stores));
    }
    // The same for what the stores hold now, read row by row.
    static QString storesNow()
    {
        Json stores = Json::object();
        // The backup calls the main store "db", while the other two keep their store names. The
        // order matches storesInTheHeldBackup(), as the texts are compared whole.
        for (const auto& [member, name] : {std::pair{"db", LocalDb::kMainStore}, std::pair{"personal", LocalDb::kPersonalStore},
                                           std::pair{"institution", LocalDb::kInstitutionStore}}) {
            std::map<std::string, std::string> sorted;
            // The row times are dropped, since the backup's store members hold data texts without
            // times.
            for (const KvRow& row : await(LocalDb::named(name).exportAllWithTimestamps()))
                sorted.emplace(row.key, row.data);
            Json entries = Json::object();
            for (const auto& [key, data] : sorted)
                entries[key] = data;
            stores[member] = std::move(entries);
        }
        return toQString(dumpJson(stores));
    }

    // Gives no value for a key that is not there, which tells a removed entry from one stored
    // empty.
    std::optional<std::string> mainEntry(const char* key) { return await(LocalDb::instance().getString(key)); }

    // A backup of this account as the backup tile writes it.
    static Json backupOf(Json db, Json prefs = Json::object())
    {
        // A test may name another account itself; otherwise the signed-in one is filled in.
        if (!prefs.contains("userHandle"))
            prefs["userHandle"] = kAccount.toStdString();
        // A version 2 file: it has no "personal" or "institution" member, so a restore of it
        // concerns the main store. "data" repeats the preferences, as in the files backupNow()
        // writes.
        return Json{{"v", 2}, {"taken_at", "2024-05-01T10:00:00.000"}, {"prefs", prefs}, {"db", std::move(db)},
                    {"data", prefs}};
    }

    // Everything a restore could change: the three stores (rows with their
    // times, and the files), the preferences file and the service's entries.
    Json everything()
    {
        Json all = Json::object();
        for (const char* name : {LocalDb::kMainStore, LocalDb::kPersonalStore, LocalDb::kInstitutionStore}) {
            Json rows = Json::array();
            // The time is part of each row, so even rewriting a row with the same text counts as a
            // change.
            for (const KvRow& row : await(LocalDb::named(name).exportAllWithTimestamps()))
                rows.push_back(Json::array({row.key, row.data, row.updatedAt}));
            all[std::string("rows_") + name] = std::move(rows);
        }
        // The raw bytes of the file, so a reordering or a rewritten value shows, not just a
        // changed one.
        all["preferences"] = fileBytes(m_platform->preferencesPath()).toStdString();
        all["entries"] = m_standin.entries(kAccount);
        return all;
    }
    // Stricter than comparing rows: a write that was later undone may leave the rows alike and the
    // file different. It suits refusals that must come before any write.
    QByteArray storeFiles()
    {
        QByteArray bytes;
        for (const char* name : {LocalDb::kMainStore, LocalDb::kPersonalStore, LocalDb::kInstitutionStore})
            bytes += fileBytes(LocalDb::named(name).filePath());
        return bytes;
    }

    // Some data of this account in every store, on this computer and on the service.
    void seedAccountData()
    {
        // The language and currency differ from the "en" and "EUR" of the test backups, so a value
        // taken from a backup or wrongly left behind can be told apart.
        await(prefs().setString("language", QStringLiteral("ar")));
        await(prefs().setString("currency", QStringLiteral("USD")));
        await(prefs().setBool("lockEnabled", true));
        await(prefs().setString("avatarPath", QStringLiteral("")));
        // Four lists are written from here on. With the moves that go with the inventory they make
        // the five entries waited for below.
        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"s1","total":150.0}])"));
        await(LocalDb::instance().setString("ledgio_inventory", R"([{"id":"p1","name":"Pens","quantity":3}])"));
        await(LocalDb::named("personal").setString("transactions", R"([{"id":"t1","amount":5.0}])"));
        await(LocalDb::named("institution").setString("employees", R"([{"id":"e1","name":"Amina"}])"));
        // Each write went to the service too, and the products' count moves.
        QTRY_COMPARE(m_standin.entries(kAccount).size(), std::size_t(5));
        // A send landing later would change the service's entries between two calls of
        // everything() and look like the restore's doing.
        QVERIFY(syncSettles());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // One server plays the sync sign-in, Drive and the token endpoint, so a test can script
        // any of the three.
        QVERIFY(startStandin(m_standin, {.syncSignIn = true, .googleDrive = true, .googleToken = true}));
        // Without stored credentials the browser consent is asked for; nobody answers it here.
        GoogleDesktopAuth::instance().setConsentTimeout(std::chrono::milliseconds(100));
    }
    void cleanupTestCase() { m_platform.reset(); }

    void init()
    {
        // A send the last test started lands before the service is emptied.
        QVERIFY(syncSettles());
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        m_platform->secureStore->values.clear();
        // Has to come before storeCredentials(): unbinding forgets the stored credentials, so in
        // the other order the test would start without them.
        drive().unbind();
        wipeStores();
        // 3,600,000,000 microseconds are one hour, long enough that no test refreshes the token
        // unless it stores an expired one.
        storeCredentials(Clock::nowUtc().addMicros(3'600'000'000LL));
        // Set after the preferences were reset, since a restore compares this handle with the one
        // in the backup.
        await(prefs().setString("userHandle", kAccount));
        // Signed in and pulled once: whatever a restore pushed would reach the service.
        ServerSyncService::setIdentity(kAccount, QStringLiteral("this-computer"));
        QVERIFY(await(ServerSyncService::pullAndMerge()));
        // The send that pull asked for has ended before the test writes.
        QVERIFY(syncSettles());
    }

    void theFirstBackupCreatesTheFileAndTheNextUpdatesItAndDeletesOtherCopies()
    {
        await(prefs().setString("language", QStringLiteral("fr")));
        await(prefs().setDouble("someReal", 3.0));
        await(prefs().setInt("someCount", 3));
        await(prefs().setBool("isLoggedIn", true));
        await(prefs().setStringList("accountTypes", {QStringLiteral("merchant")}));
        // This value and the device id below are stored so that their absence from the backup
        // proves something.
        await(prefs().setString("link_grant", QStringLiteral("old-grant")));
        await(prefs().setString("deviceId", QStringLiteral("this-computer")));
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":150.0}]"));

        QVERIFY(await(drive().backupNow()));

        const Json finds = m_standin.requestsTo(QStringLiteral("/drive/v3/files"));
        QCOMPARE(finds.size(), std::size_t(2));  // the find, then the pruning's listing
        const Json& find = finds[0]["query"];
        QCOMPARE(find["q"], Json("name = 'ledgio_backup.json' and trashed = false"));
        // The application's folder is a space of its own in Drive: a search that does not name it
        // would not find the backup.
        QCOMPARE(find["spaces"], Json("appDataFolder"));
        QCOMPARE(find["fields"], Json("files(id,name,modifiedTime)"));
        // One result is enough, because the order below puts the copy changed last in front.
        QCOMPARE(find["pageSize"], Json("1"));
        QCOMPARE(find["orderBy"], Json("modifiedTime desc"));
        QCOMPARE(finds[0]["headers"]["authorization"], Json("Bearer access-1"));

        const Json creates = m_standin.requestsTo(QStringLiteral("/upload/drive/v3/files"));
        // A single upload to the path without an id creates the file; an update would carry the id
        // in its path.
        QCOMPARE(creates.size(), std::size_t(1));
        QCOMPARE(creates[0]["method"], Json("POST"));
        const auto [metadata, content] = uploadParts(creates[0]);
        QCOMPARE(metadata, (Json{{"name", "ledgio_backup.json"},
                                 {"parents", Json::array({"appDataFolder"})},
                                 {"mimeType", "application/json"}}));
        QCOMPARE(keysOf(content),
                 (std::vector<std::string>{"v", "taken_at", "prefs", "db", "personal", "institution", "data"}));
        // Version 3 is the format that holds all three stores, unlike the version 2 files of
        // backupOf().
        QCOMPARE(content["v"], Json(3));
        // Stores nothing was ever written to are there, empty.
        QCOMPARE(content["personal"], Json::object());
        QCOMPARE(content["institution"], Json::object());
        QVERIFY(DateTime::parse(content["taken_at"].get<std::string>()).has_value());
        QVERIFY(!content["prefs"].contains("link_grant"));
        QVERIFY(!content["prefs"].contains("deviceId"));  // this computer's own
        QCOMPARE(content["prefs"]["language"], Json("fr"));
        // 3.0 and 3 must stay a real and a whole number: written alike, they would come back as
        // the wrong type of preference.
        QVERIFY(content["prefs"]["someReal"].is_number_float());
        QVERIFY(content["prefs"]["someCount"].is_number_integer());
        QCOMPARE(content["prefs"]["accountTypes"], Json::array({"merchant"}));
        QCOMPARE(content["data"], content["prefs"]);
        // A store's value is the stored text itself as a JSON string, not a nested list, so it
        // returns character for character.
        QCOMPARE(content["db"]["ledgio_sales"], Json("[{\"total\":150.0}]"));
        // The time of the last backup is noted after success. The test of a failed upload checks
        // that it stays unset.
        QVERIFY(prefs().getString("lastSyncAt").has_value());

        const Json files = driveFiles();
        QCOMPARE(files.size(), std::size_t(1));
        QCOMPARE(files[0]["parents"], Json::array({"appDataFolder"}));
        // What Drive holds is every store as it is here.
        QCOMPARE(storesInTheHeldBackup(), std::optional<QString>(storesNow()));
    }

    void theSecondBackupUpdatesTheNewestCopyAndDeletesTheOthers()
    {
        // Planted in this order, the second copy is the newer one and the first is left for
        // pruning.
        const std::string older = seedDriveFile("{\"v\":2,\"db\":{}}");
        const std::string newest = seedDriveFile("{\"v\":2,\"db\":{}}");
        // Has the same name but lies outside the folder, so the backup may neither update nor
        // delete it.
        const std::string elsewhere = seedDriveFile("{}", Json::array());  // not in the application folder
        await(LocalDb::instance().setString("ledgio_inventory", "[]"));

        QVERIFY(await(drive().backupNow()));

        const Json patches = m_standin.requestsTo(QString::fromStdString("/upload/drive/v3/files/" + newest));
        QCOMPARE(patches.size(), std::size_t(1));
        QCOMPARE(patches[0]["method"], Json("PATCH"));
        const auto [metadata, content] = uploadParts(patches[0]);
        // An update names the file but gives no parents, because Drive does not accept that field
        // when a file is updated.
        QCOMPARE(metadata, (Json{{"name", "ledgio_backup.json"}}));
        QCOMPARE(content["db"]["ledgio_inventory"], Json("[]"));
        // Only the exact path counts here, so the update, whose path ends in an id, is not among
        // these requests.
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/upload/drive/v3/files")).size(), std::size_t(0));
        const Json deletes = m_standin.requestsTo(QString::fromStdString("/drive/v3/files/" + older));
        QCOMPARE(deletes.size(), std::size_t(1));
        QCOMPARE(deletes[0]["method"], Json("DELETE"));

        const Json files = driveFiles();
        // Three files were planted and one was pruned: the updated copy and the one outside the
        // folder remain.
        QCOMPARE(files.size(), std::size_t(2));
        QCOMPARE(files[0]["id"], Json(newest));
        QCOMPARE(files[1]["id"], Json(elsewhere));
        QCOMPARE(storesInTheHeldBackup(), std::optional<QString>(storesNow()));
    }

    void aFailedPruningStillCountsAsWritten()
    {
        seedDriveFile("{}");
        seedDriveFile("{}");
        // The first file planted is the older copy, so this is the deletion that pruning will ask
        // for.
        QVERIFY(m_standin.script("DELETE", QStringLiteral("/drive/v3/files/drivefile1"), 500, Json::object()));
        QVERIFY(await(drive().backupNow()));
        // One copy was updated and the other could not be deleted. The new backup is in place, so
        // the result above is still true.
        QCOMPARE(driveFiles().size(), std::size_t(2));
    }

    void aFailedUploadGivesFalseAndKeepsNoBusyFlag()
    {
        // The scripted error answers one request, so the second backup of this test gets through.
        QVERIFY(m_standin.script("POST", QStringLiteral("/upload/drive/v3/files"), 500, Json::object()));
        QVERIFY(!await(drive().backupNow()));
        QVERIFY(!drive().isBusy());
        // A failed backup must not leave a time that tells the owner it was made.
        QVERIFY(!prefs().getString("lastSyncAt").has_value());
        // Would give false at once if the first attempt had left the service marked as busy.
        QVERIFY(await(drive().backupNow()));
    }

    void withoutCredentialsNothingReachesDrive()
    {
        m_platform->secureStore->values.clear();
        // Counted before both calls, so that neither the backup nor the restore may send anything
        // at all.
        const std::size_t before = m_standin.requests().size();
        QVERIFY(!await(drive().backupNow()));
        // The reason matters as well: it was Drive that could not be reached, not a backup that
        // was missing. The consent nobody answers ends after the 100 ms set in initTestCase().
        QCOMPARE(await(drive().restoreLatest()).result, RestoreOutcome::Result::NoDrive);
        QCOMPARE(m_standin.requests().size(), before);
    }

    // Both rows answer with the same body, so in the refused one the status alone must keep the
    // token in it from being used.
    void anExpiredTokenIsRefreshedFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("refreshed") << 200 << true;
        QTest::newRow("refused") << 400 << false;
    }
    void anExpiredTokenIsRefreshedFirst()
    {
        QFETCH(int, status);
        QFETCH(bool, succeeds);
        // One second in the past is enough to make the stored token expired.
        storeCredentials(Clock::nowUtc().addMicros(-1'000'000));
        QVERIFY(m_standin.script("POST", QStringLiteral("/token"), status,
                                 Json{{"access_token", "access-2"}, {"expires_in", 3599}, {"token_type", "Bearer"}}));
        QCOMPARE(await(drive().backupNow()), succeeds);
        const Json refresh = m_standin.requestsTo(QStringLiteral("/token"));
        // One request in either case: a refusal is not tried again.
        QCOMPARE(refresh.size(), std::size_t(1));
        QVERIFY(refresh[0]["body"].get<std::string>().find("grant_type=refresh_token") != std::string::npos);
        QVERIFY(refresh[0]["body"].get<std::string>().find("refresh_token=refresh-1") != std::string::npos);
        // After a refusal no request may reach Drive with the old token; after success the very
        // first one has to carry the new token.
        const Json finds = m_standin.requestsTo(QStringLiteral("/drive/v3/files"));
        if (succeeds)
            QCOMPARE(finds[0]["headers"]["authorization"], Json("Bearer access-2"));
        else
            QCOMPARE(finds.size(), std::size_t(0));
    }

    void aSecondOperationWhileOneRunsGivesFalseAtOnce()
    {
        // The answer to the find is held for 300 ms, which keeps the first backup running while
        // the other two are tried.
        QVERIFY(m_standin.script("GET", QStringLiteral("/drive/v3/files"), 200, Json{{"files", Json::array()}}, 300));
        bool firstDone = false;
        bool firstResult = false;
        // The lambda has a name and outlives the coroutine, because the captures are read again
        // after each suspension.
        auto first = [&]() -> QCoro::Task<> {
            firstResult = co_await drive().backupNow();
            firstDone = true;
        };
        auto running = first();
        // No waiting is needed: the coroutine runs up to its first suspension when called, and by
        // then the service is marked as busy.
        QVERIFY(drive().isBusy());
        QVERIFY(!await(drive().restoreLatest()));
        QVERIFY(!await(drive().backupNow()));
        QTRY_VERIFY(firstDone);
        QVERIFY(firstResult);
        // The find and the listing of the first backup. The two refused operations added none.
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/drive/v3/files")).size(), std::size_t(2));
    }

    void aRestoreTakesTheDataAndOnlyThePreferencesThatDescribeIt()
    {
        const QString documents = Folders::get().documents();
        QDir().mkpath(documents);
        const QString inside = QDir(documents).filePath(QStringLiteral("profile_avatar_1.jpg"));
        // An empty file is enough: the path has to lead to something inside the documents folder
        // to be taken.
        QFile(inside).open(QIODevice::WriteOnly);
        await(prefs().setString("lastServerSyncAt", QStringLiteral("2024-06-01T00:00:00.000Z")));
        await(prefs().setString("untouched", QStringLiteral("stays")));
        await(prefs().setString("deviceId", QStringLiteral("this-computer")));
        await(prefs().setBool("lockEnabled", true));
        await(prefs().setString("userEmail", QStringLiteral("me@x.com")));
        await(LocalDb::instance().setString("ledgio_old", "[1]"));
        // The same text as in the backup, to show that an unchanged list is not written again.
        await(LocalDb::instance().setString("ledgio_inventory", R"([{"id":"p1"}])"));
        await(LocalDb::named("personal").setString("transactions", "[{\"a\":1}]"));
        // Read before the restore, to be compared with the time afterwards.
        const auto inventoryTime = await(LocalDb::instance().getUpdatedAt("ledgio_inventory"));

        // Mixes preferences that describe the books with those of identity, the lock and the other
        // computer, and one no version knows. The values differ from the local ones, so a wrongly
        // taken one shows.
        const Json map{{"language", "en"},
                       {"currency", "EUR"},
                       {"accountTypes", Json::array({"merchant"})},
                       {"activeSection", "merchant"},
                       {"institutionType", "both"},
                       {"lastAccountType", "merchant"},
                       {"avatarPath", inside.toStdString()},
                       {"darkMode", true},
                       {"lockEnabled", false},
                       {"isLoggedIn", false},
                       {"link_grant", "stolen"},
                       {"lastServerSyncAt", "2020-01-01T00:00:00.000Z"},
                       {"deviceId", "the-computer-that-backed-up"},
                       {"userEmail", "other@x.com"},
                       {"dataOwnerEmail", "other@x.com"},
                       {"unknownChoice", "x"},
                       {"userHandle", kAccount.toStdString()}};
        // The invoice counter is a number here, not a text, and is expected in the store as "7".
        seedDriveFile(backupOf(Json{{"ledgio_sales", "[{\"total\":1.0}]"},
                                    {"ledgio_invoice_seq", 7},
                                    {"ledgio_inventory", R"([{"id":"p1"}])"}},
                               map)
                          .dump());

        const DateTime restoredAt = Clock::now();
        std::vector<RestoreProgress::Step> steps;
        const RestoreOutcome outcome =
            await(drive().restoreLatest([&steps](const RestoreProgress& p) { steps.push_back(p.step); }));
        QVERIFY(outcome.ok());
        // The first and the last step are fixed; how many reports come between them is left open.
        QCOMPARE(steps.front(), RestoreProgress::Step::Downloading);
        QCOMPARE(steps.back(), RestoreProgress::Step::Writing);

        // What describes the books is taken ...
        QCOMPARE(prefs().getString("language"), std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(prefs().getString("currency"), std::optional<QString>(QStringLiteral("EUR")));
        QCOMPARE(prefs().getStringList("accountTypes"), std::optional<QStringList>(QStringList{QStringLiteral("merchant")}));
        QCOMPARE(prefs().getString("institutionType"), std::optional<QString>(QStringLiteral("both")));
        QCOMPARE(prefs().getString("avatarPath"), std::optional<QString>(inside));
        // ... identity, the lock, this computer's state and anything else never.
        QCOMPARE(prefs().getBool("lockEnabled"), std::optional<bool>(true));
        QVERIFY(!prefs().contains("darkMode"));
        QVERIFY(!prefs().contains("isLoggedIn"));
        QVERIFY(!prefs().contains("link_grant"));
        QVERIFY(!prefs().contains("dataOwnerEmail"));
        QVERIFY(!prefs().contains("unknownChoice"));
        QCOMPARE(prefs().getString("userEmail"), std::optional<QString>(QStringLiteral("me@x.com")));
        QCOMPARE(prefs().getString("deviceId"), std::optional<QString>(QStringLiteral("this-computer")));
        QCOMPARE(prefs().getString("lastServerSyncAt"), std::optional<QString>(QStringLiteral("2024-06-01T00:00:00.000Z")));
        QCOMPARE(prefs().getString("untouched"), std::optional<QString>(QStringLiteral("stays")));

        // The main store is replaced whole: a key that the backup lacks is gone afterwards.
        QCOMPARE(mainEntry("ledgio_old"), std::optional<std::string>());
        QCOMPARE(mainEntry("ledgio_sales"), std::optional<std::string>("[{\"total\":1.0}]"));
        QCOMPARE(mainEntry("ledgio_invoice_seq"), std::optional<std::string>("7"));
        const auto time = await(LocalDb::instance().getUpdatedAt("ledgio_sales"));
        // The millisecond of slack allows for a stored time with fewer decimals, which can read
        // slightly earlier than the moment taken above.
        QVERIFY(time && *DateTime::parse(*time) >= restoredAt.addMicros(-1000));
        // A list the backup holds as it is stays as it was.
        QCOMPARE(await(LocalDb::instance().getUpdatedAt("ledgio_inventory")), inventoryTime);
        // This version 2 file holds no personal store, so the one here stays as it is.
        QCOMPARE(await(LocalDb::named("personal").getString("transactions")), std::optional<std::string>("[{\"a\":1}]"));

        // The lists it changed reach the service as this computer's changes, once written.
        const auto onService = [this](const char* key) {
            for (const Json& entry : m_standin.entries(kAccount)) {
                if (entry["key"] == Json(key))
                    return entry["data"];
            }
            // Null while the entry has not arrived, so the checks below keep polling until it
            // does.
            return Json();
        };
        QTRY_COMPARE(onService("ledgio_sales"), Json("[{\"total\":1.0}]"));
        QTRY_COMPARE(onService("ledgio_invoice_seq"), Json("7"));

        // The stores as they were before are kept, for the owner only.
        const QString copy = DriveSyncService::previousCopyPath();
        // Octal permissions: the folder is open to its owner alone, and the store files inside can
        // be read and written by the owner alone.
        QCOMPARE(PrivateFiles::modeOf(copy), 0700);
        for (const char* name : {"ledgio.db", "personal.db", "institution.db"})
            QCOMPARE(PrivateFiles::modeOf(QDir(copy).filePath(QString::fromLatin1(name))), 0600);
    }

    void aBackupThatCannotBeTrustedChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QString>("message");
        // A complete backup that would be accepted; the truncated row cuts its text in half.
        const Json good = backupOf(Json{{"ledgio_sales", "[]"}});
        const QByteArray goodText = QByteArray::fromStdString(good.dump());
        // Version 4 is one above the newest known and has another layout. The version has to be
        // looked at before the layout, or the message would say the file could not be read.
        QTest::newRow("newer format")
            << QByteArray(R"({"v":4,"taken_at":"2025-01-01T00:00:00.000","stores":{"ledgio":{"ledgio_sales":"[]"},"personal":{}}})")
            << "This backup was made by a newer Ledgio. Update Ledgio to restore it. Nothing was changed.";
        // The handle is given here, so backupOf() does not fill in the signed-in one.
        QTest::newRow("another account")
            << QByteArray::fromStdString(
                   backupOf(Json{{"ledgio_sales", "[]"}},
                            Json{{"userHandle", "LDG-BBBB-2222"}, {"dataOwnerEmail", "other@x.com"}, {"userEmail", "other@x.com"}})
                       .dump())
            << QStringLiteral("This backup belongs to the account \u2066LDG-BBBB-2222\u2069, not to the account signed in here. "
                              "Nothing was changed.");
        // The inventory beside it is fine, yet the whole backup is refused. All values must
        // therefore be checked before the first is written.
        QTest::newRow("a value that is not JSON")
            << QByteArray::fromStdString(backupOf(Json{{"ledgio_inventory", "[]"}, {"ledgio_sales", "not json at all {"}}).dump())
            << QStringLiteral("In the backup, “\u2066ledgio_sales\u2069” does not hold what Ledgio keeps there. Nothing was changed.");
        // Valid JSON and a list, but of numbers: being readable is not enough, the entries must be
        // records.
        QTest::newRow("a list that is not of records")
            << QByteArray::fromStdString(backupOf(Json{{"ledgio_sales", "[1,2]"}}).dump())
            << QStringLiteral("In the backup, “\u2066ledgio_sales\u2069” does not hold what Ledgio keeps there. Nothing was changed.");
        // A single key that is not known refuses the backup; it is not skipped in favour of the
        // sales beside it.
        QTest::newRow("an unknown key")
            << QByteArray::fromStdString(backupOf(Json{{"ledgio_sales", "[]"}, {"../../escape", "[]"}}).dump())
            << QStringLiteral("The backup holds “\u2066../../escape\u2069”, which is not part of Ledgio's data. Nothing was changed.");
        QTest::newRow("truncated") << goodText.left(goodText.size() / 2) << "The backup could not be read. Nothing was changed.";
        // Readable JSON, but an array at the top where a backup is an object.
        QTest::newRow("not a backup") << QByteArray("[{\"db\":{}}]") << "The backup could not be read. Nothing was changed.";
        // Written out by hand, because backupOf() would add the handle.
        QTest::newRow("no account named")
            << QByteArray(R"({"v":2,"prefs":{"language":"en"},"db":{"ledgio_sales":"[]"}})")
            << "This backup does not say which account it belongs to, so it was not restored. Nothing was changed.";
    }
    void aBackupThatCannotBeTrustedChangesNothing()
    {
        QFETCH(QByteArray, backup);
        QFETCH(QString, message);
        seedAccountData();
        seedDriveFile(backup.toStdString());
        const Json before = everything();
        // Taken after the rows have been read, so both pictures are of the same settled state.
        const QByteArray filesBefore = storeFiles();

        const RestoreOutcome outcome = await(drive().restoreLatest());
        QVERIFY(!outcome.ok());
        // The outcome is checked through the text the owner sees, which tells the refusals apart
        // and names the account or key concerned.
        QCOMPARE(DriveRestoreTile::outcomeText(QStringLiteral("en"), outcome), message);
        QCOMPARE(everything(), before);
        QCOMPARE(storeFiles(), filesBefore);
        // A refusal has to free the service as well, or later backups would be turned away.
        QVERIFY(!drive().isBusy());
    }

    void theLockAndPathsOutsideTheDocumentsAreNeverTakenFromABackup_data()
    {
        QTest::addColumn<bool>("throughALink");
        QTest::newRow("a path outside") << false;
        QTest::newRow("a link inside that leads outside") << true;
    }
    void theLockAndPathsOutsideTheDocumentsAreNeverTakenFromABackup()
    {
        QFETCH(bool, throughALink);
        seedAccountData();
        QString avatar = QStringLiteral("/etc/passwd");
        if (throughALink) {
            const QDir documents(Folders::get().documents());
            // Creates the documents folder itself, which may not exist yet.
            QVERIFY(documents.mkpath(QStringLiteral(".")));
            avatar = documents.filePath(QStringLiteral("avatar_link.jpg"));
            // A link left from an earlier run would make the creation of the new one fail.
            QFile::remove(avatar);
            // The link's own path lies inside the documents, so comparing paths as written would
            // let it through; its target has to be looked at.
            QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), avatar));
        }
        // The lists and the language are the same as seedAccountData() wrote. What remains for the
        // restore to change is what it must refuse, so the whole picture has to stay equal.
        seedDriveFile(backupOf(Json{{"ledgio_sales", R"([{"id":"s1","total":150.0}])"},
                                    {"ledgio_inventory", R"([{"id":"p1","name":"Pens","quantity":3}])"}},
                               Json{{"language", "ar"},
                                    {"lockEnabled", false},
                                    {"avatarPath", avatar.toStdString()},
                                    {"avatarSyncedFile", "/tmp/elsewhere.jpg"}})
                          .dump());
        const Json before = everything();

        const RestoreOutcome outcome = await(drive().restoreLatest());
        QVERIFY(outcome.ok());
        QCOMPARE(DriveRestoreTile::outcomeText(QStringLiteral("en"), outcome), QStringLiteral("Restored — please restart the app"));
        QCOMPARE(prefs().getBool("lockEnabled"), std::optional<bool>(true));
        // Still the empty text that was seeded; an empty and a null QString compare as equal.
        QCOMPARE(prefs().getString("avatarPath"), std::optional<QString>(QString()));
        QVERIFY(!prefs().contains("avatarSyncedFile"));
        QCOMPARE(everything(), before);
    }

    void aRestoreThatFailsHalfWayLeavesEveryStoreAsItWas_data()
    {
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("the preferences fail after the store was replaced") << false;
        QTest::newRow("the store fails") << true;
    }
    void aRestoreThatFailsHalfWayLeavesEveryStoreAsItWas()
    {
        QFETCH(bool, storeFails);
        seedAccountData();
        // The sales differ from the stored ones and the customers are new, so a restore that
        // stopped after some writes would be seen.
        seedDriveFile(backupOf(Json{{"ledgio_sales", R"([{"id":"s2","total":9.0}])"}, {"ledgio_customers", "[]"}},
                               Json{{"language", "en"}, {"currency", "EUR"}})
                          .dump());
        const Json before = everything();

        std::shared_ptr<FailingPreferences> failing;
        std::unique_ptr<StoreSaboteur> saboteur;
        if (storeFails) {
            saboteur = std::make_unique<StoreSaboteur>(LocalDb::instance().filePath());
            // The refusal is tied to one key, so the failure comes at the customers and not at the
            // opening of the store.
            saboteur->refuseWrites("ledgio_customers");
        } else {
            // The language is written, then the currency fails: both are put back.
            failing = std::make_shared<FailingPreferences>(m_platform->preferencesPath(), "currency");
            // Works on the same file as the platform's preferences, so the language written before
            // the failure really lands there and has to be put back.
            PlatformRegistry::instance().registerPlugin(PluginKind::Preferences, failing);
        }
        const RestoreOutcome outcome = await(drive().restoreLatest());
        // Lifted before the stores are read again for the comparison.
        saboteur.reset();
        // The platform's preferences are registered again before any check, because a failed check
        // leaves the function and the following tests would inherit the failing set.
        if (failing)
            PlatformRegistry::instance().registerPlugin(PluginKind::Preferences, m_platform->preferences);

        QCOMPARE(outcome.result, RestoreOutcome::Result::NotWritten);
        QCOMPARE(DriveRestoreTile::outcomeText(QStringLiteral("en"), outcome),
                 QStringLiteral("The restored data could not be written. Your data is as it was before."));
        QCOMPARE(everything(), before);
        // Read by a new object from the file, so a value put back in memory alone would not pass.
        QCOMPARE(JsonFilePreferences(m_platform->preferencesPath()).getString("language"),
                 std::optional<QString>(QStringLiteral("ar")));
    }

    // The personal and institution books are in the backup too: after the
    // data folder is lost, a restore brings every record back.
    void everyStoreComesBackAfterTheDataFolderIsLost()
    {
        const DateTime day = DateTime::fromLocalParts(2025, 3, 1, 9);
        for (const char* person : {"Ali", "Sara", "Omar"}) {
            NewDebt debt;
            debt.type = "owe";
            debt.name = QString::fromLatin1(person);
            debt.amount = 150.0;
            debt.borrowOrLendDate = day;
            // 30 days in microseconds, 2,592,000,000,000. The LL makes the whole product 64 bits
            // wide; it would not fit into an int.
            debt.dueDate = day.addMicros(30LL * 24 * 3600 * 1'000'000);
            debt.reminderOffset = "1w";
            QVERIFY(await(DebtsService::instance().addDebtFor(debt)).ok());
        }
        QVERIFY(addEmployees({QStringLiteral("Amina"), QStringLiteral("Karim")}));
        InstDocument invoice(Audit::newId(), "invoice");
        invoice.clientName = "ACME";
        invoice.lines = {InstDocLine{"service", "Audit", std::nullopt, 2, "", 100}};
        QVERIFY(await(InstDocsService::instance().upsert(invoice)).ok());
        // Taken before the backup and used for its row counts once the data has come back.
        const Json storesBefore = everything();

        QVERIFY(await(drive().backupNow()));
        const auto [metadata, content] = uploadParts(m_standin.requestsTo(QStringLiteral("/upload/drive/v3/files"))[0]);
        QCOMPARE(content["v"], Json(3));
        QVERIFY(content["personal"].contains("debts"));
        QVERIFY(content["institution"].contains("inst_documents"));
        QCOMPARE(storesInTheHeldBackup(), std::optional<QString>(storesNow()));

        // The data folder goes, as with a new computer.
        await(LocalDb::closeAll());
        // Possible only after the stores were closed, as they would otherwise still be working on
        // the files being removed.
        QVERIFY(QDir(Folders::get().applicationSupport()).removeRecursively());
        QVERIFY(PrivateFiles::makeFolder(Folders::get().applicationSupport()));
        // Proves that the data is really gone, so what is found later can have come from the
        // backup alone.
        QVERIFY(!await(LocalDb::hasAnyData()));

        QVERIFY(await(drive().restoreLatest()).ok());
        const auto debts = await(DebtsService::instance().load());
        QVERIFY(debts.ok());
        QCOMPARE(debts.value->debts().size(), std::size_t(3));
        // Three debts with three different names make three persons, and both lists must return.
        QCOMPARE(debts.value->persons().size(), std::size_t(3));
        QCOMPARE(await(InstitutionDataManager::loadEmployees()).size(), std::size_t(2));
        const auto invoices = await(InstDocsService::instance().invoices());
        QVERIFY(invoices.ok());
        QCOMPARE(invoices.value->size(), std::size_t(1));
        QCOMPARE(invoices.value->front().clientName, std::string("ACME"));
        for (const char* name : {LocalDb::kPersonalStore, LocalDb::kInstitutionStore}) {
            const std::string member = std::string("rows_") + name;
            // Counts are compared, not rows, since a restored row can carry a new time.
            QCOMPARE(everything()[member].size(), storesBefore[member].size());
        }
    }

    // A store the backup never held keeps its data: every module store of a
    // version 2 file, and a module store left empty where the backup was
    // made (the module was never used there). A store the backup holds is
    // replaced whole, a list it lacks emptied.
    void aRestoreLeavesTheStoresTheBackupNeverHeld()
    {
        // Gives false on failure, so the checks stay in the test itself and stop it at the right
        // line.
        const auto addDebt = [](const char* person) {
            NewDebt debt;
            debt.type = "lend";
            debt.name = QString::fromLatin1(person);
            debt.amount = 40.0;
            debt.borrowOrLendDate = DateTime::fromLocalParts(2025, 3, 1, 9);
            debt.dueDate = DateTime::fromLocalParts(2025, 4, 1, 9);
            debt.reminderOffset = "1d";
            return await(DebtsService::instance().addDebtFor(debt)).ok();
        };
        QVERIFY(addDebt("Ali"));
        QVERIFY(await(drive().backupNow()));  // no institution data yet

        // Added after the backup, so the restore has to take this debt away again.
        QVERIFY(addDebt("Sara"));
        // Also added after the backup, but to a store that was empty when it was made, so it has
        // to stay.
        QVERIFY(addEmployees({QStringLiteral("Amina")}));
        const auto institution = [] { return await(LocalDb::named(LocalDb::kInstitutionStore).exportAllWithTimestamps()); };
        const auto institutionBefore = institution();

        QVERIFY(await(drive().restoreLatest()).ok());
        const auto debts = await(DebtsService::instance().load());
        // Ali's debt from the backup is left. The list of persons shrinks with it, because the
        // personal store is replaced whole.
        QCOMPARE(debts.value->debts().size(), std::size_t(1));
        QCOMPARE(debts.value->persons().size(), std::size_t(1));
        QCOMPARE(institution().size(), institutionBefore.size());
        QCOMPARE(await(InstitutionDataManager::loadEmployees()).size(), std::size_t(1));

        // A version 2 backup holds the main store alone.
        QVERIFY(addDebt("Omar"));
        // Taken after the third debt, which must survive this time as the file holds no personal
        // store.
        const Json personalBefore = everything()["rows_personal"];
        // Planted after the backup made above and therefore newer, so it is the one the restore
        // picks.
        seedDriveFile(backupOf(Json{{"ledgio_sales", R"([{"id":"s9","total":2.0}])"}}).dump());
        QVERIFY(await(drive().restoreLatest()).ok());
        QCOMPARE(mainEntry("ledgio_sales"), std::optional<std::string>(R"([{"id":"s9","total":2.0}])"));
        // The times are compared as well: the rows were not even rewritten.
        QCOMPARE(everything()["rows_personal"], personalBefore);
        QCOMPARE(await(InstitutionDataManager::loadEmployees()).size(), std::size_t(1));
    }

    // The process killed while a restore writes, after every store was
    // replaced and before the preferences were: the next start puts the
    // stores and the preferences back as they were, and nothing was sent.
    void aRestoreStoppedHalfWayIsPutBackAtTheNextStart()
    {
        seedAccountData();
        QVERIFY(await(drive().backupNow()));
        // From here on each store and the currency move away from the backup, so the restore has
        // something to change in all of them.
        await(prefs().setString("currency", QStringLiteral("EUR")));
        await(LocalDb::instance().setString("ledgio_sales", R"([{"id":"s1","total":150.0},{"id":"s2","total":3.0}])"));
        await(LocalDb::named("personal").setString("transactions", R"([{"id":"t2","amount":7.0}])"));
        await(LocalDb::named("institution").setString("employees", R"([{"id":"e2","name":"Karim"}])"));
        QVERIFY(syncSettles());
        // The state that has to come back: the later changes, not the contents of the backup.
        const Json before = everything();

        // The stores are replaced before the preferences, so stalling at the currency stops the
        // restore between the two.
        auto stalled = std::make_shared<StalledPreferences>(m_platform->preferencesPath(), "currency");
        PlatformRegistry::instance().registerPlugin(PluginKind::Preferences, stalled);
        std::optional<RestoreOutcome> outcome;
        // Kept in a named variable, since the coroutine goes on using the captured references
        // after it resumes.
        auto restoring = [&]() -> QCoro::Task<> { outcome = co_await drive().restoreLatest(); };
        auto running = restoring();
        QTRY_VERIFY(stalled->stalled);
        // Every store holds the backup by now.
        QCOMPARE(await(LocalDb::named("institution").getString("employees")),
                 std::optional<std::string>(R"([{"id":"e1","name":"Amina"}])"));

        // A new start, on the same data folder.
        await(LocalDb::closeAll());
        // Reads the preferences anew from the file, as a new process would, so nothing held in
        // memory hides what the stopped restore left there.
        m_platform->reloadPreferences();
        // Has to run before anything else uses the stores, or new work would build on the
        // half-restored data.
        QVERIFY(await(DriveSyncService::putBackUnfinishedRestore()));
        QCOMPARE(everything(), before);

        // The stalled write ends failing: what it put back stays put back.
        stalled->release.start(0);
        // Besides the result, this waits for the coroutine to end, as it writes into a variable of
        // this function.
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(outcome->result, RestoreOutcome::Result::NotWritten);
        // The sync goes on from there (a pull marks its time in the preferences).
        QVERIFY(syncSettles());
        Json after = everything();
        // Taken out of both sides because the pull has changed the file; the currency is checked
        // on its own below.
        after.erase("preferences");
        Json expected = before;
        expected.erase("preferences");
        QCOMPARE(after, expected);
        QCOMPARE(prefs().getString("currency"), std::optional<QString>(QStringLiteral("EUR")));
        // The interrupted attempt leaves nothing behind that would stand in the way of a new
        // restore.
        QVERIFY(await(drive().restoreLatest()).ok());
    }

    void aStaffSessionNeverWritesTheBackup_data()
    {
        QTest::addColumn<bool>("supervisor");
        QTest::newRow("supervisor") << true;
        QTest::newRow("seller") << false;
    }
    void aStaffSessionNeverWritesTheBackup()
    {
        QFETCH(bool, supervisor);
        seedAccountData();
        QVERIFY(await(drive().backupNow()));
        QCOMPARE(storesInTheHeldBackup(), std::optional<QString>(storesNow()));
        // The owner's file as it stands, to show that a staff session does not touch it.
        const Json ownersBackup = driveFiles();

        AppState state;
        // Loaded before the role is set, so the session is added to the account's existing
        // preferences.
        await(state.loadPreferences());
        if (supervisor)
            await(state.setSupervisorSession(QStringLiteral("Sam"), QStringLiteral("1")));
        else
            await(state.setSellerSession(QStringLiteral("Sami"), QStringLiteral("2")));
        const std::size_t requests = m_standin.requests().size();
        // The call is given no role, so the drive service has to find out by itself that a member
        // of staff is signed in.
        QVERIFY(!await(drive().backupNow()));
        // Refused before anything is sent: not even the search for the file goes out.
        QCOMPARE(m_standin.requests().size(), requests);
        QCOMPARE(driveFiles(), ownersBackup);
    }

    void theRestoreTileShowsHowFarItHasGot()
    {
        QCOMPARE(DriveRestoreTile::progressText(QStringLiteral("en"), {RestoreProgress::Step::Downloading, 45}),
                 QStringLiteral("Downloading the backup… \u206645\u2069%"));
        // A percentage of -1 means that none is known, and the text leaves it out.
        QCOMPARE(DriveRestoreTile::progressText(QStringLiteral("en"), {RestoreProgress::Step::Checking, -1}),
                 QStringLiteral("Checking the backup…"));
    }

    void anOpenMerchantFrameSavesTheRestoredListsAfterARestore()
    {
        await(LocalDb::instance().setString("ledgio_inventory", R"([{"name":"Before","quantity":1}])"));
        const std::unique_ptr<AppState> state = startEnglishState();
        const std::unique_ptr<QWidget> window = screenWindow({800, 640});
        auto* frame = new MerchantScreen(*state, window.get());
        window->layout()->addWidget(frame);
        showExposed(window.get());
        // The frame has to hold the old list before the restore, or it would simply load the new
        // one on opening.
        QTRY_VERIFY(!frame->lists().loading());

        const std::string restored = R"([{"name":"Restored","quantity":4}])";
        seedDriveFile(backupOf(Json{{"ledgio_inventory", restored}}).dump());
        QVERIFY(await(drive().restoreLatest()));
        // Nobody tells the frame to reload: it has to notice the restore by itself. One record
        // named "Restored" shows that the old list was replaced and not added to.
        QTRY_VERIFY(!frame->lists().loading() && frame->lists().inventory.size() == 1
                    && textOf(frame->lists().inventory.front(), "name") == "Restored");

        QSignalSpy saved(frame, &MerchantScreen::saveFinished);
        frame->saveCallback({QStringLiteral("inventory")})();
        QTRY_COMPARE(saved.size(), 1);
        // The frame writes what it holds. Had it kept the old list, this save would have put
        // "Before" back over the restored data.
        QCOMPARE(mainEntry("ledgio_inventory"), std::optional<std::string>(restored));
    }

    void aRestoreWithoutABackupGivesFalse()
    {
        // Drive can be reached but holds no file. The outcome reads as false here, just as it
        // reads as true after a success.
        QVERIFY(!await(drive().restoreLatest()));
    }

    void unbindForgetsTheCredentials()
    {
        QVERIFY(await(drive().backupNow()));
        drive().unbind();
        // The secure store is cleared some time after unbind() returns, so its removal is waited
        // for.
        QTRY_VERIFY(!m_platform->secureStore->values.contains(QString::fromLatin1(DriveCredentials::kSecureKey)));
        QVERIFY(!await(drive().backupNow()));
    }

    void credentialsReadBackAsWritten()
    {
        // A fixed UTC time with a different number in each place, so that swapped fields would
        // show in the text.
        const DriveCredentials written = credentials(DateTime::fromUtcParts(2025, 1, 2, 3, 4, 5));
        const std::string text = written.toJsonText();
        QCOMPARE(keysOf(*parseJson(text)),
                 (std::vector<std::string>{"at_type", "at_data", "at_exp", "refresh", "idToken", "scopes"}));
        // The expiry is kept in UTC with three decimals and a Z, whatever the time zone of the
        // computer.
        QCOMPARE((*parseJson(text))["at_exp"], Json("2025-01-02T03:04:05.000Z"));
        const auto read = DriveCredentials::fromJsonText(QString::fromStdString(text));
        QVERIFY(read);
        QCOMPARE(read->accessToken, written.accessToken);
        QCOMPARE(read->expiry, written.expiry);
        QCOMPARE(read->refreshToken, written.refreshToken);
        QCOMPARE(read->scopes, written.scopes);
        // An object with one field of the wrong type gives no credentials, and neither does the
        // text below, which is not JSON at all.
        QVERIFY(!DriveCredentials::fromJsonText(QStringLiteral("{\"at_type\":1}")));
        QVERIFY(!DriveCredentials::fromJsonText(QStringLiteral("nope")));
    }
};

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(DriveTest)
#include "test_drive.moc"
