#pragma once

// The stand-in's HTTP server: a table of handlers by method and path, a
// record of every request and the scripted replies that tests set up.
// Replies are written straight to the connection, so a scripted delay holds
// back only its own request.

#include "exchange.h"

#include <QAbstractHttpServer>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QTcpSocket;

namespace standin {

// Paths under this prefix steer the stand-in; they are neither recorded nor scripted.
inline constexpr const char* kControlPrefix = "/_standin/";

struct Script
{
    std::string method;  // upper case; "*" matches every method
    std::string path;
    Reply reply;
    int delayMs = 0;
    int remaining = 1;  // -1: every matching request, for good
};

class Server : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit Server(QObject* parent = nullptr);

    // Handles `method` on `path`; a later handler for the same pair replaces the earlier one.
    void route(const std::string& method, const std::string& path, Handler handler);
    // Handles `method` on every path that starts with `prefix` and has no
    // exact handler ("/drive/v3/files/" for "/drive/v3/files/<id>").
    void routePrefix(const std::string& method, const std::string& prefix, Handler handler);

    const std::vector<Json>& record() const { return m_record; }
    void clearRecord() { m_record.clear(); }
    void addScript(Script script) { m_scripts.push_back(std::move(script)); }
    void clearScripts() { m_scripts.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    static Request decode(const QHttpServerRequest& request);
    std::optional<Script> takeScript(const Request& request);
    Reply dispatch(const Request& request);
    void send(QTcpSocket* socket, const Reply& reply, bool closeAfter);
    void sendParts(QTcpSocket* socket, std::vector<std::shared_ptr<const std::string>> parts, bool closeAfter);

    std::map<std::pair<std::string, std::string>, Handler> m_routes;
    std::map<std::pair<std::string, std::string>, Handler> m_prefixRoutes;
    std::vector<Json> m_record;
    std::deque<Script> m_scripts;
};

}  // namespace standin
