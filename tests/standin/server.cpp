/*
 * Takes HTTP requests from QAbstractHttpServer and writes the answers to the socket itself.
 * handleRequest decodes a request, records it, and answers with a matching script or, failing
 * that, with the handler that dispatch finds in the route tables. Control requests skip the record
 * and the scripts. Each answer leaves through send, which hands large parts to sendParts; from
 * there the socket's own signals drive the rest. Routes have to be added before a request for them
 * arrives.
 */
#include "server.h"

#include <QDateTime>
#include <QLocale>

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

#include <algorithm>
#include <exception>

namespace standin {

namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A status outside the list, which a script may set, still gets a complete status line.
    default: return "Status";
    }
}

// HTTP gives these answers no body, so send leaves out the content headers as well as the body and
// parts.
bool takesNoBody(int status) { return status < 200 || status == 204 || status == 304; }

std::string utf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toStdString(); }

}  // namespace

Server::Server(QObject* parent) : QAbstractHttpServer(parent) {}

void Server::route(const std::string& method, const std::string& path, Handler handler)
{
    // Adding the same method and path again replaces the earlier handler.
    m_routes[{method, path}] = std::move(handler);
}

void Server::routePrefix(const std::string& method, const std::string& prefix, Handler handler)
{
    m_prefixRoutes[{method, prefix}] = std::move(handler);
}

Request Server::decode(const QHttpServerRequest& request)
{
    Request decoded;
    // valueToKey gives null for a value the enum does not name; such a method becomes "UNKNOWN".
    const char* method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
        static_cast<int>(request.method()));
    decoded.method = QByteArray(method ? method : "Unknown").toUpper().toStdString();
    decoded.path = request.url().path(QUrl::FullyDecoded).toStdString();

    const QUrlQuery query(request.url());
    // FullyDecoded resolves percent escapes only; a "+" stays a "+" for the handler to interpret.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        decoded.query[name.toStdString()] = value.toStdString();

    for (const auto& [name, value] : request.headers()) {
        const std::string key = name.toLower().toStdString();
        auto& slot = decoded.headers[key];
        // A new slot is null, so the first value is stored alone. A second one is appended: "a"
        // and then "b" give "a, b".
        slot = slot.is_string() ? slot.get<std::string>() + ", " + utf8(value) : utf8(value);
    }
    decoded.body = utf8(request.body());
    return decoded;
}

// Finds the first script, in order, for this path and for this method or "*". A positive remaining
// counts down and the script goes at zero: with 2 it answers two requests. Any other starting
// value never runs out.
std::optional<Script> Server::takeScript(const Request& request)
{
    for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
        if (it->path != request.path || (it->method != "*" && it->method != request.method))
            continue;
        // Copied first, since the entry may be erased before the return.
        Script script = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_scripts.erase(it);
        return script;
    }
    return std::nullopt;
}

Reply Server::dispatch(const Request& request)
{
    const auto startsWith = [&](const std::string& prefix) {
        // The path must be longer than the prefix, so a request for the bare prefix does not match
        // it.
        return request.path.size() > prefix.size() && request.path.compare(0, prefix.size(), prefix) == 0;
    };
    const Handler* handler = nullptr;
    if (const auto it = m_routes.find({request.method, request.path}); it != m_routes.end()) {
        handler = &it->second;
    } else {
        // The longest matching prefix wins, whatever the table's order: for "/a/b/c", "/a/b/" is
        // chosen over "/a/".
        std::size_t longest = 0;
        for (const auto& [key, prefixHandler] : m_prefixRoutes) {
            if (key.first == request.method && startsWith(key.second) && key.second.size() > longest) {
                longest = key.second.size();
                handler = &prefixHandler;
            }
        }
    }
    if (!handler) {
        // A path known under another method gives 405, an unknown path 404.
        const bool pathKnown = std::any_of(m_routes.begin(), m_routes.end(), [&](const auto& route) {
            return route.first.second == request.path;
        }) || std::any_of(m_prefixRoutes.begin(), m_prefixRoutes.end(), [&](const auto& route) {
            return startsWith(route.first.second);
        });
        return pathKnown ? failure(405, "method_not_allowed") : failure(404, "not_found");
    }
    // An exception in a handler becomes a 500 reply, so the client gets an answer and the event
    // loop goes on.
    try {
        return (*handler)(request);
    } catch (const std::exception& error) {
        return failure(500, "standin_error", error.what());
    } catch (...) {
        return failure(500, "standin_error");
    }
}

