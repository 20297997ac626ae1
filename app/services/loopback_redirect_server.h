#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace ledgio {

// The short-lived HTTP server on 127.0.0.1 that receives the browser's
// redirect after a Google consent. The redirect to "/" that carries the
// consent's parameters decides once: it succeeds with a "code", the expected
// "state" and no "error". Other requests (an icon, a probe) get a 404 before
// that and the decided page after it, and the wait goes on.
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
    // Stops listening and drops every connection at once.
    void close();

    // The decision, once it is made: the code, or "" for a refused consent.
    const std::optional<QString>& result() const { return m_result; }

Q_SIGNALS:
    void decided(QString code);

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body);

    QString m_expectedState;
    std::function<QByteArray(bool)> m_page;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    std::optional<QString> m_result;
};

}  // namespace ledgio
