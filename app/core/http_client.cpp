#include "core/http_client.h"
#include "core/long_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>

namespace ledgio {

namespace {

std::vector<HttpClient*>& liveClients()
{
    static std::vector<HttpClient*> clients;
    return clients;
}

}  // namespace

std::optional<Json> HttpResponse::json() const
{
    return parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

std::optional<DateTime> HttpClient::readHttpDate(const QByteArray& text)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT": the form every service sends (the
    // older forms are not read).
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*[A-Za-z]{3},\s+(\d{1,2})\s+([A-Za-z]{3})\s+(\d{4})\s+(\d{2}):(\d{2}):(\d{2})\s+(GMT|UTC|\+0000)\s*$)"));
    const auto match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    const qsizetype month = months.indexOf(match.captured(2).toLower());
    if (month < 0)
        return std::nullopt;
    const QDate day(match.captured(3).toInt(), int(month) + 1, match.captured(1).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return DateTime::fromMicros(QDateTime(day, time, QTimeZone::utc()).toMSecsSinceEpoch() * 1000, true);
}

HttpClient::HttpClient(std::function<QString()> baseUrl, std::chrono::milliseconds connectTimeout,
                       std::chrono::milliseconds sendTimeout, std::chrono::milliseconds receiveTimeout)
    : m_baseUrl(std::move(baseUrl)),
      m_connectTimeout(connectTimeout),
      m_sendTimeout(sendTimeout),
      m_receiveTimeout(receiveTimeout)
{
    liveClients().push_back(this);
}

HttpClient::~HttpClient()
{
    auto& clients = liveClients();
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
}

QNetworkAccessManager& HttpClient::manager()
{
    if (!m_manager) {
        static const bool routineAdded = [] {
            qAddPostRoutine([] {
                for (HttpClient* client : liveClients())
                    client->m_manager.reset();
            });
            return true;
        }();
        (void)routineAdded;
        m_manager = std::make_unique<QNetworkAccessManager>();
    }
    return *m_manager;
}

void HttpClient::addRequestHook(RequestHook hook)
{
    m_hooks.push_back(std::move(hook));
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QueryParams query)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt);
}

QCoro::Task<HttpResponse> HttpClient::getInPlace(QString path, QueryParams query)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt, true);
}

QCoro::Task<HttpResponse> HttpClient::getStreamed(QString path, QueryParams query, PartTaker take)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt, false, std::move(take));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, Json body)
{
    co_return co_await send("POST", std::move(path), {}, QByteArray::fromStdString(dumpJson(body)));
}

QCoro::Task<HttpResponse> HttpClient::postRaw(QString path, QByteArray jsonText)
{
    co_return co_await send("POST", std::move(path), {}, std::move(jsonText));
}

QCoro::Task<HttpResponse> HttpClient::deleteWithBody(QString path, Json body)
{
    co_return co_await send("DELETE", std::move(path), {}, QByteArray::fromStdString(dumpJson(body)));
}

namespace {

// The most room made at once for a reply: an announcement beyond any list
// this program keeps gets no more than that, and the body grows from there.
constexpr qlonglong kMostRoomAtOnce = 256LL * 1024 * 1024;

// The most of a body handed on as it arrives that waits to be taken: what
// one turn of the interface thread copies out at most. Half a megabyte is
// copied in a millisecond or two, into memory the allocator hands back
// again; parts of megabytes took tens of milliseconds on a busy machine,
// each in fresh pages.
constexpr qint64 kMostWaitingToBeTaken = 512LL * 1024;

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Network layer (1-99) and proxy (101-199) failures, and replies that
    // broke off or could not be read: no whole answer came back. Errors
    // that only carry the HTTP status (4xx, 5xx) are answers.
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolUnknownError
           || error == QNetworkReply::ProtocolFailure;
}

}  // namespace