bool Server::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket)
{
    const Request request = decode(httpRequest);
    const bool closeAfter =
        QByteArray::fromStdString(request.header("connection")).toLower().contains("close");

    // Handled before the recording, so that reading the record does not add to it and a script
    // cannot catch a control request.
    if (request.path.rfind(kControlPrefix, 0) == 0) {
        send(socket, dispatch(request), closeAfter);
        return true;
    }

    m_record.push_back(request.toRecord());
    const std::optional<Script> script = takeScript(request);
    if (!script) {
        send(socket, dispatch(request), closeAfter);
        return true;
    }
    // A scripted reply stands in for the handler, which does not run at all.
    if (script->delayMs <= 0) {
        send(socket, script->reply, closeAfter);
        return true;
    }
    // The connection may be gone by the time the delay ends; then the reply is dropped.
    QTimer::singleShot(script->delayMs, this,
                       [this, connection = QPointer<QTcpSocket>(socket), reply = script->reply,
                        closeAfter] {
                           if (connection && connection->state() == QAbstractSocket::ConnectedState)
                               send(connection, reply, closeAfter);
                       });
    return true;
}

void Server::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    send(socket, failure(404, "not_found"), false);
}

void Server::send(QTcpSocket* socket, const Reply& reply, bool closeAfter)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                      reasonPhrase(reply.status) + "\r\n";
    const bool withBody = !takesNoBody(reply.status);
    if (withBody) {
        head += "Content-Type: " + QByteArray::fromStdString(reply.contentType) + "\r\n";
        // The head leaves before the parts do, so the length must already count them: a body of 10
        // bytes with parts of 20 and 30 announces 60.
        std::size_t length = reply.body.size();
        for (const auto& part : reply.parts)
            length += part->size();
        head += "Content-Length: " + QByteArray::number(qulonglong(length)) + "\r\n";
    }
    bool dated = false;
    for (const auto& [name, value] : reply.headers) {
        head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
        dated = dated || QByteArray::fromStdString(name).compare("date", Qt::CaseInsensitive) == 0;
    }
    // As a real service does, every answer tells the service's time.
    if (!dated)
        head += "Date: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1() + "\r\n";
    if (closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    if (withBody)
        socket->write(reply.body.data(), qint64(reply.body.size()));
    if (withBody && !reply.parts.empty()) {
        sendParts(socket, reply.parts, closeAfter);
        // sendParts closes the connection itself. Closing here would cut off the parts not yet
        // written.
        return;
    }
    if (closeAfter)
        socket->disconnectFromHost();
}

void Server::sendParts(QTcpSocket* socket, std::vector<std::shared_ptr<const std::string>> parts, bool closeAfter)
{
    // Handed to the connection a megabyte at a time as it takes them: a
    // reply of a hundred megabytes is never copied whole into its buffer.
    static constexpr std::size_t kAtOnce = 1 << 20;
    // Progress kept between calls of feed: part is the index of the current text and at the offset
    // within it. The shared pointers keep the texts alive until the last byte is handed over.
    struct Sending
    {
        std::vector<std::shared_ptr<const std::string>> parts;
        std::size_t part = 0;
        std::size_t at = 0;
        QMetaObject::Connection written;
    };
    auto sending = std::make_shared<Sending>();
    sending->parts = std::move(parts);
    const QPointer<QTcpSocket> connection(socket);
    const auto feed = [sending, connection, closeAfter] {
        if (!connection)
            return;
        // Writes while less than a megabyte is waiting, so the buffer stays below two. A part of
        // 2.5 MB goes as 1, 1 and 0.5 MB; an empty part is passed over with a write of zero bytes.
        while (sending->part < sending->parts.size() && std::size_t(connection->bytesToWrite()) < kAtOnce) {
            const std::string& part = *sending->parts[sending->part];
            const std::size_t size = std::min(kAtOnce, part.size() - sending->at);
            connection->write(part.data() + sending->at, qint64(size));
            sending->at += size;
            if (sending->at == part.size()) {
                ++sending->part;
                sending->at = 0;
            }
        }
        if (sending->part < sending->parts.size())
            return;
        // Without this, bytes written for a later reply on the same connection would call feed
        // again. It also releases the stored copy of feed and its hold on the texts.
        QObject::disconnect(sending->written);
        if (closeAfter)
            connection->disconnectFromHost();
    };
    // Connected before the first call, because small parts may all be written in that call, and
    // feed then has to find the connection it must undo.
    sending->written = connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

}  // namespace standin
