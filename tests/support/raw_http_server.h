#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace ledgio::test {

// A loopback server that answers every request with the same raw bytes and
// then closes the connection: redirects to elsewhere, replies cut short and
// other answers a well-behaved server never gives. Records what it received.
class RawHttpServer : public QTcpServer
{
public:
    explicit RawHttpServer(QByteArray answer = {});

    QString baseUrl() const;  // "http://127.0.0.1:<port>"
    void setAnswer(QByteArray answer) { m_answer = std::move(answer); }
    // The head of every request received (request line and headers).
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    QByteArray m_answer;
    QList<QByteArray> m_requests;
};

// A port on 127.0.0.1 whose connections are never completed: its listen
// queue is full, so new connections wait in the handshake, as on a host
// that does not answer.
class UnansweredPort
{
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

}  // namespace ledgio::test
