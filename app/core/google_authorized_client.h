#pragma once

#include "core/drive_credentials.h"
#include "core/http_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ledgio {

// The access token could not be refreshed.
class GoogleAuthError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Sends requests to Google's interfaces on behalf of the signed-in user. The
// access token is refreshed with the refresh token whenever a request finds
// it expired; refreshed tokens stay in memory only.
class GoogleAuthorizedClient
{
public:
    // Nothing for credentials it cannot work with: another token type than
    // "Bearer", or no refresh token.
    static std::shared_ptr<GoogleAuthorizedClient> fromCredentials(DriveCredentials credentials);

    const DriveCredentials& credentials() const { return m_credentials; }

    // A current access token; throws GoogleAuthError when the refresh fails.
    QCoro::Task<QString> accessToken();

    // Bytes of the reply received so far, and the whole size (-1 while unknown).
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // One request with the bearer header. Status 0 when no reply arrived;
    // throws GoogleAuthError when the token cannot be refreshed. `progress`
    // is told as the reply comes in.
    QCoro::Task<HttpResponse> send(QByteArray verb, QUrl url, QByteArray body = {}, QByteArray contentType = {},
                                   Progress progress = {});

private:
    explicit GoogleAuthorizedClient(DriveCredentials credentials);
    QCoro::Task<> refresh();

    DriveCredentials m_credentials;
    QNetworkAccessManager m_manager;
};

}  // namespace ledgio
