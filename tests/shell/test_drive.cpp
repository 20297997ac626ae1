// Drive backup and restore against the loopback stand-in of Google Drive.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "merchant/screens/merchant_screen.h"
#include "core/drive_credentials.h"
#include "core/drive_sync_service.h"
#include "core/google_desktop_auth.h"
#include "core/local_db.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/test_platform.h"

#include <QFloat16>
#include <QLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace ledgio;
using namespace ledgio::test;

namespace {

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
    const QString boundary = type.section(QStringLiteral("boundary="), 1);
    const QString body = QString::fromStdString(request["body"].get<std::string>());
    const QStringList parts = body.split(QStringLiteral("--") + boundary);
    // "", metadata, content, "--"
    if (parts.size() < 4)
        return {};
    const auto partBody = [](const QString& part) {
        return part.section(QStringLiteral("\r\n\r\n"), 1).chopped(2).toStdString();
    };
    return {parseJson(partBody(parts[1])).value_or(Json()), parseJson(partBody(parts[2])).value_or(Json())};
}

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
    Standin m_standin;

    Preferences& prefs() { return *m_platform->preferences; }
    DriveSyncService& drive() { return DriveSyncService::instance(); }

    void storeCredentials(DateTime expiry)
    {
        m_platform->secureStore->values.insert(QString::fromLatin1(DriveCredentials::kSecureKey),
                                               QString::fromStdString(credentials(expiry).toJsonText()));
    }

    Json driveFiles() { return m_standin.send("GET", QStringLiteral("/_standin/drive/files")).json(); }

    std::string seedDriveFile(const std::string& content, Json parents = Json::array({"appDataFolder"}))
    {
        const Json body{{"name", "ledgio_backup.json"}, {"parents", parents}, {"content", content}};
        return m_standin.send("POST", QStringLiteral("/_standin/drive/files"),
                              QByteArray::fromStdString(body.dump()))
            .json()
            .value("id", std::string());
    }

    std::optional<std::string> mainEntry(const char* key) { return await(LocalDb::instance().getString(key)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(m_standin.start());
        qputenv("LEDGIO_GOOGLE_DRIVE_URL", (m_standin.baseUrl() + QStringLiteral("/drive/v3")).toUtf8());
        qputenv("LEDGIO_GOOGLE_DRIVE_UPLOAD_URL", (m_standin.baseUrl() + QStringLiteral("/upload/drive/v3")).toUtf8());
        qputenv("LEDGIO_GOOGLE_TOKEN_URL", (m_standin.baseUrl() + QStringLiteral("/token")).toUtf8());
        await(LocalDb::instance().initAndMigrate());
        // Without stored credentials the browser consent is asked for; nobody answers it here.
        GoogleDesktopAuth::instance().setConsentTimeout(std::chrono::milliseconds(100));
    }
    void cleanupTestCase() { m_platform.reset(); }

    void init()
    {
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        m_platform->secureStore->values.clear();
        drive().unbind();
        wipeStores();
        storeCredentials(Clock::nowUtc().addMicros(3'600'000'000LL));
    }

    void theFirstBackupCreatesTheFileAndTheNextUpdatesItAndDeletesOtherCopies()
    {
        await(prefs().setString("language", QStringLiteral("fr")));
        await(prefs().setDouble("someReal", 3.0));
        await(prefs().setInt("someCount", 3));
        await(prefs().setBool("isLoggedIn", true));
        await(prefs().setStringList("accountTypes", {QStringLiteral("merchant")}));
        await(prefs().setString("link_grant", QStringLiteral("old-grant")));
        await(prefs().setString("deviceId", QStringLiteral("this-computer")));
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":150.0}]"));

        QVERIFY(await(drive().backupNow()));

        const Json finds = m_standin.requestsTo(QStringLiteral("/drive/v3/files"));
        QCOMPARE(finds.size(), std::size_t(2));  // the find, then the pruning's listing
        const Json& find = finds[0]["query"];
        QCOMPARE(find["q"], Json("name = 'ledgio_backup.json' and trashed = false"));
        QCOMPARE(find["spaces"], Json("appDataFolder"));
        QCOMPARE(find["fields"], Json("files(id,name,modifiedTime)"));
        QCOMPARE(find["pageSize"], Json("1"));
        QCOMPARE(find["orderBy"], Json("modifiedTime desc"));
        QCOMPARE(finds[0]["headers"]["authorization"], Json("Bearer access-1"));

        const Json creates = m_standin.requestsTo(QStringLiteral("/upload/drive/v3/files"));
        QCOMPARE(creates.size(), std::size_t(1));
        QCOMPARE(creates[0]["method"], Json("POST"));
        const auto [metadata, content] = uploadParts(creates[0]);
        QCOMPARE(metadata, (Json{{"name", "ledgio_backup.json"},
                                 {"parents", Json::array({"appDataFolder"})},
                                 {"mimeType", "application/json"}}));
        QCOMPARE(keysOf(content), (std::vector<std::string>{"v", "taken_at", "prefs", "db", "data"}));
        QCOMPARE(content["v"], Json(2));
        QVERIFY(DateTime::parse(content["taken_at"].get<std::string>()).has_value());
        QVERIFY(!content["prefs"].contains("link_grant"));
        QVERIFY(!content["prefs"].contains("deviceId"));  // this computer's own
        QCOMPARE(content["prefs"]["language"], Json("fr"));
        QVERIFY(content["prefs"]["someReal"].is_number_float());
        QVERIFY(content["prefs"]["someCount"].is_number_integer());
        QCOMPARE(content["prefs"]["accountTypes"], Json::array({"merchant"}));
        QCOMPARE(content["data"], content["prefs"]);
        QCOMPARE(content["db"]["ledgio_sales"], Json("[{\"total\":150.0}]"));
        QVERIFY(prefs().getString("lastSyncAt").has_value());

        const Json files = driveFiles();
        QCOMPARE(files.size(), std::size_t(1));
        QCOMPARE(files[0]["parents"], Json::array({"appDataFolder"}));
    }

    void theSecondBackupUpdatesTheNewestCopyAndDeletesTheOthers()
    {
        const std::string older = seedDriveFile("{\"v\":2,\"db\":{}}");
        const std::string newest = seedDriveFile("{\"v\":2,\"db\":{}}");
        const std::string elsewhere = seedDriveFile("{}", Json::array());  // not in the application folder
        await(LocalDb::instance().setString("ledgio_inventory", "[]"));

        QVERIFY(await(drive().backupNow()));

        const Json patches = m_standin.requestsTo(QString::fromStdString("/upload/drive/v3/files/" + newest));
        QCOMPARE(patches.size(), std::size_t(1));
        QCOMPARE(patches[0]["method"], Json("PATCH"));
        const auto [metadata, content] = uploadParts(patches[0]);
        QCOMPARE(metadata, (Json{{"name", "ledgio_backup.json"}}));
        QCOMPARE(content["db"]["ledgio_inventory"], Json("[]"));
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/upload/drive/v3/files")).size(), std::size_t(0));
        const Json deletes = m_standin.requestsTo(QString::fromStdString("/drive/v3/files/" + older));
        QCOMPARE(deletes.size(), std::size_t(1));
        QCOMPARE(deletes[0]["method"], Json("DELETE"));

        const Json files = driveFiles();
        QCOMPARE(files.size(), std::size_t(2));
        QCOMPARE(files[0]["id"], Json(newest));
        QCOMPARE(files[1]["id"], Json(elsewhere));
    }

    void aFailedPruningStillCountsAsWritten()
    {
        seedDriveFile("{}");
        seedDriveFile("{}");
        QVERIFY(m_standin.script("DELETE", QStringLiteral("/drive/v3/files/drivefile1"), 500, Json::object()));
        QVERIFY(await(drive().backupNow()));
        QCOMPARE(driveFiles().size(), std::size_t(2));
    }

    void aFailedUploadGivesFalseAndKeepsNoBusyFlag()
    {
        QVERIFY(m_standin.script("POST", QStringLiteral("/upload/drive/v3/files"), 500, Json::object()));
        QVERIFY(!await(drive().backupNow()));
        QVERIFY(!drive().isBusy());
        QVERIFY(!prefs().getString("lastSyncAt").has_value());
        QVERIFY(await(drive().backupNow()));
    }

    void withoutCredentialsNothingReachesDrive()
    {
        m_platform->secureStore->values.clear();
        QVERIFY(!await(drive().backupNow()));
        QVERIFY(!await(drive().restoreLatest()));
        QCOMPARE(m_standin.requests().size(), std::size_t(0));
    }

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
        storeCredentials(Clock::nowUtc().addMicros(-1'000'000));
        QVERIFY(m_standin.script("POST", QStringLiteral("/token"), status,
                                 Json{{"access_token", "access-2"}, {"expires_in", 3599}, {"token_type", "Bearer"}}));
        QCOMPARE(await(drive().backupNow()), succeeds);
        const Json refresh = m_standin.requestsTo(QStringLiteral("/token"));
        QCOMPARE(refresh.size(), std::size_t(1));
        QVERIFY(refresh[0]["body"].get<std::string>().find("grant_type=refresh_token") != std::string::npos);
        QVERIFY(refresh[0]["body"].get<std::string>().find("refresh_token=refresh-1") != std::string::npos);
        const Json finds = m_standin.requestsTo(QStringLiteral("/drive/v3/files"));
        if (succeeds)
            QCOMPARE(finds[0]["headers"]["authorization"], Json("Bearer access-2"));
        else
            QCOMPARE(finds.size(), std::size_t(0));
    }

    void aSecondOperationWhileOneRunsGivesFalseAtOnce()
    {
        QVERIFY(m_standin.script("GET", QStringLiteral("/drive/v3/files"), 200, Json{{"files", Json::array()}}, 300));
        bool firstDone = false;
        bool firstResult = false;
        auto first = [&]() -> QCoro::Task<> {
            firstResult = co_await drive().backupNow();
            firstDone = true;
        };
        auto running = first();
        QVERIFY(drive().isBusy());
        QVERIFY(!await(drive().restoreLatest()));
        QVERIFY(!await(drive().backupNow()));
        QTRY_VERIFY(firstDone);
        QVERIFY(firstResult);
        QCOMPARE(m_standin.requestsTo(QStringLiteral("/drive/v3/files")).size(), std::size_t(2));
    }

    void aRestoreWritesThePreferencesWithTheirKindsAndReplacesTheMainStore_data()
    {
        QTest::addColumn<QString>("prefsMember");
        QTest::newRow("prefs") << QStringLiteral("prefs");
        QTest::newRow("data when prefs is absent") << QStringLiteral("data");
    }
    void aRestoreWritesThePreferencesWithTheirKindsAndReplacesTheMainStore()
    {
        QFETCH(QString, prefsMember);
        await(prefs().setString("lastServerSyncAt", QStringLiteral("2024-06-01T00:00:00.000Z")));
        await(prefs().setBool("server_initial_push_done", true));
        await(prefs().setString("untouched", QStringLiteral("stays")));
        await(prefs().setString("deviceId", QStringLiteral("this-computer")));
        await(LocalDb::instance().setString("ledgio_old", "[1]"));
        await(LocalDb::named("personal").setString("transactions", "[{\"a\":1}]"));

        const Json map{{"language", "en"},
                       {"someReal", 3.0},
                       {"someCount", 4},
                       {"darkMode", true},
                       {"accountTypes", Json::array({"merchant", 5})},
                       {"nested", Json::object()},
                       {"nothing", nullptr},
                       {"link_grant", "stolen"},
                       {"drive_desktop_creds", "secret"},
                       {"lastServerSyncAt", "2020-01-01T00:00:00.000Z"},
                       {"server_initial_push_done", false},
                       {"deviceId", "the-computer-that-backed-up"},
                       {"userHandle", "LDG-AAAA-BBBB"}};
        Json backup{{"v", 2}, {"taken_at", "2024-05-01T10:00:00.000"}};
        backup[prefsMember.toStdString()] = map;
        backup["db"] = Json{{"ledgio_sales", "[{\"total\":1.0}]"}, {"ledgio_invoice_seq", 7}};
        seedDriveFile(backup.dump());

        const DateTime restoredAt = Clock::now();
        QVERIFY(await(drive().restoreLatest()));

        QCOMPARE(prefs().getString("language"), std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(prefs().getDouble("someReal"), std::optional<double>(3.0));
        QCOMPARE(prefs().getInt("someCount"), std::optional<std::int64_t>(4));
        QCOMPARE(prefs().getBool("darkMode"), std::optional<bool>(true));
        QCOMPARE(prefs().getStringList("accountTypes"),
                 std::optional<QStringList>(QStringList{QStringLiteral("merchant"), QStringLiteral("5")}));
        QVERIFY(!prefs().contains("nested"));
        QVERIFY(!prefs().contains("nothing"));
        QVERIFY(!prefs().contains("link_grant"));
        QVERIFY(!prefs().contains("drive_desktop_creds"));
        QCOMPARE(prefs().getString("lastServerSyncAt"),
                 std::optional<QString>(QStringLiteral("2024-06-01T00:00:00.000Z")));
        QCOMPARE(prefs().getBool("server_initial_push_done"), std::optional<bool>(true));
        QCOMPARE(prefs().getString("untouched"), std::optional<QString>(QStringLiteral("stays")));
        // Two computers never share one device identity; the account is restored.
        QCOMPARE(prefs().getString("deviceId"), std::optional<QString>(QStringLiteral("this-computer")));
        QCOMPARE(prefs().getString("userHandle"), std::optional<QString>(QStringLiteral("LDG-AAAA-BBBB")));

        QCOMPARE(mainEntry("ledgio_old"), std::optional<std::string>());
        QCOMPARE(mainEntry("ledgio_sales"), std::optional<std::string>("[{\"total\":1.0}]"));
        QCOMPARE(mainEntry("ledgio_invoice_seq"), std::optional<std::string>("7"));
        const auto time = await(LocalDb::instance().getUpdatedAt("ledgio_sales"));
        QVERIFY(time && *DateTime::parse(*time) >= restoredAt.addMicros(-1000));
        QCOMPARE(await(LocalDb::named("personal").getString("transactions")),
                 std::optional<std::string>("[{\"a\":1}]"));
    }

    void aRestoreTakesOnlyWhatTheBackupHolds_data()
    {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("prefsWritten");
        QTest::addColumn<bool>("storeReplaced");
        QTest::newRow("not JSON") << "not json" << false << false << false;
        QTest::newRow("a list") << "[{\"db\":{}}]" << false << false << false;
        QTest::newRow("no preferences") << "{\"db\":{\"k\":\"[]\"}}" << true << false << true;
        QTest::newRow("db not an object") << "{\"prefs\":{\"language\":\"en\"},\"db\":[]}" << true << true << false;
    }
    void aRestoreTakesOnlyWhatTheBackupHolds()
    {
        QFETCH(QString, backup);
        QFETCH(bool, restored);
        QFETCH(bool, prefsWritten);
        QFETCH(bool, storeReplaced);
        await(prefs().setString("language", QStringLiteral("ar")));
        await(LocalDb::instance().setString("ledgio_sales", "[{\"total\":2.0}]"));
        seedDriveFile(backup.toStdString());

        QCOMPARE(await(drive().restoreLatest()), restored);
        QCOMPARE(prefs().getString("language"), std::optional<QString>(prefsWritten ? "en" : "ar"));
        QCOMPARE(mainEntry("ledgio_sales").has_value(), !storeReplaced);
        QVERIFY(!drive().isBusy());
    }

    void anOpenMerchantFrameSavesTheRestoredListsAfterARestore()
    {
        await(LocalDb::instance().setString("ledgio_inventory", R"([{"name":"Before","quantity":1}])"));
        const std::unique_ptr<AppState> state = startEnglishState();
        const std::unique_ptr<QWidget> window = screenWindow({800, 640});
        auto* frame = new MerchantScreen(*state, window.get());
        window->layout()->addWidget(frame);
        showExposed(window.get());
        QTRY_VERIFY(!frame->lists().loading());

        const std::string restored = R"([{"name":"Restored","quantity":4}])";
        seedDriveFile(Json{{"v", 2}, {"db", {{"ledgio_inventory", restored}}}}.dump());
        QVERIFY(await(drive().restoreLatest()));
        QTRY_VERIFY(!frame->lists().loading() && frame->lists().inventory.size() == 1
                    && textOf(frame->lists().inventory.front(), "name") == "Restored");

        QSignalSpy saved(frame, &MerchantScreen::saveFinished);
        frame->saveCallback({QStringLiteral("inventory")})();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(mainEntry("ledgio_inventory"), std::optional<std::string>(restored));
    }

    void aRestoreWithoutABackupGivesFalse()
    {
        QVERIFY(!await(drive().restoreLatest()));
    }

    void unbindForgetsTheCredentials()
    {
        QVERIFY(await(drive().backupNow()));
        drive().unbind();
        QTRY_VERIFY(!m_platform->secureStore->values.contains(QString::fromLatin1(DriveCredentials::kSecureKey)));
        QVERIFY(!await(drive().backupNow()));
    }

    void credentialsReadBackAsWritten()
    {
        const DriveCredentials written = credentials(DateTime::fromUtcParts(2025, 1, 2, 3, 4, 5));
        const std::string text = written.toJsonText();
        QCOMPARE(keysOf(*parseJson(text)),
                 (std::vector<std::string>{"at_type", "at_data", "at_exp", "refresh", "idToken", "scopes"}));
        QCOMPARE((*parseJson(text))["at_exp"], Json("2025-01-02T03:04:05.000Z"));
        const auto read = DriveCredentials::fromJsonText(QString::fromStdString(text));
        QVERIFY(read);
        QCOMPARE(read->accessToken, written.accessToken);
        QCOMPARE(read->expiry, written.expiry);
        QCOMPARE(read->refreshToken, written.refreshToken);
        QCOMPARE(read->scopes, written.scopes);
        QVERIFY(!DriveCredentials::fromJsonText(QStringLiteral("{\"at_type\":1}")));
        QVERIFY(!DriveCredentials::fromJsonText(QStringLiteral("nope")));
    }
};

QTEST_MAIN(DriveTest)
#include "test_drive.moc"
