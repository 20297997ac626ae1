// One Ledgio process per data folder: the real program started on a folder
// that another process holds shows that process's window and ends without
// writing anything; a folder left by a process that died is taken over.
#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace ledgio;

namespace {

const int kStartLimitMs = 60000;

// Every file of a folder: its size, change time and content.
QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QFile file(path);
        QByteArray digest;
        if (file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        files.insert(QDir(folder).relativeFilePath(path),
                     QStringLiteral("%1 %2 %3")
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .arg(QString::fromLatin1(digest)));
    }
    return files;
}

// The process id written in a lock file; 0 when there is none.
qint64 lockHolder(const QString& lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

}  // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

    QString dataFolder() const { return m_root->filePath(QStringLiteral("data/Ledgio")); }
    QString configFolder() const { return m_root->filePath(QStringLiteral("config/Ledgio")); }
    QString homeFolder() const { return m_root->filePath(QStringLiteral("home")); }
    QString lockPath() const { return QDir(dataFolder()).filePath(QString::fromLatin1(SingleInstance::kLockFileName)); }

    // The real program on this test's folders.
    std::unique_ptr<QProcess> ledgio()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root->filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root->filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("HOME"), homeFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing outside this machine is asked anything.
        env.insert(QStringLiteral("LEDGIO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        env.remove(QStringLiteral("DISPLAY"));
        process->setProcessEnvironment(env);
        process->setProgram(QStringLiteral(LEDGIO_APP_PATH));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        return process;
    }

    // A first start that gets as far as its stores and preferences, then
    // dies without a word, as a crash or a kill -9 leaves it.
    bool startAndKill()
    {
        auto first = ledgio();
        first->start();
        if (!first->waitForStarted(kStartLimitMs))
            return false;
        const bool ready = QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(QDir(dataFolder()).filePath(QStringLiteral("ledgio.db")))
                       && QFileInfo::exists(QDir(configFolder()).filePath(QStringLiteral("preferences.json")))
                       && lockHolder(lockPath()) == first->processId();
            },
            kStartLimitMs);
        first->kill();
        first->waitForFinished(kStartLimitMs);
        return ready;
    }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(QDir().mkpath(homeFolder()));
    }
    void cleanup() { m_root.reset(); }

    void aSecondStartShowsTheFirstWindowAndWritesNothing()
    {
        QVERIFY(startAndKill());

        // This test now holds the folder, as a running Ledgio would (the
        // lock of the dead start is taken over), with its window minimised.
        SingleInstance first(dataFolder());
        QVERIFY(first.claim());
        QCOMPARE(lockHolder(lockPath()), QCoreApplication::applicationPid());
        QWidget window;
        window.showMinimized();
        QObject::connect(&first, &SingleInstance::showRequested, &window,
                         [&window] { SingleInstance::bringToFront(&window); });
        QSignalSpy asked(&first, &SingleInstance::showRequested);
        const auto data = snapshot(m_root->filePath(QStringLiteral("data")));
        const auto config = snapshot(m_root->filePath(QStringLiteral("config")));
        const auto home = snapshot(homeFolder());
        QVERIFY(data.contains(QStringLiteral("Ledgio/ledgio.db")));

        auto second = ledgio();
        second->start();
        QVERIFY(second->waitForStarted(kStartLimitMs));
        // The first one answers while the second waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, kStartLimitMs);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        QVERIFY(window.isVisible());
        // Not one file of the stores, the preferences or the user's files
        // was made, changed or touched by the second start.
        QCOMPARE(snapshot(m_root->filePath(QStringLiteral("data"))), data);
        QCOMPARE(snapshot(m_root->filePath(QStringLiteral("config"))), config);
        QCOMPARE(snapshot(homeFolder()), home);
        QCOMPARE(lockHolder(lockPath()), QCoreApplication::applicationPid());
    }

    void aStartAfterACrashTakesTheFolderOverAndKeepsItAlone()
    {
        QVERIFY(startAndKill());

        auto running = ledgio();
        running->start();
        QVERIFY(running->waitForStarted(kStartLimitMs));
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockPath()), running->processId(), kStartLimitMs);

        // The real program, started again on the folder, leaves it to the
        // one that runs.
        auto again = ledgio();
        again->start();
        QVERIFY(again->waitForStarted(kStartLimitMs));
        QTRY_VERIFY_WITH_TIMEOUT(again->state() == QProcess::NotRunning, kStartLimitMs);
        QCOMPARE(again->exitCode(), 0);
        QCOMPARE(running->state(), QProcess::Running);
        QCOMPARE(lockHolder(lockPath()), running->processId());

        running->kill();
        running->waitForFinished(kStartLimitMs);
    }

    void anotherFolderIsAnotherProcess()
    {
        SingleInstance one(m_root->filePath(QStringLiteral("one")));
        SingleInstance two(m_root->filePath(QStringLiteral("two")));
        QVERIFY(one.claim());
        QVERIFY(two.claim());
        QVERIFY(SingleInstance::socketName(m_root->filePath(QStringLiteral("one")))
                != SingleInstance::socketName(m_root->filePath(QStringLiteral("two"))));
        // The same folder, spelt another way, is the same folder.
        QCOMPARE(SingleInstance::socketName(m_root->filePath(QStringLiteral("one/../one/"))),
                 SingleInstance::socketName(m_root->filePath(QStringLiteral("one"))));
        SingleInstance again(m_root->filePath(QStringLiteral("one")));
        QVERIFY(!again.claim());
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
