#pragma once

#include "services/drive_credentials.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <utility>
#include <vector>

class QNetworkRequest;

namespace ledgio {

// An authorised Google client: holds the credentials of one sign-in and
// renews the access token with the refresh token whenever it has expired.
// Renewed tokens live in memory only.
class GoogleAuthClient : public QObject
{
    Q_OBJECT

public:
    enum class Refresh {
        Done,      // a fresh access token is held
        Rejected,  // Google refused the refresh token: only a new consent helps
        Failed,    // no answer or an unreadable one; the credentials stay as they were
    };

    using FormFields = std::vector<std::pair<QString, QString>>;

    GoogleAuthClient(QString clientId, QString clientSecret, DriveCredentials credentials,
                     QObject* parent = nullptr);

    const DriveCredentials& credentials() const { return m_credentials; }

    // Renews the tokens now. Calls made while a renewal runs share it.
    QCoro::Task<Refresh> refresh();
    // Renews the tokens when the access token has expired, or the ID token
    // too when `idTokenToo` is set.
    QCoro::Task<Refresh> refreshIfExpired(bool idTokenToo = false);
    // A usable access token; nothing when it expired and could not be renewed.
    QCoro::Task<std::optional<QString>> accessToken();
    // Sets "Authorization: Bearer <token>" on the request with a usable token;
    // false when there is none.
    QCoro::Task<bool> authorize(QNetworkRequest& request);

    QNetworkAccessManager& network() { return m_network; }

    // A form-encoded POST ("application/x-www-form-urlencoded; charset=utf-8")
    // with the fields in the order given.
    static QCoro::Task<HttpResponse> postForm(QNetworkAccessManager& network, QUrl url, FormFields fields);

Q_SIGNALS:
    void refreshEnded(ledgio::GoogleAuthClient::Refresh outcome);

private:
    QString m_clientId;
    QString m_clientSecret;
    DriveCredentials m_credentials;
    QNetworkAccessManager m_network;
    bool m_refreshing = false;
};

}  // namespace ledgio
