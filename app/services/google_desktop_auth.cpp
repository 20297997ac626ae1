/*
 * Signs the desktop user in to Google and keeps the resulting client. desktopClientOrConsent()
 * looks for a client in memory, then in the secure store, and last runs a consent in the browser;
 * desktopSignInForLogin() renews that client's tokens if needed and asks Google for the account's
 * email. The consent uses an authorization code with PKCE: a loopback server catches the redirect,
 * and the code is exchanged for tokens. Overlapping calls share m_client and m_consentRunning, so
 * m_client is tested again after the store has been read.
 */
#include "services/google_desktop_auth.h"

#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "services/loopback_redirect_server.h"
#include "utils/app_config.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace ledgio {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
// sizeof counts the closing zero byte, so one is taken off: 67 - 1 = 66 characters, with indexes 0
// to 65.
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr int kRequestTimeoutMs = 30000;

// Builds the held client from credentials; nothing when they cannot serve
// (another token type, no refresh token).
std::shared_ptr<GoogleAuthClient> clientFrom(const DriveCredentials& credentials)
{
    // Without a refresh token the client would stop working when its access token expires, so such
    // stored credentials lead to a new consent instead.
    if (credentials.accessTokenType != QLatin1String("Bearer") || !credentials.refreshToken)
        return nullptr;
    return std::make_shared<GoogleAuthClient>(AppConfig::googleClientId(), AppConfig::googleClientSecret(),
                                              credentials);
}

// Deletes the stored credentials; a store that cannot be reached is left as it is.
QCoro::Task<> forgetStoredCredentials()
{
    auto* store = PlatformRegistry::instance().find<SecureStore>(PluginKind::SecureStore);
    if (!store)
        co_return;
    // An exception from the removal ends here, so neither a sign-in that awaits this nor unbind()
    // has to handle it.
    try {
        co_await store->remove(QString::fromLatin1(GoogleDesktopAuth::kCredentialsKey));
    } catch (...) {
    }
}

// Closes the server once nothing on the call stack still uses it.
void dispose(LoopbackRedirectServer* server)
{
    server->close();
    server->deleteLater();
}

}  // namespace

GoogleDesktopAuth::GoogleDesktopAuth() = default;

GoogleDesktopAuth& GoogleDesktopAuth::instance()
{
    // Held by pointer and never deleted, so no destructor runs at exit, when the Qt application
    // may already be gone.
    static GoogleDesktopAuth* auth = new GoogleDesktopAuth();
    return *auth;
}

// Does not wait for the stored entry to be removed: a QCoro task starts when it is called and runs
// on after its handle is dropped. A caller that still holds the shared client keeps it alive.
void GoogleDesktopAuth::unbind()
{
    m_client.reset();
    forgetStoredCredentials();
}

// Draws from the system's secure generator, because the results serve as the PKCE verifier and the
// state, which must not be predictable. bounded(66) gives 0 to 65, so each index lies inside the
// alphabet.
QString GoogleDesktopAuth::randString(int length)
{
    QString text;
    text.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(kAlphabet[random->bounded(kAlphabetSize)]);
    return text;
}

