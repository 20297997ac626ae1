// Start-up and the root screen, against the loopback stand-in.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/image_store.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "core/store_move_progress.h"
#include "core/file_io.h"
#include "core/private_files.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "shell/ledgio_app.h"
#include "shell/ledgio_main.h"
#include "shell/account_sync.h"
#include "support/standin.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFloat16>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>

#include <sys/stat.h>

using namespace ledgio;
using namespace ledgio::test;

namespace {
// signIn() stores this as the user handle, and the tests compare it with the workspace_id of the
// link request, so both sides have to use this one constant.
const char kHandle[] = "LDG-1234-ABCD";

QStringList paths(const Json& requests)
{
    QStringList list;
    for (const auto& request : requests)
        list << QString::fromStdString(request["path"].get<std::string>());
    return list;
}
}  // namespace

// Keeps each text the start screen's notice of a store being moved shows.
class NoticeTexts : public QObject
{
public:
    QStringList texts;

protected:
    // Installed on the application object, so it sees the events of all widgets and picks the
    // notice out by its object name. One text brings many events (show, resize, paint), so a text
    // is kept only when it differs from the last one kept. The event is passed on to the base
    // class, which lets it through to the label.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->objectName() == QLatin1String("storeMoveNotice") && !label->text().isEmpty()
            && (texts.isEmpty() || texts.last() != label->text()))
            texts << label->text();
        return QObject::eventFilter(watched, event);
    }
};

class StartupTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Held here and by the plugin registry: start() passes its window to the application, and the
    // tests read its size, its children and its shown and focused counters.
    std::shared_ptr<FakeWindowManager> m_window;
    // Started once for the run. reset() in init() drops the recorded requests, so a test sees only
    // its own, or those since it called reset() itself.
    Standin m_standin;

    // Runs the whole start-up and returns its root widget. A start that fails comes out of here as
    // an exception, which the test of the newer store catches. Synchronisation goes on after the
    // return, so its requests have to be waited for.
    LedgioApp* start()
    {
        return await(startApplication(m_window->window()));
    }

    // Signs in through the preferences alone, with no request to the service, so it has to come
    // before start(). Without a section the key is not written at all, which is how an owner who
    // has yet to choose one is set up.
    void signIn(const QString& role, std::optional<QString> section)
    {
        auto& prefs = *m_platform->preferences;
        await(prefs.setBool("isLoggedIn", true));
        await(prefs.setString("userHandle", QString::fromLatin1(kHandle)));
        await(prefs.setString("userRole", role));
        if (section)
            await(prefs.setString("activeSection", *section));
    }

