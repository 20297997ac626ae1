#pragma once

#include "core/platform/folders.h"
#include "core/platform/local_auth.h"
#include "core/platform/local_notifications.h"
#include "core/completer.h"
#include "core/platform/secure_store.h"
#include "core/platform/sqlite_databases.h"
#include "core/platform/window_manager.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace ledgio {
class JsonFilePreferences;
}

namespace ledgio::test {

// A secure store in memory; `available` false plays a machine without a keychain.
class FakeSecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QMap<QString, QString> values;
    bool available = true;
};

// Notifications kept in a list; `refuse` plays a desktop that will not show them.
class FakeNotifications : public LocalNotifications
{
public:
    struct Shown
    {
        int id;
        QString title;
        QString body;
    };
    QCoro::Task<> init() override;
    void show(int id, const QString& title, const QString& body) override;

    QList<Shown> shown;
    int inits = 0;
    bool refuse = false;
};

// The app lock's prompt. Answers `next` at once, or, with `hold`, when the
// test calls answer().
class FakeLocalAuth : public LocalAuth
{
public:
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<LocalAuthOutcome> authenticate(QString reason) override;
    void answer(LocalAuthOutcome outcome);

    bool supported = true;
    bool hold = false;
    LocalAuthOutcome next = LocalAuthOutcome::Authenticated;
    int prompts = 0;
    int open = 0;  // prompts not answered yet
    QString lastReason;

private:
    QList<Completer<LocalAuthOutcome>> m_pending;
};

class TempFolders : public Folders
{
public:
    explicit TempFolders(const QString& root);
    QString applicationSupport() const override { return m_support; }
    QString documents() const override { return m_documents; }

private:
    QString m_support;
    QString m_documents;
};

// Opens through the real SQLite library, failing the next `failures` opens.
class FlakySqlite : public DefaultSqliteDatabases
{
public:
    sqlite3* open(const QString& path) override;
    int failures = 0;
};

class FakeScreenInfo : public ScreenInfo
{
public:
    QRect availableAreaUnderCursor() const override { return area; }
    QRect area{0, 0, 1920, 1080};
};

// Places a plain window the way the real manager places the main window.
class FakeWindowManager : public WindowManager
{
public:
    FakeWindowManager();
    QCoro::Task<> ensureInitialized() override;
    QWidget* window() const override { return m_window.get(); }
    void setTitle(const QString& title) override;
    void setNormalTitleBar() override {}
    void leaveFullScreenAndRestore() override;
    void setSize(const QSize& size) override;
    void setMinimumSize(const QSize& size) override;
    void center() override;
    void show() override;
    void focus() override;

    QRect screenArea{0, 0, 1920, 1080};
    int shown = 0;
    int focused = 0;

private:
    std::unique_ptr<QWidget> m_window;
};

// The platform services of a test program: real preferences file, stores and
// documents in a temporary folder, an in-memory secure store. Made once per
// test program, since the stores stay open for the life of the process.
class TestPlatform
{
public:
    TestPlatform();
    ~TestPlatform();

    QString root() const { return m_dir.path(); }
    QString preferencesPath() const;
    // Forgets every preference, in memory and on disk.
    void resetPreferences();
    // Reads the preferences file again, as a new start does.
    void reloadPreferences();

    std::shared_ptr<JsonFilePreferences> preferences;
    std::shared_ptr<FakeSecureStore> secureStore;
    std::shared_ptr<TempFolders> folders;
    std::shared_ptr<FlakySqlite> sqlite;
    std::shared_ptr<FakeNotifications> notifications;
    std::shared_ptr<FakeLocalAuth> localAuth;

private:
    QTemporaryDir m_dir;
    std::vector<std::shared_ptr<JsonFilePreferences>> m_retired;
};

namespace detail {
template <typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr* error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<> catchingVoid(QCoro::Task<> task, std::exception_ptr* error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
}  // namespace detail

// Runs a task to its end in a nested event loop; its exception is rethrown here.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    auto result = QCoro::waitFor(detail::catching<T>(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}
inline void await(QCoro::Task<>&& task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::catchingVoid(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}

// Every store emptied, notifications included.
void wipeStores();

}  // namespace ledgio::test
