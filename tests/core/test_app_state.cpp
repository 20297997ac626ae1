// The application state: first load, setters and their preferences, and the
// profile image entry.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/local_db.h"
#include "support/test_platform.h"

#include <QFloat16>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

using namespace ledgio;
using namespace ledgio::test;

// The tests share one platform and one migrated store, both set up once. Between tests the
// preferences are reset and the stores wiped, so a test must not count on what another one left.
class AppStateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

    // Reads the preferences from the disk instead of asking the state, so the tests see what was
    // really written. A file that cannot be opened counts as an object without keys.
    Json preferencesFile() const
    {
        QFile file(m_platform->preferencesPath());
        if (!file.open(QIODevice::ReadOnly))
            return Json::object();
        return Json::parse(file.readAll().toStdString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    void init() { m_platform->resetPreferences(); }
    void cleanup() { wipeStores(); }

    void aFirstStartCreatesTheMainStore()
    {
        const QString path = QDir(m_platform->folders->applicationSupport()).filePath("ledgio.db");
        sqlite3* db = nullptr;
        // Opened read-only and without the create flag: if the migration had made no file, SQLite
        // would fail here instead of making an empty one.
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT user_version FROM pragma_user_version), "
                               "(SELECT COUNT(*) FROM pragma_table_info('notifications')), "
                               "(SELECT COUNT(*) FROM pragma_table_info('kv_blobs'))", -1, &stmt, nullptr);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // The schema version, then the column counts of the two tables. A migration that raises
        // the version or adds a column to either must change these numbers too.
        QCOMPARE(sqlite3_column_int(stmt, 0), 4);
        QCOMPARE(sqlite3_column_int(stmt, 1), 6);
        QCOMPARE(sqlite3_column_int(stmt, 2), 4);
        // The statement goes first: sqlite3_close refuses to close a connection that still has one
        // open.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    void firstLoadGivesDefaultsAndMakesTheIds()
    {
        AppState state;
        // The spy is attached before the load, as it records only the signals sent after it was
        // made.
        QSignalSpy changed(&state, &AppState::changed);
        await(state.loadPreferences());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(state.language(), QStringLiteral("ar"));
        QCOMPARE(state.currency(), QStringLiteral("USD"));
        QVERIFY(!state.darkMode() && !state.lockEnabled() && !state.isLoggedIn());
        QVERIFY(state.isRTL());
        QVERIFY(state.instHasProjects());
        QVERIFY(!state.instHasInventory());

        // The fixed 4 is the version of a random UUID, and the 8, 9, a or b that opens the fourth
        // group is its variant.
        const QRegularExpression uuid4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(uuid4.match(state.deviceId()).hasMatch(), qPrintable(state.deviceId()));
        // The handle comes from the device id's first eight hex digits: an id that begins
        // 3f2a9c1b- gives LDG-3F2A-9C1B.
        const QString hex = QString(state.deviceId()).remove(QLatin1Char('-')).toUpper();
        QCOMPARE(state.userHandle(), QStringLiteral("LDG-") + hex.left(4) + QLatin1Char('-') + hex.mid(4, 4));

        const Json file = preferencesFile();
        // No setter was called, so the load itself must have stored both ids. Otherwise every
        // start would make new ones.
        QCOMPARE(QString::fromStdString(file["deviceId"].get<std::string>()), state.deviceId());
        QCOMPARE(QString::fromStdString(file["userHandle"].get<std::string>()), state.userHandle());

        // A second load keeps them.
        AppState again;
        await(again.loadPreferences());
        QCOMPARE(again.userHandle(), state.userHandle());
    }

    void accountIdsFromShortTextsAreRandom()
    {
        const QRegularExpression form(QStringLiteral("^LDG-[0-9A-F]{4}-[0-9A-F]{4}$"));
        // "abc" has three hex digits where a handle needs eight, so only the form can be checked.
        // The next text has its eight before "zz": the dash is dropped, the letters are raised and
        // the result is exact.
        QVERIFY(form.match(AppState::handleFromText(QStringLiteral("abc"))).hasMatch());
        QCOMPARE(AppState::handleFromText(QStringLiteral("3f2a-9c1b-zz")), QStringLiteral("LDG-3F2A-9C1B"));
    }

    void oddStoredValuesReadAsDefaults()
    {
        auto& prefs = *m_platform->preferences;
        // Written straight to the preferences, past the state's setters, as a damaged or foreign
        // file would hold them. An unknown role reads as the owner, an unreadable time as none,
        // and a device id too short for a handle still gives a well-formed one.
        await(prefs.setString("userRole", QStringLiteral("admin")));
        await(prefs.setString("lastSyncAt", QStringLiteral("last tuesday")));
        await(prefs.setString("deviceId", QStringLiteral("abc")));
        AppState state;
        await(state.loadPreferences());
        QCOMPARE(state.role(), UserRole::Owner);
        QVERIFY(!state.lastSyncAt().has_value());
        QVERIFY(QRegularExpression(QStringLiteral("^LDG-[0-9A-F]{4}-[0-9A-F]{4}$")).match(state.userHandle()).hasMatch());
    }

    void aNewAccountIdIsKeptAndGiven()
    {
        AppState state;
        await(state.loadPreferences());
        const QString before = state.userHandle();
        const QString made = await(state.regenerateHandle());
        QVERIFY(!made.isEmpty());
        QVERIFY(made != before);
        // The handle returned, the one the state holds and the one stored must be the same.
        QCOMPARE(state.userHandle(), made);
        QCOMPARE(m_platform->preferences->getString("userHandle"), std::optional<QString>(made));
    }

    void preferencesKeepTheirKinds()
    {
        AppState state;
        await(state.loadPreferences());
        await(state.setDarkMode(true));
        await(state.setActiveSection(QStringLiteral("merchant")));
        await(m_platform->preferences->setDouble("personal_budget", 3.0));
        await(m_platform->preferences->setInt("count", 3));

        // A second reader of the same file, so the kinds checked are those the file keeps and not
        // those still in memory.
        JsonFilePreferences reloaded(m_platform->preferencesPath());
        QVERIFY(reloaded.value("darkMode")->is_boolean());
        QVERIFY(reloaded.value("personal_budget")->is_number_float());
        // The fraction has to be written out: a plain 3 in the file would be read back as an
        // integer, and the budget would have changed its kind.
        QCOMPARE(reloaded.value("personal_budget")->dump(), std::string("3.0"));
        QVERIFY(reloaded.value("count")->is_number_integer());
        // Only the active section was set above; choosing it also entered it in the list of
        // account types.
        QCOMPARE(reloaded.getStringList("accountTypes").value(), QStringList{QStringLiteral("merchant")});
    }

    void institutionTypeOnlyTakesTheThreeTypes()
    {
        AppState state;
        await(state.loadPreferences());
        // Made after the load, so that the load's own signals are not counted. A refused type
        // sends none and leaves the type unset; an accepted one sends exactly one.
        QSignalSpy changed(&state, &AppState::changed);
        await(state.setInstitutionType(QStringLiteral("shipyard")));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!state.institutionType());
        await(state.setInstitutionType(QStringLiteral("commercial")));
        QCOMPARE(changed.count(), 1);
        QVERIFY(state.instHasInventory());
        QVERIFY(!state.instHasProjects());
    }

    // The owner signing out forgets the account's choices with the session;
    // a seller or a supervisor signing out forgets only their session and
    // leaves the owner's choices of this computer.
    void signingOutRemovesExactlyTheSessionKeys_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("removed");
        // The keys stand in alphabetical order because the test sorts what it finds before
        // comparing.
        QTest::newRow("owner") << "owner" << QStringList{"accountTypes", "activeSection", "userRole"};
        QTest::newRow("seller") << "employee"
                                << QStringList{"currentSellerId", "currentUserName", "staffSection", "userRole"};
        QTest::newRow("supervisor") << "supervisor"
                                    << QStringList{"currentSellerId", "currentUserName", "staffSection", "userRole"};
    }
    void signingOutRemovesExactlyTheSessionKeys()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, removed);
        AppState state;
        await(state.loadPreferences());
        await(state.setLoggedIn(true));
        await(state.setActiveSection(QStringLiteral("institution")));
        await(state.setInstitutionType(QStringLiteral("both")));
        if (role == QLatin1String("owner")) {
            await(state.setOwnerSession());
        } else {
            if (role == QLatin1String("supervisor"))
                await(state.setSupervisorSession(QStringLiteral("Sami"), QStringLiteral("42")));
            else
                await(state.setSellerSession(QStringLiteral("Sami"), QStringLiteral("42")));
            await(state.setStaffSection(QStringLiteral("merchant")));
        }
        await(state.setEmail(QStringLiteral("a@b.c")));
        // Taken just before signing out, so the difference between the two files is the work of
        // setLoggedIn(false) alone.
        const Json before = preferencesFile();

        await(state.setLoggedIn(false));
        const Json after = preferencesFile();
        QStringList gone;
        // Finds keys that vanished, not values that changed; that is why isLoggedIn, which stays
        // with another value, is checked on its own below.
        for (const auto& item : before.items()) {
            if (!after.contains(item.key()))
                gone << QString::fromStdString(item.key());
        }
        gone.sort();
        QCOMPARE(gone, removed);
        QCOMPARE(after["isLoggedIn"], Json(false));
        QCOMPARE(after["institutionType"], Json("both"));
        QCOMPARE(after["lastAccountType"], Json("institution"));
        // With userRole gone the role falls back to the owner, for a seller and a supervisor too.
        QCOMPARE(state.role(), UserRole::Owner);
        if (role == QLatin1String("owner")) {
            QVERIFY(!state.activeSection());
            QVERIFY(state.accountTypes().isEmpty());
        } else {
            // The computer's own choice outlives the staff session, in memory as well as in the
            // file, while the owner's sign-out above clears both.
            QCOMPARE(state.activeSection(), std::optional<QString>(QStringLiteral("institution")));
            QCOMPARE(after["accountTypes"], Json::array({"institution"}));
        }
    }

    void profileImageTravelsAsAnEntry()
    {
        AppState state;
        await(state.loadPreferences());
        const QString documents = m_platform->folders->documents();
        const QString picked = QDir(documents).filePath("picked.jpg");
        {
            // The inner block closes the file, which flushes its bytes to the disk before
            // setAvatarPath needs them.
            QFile file(picked);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("JPEGDATA-1");
        }
        await(state.setAvatarPath(picked));
        const auto entry = await(LocalDb::instance().getString(AppState::kAvatarKey));
        QCOMPARE(QString::fromStdString(entry.value()), QString::fromLatin1(QByteArray("JPEGDATA-1").toBase64()));
        // The marker matches, so another sync writes nothing.
        await(state.syncAvatarFromBlob());
        // Had the sync written the image out, the path would now name a synced copy instead of the
        // picked file.
        QCOMPARE(state.avatarPath(), picked);

        // An entry from another device becomes a local file.
        const std::string other = QByteArray("JPEGDATA-2").toBase64().toStdString();
        await(LocalDb::instance().setStringFromServer(AppState::kAvatarKey, other, Clock::nowUtc()));
        await(state.syncAvatarFromBlob());
        // The marker is derived from the entry's text, and its first 12 characters go into the
        // file name. Another image therefore gets another name, and the path changes with it.
        const QString marker = AppState::avatarMarker(other);
        QCOMPARE(marker.size(), 40);
        const QString synced = QDir(documents).filePath("profile_avatar_synced_" + marker.left(12) + ".jpg");
        QCOMPARE(state.avatarPath(), synced);
        QFile file(synced);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("JPEGDATA-2"));

        // A third image replaces the synced file; an empty entry clears the path.
        const std::string third = QByteArray("JPEGDATA-3").toBase64().toStdString();
        await(LocalDb::instance().setStringFromServer(AppState::kAvatarKey, third, Clock::nowUtc()));
        await(state.syncAvatarFromBlob());
        // The synced file of the image before is removed, so that copies do not pile up in the
        // documents folder.
        QVERIFY(!QFile::exists(synced));
        await(LocalDb::instance().setStringFromServer(AppState::kAvatarKey, "", Clock::nowUtc()));
        await(state.syncAvatarFromBlob());
        QCOMPARE(state.avatarPath(), QString());
    }
};

// Nothing here draws, so an application object without a display is enough; it gives await its
// event loop.
QTEST_GUILESS_MAIN(AppStateTest)
#include "test_app_state.moc"
