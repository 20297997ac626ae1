// The desktop Google sign-in against the stand-in's Google endpoints, with a
// browser that presses the stand-in's buttons.
#include "core/google_desktop_auth.h"
#include "core/loopback_redirect_server.h"
#include "support/fake_browser.h"
#include "support/standin.h"
#include "support/test_platform.h"

#include <QCryptographicHash>
#include <QFloat16>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// These 66 characters are the unreserved ones of a URL, the set PKCE permits in a code verifier.
// The state is held to the same set, so neither value needs percent escapes in an address or a
// form.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");

// An empty text passes, so callers check the length as well.
bool ofAlphabet(const QString& text)
{
    for (QChar c : text) {
        if (!kAlphabet.contains(c))
            return false;
    }
    return true;
}

// The form fields of a recorded request, in the order sent.
QList<QPair<QString, QString>> formOf(const Json& request)
{
    // QUrlQuery undoes percent escapes but leaves a "+" as a plus sign, so a blank sent as "+"
    // would not come back as a blank here.
    return QUrlQuery(QString::fromStdString(request["body"].get<std::string>())).queryItems(QUrl::FullyDecoded);
}

// The first match wins. A missing name gives a null text, which fails a comparison with any
// expected value that is not empty.
QString field(const QList<QPair<QString, QString>>& form, const QString& name)
{
    for (const auto& [key, value] : form) {
        if (key == name)
            return value;
    }
    return {};
}

// A refused connection and one not made within a second both count as refusal. The sign-in tests
// use this to see that the listener did not outlive the consent.
bool portRefuses(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return !socket.waitForConnected(1000);
}

// A GET from outside the application, waited for; gives the status.
int fetch(const QUrl& url)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    // The spy's wait runs the event loop, which the request needs to make progress. If no HTTP
    // answer arrives in time the status attribute is unset and becomes 0, so a comparison with 404
    // fails instead of hanging.
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(LEDGIO_TEST_WAIT_MS);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

}  // namespace

class GoogleSignInTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The same object is registered as the URL launcher, so what a test sets on it governs the
    // next address the program opens.
    std::shared_ptr<FakeBrowser> m_browser;
    Standin m_standin;

    GoogleDesktopAuth& auth() { return GoogleDesktopAuth::instance(); }
    // Waits for the whole sign-in. An empty result stands for any failure, so the tests look at
    // the recorded requests and the store to tell the cases apart.
    std::optional<GoogleLogin> signIn() { return await(auth().desktopSignInForLogin()); }

    // A missing entry and an empty one both give nothing. The store is read afresh on each call,
    // so the result can be polled.
    std::optional<Json> storedEntry()
    {
        const auto text = m_platform->secureStore->values.value(QStringLiteral("drive_desktop_creds"));
        if (text.isEmpty())
            return std::nullopt;
        return parseJson(text.toStdString());
    }

    // The listener's port differs between sign-ins, so the tests learn it from the redirect_uri of
    // the address that was opened.
    QUrl redirectOf(const QUrl& opened) const
    {
        return QUrl(QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    }

    // Drops the held client as a new start would, keeping the stored entry.
    void restart()
    {
        // unbind() also removes the stored entry, so a copy is taken first. The events are
        // processed before it is put back, because a removal still waiting in the event loop would
        // otherwise take the restored entry with it.
        const auto entry = m_platform->secureStore->values.value(QStringLiteral("drive_desktop_creds"));
        auth().unbind();
        QCoreApplication::processEvents();
        m_platform->secureStore->values.insert(QStringLiteral("drive_desktop_creds"), entry);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_browser = std::make_shared<FakeBrowser>();
        PlatformRegistry::instance().registerPlugin(PluginKind::UrlLauncher, m_browser);
        QVERIFY(m_standin.start());
        const QByteArray base = m_standin.baseUrl().toUtf8();
        qputenv("LEDGIO_GOOGLE_AUTH_URL", base + "/o/oauth2/v2/auth");
        qputenv("LEDGIO_GOOGLE_TOKEN_URL", base + "/token");
        qputenv("LEDGIO_GOOGLE_USERINFO_URL", base + "/oauth2/v3/userinfo");
        // The first case expects this ID in the opened address and the secret in the token
        // request, so changes here must be made there too.
        qputenv("LEDGIO_GOOGLE_CLIENT_ID", "123456789012-test.apps.googleusercontent.com");
        qputenv("LEDGIO_GOOGLE_CLIENT_SECRET", "test-secret");
    }
    void cleanupTestCase() { m_platform.reset(); }

    void init()
    {
        // The page of the last test's fetch may still be on its way.
        QVERIFY(m_browser->forget());
        QVERIFY(m_standin.reset());
        // Credentials held in memory go first, then work left in the event loop, then the store.
        // Clearing the store earlier could let late work of the last case write to it or remove
        // from it during the next one.
        auth().unbind();
        // The timeout cases set 300 ms and one hour on the singleton, which would otherwise carry
        // over.
        auth().setConsentTimeout(GoogleDesktopAuth::kConsentTimeout);
        QCoreApplication::processEvents();
        m_platform->secureStore->values.clear();
        m_browser->action = FakeBrowser::Action::Approve;
        m_browser->loginEmail.clear();
    }

    void aConsentSignsInAndKeepsTheCredentials()
    {
        // The page's colours come from the program; one that could end the
        // page's style rule is left out.
        auth().setPageColours(QStringLiteral("#00695c"), QStringLiteral("#fff}h2{color:red"));
        const auto login = signIn();
        // This comes before the first check because a failed QVERIFY returns from the case at
        // once, and the singleton would keep the colours for the cases after it.
        auth().setPageColours(QString(), QString());
        QVERIFY(login);
        QCOMPARE(login->email, QStringLiteral("tester@ledgio.example"));
        // A signed JWT has a header, a payload and a signature joined by dots, hence two dots.
        QVERIFY(login->idToken && login->idToken->count(QLatin1Char('.')) == 2);

        // The address opened in the browser, its parameters in order.
        QCOMPARE(m_browser->opened.size(), 1);
        const QUrl opened = m_browser->opened[0];
        QCOMPARE(opened.path(), QStringLiteral("/o/oauth2/v2/auth"));
        const auto params = QUrlQuery(opened).queryItems(QUrl::FullyDecoded);
        QStringList names;
        for (const auto& [name, value] : params)
            names << name;
        // Comparing the whole list fails on an added, missing or moved parameter, not just on a
        // wrong value.
        QCOMPARE(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "access_type", "prompt",
                                     "state", "code_challenge", "code_challenge_method"}));
        QCOMPARE(field(params, "client_id"), QStringLiteral("123456789012-test.apps.googleusercontent.com"));
        const QString redirect = field(params, "redirect_uri");
        // The anchors allow the loopback address and a port but no path or trailing slash. The
        // token request must repeat this text exactly, which is checked below.
        QVERIFY2(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]+$")).match(redirect).hasMatch(),
                 qPrintable(redirect));
        QCOMPARE(field(params, "response_type"), QStringLiteral("code"));
        QCOMPARE(field(params, "scope"), QStringLiteral("openid email https://www.googleapis.com/auth/drive.appdata"));
        // Google gives a refresh token for offline access, and may leave it out on a repeated
        // approval unless the consent is asked for again, so this parameter and the prompt belong
        // together.
        QCOMPARE(field(params, "access_type"), QStringLiteral("offline"));
        QCOMPARE(field(params, "prompt"), QStringLiteral("consent select_account"));
        const QString state = field(params, "state");
        // The forged state in a later case changes the character at index 23, so it relies on this
        // length.
        QCOMPARE(state.size(), 24);
        QVERIFY(ofAlphabet(state));
        const QString challenge = field(params, "code_challenge");
        // SHA-256 gives 32 bytes. Ten groups of three become 40 characters and the last two bytes
        // become three more and one "=", so 43 remain without the padding.
        QCOMPARE(challenge.size(), 43);
        QVERIFY(!challenge.contains(QLatin1Char('=')));
        QCOMPARE(field(params, "code_challenge_method"), QStringLiteral("S256"));

        // One token exchange with its fields in order; the verifier matches the challenge.
        const Json tokens = m_standin.requestsTo("/token");
        QCOMPARE(tokens.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(tokens[0]["headers"]["content-type"].get<std::string>()),
                 QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        const auto form = formOf(tokens[0]);
        QStringList formNames;
        for (const auto& [name, value] : form)
            formNames << name;
        QCOMPARE(formNames, (QStringList{"client_id", "client_secret", "code", "code_verifier", "grant_type",
                                         "redirect_uri"}));
        QCOMPARE(field(form, "client_secret"), QStringLiteral("test-secret"));
        QCOMPARE(field(form, "grant_type"), QStringLiteral("authorization_code"));
        QCOMPARE(field(form, "redirect_uri"), redirect);
        const QString verifier = field(form, "code_verifier");
        // PKCE allows 43 to 128 characters.
        QCOMPARE(verifier.size(), 64);
        QVERIFY(ofAlphabet(verifier));
        QCOMPARE(GoogleDesktopAuth::codeChallenge(verifier), challenge);
        // The hash is worked out again without the program's own function. Otherwise a mistake in
        // codeChallenge() would be on both sides of the comparison and pass.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
                 challenge);

        // The user information was asked with the new access token.
        const Json info = m_standin.requestsTo("/oauth2/v3/userinfo");
        QCOMPARE(info.size(), std::size_t(1));
        QVERIFY(QByteArray::fromStdString(info[0]["headers"]["authorization"].get<std::string>()).startsWith("Bearer standin-at-"));

        // The stored entry, members in order.
        const auto entry = storedEntry();
        QVERIFY(entry);
        QStringList members;
        for (const auto& [key, value] : entry->items())
            members << QString::fromStdString(key);
        QCOMPARE(members, (QStringList{"at_type", "at_data", "at_exp", "refresh", "idToken", "scopes"}));
        QCOMPARE((*entry)["at_type"], Json("Bearer"));
        // The final "Z" marks UTC, so the stored expiry does not depend on the local time zone.
        QVERIFY((*entry)["at_exp"].get<std::string>().ends_with("Z"));
        QVERIFY((*entry)["refresh"].is_string());
        // Three, as in the request: openid, email and drive.appdata.
        QCOMPARE((*entry)["scopes"].size(), std::size_t(3));

        // The browser got the success page in Arabic; the listener is gone.
        QVERIFY(m_browser->settle());
        QCOMPARE(m_browser->pages.size(), 1);
        const QByteArray page = m_browser->pages.first().body;
        QVERIFY(QString::fromUtf8(page).contains(QStringLiteral("تم تسجيل الدخول بنجاح ✅")));
        QVERIFY(page.contains("<html lang=\"ar\" dir=\"rtl\">"));
        QVERIFY(page.contains("body{font-family:sans-serif;background:#00695c;display:flex;"));
        QVERIFY(!page.contains("color:red"));
        QVERIFY(portRefuses(QUrl(redirect).port()));
    }

    void theStandinPageSubmittedByABrowserSignsIn()
    {
        // A browser sends the page's form with "+" for every blank.
        m_browser->action = FakeBrowser::Action::Custom;
        m_browser->custom = [](const QUrl& opened) {
            QUrl approve = opened;
            approve.setPath(opened.path() + QStringLiteral("/approve"));
            QString query = QUrlQuery(opened).query(QUrl::FullyEncoded);
            // The query is taken fully encoded, so a real plus sign is still "%2B" and just the
            // blanks change: "openid%20email" becomes "openid+email".
            query.replace(QStringLiteral("%20"), QStringLiteral("+"));
            // The text is already encoded, the "@" as "%40", so strict mode takes it as it stands.
            approve.setQuery(query + QStringLiteral("&login_email=owner%40ledgio.example"), QUrl::StrictMode);
            return approve;
        };
        const auto login = signIn();
        QVERIFY(login);
        // The address comes from the form field, not from the tester account used elsewhere, which
        // shows that the submitted form was read.
        QCOMPARE(login->email, QStringLiteral("owner@ledgio.example"));
    }

    void aRefusedOrForgedRedirectStoresNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("access denied") << "deny";
        QTest::newRow("state off by one character") << "wrong state";
        QTest::newRow("no code") << "no code";
        QTest::newRow("error with a code") << "error with code";
    }
    void aRefusedOrForgedRedirectStoresNothing()
    {
        QFETCH(QString, answer);
        if (answer == QLatin1String("deny")) {
            m_browser->action = FakeBrowser::Action::Deny;
        } else {
            m_browser->action = FakeBrowser::Action::Custom;
            // The "no code" row matches neither branch below, so its redirect carries the right
            // state and nothing else.
            m_browser->custom = [answer](const QUrl& opened) {
                const QUrlQuery params(opened);
                QString state = params.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
                QUrl target(params.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
                target.setPath(QStringLiteral("/"));
                QUrlQuery back;
                if (answer == QLatin1String("wrong state")) {
                    // The last of the 24 characters is swapped: a final "A" becomes "B", anything
                    // else becomes "A". The length and the first 23 characters stay right, so a
                    // check of a part of the state would not notice.
                    state[23] = state[23] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                    back.addQueryItem(QStringLiteral("code"), QStringLiteral("4/anything"));
                } else if (answer == QLatin1String("error with code")) {
                    // The state is right and a code is present, so the error alone must decide.
                    back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
                    back.addQueryItem(QStringLiteral("code"), QStringLiteral("4/anything"));
                }
                back.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
                target.setQuery(back);
                return target;
            };
        }
        QVERIFY(!signIn());
        // The page this sign-in's own fetch ended on.
        QVERIFY(m_browser->settle());
        QCOMPARE(m_browser->pages.size(), 1);
        // Even a wrong state gets the failure page with status 200 and ends the sign-in. A bare
        // "/" gets 404 and leaves it waiting, as strayRequestsToTheListenerDoNotDecide() shows.
        QCOMPARE(m_browser->pages.first().status, 200);
        QVERIFY(QString::fromUtf8(m_browser->pages.first().body).contains(QStringLiteral("تعذّر تسجيل الدخول ❌")));
        QVERIFY(m_standin.requestsTo("/token").empty());
        QVERIFY(!storedEntry());
        QVERIFY(portRefuses(redirectOf(m_browser->opened[0]).port()));
    }

    void aFailedTokenExchangeStoresNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("challenge of another verifier") << "challenge";
        QTest::newRow("server error") << "500";
        QTest::newRow("reply without an access token") << "no token";
    }
    void aFailedTokenExchangeStoresNothing()
    {
        QFETCH(QString, fault);
        if (fault == QLatin1String("challenge")) {
            // The stand-in checks the verifier against the challenge it saw.
            m_browser->action = FakeBrowser::Action::Custom;
            m_browser->custom = [](const QUrl& opened) {
                QUrl approve = opened;
                approve.setPath(opened.path() + QStringLiteral("/approve"));
                QUrlQuery params(opened);
                params.removeQueryItem(QStringLiteral("code_challenge"));
                params.addQueryItem(QStringLiteral("code_challenge"),
                                    GoogleDesktopAuth::codeChallenge(GoogleDesktopAuth::randString(64)));
                approve.setQuery(params);
                return approve;
            };
        } else if (fault == QLatin1String("500")) {
            QVERIFY(m_standin.script("POST", "/token", 500, Json{{"error", "internal"}}));
        } else {
            // The reply is valid JSON with status 200, so the failure has to come from the missing
            // access_token member.
            QVERIFY(m_standin.script("POST", "/token", 200,
                                     Json{{"token_type", "Bearer"}, {"expires_in", 3599}, {"scope", "openid"}}));
        }
        QVERIFY(!signIn());
        // Exactly one request: a failed exchange is not tried again, not even after the 500.
        QCOMPARE(m_standin.requestsTo("/token").size(), std::size_t(1));
        QVERIFY(!storedEntry());
        QVERIFY(m_standin.requestsTo("/oauth2/v3/userinfo").empty());
        QVERIFY(portRefuses(redirectOf(m_browser->opened[0]).port()));
    }

    void strayRequestsToTheListenerDoNotDecide()
    {
        m_browser->action = FakeBrowser::Action::Ignore;
        // The sign-in is started but not awaited, since the stray requests must reach the listener
        // while the consent is still open.
        auto pending = auth().desktopSignInForLogin();
        QTRY_COMPARE(m_browser->opened.size(), 1);
        const QUrl opened = m_browser->opened[0];
        QUrl listener = redirectOf(opened);
        listener.setPath(QStringLiteral("/favicon.ico"));
        QCOMPARE(fetch(listener), 404);
        listener.setPath(QStringLiteral("/"));
        // The right path without a query is no answer to the consent either.
        QCOMPARE(fetch(listener), 404);

        QUrl approve = opened;
        approve.setPath(opened.path() + QStringLiteral("/approve"));
        m_browser->visit(approve);
        const auto login = await(std::move(pending));
        QVERIFY(login);
        QVERIFY(storedEntry());
        // The browser gets its page too, though the sign-in may end first.
        QVERIFY(m_browser->settle());
        QCOMPARE(m_browser->pages.size(), 1);
        QCOMPARE(m_browser->pages.first().status, 200);
    }

    void aConsentNotAnsweredInTimeGivesNothing()
    {
        m_browser->action = FakeBrowser::Action::Ignore;
        // Nobody answers, so this limit is what ends the sign-in.
        auth().setConsentTimeout(std::chrono::milliseconds(300));
        QVERIFY(!signIn());
        QVERIFY(!storedEntry());
        QVERIFY(portRefuses(redirectOf(m_browser->opened[0]).port()));
    }

    void withNoBrowserTheConsentEndsAtOnce()
    {
        m_browser->action = FakeBrowser::Action::Missing;
        // Far longer than the test may take: the consent must not wait it out.
        auth().setConsentTimeout(std::chrono::hours(1));
        QVERIFY(!signIn());
        // The flag tells this failure from a refusal or a timeout, which give the same empty
        // result.
        QVERIFY(auth().lastConsentFoundNoBrowser());
        QVERIFY(!storedEntry());
        QVERIFY(portRefuses(redirectOf(m_browser->opened[0]).port()));

        // A later consent that finds a browser must clear the flag, as it speaks of the last
        // consent alone.
        m_browser->action = FakeBrowser::Action::Approve;
        QVERIFY(signIn());
        QVERIFY(!auth().lastConsentFoundNoBrowser());
    }

    // The listener on its own, reached with raw connections as any local
    // program could.
    void silentConnectionsToTheListenerAreClosed()
    {
        // The short bodies stand in for the success and failure pages, so a test can tell the
        // outcome from the end of the reply.
        LoopbackRedirectServer server(QStringLiteral("st"), [](bool ok) { return QByteArray(ok ? "yes" : "no"); });
        server.setLimits(std::chrono::milliseconds(200), 4);
        const quint16 port = server.listen();
        QVERIFY(port);
        QTcpSocket silent;
        QTcpSocket partial;
        for (QTcpSocket* socket : {&silent, &partial}) {
            socket->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(socket->waitForConnected(5000));
        }
        // The state and code are right, but the empty line that ends the headers is missing. The
        // request is therefore unfinished and must not give a result.
        partial.write("GET /?state=st&code=c HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QAbstractSocket::UnconnectedState, LEDGIO_TEST_WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(partial.state(), QAbstractSocket::UnconnectedState, LEDGIO_TEST_WAIT_MS);
        QVERIFY(!server.result());
    }

    void openConnectionsToTheListenerAreCapped()
    {
        LoopbackRedirectServer server(QStringLiteral("st"), [](bool ok) { return QByteArray(ok ? "yes" : "no"); });
        // A timeout far beyond the test: only the cap closes connections.
        server.setLimits(std::chrono::minutes(10), 4);
        const quint16 port = server.listen();
        QVERIFY(port);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // With a cap of 4, connections 0 to 35 have to go. waitForConnected() runs no event loop,
        // but the operating system completes the connection before the server accepts it.
        for (int i = 0; i < 40; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(idle.back()->waitForConnected(5000));
        }
        // The oldest make room: the four newest stay open.
        const auto open = [&] {
            QList<int> at;
            for (int i = 0; i < int(idle.size()); ++i) {
                if (idle[std::size_t(i)]->state() == QAbstractSocket::ConnectedState)
                    at << i;
            }
            return at;
        };
        // Polled, because the server's closing and the sockets' noticing it both need the event
        // loop.
        QTRY_COMPARE_WITH_TIMEOUT(open(), (QList<int>{36, 37, 38, 39}), LEDGIO_TEST_WAIT_MS);

        // The browser's redirect still gets its page and decides.
        QTcpSocket browser;
        // Four idle connections are still held, so this one goes over the cap and must be served
        // all the same.
        browser.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(browser.waitForConnected(5000));
        browser.write("GET /?state=st&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray reply;
        // The reply may come in pieces. readAll() gives what is new, and each try of the macro
        // adds it to the rest.
        QTRY_VERIFY_WITH_TIMEOUT((reply += browser.readAll()).endsWith("yes"), LEDGIO_TEST_WAIT_MS);
        QVERIFY(reply.startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(server.result(), std::optional<QString>(QStringLiteral("abc")));
    }

    void storedCredentialsSpareTheBrowserUntilUnbind()
    {
        QVERIFY(signIn());
        QCOMPARE(m_browser->opened.size(), 1);
        restart();
        // The restored tokens are still live, so this sign-in needs neither the browser nor the
        // token endpoint, and both counts stay at one.
        const auto login = signIn();
        QVERIFY(login);
        QCOMPARE(login->email, QStringLiteral("tester@ledgio.example"));
        QCOMPARE(m_browser->opened.size(), 1);
        QCOMPARE(m_standin.requestsTo("/token").size(), std::size_t(1));

        auth().unbind();
        QTRY_VERIFY(!storedEntry());
        // Another account is chosen so that a login from the old credentials would show in the
        // address.
        m_browser->loginEmail = QStringLiteral("other@ledgio.example");
        QCOMPARE(signIn()->email, QStringLiteral("other@ledgio.example"));
        QCOMPARE(m_browser->opened.size(), 2);
    }

    void expiredStoredTokensAreRenewedBeforeUse_data()
    {
        QTest::addColumn<int>("accessLifetime");
        QTest::addColumn<int>("idLifetime");
        QTest::addColumn<bool>("renewed");
        QTest::newRow("both live") << 3599 << 3600 << false;
        // Hardly any of the 10 seconds pass before the second sign-in, yet a renewal is expected:
        // a token this close to its end counts as expired.
        QTest::newRow("access token expired") << 10 << 3600 << true;
        // The negative lifetime makes the ID token expired from the start. The access token is
        // live, so the ID token alone must bring the renewal.
        QTest::newRow("ID token expired") << 3599 << -5 << true;
    }
    void expiredStoredTokensAreRenewedBeforeUse()
    {
        QFETCH(int, accessLifetime);
        QFETCH(int, idLifetime);
        QFETCH(bool, renewed);
        // Set before the first sign-in, so that the tokens it stores have these lifetimes.
        QVERIFY(m_standin.send("POST", "/_standin/google",
                               QByteArray::fromStdString(dumpJson(
                                   Json{{"expires_in", accessLifetime}, {"id_token_expires_in", idLifetime}})))
                    .status == 200);
        QVERIFY(signIn());
        restart();
        // Taken after the first sign-in, so the difference belongs to the second one: none with
        // live tokens, one request when they are renewed.
        const Json before = m_standin.requestsTo("/token");
        QVERIFY(signIn());
        const Json tokens = m_standin.requestsTo("/token");
        QCOMPARE(tokens.size(), before.size() + (renewed ? 1 : 0));
        // The one opening is that of the first sign-in, since a renewal asks for no consent.
        QCOMPARE(m_browser->opened.size(), 1);
        if (renewed) {
            const auto form = formOf(tokens.back());
            QCOMPARE(field(form, "grant_type"), QStringLiteral("refresh_token"));
            // The entry is read after the renewal, so this also shows that the refresh token
            // survived it.
            QCOMPARE(field(form, "refresh_token"),
                     QString::fromStdString((*storedEntry())["refresh"].get<std::string>()));
            // The user information was asked with the renewed token.
            const Json info = m_standin.requestsTo("/oauth2/v3/userinfo");
            // The first request belongs to the first sign-in and the last to the second, so equal
            // headers would mean the old token was used again.
            QVERIFY(info.back()["headers"]["authorization"] != info.front()["headers"]["authorization"]);
        }
    }

    void unusableStoredCredentialsLeadToANewConsent_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("not JSON") << "{at_type";
        // The expiry lies far ahead, so a live access token is not enough without a refresh token.
        QTest::newRow("no refresh token")
            << R"({"at_type":"Bearer","at_data":"x","at_exp":"2099-01-01T00:00:00.000Z","refresh":null,"idToken":null,"scopes":[]})";
        QTest::newRow("another token type")
            << R"({"at_type":"MAC","at_data":"x","at_exp":"2099-01-01T00:00:00.000Z","refresh":"r","idToken":null,"scopes":[]})";
        QTest::newRow("expiry not a text")
            << R"({"at_type":"Bearer","at_data":"x","at_exp":5,"refresh":"r","idToken":null,"scopes":[]})";
        // The entry is well formed but long expired, so it fails at the renewal and not at the
        // reading.
        QTest::newRow("revoked refresh token")
            << R"({"at_type":"Bearer","at_data":"x","at_exp":"2000-01-01T00:00:00.000Z","refresh":"revoked","idToken":null,"scopes":["openid"]})";
    }
    void unusableStoredCredentialsLeadToANewConsent()
    {
        QFETCH(QString, entry);
        // init() has dropped the held client, so the program has to take its credentials from this
        // entry.
        m_platform->secureStore->values.insert(QStringLiteral("drive_desktop_creds"), entry);
        const auto login = signIn();
        QVERIFY(login);
        QCOMPARE(m_browser->opened.size(), 1);
        // A new refresh token shows that the unusable entry was replaced.
        QVERIFY((*storedEntry())["refresh"].is_string());
    }
};

// The macro supplies the application object and runs the private slots, pairing each case with its
// _data slot. The class is declared in a .cpp file, so its moc output has to be included here.
QTEST_MAIN(GoogleSignInTest)
#include "test_google_sign_in.moc"
