/*
 * Sends HTTP requests with a bearer token and renews that token from the refresh token when it has
 * run out. A call to send() first awaits accessToken(), which goes through refresh() if needed,
 * and then passes the request to perform(). The renewal itself also uses perform(), so both kinds
 * of request share one time limit and redirect rule. A failed renewal is thrown, while a failed
 * request comes back in the response's error text.
 */
#include "core/google_authorized_client.h"

#include "core/app_config.h"
#include "core/json.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace ledgio {

namespace {

constexpr int kTransferTimeoutMs = 60'000;
// A token is taken as expired this long before Google would refuse it.
constexpr std::int64_t kExpiryMarginMicros = 20'000'000;

QCoro::Task<HttpResponse> perform(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray verb,
                                  QByteArray body, GoogleAuthorizedClient::Progress progress = {})
{
    request.setTransferTimeout(kTransferTimeoutMs);
    // Google tokens never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A null body sends the verb without any payload; an empty body that is not null still goes
    // out as a payload of zero bytes.
    QNetworkReply* reply = body.isNull() ? manager.sendCustomRequest(request, verb)
                                         : manager.sendCustomRequest(request, verb, body);
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    co_await qCoro(reply).waitForFinished();
    HttpResponse response;
    // Without a reply the attribute is missing, and toInt() turns that into 0.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        response.error = reply->errorString();
    // The coroutine may be resumed from within the reply's own finished signal, so the reply must
    // not be deleted on the spot.
    reply->deleteLater();
    co_return response;
}

}  // namespace

std::shared_ptr<GoogleAuthorizedClient> GoogleAuthorizedClient::fromCredentials(DriveCredentials credentials)
{
    if (credentials.accessType != QLatin1String("Bearer") || !credentials.refreshToken
        || credentials.refreshToken->isEmpty())
        return nullptr;
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<GoogleAuthorizedClient>(new GoogleAuthorizedClient(std::move(credentials)));
}

GoogleAuthorizedClient::GoogleAuthorizedClient(DriveCredentials credentials)
    : m_credentials(std::move(credentials))
{
}

QCoro::Task<QString> GoogleAuthorizedClient::accessToken()
{
    if (m_credentials.accessToken.isEmpty() || m_credentials.expiry <= Clock::nowUtc())
        co_await refresh();
    // A copy: the task would move a member out.
    QString token = m_credentials.accessToken;
    co_return token;
}

QCoro::Task<> GoogleAuthorizedClient::refresh()
{
    QUrlQuery form;
    const auto add = [&form](const char* name, const QString& value) {
        // QUrlQuery takes values already percent-encoded and leaves a plus as it is, which a form
        // reader would take for a space; encoded first, "a+b" travels as "a%2Bb".
        form.addQueryItem(QString::fromLatin1(name), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("client_id", AppConfig::googleClientId());
    add("client_secret", AppConfig::googleClientSecret());
    add("grant_type", QStringLiteral("refresh_token"));
    add("refresh_token", m_credentials.refreshToken.value_or(QString()));
    QNetworkRequest request{QUrl(AppConfig::googleTokenUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    const HttpResponse response =
        co_await perform(m_manager, request, "POST", form.toString(QUrl::FullyEncoded).toLatin1());
    const auto reply = response.status == 200 ? response.json() : std::nullopt;
    if (!reply || !reply->is_object())
        throw GoogleAuthError("The Google access could not be renewed.");
    const std::string token = textOf(*reply, "access_token");
    const auto lifetime = reply->find("expires_in");
    // Both members are checked before anything is stored, so a refused reply leaves the held
    // credentials as they were.
    if (token.empty() || lifetime == reply->end() || !lifetime->is_number_integer())
        throw GoogleAuthError("The Google access could not be renewed.");
    m_credentials.accessToken = toQString(token);
    // A lifetime of 3600 seconds gives 3,600,000,000 - 20,000,000 = 3,580,000,000 microseconds, so
    // the token counts as expired 3580 seconds from now.
    m_credentials.expiry =
        Clock::nowUtc().addMicros(lifetime->get<std::int64_t>() * 1'000'000 - kExpiryMarginMicros).toUtc();
    // A renewal reply may carry no ID token; the earlier one is then kept.
    const std::string idToken = textOf(*reply, "id_token");
    if (!idToken.empty())
        m_credentials.idToken = toQString(idToken);
}

QCoro::Task<HttpResponse> GoogleAuthorizedClient::send(QByteArray verb, QUrl url, QByteArray body,
                                                       QByteArray contentType, Progress progress)
{
    const QString token = co_await accessToken();
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    co_return co_await perform(m_manager, request, verb, body, std::move(progress));
}

}  // namespace ledgio