QCoro::Task<HttpResponse> HttpClient::send(QByteArray verb, QString path, QueryParams query,
                                           std::optional<QByteArray> body, bool inPlace,
                                           PartTaker take)
{
    QUrl url(m_baseUrl() + path);
    if (!query.empty()) {
        QUrlQuery encoded;
        for (const auto& [name, value] : query)
            encoded.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(encoded);
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No data moving for the sending or receiving time counts as a failure;
    // a connection that cannot even be made fails within the connecting time.
    request.setTransferTimeout(static_cast<int>(std::max(m_receiveTimeout, m_sendTimeout).count()));
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        payload = std::move(*body);
    }
    // A reply of announced length is received by the network thread
    // straight into room made for it, never copied on the interface thread.
    // A body handed on as it arrives is received into no room of its own.
    request.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, take ? qlonglong(0) : qlonglong(kMostRoomAtOnce));
    for (const auto& hook : m_hooks)
        hook(request);

    const DateTime sentAt = Clock::now();
    QNetworkReply* reply = body ? manager().sendCustomRequest(request, verb, payload)
                                : manager().sendCustomRequest(request, verb);
    QPointer<QNetworkReply> guard(reply);
    // A body handed on as it arrives is held back by the network thread
    // while half a megabyte waits to be taken: a reply that arrives while
    // this thread is busy is then never copied out in one long stretch.
    if (take)
        reply->setReadBufferSize(kMostWaitingToBeTaken);
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // The request leaving (or any answer) shows that the connection was made.
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [guard]() {
        if (guard && guard->isRunning())
            guard->abort();
    });
    connectTimer.start(m_connectTimeout);
    // Otherwise the body is taken as it arrives, a part at each event, so
    // that a reply of megabytes is never copied out in one piece on the
    // interface thread.
    QByteArray received;
    qint64 handedOn = 0;
    // A taker that holds enough is given nothing until it asks for more:
    // the rest waits in the connection, which stops reading meanwhile.
    struct Flow
    {
        bool held = false;
        bool done = false;  // the reply ended: nothing is taken on asking
        std::function<void()> takeAgain;
    };
    const auto flow = std::make_shared<Flow>();
    const std::function<void()> more = [flow] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [flow] {
                if (flow->done || !flow->held)
                    return;
                flow->held = false;
                flow->takeAgain();
            },
            Qt::QueuedConnection);
    };
    const auto takeArrived = [&received, reply, &take, &handedOn, &flow, &more] {
        if (reply->attribute(QNetworkRequest::DownloadBufferAttribute).isValid())
            return;
        const qint64 count = reply->bytesAvailable();
        if (count <= 0 || flow->held)
            return;
        if (take) {
            QByteArray part = reply->read(count);
            handedOn += part.size();
            if (!take(std::move(part), more))
                flow->held = true;
            return;
        }
        const qsizetype at = received.size();
        received.resize(at + static_cast<qsizetype>(count));
        const qint64 read = reply->read(received.data() + at, count);
        received.resize(at + static_cast<qsizetype>(std::max<qint64>(read, 0)));
    };
    // Room for the announced length is made once, so that the body is not
    // copied again as it grows; an announcement beyond any list this program
    // keeps gets no more than that, and the body grows from there.
    // A long body's room is held in large pages where the system gives them.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, [&received, reply, streamed = bool(take)] {
        if (streamed)
            return;
        const qlonglong announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const QVariant made = reply->attribute(QNetworkRequest::DownloadBufferAttribute);
        if (made.isValid()) {
            if (announced > 0)
                adviseLargePages(made.value<QSharedPointer<char>>().data(), std::size_t(announced));
            return;
        }
        const qlonglong room = std::min(announced, kMostRoomAtOnce);
        if (room > received.capacity()) {
            received.reserve(static_cast<qsizetype>(room));
            adviseLargePages(received.data(), std::size_t(received.capacity()));
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &connectTimer, takeArrived);
    flow->takeAgain = takeArrived;

    co_await qCoro(reply).waitForFinished();
    // Whatever is left is handed on now.
    flow->done = true;
    flow->held = false;
    flow->takeAgain = nullptr;

    HttpResponse response;
    if (isTransportFailure(reply->error())) {
        // Whatever part of a body came is not the answer.
        response.error = reply->errorString();
        reply->deleteLater();
        co_return response;
    }
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.sentAt = sentAt;
    response.answeredAt = Clock::now();
    if (const QByteArray date = reply->rawHeader("Date"); !date.isEmpty())
        response.serverDate = HttpClient::readHttpDate(date);
    const QVariant room = reply->attribute(QNetworkRequest::DownloadBufferAttribute);
    if (room.isValid()) {
        // The body lies whole in the network thread's room: it is left
        // there when asked, else copied out off the interface thread.
        const auto data = room.value<QSharedPointer<char>>();
        const qint64 size = std::max<qint64>(reply->bytesAvailable(), 0);
        if (inPlace) {
            response.room = data;
            response.body = QByteArray::fromRawData(data.data(), qsizetype(size));
        } else {
            response.body = co_await QtConcurrent::run([data, size]() {
                QByteArray body(qsizetype(size), Qt::Uninitialized);
                adviseLargePages(body.data(), std::size_t(size));
                std::memcpy(body.data(), data.data(), std::size_t(size));
                return body;
            });
        }
    } else {
        takeArrived();
        response.body = std::move(received);
    }
    // A body handed on as it arrived that ends before its announced length
    // was cut short (unless it came compressed, when the length announced is
    // not the length read): no whole answer came back.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (take && announced.isValid() && announced.toLongLong() != handedOn && reply->rawHeader("Content-Encoding").isEmpty()) {
        response = HttpResponse();
        response.error = QStringLiteral("The reply was cut short");
        reply->deleteLater();
        co_return response;
    }
    if (reply->error() != QNetworkReply::NoError)
        response.error = reply->errorString();
    reply->deleteLater();
    co_return response;
}

}  // namespace ledgio
