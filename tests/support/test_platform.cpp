/*
 * Implements the fakes that replace platform services in tests and registers six plugins for the
 * program to find. TestPlatform keeps the registered objects in public members, so a flag or value
 * a test sets there is what the program meets through the registry. The fakes' tasks finish
 * without waiting, except a held authenticate(), which stays suspended until answer() is called.
 * The window manager is a separate fake that TestPlatform does not register.
 */
#include "support/test_platform.h"

#include "json_file_preferences.h"
#include "core/local_db.h"
#include "shell/module_counts.h"

#include <QDir>
#include <QWidget>
#include <QFile>

namespace ledgio::test {

QCoro::Task<std::optional<QString>> FakeSecureStore::read(QString key)
{
    // A missing key and an unavailable store look the same to the caller.
    if (!available || !values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<> FakeSecureStore::write(QString key, QString value)
{
    // While unavailable, the value is dropped without an error; remove() works regardless of the
    // flag.
    if (available)
        values.insert(key, value);
    co_return;
}

QCoro::Task<> FakeSecureStore::remove(QString key)
{
    values.remove(key);
    co_return;
}

QCoro::Task<> FakeNotifications::init()
{
    ++inits;
    co_return;
}

void FakeNotifications::show(int id, const QString& title, const QString& body)
{
    // Throws before the append, so `shown` lists only accepted notifications.
    if (refuse)
        throw std::runtime_error("The desktop refused the notification");
    shown.append(Shown{id, title, body});
}

QCoro::Task<bool> FakeLocalAuth::isDeviceSupported()
{
    co_return supported;
}

QCoro::Task<LocalAuthOutcome> FakeLocalAuth::authenticate(QString reason)
{
    ++prompts;
    lastReason = reason;
    if (!hold)
        co_return next;
    // From here `next` is ignored: the outcome comes from answer(), which completes the copy kept
    // in m_pending.
    Completer<LocalAuthOutcome> reply;
    m_pending.append(reply);
    ++open;
    const LocalAuthOutcome outcome = co_await reply.future();
    --open;
    co_return outcome;
}

void FakeLocalAuth::answer(LocalAuthOutcome outcome)
{
    // The oldest prompt is answered first. With none pending the outcome is dropped, not saved for
    // a later prompt.
    if (!m_pending.isEmpty())
        m_pending.takeFirst().complete(outcome);
}

TempFolders::TempFolders(const QString& root)
    : m_support(QDir(root).filePath(QStringLiteral("support"))),
      m_documents(QDir(root).filePath(QStringLiteral("documents")))
{
    QDir().mkpath(m_support);
    QDir().mkpath(m_documents);
}

sqlite3* FlakySqlite::open(const QString& path)
{
    // With `failures` at 2, two opens throw and the third reaches SQLite.
    if (failures > 0) {
        --failures;
        throw std::runtime_error("The disk is not ready");
    }
    return DefaultSqliteDatabases::open(path);
}

FakeWindowManager::FakeWindowManager()
    : m_window(std::make_unique<QWidget>())
{
}

QCoro::Task<> FakeWindowManager::ensureInitialized()
{
    co_return;
}

void FakeWindowManager::setTitle(const QString& title)
{
    m_window->setWindowTitle(title);
}

void FakeWindowManager::leaveFullScreenAndRestore()
{
    // Clears the minimized, maximized and full-screen states together.
    m_window->setWindowState(Qt::WindowNoState);
}

void FakeWindowManager::setSize(const QSize& size)
{
    m_window->resize(size);
}

void FakeWindowManager::setMinimumSize(const QSize& size)
{
    m_window->setMinimumSize(size);
}

void FakeWindowManager::center()
{
    // An 800x600 window on the default area lands at (560, 240): the area's centre is (959, 539),
    // and 399 and 299 are taken off.
    QRect frame(QPoint(), m_window->size());
    frame.moveCenter(screenArea.center());
    m_window->move(frame.topLeft());
}

void FakeWindowManager::show()
{
    m_window->show();
    ++shown;
}

void FakeWindowManager::focus()
{
    m_window->activateWindow();
    // Counts the call, whether or not the desktop makes the window active.
    ++focused;
}

TestPlatform::TestPlatform()
{
    // What start-up does before the stores open.
    registerModuleCounts();
    // Made in the body because m_dir, declared after these members, is not yet constructed when
    // their initialisers run.
    preferences = std::make_shared<JsonFilePreferences>(preferencesPath());
    secureStore = std::make_shared<FakeSecureStore>();
    folders = std::make_shared<TempFolders>(m_dir.path());
    sqlite = std::make_shared<FlakySqlite>();
    notifications = std::make_shared<FakeNotifications>();
    localAuth = std::make_shared<FakeLocalAuth>();
    auto& registry = PlatformRegistry::instance();
    registry.registerPlugin(PluginKind::Preferences, preferences);
    registry.registerPlugin(PluginKind::SecureStore, secureStore);
    registry.registerPlugin(PluginKind::Folders, folders);
    registry.registerPlugin(PluginKind::Sqlite, sqlite);
    registry.registerPlugin(PluginKind::LocalNotifications, notifications);
    registry.registerPlugin(PluginKind::LocalAuth, localAuth);
}

TestPlatform::~TestPlatform()
{
    // The registry outlives this object, so the plugins are taken out before their folder is
    // deleted with m_dir.
    PlatformRegistry::instance().clear();
}

QString TestPlatform::preferencesPath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("config/preferences.json"));
}

void TestPlatform::reloadPreferences()
{
    preferences = std::make_shared<JsonFilePreferences>(preferencesPath());
    // Registered again, since the registry would otherwise go on handing out the previous object.
    PlatformRegistry::instance().registerPlugin(PluginKind::Preferences, preferences);
}

void TestPlatform::resetPreferences()
{
    // The file goes first, so that the new object does not start from the old values.
    QFile::remove(preferencesPath());
    // Steps of an earlier test may still hold the old store across a wait.
    m_retired.push_back(preferences);
    preferences = std::make_shared<JsonFilePreferences>(preferencesPath());
    PlatformRegistry::instance().registerPlugin(PluginKind::Preferences, preferences);
}

void wipeStores()
{
    // Returns once the wipe has ended; an exception from it reaches the caller.
    await(LocalDb::wipeAllDatabases());
}

}  // namespace ledgio::test
