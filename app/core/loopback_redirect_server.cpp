#include "core/loopback_redirect_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace ledgio {

namespace {
// A redirect's request head is short; anything longer is refused.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
}

LoopbackRedirectServer::LoopbackRedirectServer(QString expectedState, std::function<QByteArray(bool)> page,
                                               QObject* parent)
    : QObject(parent), m_expectedState(std::move(expectedState)), m_page(std::move(page))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRedirectServer::accept);
}

LoopbackRedirectServer::~LoopbackRedirectServer()
{
    close();
}

void LoopbackRedirectServer::setLimits(std::chrono::milliseconds requestTimeout, int maxOpenConnections)
{
    m_requestTimeout = requestTimeout;
    m_maxOpen = std::max(1, maxOpenConnections);
}

quint16 LoopbackRedirectServer::listen()
{
    if (!m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 0;
    return m_server.serverPort();
}

void LoopbackRedirectServer::close()
{
    m_server.close();
    const auto sockets = m_arrivals;
    m_pending.clear();
    m_arrivals.clear();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void LoopbackRedirectServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Idle connections must not pile up until the process runs out of files.
        while (m_arrivals.size() >= m_maxOpen)
            drop(m_arrivals.first());
        m_pending.insert(socket, QByteArray());
        m_arrivals.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_pending.contains(socket))
                drop(socket);
        });
        // The whole request head must come within the timeout; a connection
        // answered by then has left m_pending and the timer does nothing.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] {
            if (m_pending.contains(socket))
                drop(socket);
        });
        timer->start(m_requestTimeout);
        read(socket);
    }
}

void LoopbackRedirectServer::drop(QTcpSocket* socket)
{
    m_pending.remove(socket);
    m_arrivals.removeOne(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LoopbackRedirectServer::read(QTcpSocket* socket)
{
    if (!m_pending.contains(socket))
        return;
    QByteArray& head = m_pending[socket];
    head += socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHeadBytes)
            answer(socket, 431, "text/plain; charset=utf-8", "Request header too large");
        return;
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/")) {
        answer(socket, 400, "text/plain; charset=utf-8", "Bad request");
        return;
    }
    const QUrl target(QString::fromLatin1(requestLine[1]), QUrl::StrictMode);
    const QUrlQuery query(target);
    const bool isRedirect = target.isValid() && target.path() == QLatin1String("/") &&
                            (query.hasQueryItem(QStringLiteral("state")) ||
                             query.hasQueryItem(QStringLiteral("code")) ||
                             query.hasQueryItem(QStringLiteral("error")));

    if (!isRedirect || m_result) {
        if (m_result)
            answer(socket, 200, "text/html; charset=utf-8", m_page(!m_result->isEmpty()));
        else
            answer(socket, 404, "text/plain; charset=utf-8", "Not found");
        return;
    }

    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const bool success = !query.hasQueryItem(QStringLiteral("error")) &&
                         query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == m_expectedState &&
                         !code.isEmpty();
    answer(socket, 200, "text/html; charset=utf-8", m_page(success));
    m_result = success ? code : QString();
    // Told from the event loop, so that a listener may close this server at once.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT decided(*m_result); }, Qt::QueuedConnection);
}

void LoopbackRedirectServer::answer(QTcpSocket* socket, int status, const QByteArray& contentType,
                                    const QByteArray& body)
{
    m_pending.remove(socket);
    m_arrivals.removeOne(socket);
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : status == 431 ? "Request Header Fields Too Large" : "Bad Request";
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    reply += "Content-Type: " + contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    reply += body;
    socket->disconnect(this);
    // The page outlives this server: a socket left a child of it would be
    // deleted with it, and a server closed at once after its decision (as
    // the sign-in does) would cut the page off before the browser has it.
    socket->setParent(nullptr);
    socket->write(reply);
    socket->flush();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that never takes the reply does not hold the socket for long.
    QTimer::singleShot(m_requestTimeout, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

}  // namespace ledgio
