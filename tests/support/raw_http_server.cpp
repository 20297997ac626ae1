/*
 * Provides two loopback endpoints for network tests: a server that gives a fixed answer and a port
 * where connecting hangs. The server gathers bytes per connection until the blank line that ends
 * the headers, records that head, writes the answer and closes. It works through signals, so an
 * event loop must run in its thread.
 */
#include "support/raw_http_server.h"

#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ledgio::test {

RawHttpServer::RawHttpServer(QByteArray answer)
    : m_answer(std::move(answer))
{
    // No port is given, so the system picks a free one, which baseUrl() reports.
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket* socket = nextPendingConnection()) {
            // One buffer per connection, since a head may arrive in several pieces; it is freed on
            // disconnection.
            auto* received = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received]() {
                received->append(socket->readAll());
                const auto end = received->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                m_requests << received->left(end);
                socket->write(m_answer);
                // Closes only after the pending bytes of the answer are written.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, [socket, received]() {
                delete received;
                // Deferred, because the socket is still emitting this signal.
                socket->deleteLater();
            });
        }
    });
}

QString RawHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

UnansweredPort::UnansweredPort()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was left at zero for bind to choose; getsockname reads back the chosen one.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // A queue of one, taken by a connection that is never accepted.
    ::listen(m_listener, 0);
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

UnansweredPort::~UnansweredPort()
{
    ::close(m_filler);
    ::close(m_listener);
}

}  // namespace ledgio::test