// The S256 form of PKCE: the 32 bytes of the hash become 43 Base64url characters once the padding
// is left off. The verifier holds only ASCII characters from kAlphabet, so toLatin1() loses
// nothing.
QString GoogleDesktopAuth::codeChallenge(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Handed to the loopback server as its page callback. Only the heading depends on the outcome, and
// the returned bytes are UTF-8, as the page's meta tag declares.
QByteArray GoogleDesktopAuth::loopbackHtml(bool success)
{
    const QString heading = success ? QStringLiteral("تم تسجيل الدخول بنجاح ✅") : QStringLiteral("تعذّر تسجيل الدخول ❌");
    const QString page =
        QStringLiteral("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                       "<title>Ledgio</title><style>body{font-family:sans-serif;background:#00695C;color:#fff;"
                       "display:flex;align-items:center;justify-content:center;height:100vh;margin:0}"
                       "div{text-align:center}h2{margin:0 0 8px}</style></head><body><div><h2>") +
        heading + QStringLiteral("</h2><p>يمكنك إغلاق هذه النافذة والعودة إلى التطبيق.</p></div></body></html>");
    return page.toUtf8();
}

QCoro::Task<std::shared_ptr<GoogleAuthClient>> GoogleDesktopAuth::desktopClientOrConsent()
{
    if (m_client)
        co_return m_client;

    if (const auto stored = co_await loadDesktopCreds()) {
        // Another call may have set a client while the store was being read. Returning that one
        // keeps the callers on a single client, and so on a single set of renewed tokens.
        if (m_client)
            co_return m_client;
        if (auto client = clientFrom(*stored)) {
            m_client = client;
            co_return client;
        }
    }

    // One browser consent at a time; a second caller takes its outcome.
    if (m_consentRunning) {
        co_await qCoro(this, &GoogleDesktopAuth::consentEnded);
        co_return m_client;
    }
    // Set with no suspension after the test above, so a second call cannot open a second browser
    // page.
    m_consentRunning = true;
    const auto credentials = co_await consentViaLoopbackIPv4(AppConfig::googleClientId(),
                                                             AppConfig::googleClientSecret());
    std::shared_ptr<GoogleAuthClient> client;
    if (credentials) {
        client = std::make_shared<GoogleAuthClient>(AppConfig::googleClientId(), AppConfig::googleClientSecret(),
                                                    *credentials);
        // Published before the save, so a call that arrives while the store is writing already
        // finds the client at the first test.
        m_client = client;
        // saveDesktopCreds() swallows errors of the store. An exception passing through here would
        // leave the flag set and the waiting callers without their signal.
        co_await saveDesktopCreds(*credentials);
    }
    // The flag falls before the signal, so a waiter that resumes and asks again after a failed
    // consent can start its own.
    m_consentRunning = false;
    Q_EMIT consentEnded();
    co_return client;
}

QCoro::Task<std::optional<GoogleLogin>> GoogleDesktopAuth::desktopSignInForLogin()
{
    auto client = co_await desktopClientOrConsent();
    if (!client)
        co_return std::nullopt;

    // Stored tokens may have expired since they were written.
    auto refreshed = co_await client->refreshIfExpired(true);
    if (refreshed == GoogleAuthClient::Refresh::Rejected) {
        // Google no longer honours the stored grant: forget it and ask for a new consent.
        if (m_client == client)
            m_client.reset();
        // The entry must go before the next call, which reads the store before it opens a browser
        // and would otherwise build a client from the refused grant.
        co_await forgetStoredCredentials();
        client = co_await desktopClientOrConsent();
        if (!client)
            co_return std::nullopt;
        // A token just issued is normally still valid, so this returns Done without a request.
        // There is no third round: a second refusal ends the sign-in below.
        refreshed = co_await client->refreshIfExpired(true);
    }
    // After a Failed renewal the client and the stored entry are kept, so a later attempt can use
    // them once Google answers again.
    if (refreshed != GoogleAuthClient::Refresh::Done)
        co_return std::nullopt;

    QNetworkRequest request{QUrl(AppConfig::googleUserinfoUrl())};
    request.setRawHeader("Authorization", "Bearer " + client->credentials().accessToken.toUtf8());
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    co_await qCoro(reply).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    // A request that got no answer has status 0 and ends here too.
    if (status != 200)
        co_return std::nullopt;
    const auto info = parseJson(std::string_view(body.constData(), std::size_t(body.size())));
    if (!info || !info->is_object())
        co_return std::nullopt;
    const auto email = info->find("email");
    if (email == info->end() || !email->is_string() || email->get<std::string>().empty())
        co_return std::nullopt;
    co_return GoogleLogin{toQString(email->get<std::string>()), client->credentials().idToken};
}

QCoro::Task<std::optional<DriveCredentials>> GoogleDesktopAuth::consentViaLoopbackIPv4(QString clientId,
                                                                                        QString clientSecret)
{
    // PKCE allows a verifier of 43 to 128 characters. The state ties the redirect to this one
    // attempt.
    const QString verifier = randString(64);
    const QString state = randString(24);
    auto* server = new LoopbackRedirectServer(state, &GoogleDesktopAuth::loopbackHtml);
    // The server must listen before the URL is built, since the system picks the port and the
    // redirect address contains it.
    const quint16 port = server->listen();
    if (port == 0) {
        dispose(server);
        co_return std::nullopt;
    }
    const QString redirectUri = QStringLiteral("http://127.0.0.1:") + QString::number(port);

    QUrlQuery query;
    const auto add = [&query](const QString& name, const QString& value) {
        // Values are encoded before they are added, because QUrlQuery leaves characters such as
        // '+' as they are. "openid email" becomes "openid%20email".
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("client_id"), clientId);
    add(QStringLiteral("redirect_uri"), redirectUri);
    add(QStringLiteral("response_type"), QStringLiteral("code"));
    add(QStringLiteral("scope"), QStringLiteral("openid email https://www.googleapis.com/auth/drive.appdata"));
    // Offline access asks for a refresh token, and the forced consent below makes Google issue one
    // again for an account that has already agreed.
    add(QStringLiteral("access_type"), QStringLiteral("offline"));
    add(QStringLiteral("prompt"), QStringLiteral("consent select_account"));
    add(QStringLiteral("state"), state);
    // Only the hash travels through the browser; the verifier itself is sent later, in the token
    // request.
    add(QStringLiteral("code_challenge"), codeChallenge(verifier));
    add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    QUrl authUrl(AppConfig::googleAuthUrl());
    authUrl.setQuery(query);

    QPointer<LoopbackRedirectServer> guard(server);
    if (auto* launcher = PlatformRegistry::instance().find<UrlLauncher>(PluginKind::UrlLauncher))
        launcher->openExternal(authUrl);

    // The redirect may have been decided already, and its signal is not repeated, so the stored
    // result is read before waiting.
    std::optional<QString> code = server->result();
    if (!code) {
        // Gives nothing when m_consentTimeout runs out, which leaves `code` unset.
        const auto waited = co_await qCoro(server, &LoopbackRedirectServer::decided, m_consentTimeout);
        if (waited)
            code = *waited;
    }
    if (!guard)
        co_return std::nullopt;
    // An unset code means that the time ran out, an empty one that the consent was refused.
    if (!code || code->isEmpty()) {
        dispose(server);
        co_return std::nullopt;
    }

    // The redirect address must be the same string as in the consent URL, or Google refuses the
    // code. The server stays open during the exchange, as dispose() would cut off a page still
    // being sent to the browser.
    const HttpResponse response = co_await GoogleAuthClient::postForm(
        m_network, QUrl(AppConfig::googleTokenUrl()),
        {{QStringLiteral("client_id"), clientId},
         {QStringLiteral("client_secret"), clientSecret},
         {QStringLiteral("code"), *code},
         {QStringLiteral("code_verifier"), verifier},
         {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
         {QStringLiteral("redirect_uri"), redirectUri}});
    // The guard is tested again because the exchange was another wait.
    if (guard)
        dispose(server);
    if (response.status != 200)
        co_return std::nullopt;
    const auto reply = response.json();
    if (!reply)
        co_return std::nullopt;
    co_return DriveCredentials::fromTokenReply(*reply, Clock::nowUtc());
}

QCoro::Task<> GoogleDesktopAuth::saveDesktopCreds(DriveCredentials credentials)
{
    auto* store = PlatformRegistry::instance().find<SecureStore>(PluginKind::SecureStore);
    if (!store)
        co_return;
    try {
        co_await store->write(QString::fromLatin1(kCredentialsKey), toQString(dumpJson(credentials.toJson())));
    } catch (...) {
        // The consent still serves this run; the next start asks again.
    }
}

// Each failure, from a missing store to JSON that fromJson() refuses, gives nothing, which sends
// the caller on to the browser consent. An expired access token still loads, since the refresh
// token can renew it.
QCoro::Task<std::optional<DriveCredentials>> GoogleDesktopAuth::loadDesktopCreds()
{
    auto* store = PlatformRegistry::instance().find<SecureStore>(PluginKind::SecureStore);
    if (!store)
        co_return std::nullopt;
    std::optional<QString> text;
    try {
        text = co_await store->read(QString::fromLatin1(kCredentialsKey));
    } catch (...) {
        co_return std::nullopt;
    }
    if (!text)
        co_return std::nullopt;
    const auto value = parseJson(text->toStdString());
    if (!value)
        co_return std::nullopt;
    co_return DriveCredentials::fromJson(*value);
}

}  // namespace ledgio
