#pragma once

#include "core/date_time.h"

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSharedPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ledgio {

// What came back from one request.
struct HttpResponse
{
    // 0 when no whole reply arrived (network failure, time-out, a reply cut
    // short); the body is then empty.
    int status = 0;
    QByteArray body;
    QString error;
    // Asked for with getInPlace, a long body is left in the room the network
    // thread received it into: `body` then only points into this room and
    // is good while the room is held.
    QSharedPointer<char> room;
    // The service's clock when it answered (its Date header, to the second),
    // and this computer's when the request left and the answer came.
    std::optional<DateTime> serverDate;
    DateTime sentAt;
    DateTime answeredAt;

    bool ok() const { return status >= 200 && status <= 299; }
    // The body as JSON; nothing when it is not JSON.
    std::optional<Json> json() const;
};

// A JSON client over one long-lived network manager, with a base address,
// time-outs and request hooks (the bearer header). Redirects are never
// followed (the bearer header must not reach another host): a 3xx answer is
// returned as it is, which callers treat as a failure.
class HttpClient
{
public:
    using RequestHook = std::function<void(QNetworkRequest&)>;
    // Query parameters by name, with their plain (not yet encoded) values.
    using QueryParams = std::vector<std::pair<QString, QString>>;

    HttpClient(std::function<QString()> baseUrl, std::chrono::milliseconds connectTimeout,
               std::chrono::milliseconds sendTimeout, std::chrono::milliseconds receiveTimeout);

    void addRequestHook(RequestHook hook);

    // The time an HTTP Date header tells, to the second; nothing for any
    // other text.
    static std::optional<DateTime> readHttpDate(const QByteArray& text);

    // `path` is relative to the base address. Every query value is fully
    // percent-encoded, so that "+" in a time zone or "&" in an identifier
    // reach the server as they are.
    QCoro::Task<HttpResponse> get(QString path, QueryParams query = {});
    // As get, without the copy of a long body out of the room it was
    // received into (see HttpResponse::room): for replies of megabytes,
    // read once and let go.
    QCoro::Task<HttpResponse> getInPlace(QString path, QueryParams query = {});
    // Takes a part of a body as it arrives; false when it holds enough for
    // now: nothing more is taken until it calls `more` (from any thread),
    // and the connection waits meanwhile, but for what is left once the
    // reply ended (no more than the connection holds back), handed on then.
    using PartTaker = std::function<bool(QByteArray part, std::function<void()> more)>;
    // As get, handing the body to `take` a part at a time as it arrives,
    // never keeping it: the response's body is empty. Parts may come before
    // the status is known, and with any status.
    QCoro::Task<HttpResponse> getStreamed(QString path, QueryParams query, PartTaker take);
    QCoro::Task<HttpResponse> post(QString path, Json body);
    // Posts JSON text already written (large bodies are written off the interface thread).
    QCoro::Task<HttpResponse> postRaw(QString path, QByteArray jsonText);
    QCoro::Task<HttpResponse> deleteWithBody(QString path, Json body);

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Made at first use; let go when the application object goes, since its
    // network thread must not outlive it (the clients themselves are kept
    // for the life of the process).
    QNetworkAccessManager& manager();

private:
    QCoro::Task<HttpResponse> send(QByteArray verb, QString path, QueryParams query,
                                   std::optional<QByteArray> body, bool inPlace = false,
                                   PartTaker take = {});

    std::function<QString()> m_baseUrl;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_sendTimeout;
    std::chrono::milliseconds m_receiveTimeout;
    std::vector<RequestHook> m_hooks;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

}  // namespace ledgio
