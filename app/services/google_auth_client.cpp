/*
 * Keeps the access token of one sign-in usable. authorize() asks accessToken(), which goes through
 * refreshIfExpired() to refresh(); that posts the refresh token to the token endpoint and replaces
 * the held credentials on success. The m_refreshing flag and the refreshEnded signal let
 * overlapping calls share one renewal. The object can be destroyed while a coroutine waits, so a
 * QPointer is checked before members are used again.
 */
#include "services/google_auth_client.h"

#include "utils/app_config.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

namespace ledgio {

namespace {
constexpr int kRequestTimeoutMs = 30000;
}

GoogleAuthClient::GoogleAuthClient(QString clientId, QString clientSecret, DriveCredentials credentials,
                                   QObject* parent)
    : QObject(parent),
      m_clientId(std::move(clientId)),
      m_clientSecret(std::move(clientSecret)),
      m_credentials(std::move(credentials))
{
}

QCoro::Task<HttpResponse> GoogleAuthClient::postForm(QNetworkAccessManager& network, QUrl url, FormFields fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Names and values are encoded one by one, so a separator inside a value cannot split a
        // field: "a&b" is sent as "a%26b".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network.post(request, body);
    co_await qCoro(reply).waitForFinished();
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    // The error text is set only when no HTTP status arrived, as with an unreachable host. A 400
    // keeps its status and body, so refresh() can judge it by the status.
    if (reply->error() != QNetworkReply::NoError && response.status == 0)
        response.error = reply->errorString();
    reply->deleteLater();
    co_return response;
}

QCoro::Task<GoogleAuthClient::Refresh> GoogleAuthClient::refresh()
{
    QPointer<GoogleAuthClient> self(this);
    if (m_refreshing) {
        const auto outcome = co_await qCoro(this, &GoogleAuthClient::refreshEnded);
        co_return outcome;
    }
    if (!m_credentials.refreshToken)
        co_return Refresh::Rejected;

    // Nothing suspends between the test of the flag and this line, so two calls on one thread
    // cannot both start a renewal.
    m_refreshing = true;
    const HttpResponse response = co_await postForm(m_network, QUrl(AppConfig::googleTokenUrl()),
                                                    {{QStringLiteral("client_id"), m_clientId},
                                                     {QStringLiteral("client_secret"), m_clientSecret},
                                                     {QStringLiteral("refresh_token"), *m_credentials.refreshToken},
                                                     {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}});
    if (!self)
        co_return Refresh::Failed;
    // Cleared before the signal goes out: a waiter that resumes and calls refresh() again then
    // starts a new renewal instead of waiting for a signal already sent.
    m_refreshing = false;

    // Stays Failed for a status such as 500, for no status (0) and for a 200 whose body cannot be
    // used.
    Refresh outcome = Refresh::Failed;
    if (response.status == 400 || response.status == 401) {
        outcome = Refresh::Rejected;
    } else if (response.status == 200) {
        if (auto reply = response.json()) {
            // A renewal may leave out the scope; the granted scopes stay as they were.
            if (reply->is_object() && !reply->contains("scope"))
                (*reply)["scope"] = toStd(m_credentials.scopes.join(QLatin1Char(' ')));
            if (auto renewed = DriveCredentials::fromTokenReply(*reply, Clock::nowUtc())) {
                // A reply without a refresh token must not drop the held one, or the next
                // refresh() would return Rejected without asking Google.
                if (!renewed->refreshToken)
                    renewed->refreshToken = m_credentials.refreshToken;
                if (!renewed->idToken)
                    renewed->idToken = m_credentials.idToken;
                m_credentials = std::move(*renewed);
                outcome = Refresh::Done;
            }
        }
    }
    Q_EMIT refreshEnded(outcome);
    co_return outcome;
}

QCoro::Task<GoogleAuthClient::Refresh> GoogleAuthClient::refreshIfExpired(bool idTokenToo)
{
    const DateTime now = Clock::nowUtc();
    // Done here means that no request was needed.
    if (!m_credentials.accessTokenExpired(now) && !(idTokenToo && m_credentials.idTokenExpired(now)))
        co_return Refresh::Done;
    co_return co_await refresh();
}

QCoro::Task<std::optional<QString>> GoogleAuthClient::accessToken()
{
    QPointer<GoogleAuthClient> self(this);
    const Refresh outcome = co_await refreshIfExpired();
    if (!self || outcome != Refresh::Done)
        co_return std::nullopt;
    co_return m_credentials.accessToken;
}

// The request is held by reference across the wait, so the caller must keep it alive until the
// task ends. It is left unchanged when the result is false.
QCoro::Task<bool> GoogleAuthClient::authorize(QNetworkRequest& request)
{
    const auto token = co_await accessToken();
    if (!token)
        co_return false;
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    co_return true;
}

}  // namespace ledgio
