/*
 * Obtains Google credentials through a browser consent and turns them into one shared authorised
 * client. desktopClientOrConsent() tries the held client, then the secure store, then
 * consentViaLoopbackIPv4(), which opens the browser, waits for the local server to deliver a code
 * and exchanges it for tokens. desktopSignInForLogin() builds on that client, renews expired
 * tokens and asks Google for the account's e-mail. Since these coroutines give up control at each
 * wait, m_client may change meanwhile and is looked at again afterwards; m_consentRunning keeps a
 * second consent from starting beside the first.
 */
#include "core/google_desktop_auth.h"
#include "core/next_signal.h"

#include "core/platform/secure_store.h"
#include "core/platform/url_launcher.h"
#include "core/loopback_redirect_server.h"
#include "core/app_config.h"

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
// The terminating zero of the literal is left out, which makes 66 characters.
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr int kRequestTimeoutMs = 30000;
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kExpiryMarginSeconds = 20;

// Deletes the stored credentials; a store that cannot be reached is left as it is.
QCoro::Task<> forgetStoredCredentials()
{
    auto* store = PlatformRegistry::instance().find<SecureStore>(PluginKind::SecureStore);
    if (!store)
        co_return;
    // Failures end here, so callers can go on to a new consent, or drop the task without looking
    // at it.
    try {
        co_await store->remove(QString::fromLatin1(DriveCredentials::kSecureKey));
    } catch (...) {
    }
}

// Closes the server once nothing on the call stack still uses it.
void dispose(LoopbackRedirectServer* server)
{
    server->close();
    server->deleteLater();
}

// Tells an absent member from a malformed one: absent or null gives nothing and leaves `ok` alone,
// another type than text sets it to false. Since `ok` is never set to true here, one flag can
// gather the outcome of several calls.
std::optional<QString> optionalText(const Json& object, const char* key, bool& ok)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        ok = false;
        return std::nullopt;
    }
    return toQString(it->get<std::string>());
}

// The expiry, in seconds since the epoch, that an ID token's payload names.
std::optional<std::int64_t> idTokenExpiry(const QString& token)
{
    // A signed token has the form header.payload.signature; the middle part holds the claims. The
    // signature is not checked here, so the result serves for judging age, not for proving who the
    // user is.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded)
        return std::nullopt;
    const auto payload =
        parseJson(std::string_view(decoded.decoded.constData(), std::size_t(decoded.decoded.size())));
    if (!payload || !payload->is_object())
        return std::nullopt;
    const auto exp = payload->find("exp");
    if (exp == payload->end() || !exp->is_number())
        return std::nullopt;
    return exp->get<std::int64_t>();
}

QCoro::Task<HttpResponse> postForm(QNetworkAccessManager& network, QUrl url,
                                   std::vector<std::pair<QString, QString>> fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Names and values are encoded apart from the separators, so a value such as "a&b=c"
        // becomes "a%26b%3Dc" and cannot start another field.
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(kRequestTimeoutMs);
    // Google tokens never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.post(request, body);
    co_await qCoro(reply).waitForFinished();
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    reply->deleteLater();
    co_return response;
}

}  // namespace

GoogleDesktopAuth::GoogleDesktopAuth() = default;

GoogleDesktopAuth& GoogleDesktopAuth::instance()
{
    // Created on first use and never deleted, so its network manager is not torn down among the
    // static objects at exit.
    static GoogleDesktopAuth* auth = new GoogleDesktopAuth();
    return *auth;
}

void GoogleDesktopAuth::unbind()
{
    m_client.reset();
    // The task runs at once up to its first wait and finishes by itself later, though its result
    // is dropped.
    forgetStoredCredentials();
}

QString GoogleDesktopAuth::randString(int length)
{
    QString text;
    text.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    // bounded() stays below its argument, so the index runs from 0 to 65. A length of 0 gives an
    // empty text.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(kAlphabet[random->bounded(kAlphabetSize)]);
    return text;
}