private Q_SLOTS:
    // The main store stays closed here (openStore is false), so that the first test can put a file
    // of its own in its place before anything opens it.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_window = std::make_shared<FakeWindowManager>();
        PlatformRegistry::instance().registerPlugin(PluginKind::WindowManager, m_window);
        PlatformRegistry::instance().registerPlugin(PluginKind::ScreenInfo, std::make_shared<FakeScreenInfo>());
        QVERIFY(startStandin(m_standin, {.openStore = false}));
    }
    void cleanupTestCase() { m_platform.reset(); }

    void init()
    {
        // A failed check ends the current test only, so every shared thing is put back here and
        // not at the end of the test that changed it.
        QVERIFY(m_standin.reset());
        m_platform->resetPreferences();
        // The sync service is reached through static calls, so what it holds would otherwise carry
        // over from one test to the next.
        await(ServerSyncService::resetForLogout());
        // One test switches the keychain off and leaves it so; this line turns it on again for the
        // next.
        m_platform->secureStore->available = true;
    }
    // Runs after a failed test too, so entries one test stored do not reach the next one's pushes
    // or its checks for empty stores.
    void cleanup() { wipeStores(); }

    // First, before the main store is opened by any other start.
    void aStoreOfANewerVersionStopsTheStartAndIsLeftAsItIs()
    {
        const QString path = QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("ledgio.db"));
        {
            // The file is made with plain SQLite, without LocalDb, and closed before the start, so
            // the program finds it as another version would have left it.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // user_version is a number SQLite keeps in the file for the application's own use.
            // With 99 in it the start has to refuse the store, where the 3 used in the next test
            // is accepted and moved on.
            sqlite3_exec(db, "CREATE TABLE kv_blobs (key TEXT PRIMARY KEY, data TEXT NOT NULL, updated_at TEXT NOT NULL);"
                             "PRAGMA user_version = 99;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // Reads the file afresh at each call. A file that cannot be opened gives an empty array,
        // so a store that vanished would also differ from the bytes taken before.
        auto bytes = [&path]() {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        signIn(QStringLiteral("owner"), QStringLiteral("merchant"));
        // The message is checked for English words, while the program starts in Arabic unless a
        // language is stored.
        await(m_platform->preferences->setString("language", QStringLiteral("en")));
        QString message;
        // If the start throws nothing, the message stays empty and the check below fails, so no
        // separate check for the exception is needed.
        try {
            start();
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
        QVERIFY2(message.contains(QStringLiteral("newer version")) && message.contains(path), qPrintable(message));
        // Compared byte for byte: even a changed version number or an added table would show.
        QCOMPARE(bytes(), before);
        QVERIFY(neverWithin([&] { return !m_standin.requests().empty(); }, 1000));
        // Left in place, this file would stop every later start in the run.
        QVERIFY(QFile::remove(path));
    }

    // A store an earlier version left, its lists one text each, has them
    // moved to rows as it opens; the start screen tells how far it is, and
    // the notice goes once the program is ready.
    void theMoveOfAnEarlierStoreShowsOnTheStartScreen()
    {
        // The connections are closed before the file is removed; one left open would go on using
        // the removed file and not the new one made here.
        await(LocalDb::closeAll());
        const QString path = QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("ledgio.db"));
        QFile::remove(path);
        // The list is compared as text after the move, so 150.0 must not come back as 150, nor may
        // the order of the fields change.
        const std::string sales = "[{\"id\":\"a\",\"total\":150.0},{\"id\":\"b\",\"total\":3}]";
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // A store of version 3 with a single entry in kv_blobs. That one list is what the
            // notice counts, hence "0 of 1" below.
            const std::string sql = "CREATE TABLE kv_blobs (key TEXT PRIMARY KEY, data TEXT NOT NULL, updated_at TEXT NOT NULL);"
                                    "CREATE TABLE notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
                                    "body TEXT NOT NULL, category TEXT NOT NULL DEFAULT 'general', "
                                    "is_read INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL);"
                                    "INSERT INTO kv_blobs VALUES ('ledgio_sales', '" + sales + "', '2024-05-01T10:00:00.000');"
                                    "PRAGMA user_version = 3;";
            QCOMPARE(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        await(m_platform->preferences->setString("language", QStringLiteral("en")));
        // Every text the notice shows, read as the notice gets its events:
        // on a busy machine the move may end, and the notice go, before a
        // look taken later.
        NoticeTexts shown;
        // Has to be in place before start(), since the notice comes and goes while start() is
        // still running.
        qApp->installEventFilter(&shown);
        QVERIFY(start());
        qApp->removeEventFilter(&shown);
        // Only the first text is asked for. How many more are seen depends on how fast the move
        // runs.
        QVERIFY2(shown.texts.contains(QStringLiteral("Preparing your data for faster saves: 0 of 1\u2026")),
                 qPrintable(shown.texts.join('|')));
        QVERIFY(!m_window->window()->findChild<QLabel*>(QStringLiteral("storeMoveNotice")));
        // The list now lies in rows, yet reading the key has to give back the very text that was
        // stored.
        QCOMPARE(await(LocalDb::instance().getString("ledgio_sales")), std::optional<std::string>(sales));
        // The move is no edit: the entry keeps the time of its old row and does not take that of
        // the move.
        QCOMPARE(await(LocalDb::instance().getUpdatedAt("ledgio_sales")),
                 std::optional<std::string>("2024-05-01T10:00:00.000"));
    }

    // Nothing is signed in here: init() has emptied the preferences, so this start sees what a
    // first start on a new computer sees.
    void aSignedOutStartShowsTheLanguagePageAndCallsNobody()
    {
        LedgioApp* root = start();
        QVERIFY(root);
        QCOMPARE(root->currentScreen(), QStringLiteral("SelectLanguageScreen"));
        QWidget* window = m_window->window();
        // Centred on a 1920 by 1080 screen, a window of this size has its corner at (320, 140) and
        // its middle at (959, 539), the point the check below compares with. The 6 there bounds
        // the sideways and the downward shift added together.
        QCOMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(window->minimumSize(), QSize(1000, 640));
        // Centred, give or take the frame the platform adds.
        QVERIFY((window->geometry().center() - QRect(0, 0, 1920, 1080).center()).manhattanLength() <= 6);
        QVERIFY(m_window->shown > 0 && m_window->focused > 0);
        QVERIFY(neverWithin([&] { return !m_standin.requests().empty(); }, 1000));

        // Arabic by default, laid out right to left, in the bundled Cairo font.
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QApplication::font().family(), QStringLiteral("Cairo"));
        auto* title = root->findChild<QLabel*>(QStringLiteral("productName"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Ledgio"));
        // font() tells which family was asked for, QFontInfo which one is really used. Without the
        // bundled font loaded, the first could still say Cairo and this one would not.
        QCOMPARE(QFontInfo(title->font()).family(), QStringLiteral("Cairo"));
        QCOMPARE(title->layoutDirection(), Qt::RightToLeft);

        // Language and dark mode change live.
        AppState& state = root->state();
        // The same title label is checked before and after, so the page has to adapt in place;
        // building it anew would leave this test with a dead pointer.
        await(state.setLanguage(QStringLiteral("en")));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(title->layoutDirection(), Qt::LeftToRight);
        const QColor lightWindow = QApplication::palette().color(QPalette::Window);
        await(state.setDarkMode(true));
        QVERIFY(QApplication::palette().color(QPalette::Window) != lightWindow);
        // Neither change moves the user on to another page.
        QCOMPARE(root->currentScreen(), QStringLiteral("SelectLanguageScreen"));
    }

    // The supervisor and the last owner have the same section but reach different pages, so the
    // role is decisive there. For an owner the section decides: without one he is asked to choose,
    // with "merchant" he reaches the home window. A seller is not asked.
    void eachRoleReachesItsPage_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("screen");
        QTest::newRow("supervisor") << "supervisor" << "merchant" << "SupervisorHomeScreen";
        QTest::newRow("seller") << "employee" << "" << "SellerHomeScreen";
        QTest::newRow("owner without a section") << "owner" << "" << "SelectAccountTypeScreen";
        QTest::newRow("owner with a section") << "owner" << "merchant" << "HomeScreen";
    }
    void eachRoleReachesItsPage()
    {
        QFETCH(QString, role);
        QFETCH(QString, section);
        QFETCH(QString, screen);
        // An empty cell in the table means that no section is stored, not that an empty text is.
        signIn(role, section.isEmpty() ? std::nullopt : std::optional<QString>(section));
        LedgioApp* root = start();
        QCOMPARE(root->currentScreen(), screen);
        if (screen == QLatin1String("HomeScreen")) {
            // The home window stands behind the lock gate, open while the lock is off.
            QCOMPARE(root->currentPage()->objectName(), QStringLiteral("LockGate"));
            QVERIFY(root->currentPage()->findChild<QWidget*>(screen));
        } else {
            // The other pages stand without a gate, so the current page itself bears the screen's
            // name.
            QCOMPARE(root->currentPage()->objectName(), screen);
        }
    }

    void aSignedInOwnerSynchronisesAndPushesOnce()
    {
        signIn(QStringLiteral("owner"), QStringLiteral("merchant"));
        await(LocalDb::instance().initAndMigrate());
        // Five entries go into three stores, but only two hold anything: the sales and the
        // documents. The other three are empty in three ways ("[]", "{}" and an empty text), and
        // none of them may be pushed.
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":150.0}])"));
        await(LocalDb::instance().setString("ledgio_inventory", "[]"));
        await(LocalDb::named("personal").setString("debts", "{}"));
        await(LocalDb::named("institution").setString("inst_documents", R"([{"id":"1"}])"));
        await(LocalDb::instance().setString("ledgio_customers", ""));

        start();
        // Synchronisation runs on after start() has returned, so its requests are waited for. The
        // list is copied only once push and pull are both in it, and the handle has to be
        // registered by then.
        QTRY_VERIFY(paths(m_standin.requests()).contains("/api/sync/push"));
        QTRY_VERIFY(paths(m_standin.requests()).contains("/api/sync/pull"));
        const QStringList seen = paths(m_standin.requests());
        QVERIFY(seen.contains("/api/subscriptions/register-handle"));
        const Json link = Json::parse(m_standin.requestsTo("/api/sync/link")[0]["body"].get<std::string>());
        QCOMPARE(link["claim"], Json(false));
        QCOMPARE(link["workspace_id"], Json(kHandle));

        const Json pushes = m_standin.requestsTo("/api/sync/push");
        // One request carries the entries of all the stores; there is not one push for each store.
        QCOMPARE(pushes.size(), std::size_t(1));
        const Json blobs = Json::parse(pushes[0]["body"].get<std::string>())["blobs"];
        QStringList keys;
        // Keys are told apart by their store's name, so the main store's sales become
        // "ledgio/ledgio_sales". Sorting them below keeps the test free of the order in which the
        // stores are read.
        for (const auto& blob : blobs)
            keys << QString::fromStdString(blob["db_name"].get<std::string>() + "/" + blob["key"].get<std::string>());
        keys.sort();
        QCOMPARE(keys, (QStringList{"institution/inst_documents", "ledgio/ledgio_sales"}));
        // Waited for, because the request is recorded before the program has dealt with its
        // answer.
        QTRY_COMPARE(m_platform->preferences->getBool("server_initial_push_done"), std::optional<bool>(true));

        // The next start sends no initial push.
        QVERIFY(m_standin.reset());
        start();
        QTRY_VERIFY(paths(m_standin.requests()).contains("/api/sync/pull"));
        QVERIFY(neverWithin([&] { return !m_standin.requestsTo("/api/sync/push").empty(); }, 1000));
    }

    // The books and the password hashes are for this computer's user alone:
    // what an earlier version left readable by others is closed at the start,
    // and what a signed-in start writes is made closed.
    void theDataAndConfigurationFilesAreForTheOwnerOnly()
    {
        const QString data = m_platform->folders->applicationSupport();
        const QString config = QFileInfo(m_platform->preferencesPath()).absolutePath();
        await(LocalDb::instance().initAndMigrate());
        await(m_platform->preferences->setString("language", QStringLiteral("en")));
        const QString stray = QDir(data).filePath(QStringLiteral("left-by-an-earlier-version"));
        QFile(stray).open(QIODevice::WriteOnly);
        // The modes are widened by hand, so the test does not depend on the umask it runs under.
        // Folders get 0755 and files 0644, which others can read.
        for (const QString& folder : {data, config})
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        for (const QString& file : {stray, m_platform->preferencesPath(), LocalDb::instance().filePath()})
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);

        m_platform->reloadPreferences();  // a new start reads them again
        signIn(QStringLiteral("owner"), QStringLiteral("merchant"));
        start();
        QTRY_VERIFY(paths(m_standin.requests()).contains("/api/sync/pull"));
        // Writes to all three stores, so that each has its file on disk when the folders are
        // searched.
        for (const char* store : {"ledgio", "personal", "institution"})
            await(LocalDb::named(store).setString("ledgio_probe", "[]"));

        // Collects every path that is too open, with its mode in octal, so a failure names them
        // all and not just the first.
        QStringList wide;
        for (const QString& folder : {data, config}) {
            if (PrivateFiles::modeOf(folder) != 0700)
                wide << folder;
            // Hidden and System take in dot files and special files such as sockets, which the
            // iterator would otherwise pass over.
            QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (PrivateFiles::modeOf(path) != (it.fileInfo().isDir() ? 0700 : 0600))
                    wide << path + QStringLiteral(" ") + QString::number(PrivateFiles::modeOf(path), 8);
            }
        }
        QVERIFY2(wide.isEmpty(), qPrintable(wide.join(QStringLiteral(", "))));
        // Guards the search above: it would also find nothing wrong in a folder where no store had
        // been made.
        QVERIFY(QFileInfo::exists(LocalDb::named("institution").filePath()));

        // A picture copied into the documents folder is the owner's alone; a
        // file the user saves there keeps his usual modes.
        const QString picked = QDir(m_platform->root()).filePath(QStringLiteral("picked.png"));
        {
            QFile file(picked);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("IMG");
        }
        const QString copy = await(persistPickedImage(picked, QStringLiteral("debt_attach")));
        // persistPickedImage() returns the source path when it cannot copy, so a different path
        // shows that there is a copy to check.
        QVERIFY(copy != picked);
        QCOMPARE(PrivateFiles::modeOf(copy), 0600);
        // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
        // umask of 022 the saved file is expected to have 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const QString saved = QDir(m_platform->folders->documents()).filePath(QStringLiteral("invoice.pdf"));
        QVERIFY(await(writeFileAsync(saved, QByteArray("%PDF"))));
        QCOMPARE(PrivateFiles::modeOf(saved), int(0666 & ~mask));
        for (const char* store : {"ledgio", "personal", "institution"})
            await(LocalDb::named(store).remove("ledgio_probe"));
    }

    // Once the service took the first push, a start reads no store for it:
    // with the main store refusing every read, the push once-only ends at
    // once and hands nothing over. Before, the same call hands over what
    // the stores hold.
    void aStartAfterTheFirstPushExportsNothing()
    {
        signIn(QStringLiteral("owner"), QStringLiteral("merchant"));
        await(LocalDb::instance().initAndMigrate());
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":150.0}])"));
        // No start runs in this test, so the identity the push needs is set by hand.
        ServerSyncService::setIdentity(QString::fromLatin1(kHandle), QStringLiteral("device-1"));
        await(m_platform->preferences->setBool("server_initial_push_done", true));
        {
            // The block bounds the refusal: pushOnce() reads the same store further down, and by
            // then the saboteur has to be gone.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("ledgio.db")));
            saboteur.refuseReads();
            // Zero without an exception: the mark in the preferences is looked at before any store
            // is read.
            QCOMPARE(await(AccountSync::pushOnce()), std::size_t(0));
        }
        QVERIFY(m_standin.requestsTo("/api/sync/push").empty());

        await(m_platform->preferences->setBool("server_initial_push_done", false));
        // The counterpart to the call above: with the mark taken back, the one list stored is
        // handed over. This shows that the zero came from the mark and not from an empty store.
        // The push then sets the mark again by itself.
        QCOMPARE(await(AccountSync::pushOnce()), std::size_t(1));
        QCOMPARE(m_standin.requestsTo("/api/sync/push").size(), std::size_t(1));
        QCOMPARE(m_platform->preferences->getBool("server_initial_push_done"), std::optional<bool>(true));
    }

    void anEvictedDeviceReturnsToTheLanguagePage()
    {
        signIn(QStringLiteral("owner"), QStringLiteral("merchant"));
        await(LocalDb::instance().setString("ledgio_sales", R"([{"total":1.0}])"));
        // The service refuses the link with 403 and "device_evicted", which the program has to
        // take as a sign-out and not as a passing failure.
        QVERIFY(m_standin.script("POST", "/api/sync/link", 403, Json{{"success", false}, {"message", "device_evicted"}}));
        // The evicted account's entries arrive after the sign-out.
        const Json pulled{{"success", true},
                          {"blobs", Json::array({Standin::blob("ledgio", "ledgio_customers", R"([{"name":"X"}])",
                                                               "2030-01-01T00:00:00.000Z"),
                                                 Standin::blob("personal", "debts", R"([{"id":"1"}])",
                                                               "2030-01-01T00:00:00.000Z")})}};
        QVERIFY(m_standin.script("GET", "/api/sync/pull", 200, pulled, 300, -1));
        LedgioApp* root = start();
        QTRY_COMPARE(root->currentScreen(), QStringLiteral("SelectLanguageScreen"));
        // The pull has to have been asked for, or the empty stores below would not show that its
        // late answer was dropped.
        QTRY_VERIFY(!m_standin.requestsTo("/api/sync/pull").empty());
        QTRY_COMPARE(m_platform->preferences->getBool("evicted_notice"), std::optional<bool>(true));
        // The pull's answer comes 300 ms after it was asked, after the sign-out: none of it is kept.
        QVERIFY(neverWithin([] { return await(LocalDb::hasAnyData()); }, 1500));
        // The dropped answer must not count as a synchronisation either.
        QVERIFY(!m_platform->preferences->contains("lastServerSyncAt"));
    }

    void aSignedInStartWithoutAnAccountIdStaysLocal()
    {
        signIn(QStringLiteral("owner"), QStringLiteral("personal"));
        // Comes after signIn(), which would otherwise write its own handle over the empty one.
        await(m_platform->preferences->setString("userHandle", QString()));
        // An empty handle is replaced at load; the start then synchronises that new account.
        LedgioApp* root = start();
        QCOMPARE(root->currentScreen(), QStringLiteral("HomeScreen"));
        QVERIFY(!root->state().userHandle().isEmpty());
    }

    void withoutAKeychainTheStartStillReachesTheRootScreen()
    {
        m_platform->secureStore->available = false;
        signIn(QStringLiteral("owner"), QStringLiteral("merchant"));
        LedgioApp* root = start();
        QVERIFY(root);
        QCOMPARE(root->currentScreen(), QStringLiteral("HomeScreen"));
        // The lack of a keychain does not stop synchronisation: the pull is still sent, only
        // without an authorization header.
        QTRY_VERIFY(!m_standin.requestsTo("/api/sync/pull").empty());
        QVERIFY(!m_standin.requestsTo("/api/sync/pull")[0]["headers"].contains("authorization"));
    }

    void messageBarsFloatAtTheBottomAndReplaceEachOther()
    {
        QWidget window;
        window.resize(800, 600);
        // The bar is asked for through a child but looked for, and measured, on the window that
        // holds it.
        auto* child = new QWidget(&window);
        window.show();
        showAppSnack(child, SnackBar{QStringLiteral("<b>Saved</b>"), QColor(SnackBar::kSuccess), 4000, {}, {}});
        showAppSnack(child, SnackBar{QStringLiteral("Moved to trash"), QColor(SnackBar::kTrash), 60000, {}, {}});
        // Deletions put off with deleteLater() wait for the event loop. They are carried out here,
        // so that a replaced bar is not counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto bars = window.findChildren<QFrame*>(QStringLiteral("appSnack"));
        QCOMPARE(bars.size(), 1);
        auto* text = bars[0]->findChild<QLabel*>(QStringLiteral("appSnackText"));
        QCOMPARE(text->text(), QStringLiteral("Moved to trash"));
        // As plain text, a message with signs such as "<b>" shows them as they are and is not read
        // as markup.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QVERIFY(bars[0]->styleSheet().contains(QColor(SnackBar::kTrash).name(QColor::HexArgb)));
        const QRect place = bars[0]->geometry();
        // The bar keeps 16 pixels from the edges. QRect counts its last pixel as inside, so in a
        // window of 800 by 600 the right edge is 800 - 16 - 1 = 783 and the bottom 583.
        QCOMPARE(place.left(), 16);
        QCOMPARE(place.right(), 800 - 16 - 1);
        QCOMPARE(place.bottom(), 600 - 16 - 1);
        window.resize(1000, 700);
        // The bar follows the window: 700 high, it ends at 683.
        QCOMPARE(bars[0]->geometry().bottom(), 700 - 16 - 1);
    }

    void pickedImagesAreCopiedIntoTheDocumentsFolder()
    {
        const QString documents = m_platform->folders->documents();
        const QString source = QDir(m_platform->root()).filePath("picked");
        QDir().mkpath(source);
        QDir().mkpath(QDir(m_platform->root()).filePath("my.dir"));
        // A QVERIFY that fails in here leaves only the lambda: the failure is recorded, but the
        // test goes on.
        auto write = [](const QString& path) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("IMG");
        };
        // Four kinds of name: an ending in capitals, no ending, no ending but a dot in the
        // folder's name, and a path whose last dot is followed by "/evil". The ending has to come
        // from the file name alone, or the third would get "dir/photo".
        const QString png = QDir(source).filePath("a.PNG");
        const QString plain = QDir(source).filePath("photo");
        const QString dotted = QDir(m_platform->root()).filePath("my.dir/photo");
        const QString odd = QDir(source).filePath("x.p/../../evil");
        write(png);
        write(plain);
        write(dotted);

        // The folder is escaped so that its dots match only dots, and both ends are anchored:
        // nothing but digits may stand between the prefix and a lower-case png or jpg.
        const QRegularExpression form(QStringLiteral("^") + QRegularExpression::escape(documents)
                                      + QStringLiteral("/product_img_[0-9]+\\.(png|jpg)$"));
        const QString first = await(persistPickedImage(png, QStringLiteral("product_img")));
        QVERIFY2(form.match(first).hasMatch() && first.endsWith(".png"), qPrintable(first));
        const QString second = await(persistPickedImage(plain, QStringLiteral("product_img")));
        QVERIFY2(form.match(second).hasMatch() && second.endsWith(".jpg"), qPrintable(second));
        const QString third = await(persistPickedImage(dotted, QStringLiteral("product_img")));
        QVERIFY2(form.match(third).hasMatch() && third.endsWith(".jpg"), qPrintable(third));
        QCOMPARE(await(persistPickedImage(odd, QStringLiteral("product_img"))), odd);  // unreadable: the source

        // An old copy is deleted only when it is ours and inside the documents folder.
        const QString outside = QDir(m_platform->root()).filePath("product_img_1.jpg");
        // This file has a fitting name in the wrong folder, and notOurs the right folder with
        // another name. Each meets one of the two conditions and has to stay; the first copy meets
        // both and is deleted.
        write(outside);
        await(persistPickedImage(png, QStringLiteral("product_img"), outside));
        QVERIFY(QFile::exists(outside));
        const QString notOurs = QDir(documents).filePath("avatar.jpg");
        write(notOurs);
        await(persistPickedImage(png, QStringLiteral("product_img"), notOurs));
        QVERIFY(QFile::exists(notOurs));
        QTest::qWait(2);
        await(persistPickedImage(png, QStringLiteral("product_img"), first));
        QVERIFY(!QFile::exists(first));
    }

    void pickedPicturesAreScaledIntoTheirBox_data()
    {
        QTest::addColumn<QSize>("picked");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("kept");
        // The proportions are kept: 1600 by 1200 is halved to 800 by 600 by its width, 300 by 1200
        // to 150 by 600 by its height. A picture smaller than the box is not enlarged, and a
        // height of 0 sets no limit, so 3000 stays.
        QTest::newRow("wide logo") << QSize(1600, 1200) << QSize(800, 800) << QSize(800, 600);
        QTest::newRow("tall product") << QSize(300, 1200) << QSize(600, 600) << QSize(150, 600);
        QTest::newRow("small stays") << QSize(120, 90) << QSize(600, 600) << QSize(120, 90);
        QTest::newRow("no height limit") << QSize(400, 3000) << QSize(800, 0) << QSize(400, 3000);
    }

    void pickedPicturesAreScaledIntoTheirBox()
    {
        QFETCH(QSize, picked);
        QFETCH(QSize, box);
        QFETCH(QSize, kept);
        const QString source = QDir(m_platform->root()).filePath("picked.png");
        // Fully transparent and saved as PNG, which keeps transparency. The stored copy is a JPEG,
        // which has none, so the colour put behind the picture shows.
        QImage image(picked, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QVERIFY(image.save(source));
        const QString copy = await(persistPickedPicture(source, QStringLiteral("shop_logo"), box, 85));
        QVERIFY2(copy.startsWith(m_platform->folders->documents()) && copy.endsWith(".jpg"), qPrintable(copy));
        const QImage stored(copy);
        QCOMPARE(stored.size(), kept);
        QCOMPARE(stored.pixelColor(0, 0), QColor(Qt::white));  // see-through parts turn white

        // What cannot be read as a picture is still kept, as it is.
        const QString odd = QDir(m_platform->root()).filePath("odd.webp");
        {
            QFile file(odd);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("IMG");
        }
        const QString plain = await(persistPickedPicture(odd, QStringLiteral("product_img"), box, 80));
        // The ending stays .webp, since the bytes are copied and not turned into a JPEG.
        QVERIFY2(plain.startsWith(m_platform->folders->documents()) && plain.endsWith(".webp"), qPrintable(plain));
    }

    void damagedSettingsAreKeptAsideAndTheUserIsToldOnce()
    {
        {
            QFile file(m_platform->preferencesPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Cut off in the middle of a key, as a write that broke off would leave it, so none of
            // it can be parsed, not even the language.
            file.write("{\"language\":\"en\",\"isLogg");
        }
        // The platform read its preferences before the file was damaged; without a reload the
        // start would not meet the damage.
        m_platform->reloadPreferences();
        LedgioApp* root = start();
        QCOMPARE(root->currentScreen(), QStringLiteral("SelectLanguageScreen"));
        auto* notice = m_window->window()->findChild<QMessageBox*>(QStringLiteral("unreadableSettingsNotice"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        // The notice names the file in which the unreadable settings were kept.
        QVERIFY2(notice->text().contains(QStringLiteral("preferences.json.unreadable")), qPrintable(notice->text()));
        notice->accept();
        // Only at the start that found them.
        m_platform->reloadPreferences();
        start();
        // Visibility is what counts: the box accepted above may still exist as a child of the
        // window.
        QVERIFY(neverWithin([&] {
            const auto notices = m_window->window()->findChildren<QMessageBox*>(QStringLiteral("unreadableSettingsNotice"));
            return std::any_of(notices.begin(), notices.end(), [](QMessageBox* box) { return box->isVisible(); });
        }));
    }

    // Last: a failed start quits the application, which ends every event loop after it.
    void aFailedStartUpSaysWhyInsteadOfShowingAnEmptyWindow()
    {
        PlatformRegistry::instance().registerPlugin(PluginKind::WindowManager, nullptr);
        // The message box waits for the user; read it and close it when it comes.
        QString shown;
        // The message box blocks appMain() in an event loop of its own, where this timer still
        // fires. Without it the test would wait for a user for ever. It is declared after the text
        // its lambda writes to, so it is destroyed first.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&shown]() {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        closer.start(20);
        QWidget view;
        // appMain() is called here and not start(), because it is appMain() that turns a failed
        // start into a message.
        appMain(&view);
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(shown.contains(QStringLiteral("window_manager")), qPrintable(shown));
        // No half-built root screen may be left behind in the view.
        QVERIFY(view.findChildren<LedgioApp*>().isEmpty());
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
