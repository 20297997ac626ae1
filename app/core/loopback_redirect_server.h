#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <optional>

class QTcpSocket;

namespace ledgio {

// The short-lived HTTP server on 127.0.0.1 that receives the browser's
// redirect after a Google consent. The redirect to "/" that carries the
// consent's parameters decides once: it succeeds with a "code", the expected
// "state" and no "error". Other requests (an icon, a probe) get a 404 before
// that and the decided page after it, and the wait goes on. A connection that
// has not sent a whole request head within the request timeout is closed,
// and at most a few connections are kept open at once: when one more
// arrives, the oldest one still waiting for its request is closed.
class LoopbackRedirectServer : public QObject
{
    Q_OBJECT

public:
    // `page` gives the HTML shown for a success (true) or a failure (false).
    LoopbackRedirectServer(QString expectedState, std::function<QByteArray(bool)> page,
                           QObject* parent = nullptr);
    ~LoopbackRedirectServer() override;

    // Listens on 127.0.0.1 with a port the system chooses; 0 when it cannot.
    quint16 listen();
    // Stops listening and drops every connection still waiting for its
    // request at once; a page already answered is still sent whole.
    void close();

    static constexpr std::chrono::milliseconds kRequestTimeout{5000};
    static constexpr int kMaxOpenConnections = 16;
    // For tests: a shorter timeout, a smaller cap (at least 1).
    void setLimits(std::chrono::milliseconds requestTimeout, int maxOpenConnections);

    // The decision, once it is made: the code, or "" for a refused consent.
    const std::optional<QString>& result() const { return m_result; }

Q_SIGNALS:
    void decided(QString code);

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body);
    // Forgets a connection still waiting for its request and closes it.
    void drop(QTcpSocket* socket);

    QString m_expectedState;
    std::function<QByteArray(bool)> m_page;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QTcpSocket*> m_arrivals;  // the pending connections, oldest first
    std::chrono::milliseconds m_requestTimeout = kRequestTimeout;
    int m_maxOpen = kMaxOpenConnections;
    std::optional<QString> m_result;
};

}  // namespace ledgio