QString GoogleDesktopAuth::codeChallenge(const QString& verifier)
{
    // The 32 bytes of the hash become 43 characters once the padding is left out.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void GoogleDesktopAuth::setPageColours(QString ground, QString letters)
{
    m_pageGround = std::move(ground);
    m_pageLetters = std::move(letters);
}

QByteArray GoogleDesktopAuth::loopbackHtml(bool success, const QString& ground, const QString& letters)
{
    // Only a colour the theme gives goes into the page's style: a name or
    // a #rrggbb, nothing that could end the rule.
    const auto colour = [](const QString& property, const QString& value) {
        // "#1a2b3c" passes and gives "background:#1a2b3c;", whereas "red;}" is dropped whole
        // because of its semicolon, and the browser's own colour stays.
        for (const QChar c : value) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('#'))
                return QString();
        }
        return value.isEmpty() ? QString() : property + QLatin1Char(':') + value + QLatin1Char(';');
    };
    const QString heading = success ? QStringLiteral("تم تسجيل الدخول بنجاح ✅") : QStringLiteral("تعذّر تسجيل الدخول ❌");
    const QString page =
        QStringLiteral("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                       "<title>Ledgio</title><style>body{font-family:sans-serif;") +
        colour(QStringLiteral("background"), ground) + colour(QStringLiteral("color"), letters) +
        QStringLiteral("display:flex;align-items:center;justify-content:center;height:100vh;margin:0}"
                       "div{text-align:center}h2{margin:0 0 8px}</style></head><body><div><h2>") +
        heading + QStringLiteral("</h2><p>يمكنك إغلاق هذه النافذة والعودة إلى التطبيق.</p></div></body></html>");
    return page.toUtf8();
}

std::optional<DriveCredentials> GoogleDesktopAuth::fromTokenReply(const Json& reply, const DateTime& receivedAt)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto type = reply.find("token_type");
    const auto token = reply.find("access_token");
    const auto lifetime = reply.find("expires_in");
    const auto scope = reply.find("scope");
    if (type == reply.end() || !type->is_string() || type->get<std::string>() != "Bearer")
        return std::nullopt;
    if (token == reply.end() || !token->is_string() || token->get<std::string>().empty())
        return std::nullopt;
    if (lifetime == reply.end() || !lifetime->is_number_integer())
        return std::nullopt;
    if (scope == reply.end() || !scope->is_string())
        return std::nullopt;

    DriveCredentials credentials;
    credentials.accessToken = toQString(token->get<std::string>());
    // With a lifetime of 3600 this is (3600 - 20) * 1,000,000 = 3,580,000,000 microseconds after
    // receipt.
    credentials.expiry =
        receivedAt.toUtc().addMicros((lifetime->get<std::int64_t>() - kExpiryMarginSeconds) * kMicrosPerSecond);
    // Either token may be missing, but one present with the wrong type refuses the whole reply. A
    // reply without a refresh token passes here and is turned down later by
    // GoogleAuthorizedClient::fromCredentials().
    bool ok = true;
    credentials.refreshToken = optionalText(reply, "refresh_token", ok);
    credentials.idToken = optionalText(reply, "id_token", ok);
    if (!ok)
        return std::nullopt;
    credentials.scopes = toQString(scope->get<std::string>()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return credentials;
}

bool GoogleDesktopAuth::idTokenExpired(const DriveCredentials& credentials, const DateTime& now)
{
    if (!credentials.idToken)
        return false;
    const auto exp = idTokenExpiry(*credentials.idToken);
    // A token whose expiry cannot be read counts as not expired. The very second of the expiry
    // already counts as passed.
    return exp && now.microsSinceEpoch() >= *exp * kMicrosPerSecond;
}

QCoro::Task<std::shared_ptr<GoogleAuthorizedClient>> GoogleDesktopAuth::desktopClientOrConsent()
{
    if (m_client) {
        std::shared_ptr<GoogleAuthorizedClient> held = m_client;
        co_return held;
    }

    if (auto stored = co_await loadDesktopCreds()) {
        // Another caller may have set a client while the store was being read; taking that one
        // keeps all callers on the same client.
        if (m_client) {
            std::shared_ptr<GoogleAuthorizedClient> held = m_client;
            co_return held;
        }
        // Stored credentials that cannot make a client, for example without a refresh token, fall
        // through to the consent.
        if (auto client = GoogleAuthorizedClient::fromCredentials(std::move(*stored))) {
            m_client = client;
            co_return client;
        }
    }

    // One browser consent at a time; a second caller takes its outcome.
    if (m_consentRunning) {
        co_await nextSignal(this, &GoogleDesktopAuth::consentEnded);
        std::shared_ptr<GoogleAuthorizedClient> held = m_client;
        co_return held;
    }
    // No wait lies between the test above and this line, so two callers on the same thread cannot
    // both get past it.
    m_consentRunning = true;
    auto credentials = co_await consentViaLoopbackIPv4(AppConfig::googleClientId(), AppConfig::googleClientSecret());
    std::shared_ptr<GoogleAuthorizedClient> client;
    if (credentials) {
        client = GoogleAuthorizedClient::fromCredentials(*credentials);
        if (client) {
            // Held before the save is awaited, so a caller arriving during the save finds the
            // client at once.
            m_client = client;
            co_await saveDesktopCreds(*credentials);
        }
    }
    // Cleared before the signal, so that whoever is woken by it can start a new consent if this
    // one failed.
    m_consentRunning = false;
    Q_EMIT consentEnded();
    co_return client;
}

QCoro::Task<std::optional<GoogleLogin>> GoogleDesktopAuth::desktopSignInForLogin()
{
    auto client = co_await desktopClientOrConsent();
    if (!client)
        co_return std::nullopt;

    // Tokens taken from the secure store may have expired since they were
    // written: renew them before they are used.
    const DateTime now = Clock::nowUtc();
    if (client->credentials().expiry <= now || idTokenExpired(client->credentials(), now)) {
        DriveCredentials renewing = client->credentials();
        // An expiry at the epoch forces accessToken() to ask Google, even when the access token is
        // still good and only the ID token has run out.
        renewing.expiry = DateTime::fromMicros(0, true);
        auto renewed = GoogleAuthorizedClient::fromCredentials(std::move(renewing));
        bool ok = false;
        try {
            co_await renewed->accessToken();
            ok = true;
        } catch (...) {
        }
        if (ok) {
            // The held client may have been dropped or replaced during the renewal; it is
            // exchanged only if it is still the one that was renewed.
            if (m_client == client)
                m_client = renewed;
            client = renewed;
        } else {
            // Google no longer honours the stored grant: forget it and ask again.
            if (m_client == client)
                m_client.reset();
            // Awaited, unlike in unbind(): the next call reads the store again and must not find
            // the credentials just given up.
            co_await forgetStoredCredentials();
            client = co_await desktopClientOrConsent();
            if (!client)
                co_return std::nullopt;
        }
    }

    QNetworkRequest request{QUrl(AppConfig::googleUserinfoUrl())};
    // The token is read directly rather than through accessToken(), since an expired one has been
    // dealt with above.
    request.setRawHeader("Authorization", "Bearer " + client->credentials().accessToken.toUtf8());
    request.setTransferTimeout(kRequestTimeoutMs);
    // Google tokens never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    co_await qCoro(reply).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    if (status != 200)
        co_return std::nullopt;
    const auto info = parseJson(std::string_view(body.constData(), std::size_t(body.size())));
    if (!info || !info->is_object())
        co_return std::nullopt;
    const auto email = info->find("email");
    if (email == info->end() || !email->is_string() || email->get<std::string>().empty())
        co_return std::nullopt;
    // The ID token is optional and may be missing even from a successful login.
    co_return GoogleLogin{toQString(email->get<std::string>()), client->credentials().idToken};
}

QCoro::Task<std::optional<DriveCredentials>> GoogleDesktopAuth::consentViaLoopbackIPv4(QString clientId,
                                                                                        QString clientSecret)
{
    // PKCE asks for a verifier of 43 to 128 characters. It stays in this coroutine until the code
    // is exchanged; the browser sees just its hash.
    const QString verifier = randString(64);
    const QString state = randString(24);
    // The colours are copied into the callback, so a later setPageColours() affects the next
    // consent, not this one.
    auto* server = new LoopbackRedirectServer(
        state, [ground = m_pageGround, letters = m_pageLetters](bool success) {
            return loopbackHtml(success, ground, letters);
        });
    // Listening comes before the address is built, because the redirect address must name the port
    // obtained; 0 stands for failure.
    const quint16 port = server->listen();
    if (port == 0) {
        dispose(server);
        co_return std::nullopt;
    }
    const QString redirectUri = QStringLiteral("http://127.0.0.1:") + QString::number(port);

    QUrlQuery query;
    const auto add = [&query](const QString& name, const QString& value) {
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("client_id"), clientId);
    add(QStringLiteral("redirect_uri"), redirectUri);
    add(QStringLiteral("response_type"), QStringLiteral("code"));
    add(QStringLiteral("scope"), QStringLiteral("openid email https://www.googleapis.com/auth/drive.appdata"));
    // Offline access together with the consent prompt makes Google issue a refresh token, without
    // which no client can be built from the reply.
    add(QStringLiteral("access_type"), QStringLiteral("offline"));
    add(QStringLiteral("prompt"), QStringLiteral("consent select_account"));
    add(QStringLiteral("state"), state);
    add(QStringLiteral("code_challenge"), codeChallenge(verifier));
    add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    QUrl authUrl(AppConfig::googleAuthUrl());
    authUrl.setQuery(query);

    // Becomes null if the server is destroyed during one of the waits below, where the bare
    // pointer would dangle.
    QPointer<LoopbackRedirectServer> guard(server);
    // Without a browser showing Google's page nothing can ever come back:
    // say so now rather than wait out the consent's time.
    auto* launcher = PlatformRegistry::instance().find<UrlLauncher>(PluginKind::UrlLauncher);
    m_noBrowser = !launcher || !launcher->openExternal(authUrl);
    if (m_noBrowser) {
        if (guard)
            dispose(server);
        co_return std::nullopt;
    }

    // The redirect may have arrived before the wait starts; its signal would then be missed, so
    // the stored result is looked at first.
    std::optional<QString> code = server->result();
    if (!code) {
        // Gives nothing when the time runs out, which ends like a refusal below.
        const auto waited = co_await qCoro(server, &LoopbackRedirectServer::decided, m_consentTimeout);
        if (waited)
            code = *waited;
    }
    if (!guard)
        co_return std::nullopt;
    if (!code || code->isEmpty()) {
        dispose(server);
        co_return std::nullopt;
    }

    // The redirect address must be the same as in the browser request, and the verifier must match
    // the challenge sent there, or Google refuses the code.
    const HttpResponse response = co_await postForm(m_network, QUrl(AppConfig::googleTokenUrl()),
                                                    {{QStringLiteral("client_id"), clientId},
                                                     {QStringLiteral("client_secret"), clientSecret},
                                                     {QStringLiteral("code"), *code},
                                                     {QStringLiteral("code_verifier"), verifier},
                                                     {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                                     {QStringLiteral("redirect_uri"), redirectUri}});
    if (guard)
        dispose(server);
    if (response.status != 200)
        co_return std::nullopt;
    const auto reply = response.json();
    if (!reply)
        co_return std::nullopt;
    // The lifetime is counted from the arrival of the reply, not from the start of the consent.
    co_return fromTokenReply(*reply, Clock::nowUtc());
}

QCoro::Task<> GoogleDesktopAuth::saveDesktopCreds(DriveCredentials credentials)
{
    co_await DriveCredentials::save(std::move(credentials));
}

// An empty result sends desktopClientOrConsent() on to the browser.
QCoro::Task<std::optional<DriveCredentials>> GoogleDesktopAuth::loadDesktopCreds()
{
    co_return co_await DriveCredentials::load();
}

}  // namespace ledgio
