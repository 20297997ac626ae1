#pragma once

#include "core/drive_credentials.h"
#include "core/google_authorized_client.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace ledgio {

// What the owner's login takes from a Google sign-in.
struct GoogleLogin
{
    QString email;
    std::optional<QString> idToken;
};

// The desktop Google sign-in: an authorisation-code consent with PKCE in the
// system browser, whose redirect comes back to a short-lived server on
// 127.0.0.1. It serves both the owner's login and every Drive call, so that a
// signed-in user backs up without a second consent. The credentials of the
// consent are kept in the secure store under "drive_desktop_creds"; the
// authorised client is held until unbind().
class GoogleDesktopAuth : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kConsentTimeout{180};

    static GoogleDesktopAuth& instance();

    // The e-mail and ID token of the signed-in Google account, or nothing.
    QCoro::Task<std::optional<GoogleLogin>> desktopSignInForLogin();
    // The authorised client: the one held, else one built from the stored
    // credentials, else one from a new browser consent. Nothing when the
    // consent fails or is refused.
    QCoro::Task<std::shared_ptr<GoogleAuthorizedClient>> desktopClientOrConsent();
    // Drops the held client and starts deleting the stored credentials,
    // without waiting for the deletion.
    void unbind();

    // True when the last consent ended at once because no browser could be
    // opened to show Google's page.
    bool lastConsentFoundNoBrowser() const { return m_noBrowser; }

Q_SIGNALS:
    void consentEnded();

public:
    // How long the browser consent waits for the redirect.
    void setConsentTimeout(std::chrono::milliseconds timeout) { m_consentTimeout = timeout; }

    // The page the browser shows after the redirect, in Arabic whatever the
    // interface language.
    static QByteArray loopbackHtml(bool success, const QString& ground = QString(), const QString& letters = QString());
    // The colours of the page the browser shows once the redirect arrived
    // (its ground and its letters, as CSS colours), from the program's
    // theme; without them the browser's own.
    void setPageColours(QString ground, QString letters);
    // `length` characters drawn uniformly by the system's secure random source
    // from the 66 unreserved characters of a URL.
    static QString randString(int length);
    // The PKCE challenge of a verifier: base64url SHA-256 without "=".
    static QString codeChallenge(const QString& verifier);
    // Reads a reply of the token endpoint received at `receivedAt`; the access
    // token counts as expired 20 seconds before its lifetime ends. Nothing
    // when a member is missing or the token type is not "Bearer".
    static std::optional<DriveCredentials> fromTokenReply(const Json& reply, const DateTime& receivedAt);
    // True when the ID token names an expiry ("exp") that has passed.
    static bool idTokenExpired(const DriveCredentials& credentials, const DateTime& now);

private:
    GoogleDesktopAuth();

    QCoro::Task<std::optional<DriveCredentials>> consentViaLoopbackIPv4(QString clientId, QString clientSecret);
    QCoro::Task<> saveDesktopCreds(DriveCredentials credentials);
    QCoro::Task<std::optional<DriveCredentials>> loadDesktopCreds();

    std::shared_ptr<GoogleAuthorizedClient> m_client;
    std::chrono::milliseconds m_consentTimeout = kConsentTimeout;
    QString m_pageGround;
    QString m_pageLetters;
    bool m_consentRunning = false;
    bool m_noBrowser = false;
    QNetworkAccessManager m_network;
};

}  // namespace ledgio
