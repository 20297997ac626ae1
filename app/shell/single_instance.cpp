#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QWidget>

namespace ledgio {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");

}  // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    // The lock goes with the object (QLockFile removes its file).
}

QString SingleInstance::socketName(const QString& dataFolder)
{
    // A short name (socket paths are limited in length), the same for every
    // spelling of the folder, and one per user and folder.
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath().isEmpty()
                                  ? QDir::cleanPath(QDir(dataFolder).absolutePath())
                                  : QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("ledgio-") + QString::fromLatin1(digest.left(24));
}

bool SingleInstance::claim()
{
    if (m_holds)
        return true;
    QDir().mkpath(m_dataFolder);
    m_lock = std::make_unique<QLockFile>(QDir(m_dataFolder).filePath(QString::fromLatin1(kLockFileName)));
    // Never stale by age: a process that runs for days still holds it. A
    // lock whose process is gone is found stale by its process id.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_holds = true;
    QFile::setPermissions(m_lock->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    listen();
    return true;
}

void SingleInstance::listen()
{
    const QString name = socketName(m_dataFolder);
    // Holding the lock proves that a socket left under this name belongs to
    // a process that is gone.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        return;  // this process still runs alone; a later start only cannot reach it
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kShowRequest)
                    Q_EMIT showRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::askFirstToShow(int waitMs) const
{
    const QDeadlineTimer deadline(waitMs);
    const QString name = socketName(m_dataFolder);
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(std::max<qint64>(1, std::min<qint64>(1000, deadline.remainingTime())))) {
            socket.write(kShowRequest);
            if (!socket.waitForBytesWritten(std::max<qint64>(1, deadline.remainingTime())))
                return false;
            // The first closes the line once it has read the request.
            socket.waitForDisconnected(std::max<qint64>(1, std::min<qint64>(2000, deadline.remainingTime())));
            return true;
        }
        // The first has the lock but is not listening yet.
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

void SingleInstance::bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ledgio
