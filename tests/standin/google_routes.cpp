// Google as the desktop sign-in sees it: the authorisation page with its
// sign-in button, the token endpoint (authorisation code with its PKCE check,
// and refresh) and the user information.
//
//   GET  /o/oauth2/v2/auth           the consent page of a test account
//   GET  /o/oauth2/v2/auth/approve   redirects to redirect_uri with a code and the state
//   GET  /o/oauth2/v2/auth/deny      redirects with error=access_denied and the state
//   POST /token                      grant_type authorization_code or refresh_token
//   GET  /oauth2/v3/userinfo         {sub, email, email_verified} for a live access token
//   POST /_standin/google            {email, expires_in, id_token_expires_in}: the test
//                                    account and the lifetimes of new tokens

#include "routes.h"
#include "server.h"
#include "state.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <memory>

namespace standin {

namespace {

const std::string kAuthPath = "/o/oauth2/v2/auth";
const std::string kDefaultEmail = "tester@ledgio.example";
// The characters a PKCE code verifier may hold. The challenge is checked against kBase64Url
// instead, which lacks "." and "~".
const std::string kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
const std::string kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// What approve fixes when it issues a code. The token handler compares client, redirect address
// and challenge with it, and issueTokens keeps a copy under each refresh token, so later refreshes
// give the same account and scope.
struct Grant
{
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::string email;
    std::string scope;
};

struct Token
{
    std::string email;
    qint64 expiresAt = 0;  // seconds since the epoch
};

// The state shared by the sign-in handlers. Both lifetimes are in seconds and are read when a
// token is issued, so changing them leaves earlier tokens as they were. An expired access token
// stays in its map; userinfo compares the time on each call.
struct Google
{
    std::string email = kDefaultEmail;
    long long lifetime = 3599;
    long long idTokenLifetime = 3600;
    std::map<std::string, Grant> codes;           // unused authorisation codes
    std::map<std::string, Grant> refreshTokens;   // granted offline access
    std::map<std::string, Token> accessTokens;

    // Assigning in place restores the defaults and drops codes and tokens, while the pointer the
    // handlers share stays valid.
    void clear() { *this = Google(); }
};

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

std::string randomText(int length)
{
    std::string text;
    // The alphabet has 64 characters and bounded leaves out its upper limit, so the index runs
    // from 0 to 63. The result needs no escaping in a URL.
    for (int i = 0; i < length; ++i)
        text += kBase64Url[QRandomGenerator::global()->bounded(int(kBase64Url.size()))];
    return text;
}

bool onlyOf(const std::string& text, const std::string& alphabet)
{
    // An empty text passes, so both callers test the length as well.
    return text.find_first_not_of(alphabet) == std::string::npos;
}

std::string base64Url(const QByteArray& bytes)
{
    // PKCE and JWT use this alphabet without "=" padding. A SHA-256 hash of 32 bytes would take 44
    // characters with one "=", so it gives 43 here, the length checkAuthRequest asks of a
    // challenge.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string escapeHtml(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// The body is inserted as markup, so callers must pass text taken from a request through
// escapeHtml first.
Reply html(const std::string& body, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Google (stand-in)</title>"
                 "<style>body{font-family:sans-serif;max-width:420px;margin:60px auto}"
                 "button{font-size:16px;padding:8px 18px;margin:4px}</style></head><body>" +
                 body + "</body></html>";
    return reply;
}

// OAuth clients expect error and error_description, so the token endpoint answers with these
// instead of the success and message members of failure.
Reply oauthError(const std::string& error, const std::string& description, int status = 400)
{
    return json(Json{{"error", error}, {"error_description", description}}, status);
}

Reply redirect(const std::string& location)
{
    Reply reply;
    reply.status = 302;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = "Redirecting";
    reply.headers.emplace_back("Location", location);
    return reply;
}

// A redirect address of a desktop client: the loopback address with a port, no path.
bool loopbackRedirect(const std::string& uri)
{
    // QUrl::port gives -1 when the address names no port, so the test for more than 0 demands an
    // explicit one. A trailing slash is refused too, because the path is then "/" and not empty.
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") &&
           url.port() > 0 && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

// Checks an authorisation request; "" when it is sound, else the reason.
std::string checkAuthRequest(const Request& request)
{
    if (request.param("client_id").empty())
        return "client_id is missing";
    if (!loopbackRedirect(request.param("redirect_uri")))
        return "redirect_uri must be http://127.0.0.1:<port>";
    if (request.param("response_type") != "code")
        return "response_type must be code";
    // Comparing whole words keeps a longer scope that merely contains "email" from counting as it.
    // Order and additional scopes do not matter.
    const QStringList scopes = QString::fromStdString(request.param("scope")).split(QLatin1Char(' '));
    for (const char* needed : {"openid", "email", "https://www.googleapis.com/auth/drive.appdata"}) {
        if (!scopes.contains(QLatin1String(needed)))
            return std::string("scope lacks ") + needed;
    }
    if (request.param("state").empty())
        return "state is missing";
    if (request.param("code_challenge_method") != "S256")
        return "code_challenge_method must be S256";
    const std::string challenge = request.param("code_challenge");
    if (challenge.size() != 43 || !onlyOf(challenge, kBase64Url))
        return "code_challenge must be 43 base64url characters";
    return {};
}

std::string withQuery(const std::string& base, const std::vector<std::pair<QString, QString>>& items)
{
    QUrl url(QString::fromStdString(base));
    QUrlQuery query;
    for (const auto& [name, value] : items)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

Reply consentPage(Google& google, const Request& request)
{
    const std::string problem = checkAuthRequest(request);
    if (!problem.empty())
        return html("<h2>Error 400: invalid_request</h2><p>" + escapeHtml(problem) + "</p>", 400);
    std::string hidden;
    for (const auto& [name, value] : request.query.items()) {
        // Both forms carry the request's own parameters along, so that approve and deny can check
        // them again without any stored session. login_email is left out because the sign-in form
        // has an input of that name, and a second one would compete with it.
        if (name != "login_email" && value.is_string())
            hidden += "<input type=\"hidden\" name=\"" + escapeHtml(name) + "\" value=\"" +
                      escapeHtml(value.get<std::string>()) + "\">";
    }
    return html("<h2>Sign in to Ledgio</h2><p>This is the local stand-in of Google. No password is asked.</p>"
                "<form method=\"get\" action=\"" + kAuthPath + "/approve\">" + hidden +
                "<p><label>Google account <input name=\"login_email\" value=\"" + escapeHtml(google.email) +
                "\" size=\"30\"></label></p><button type=\"submit\">Sign in</button></form>"
                "<form method=\"get\" action=\"" + kAuthPath + "/deny\">" + hidden +
                "<button type=\"submit\">Cancel</button></form>");
}

// The page's buttons submit their forms as a browser does, with "+" for a
// blank; none of the consent's own values holds a "+".
Request asSubmitted(const Request& request)
{
    // Server::decode undoes percent escapes but leaves "+" as it is. Here a scope of
    // "openid+email" becomes "openid email", which checkAuthRequest can then split at the blank.
    Request submitted = request;
    for (auto& [name, value] : submitted.query.items()) {
        if (value.is_string())
            value = QString::fromStdString(value.get<std::string>()).replace(QLatin1Char('+'), QLatin1Char(' ')).toStdString();
    }
    return submitted;
}

Reply approve(Google& google, const Request& submitted)
{
    const Request request = asSubmitted(submitted);
    // The form arrives as a request of its own, so nothing vouches for its having passed
    // consentPage; it is checked again before a code is issued.
    const std::string problem = checkAuthRequest(request);
    if (!problem.empty())
        return html("<h2>Error 400: invalid_request</h2><p>" + escapeHtml(problem) + "</p>", 400);
    // An account field left empty falls back to the configured test account.
    const std::string email = request.param("login_email").empty() ? google.email : request.param("login_email");
    const std::string code = "4/standin-" + randomText(32);
    // The challenge is stored with the code, so that the token request can later prove it comes
    // from the client that started the sign-in.
    google.codes[code] = Grant{request.param("client_id"), request.param("redirect_uri"),
                               request.param("code_challenge"), email, request.param("scope")};
    // The state goes back as it was received, for the client to match this answer with its own
    // request.
    return redirect(withQuery(request.param("redirect_uri"),
                              {{"state", QString::fromStdString(request.param("state"))},
                               {"code", QString::fromStdString(code)},
                               {"scope", QString::fromStdString(request.param("scope"))}}));
}

Reply deny(const Request& submitted)
{
    const Request request = asSubmitted(submitted);
    // The check comes first here too, since the redirect goes to an address taken from the
    // request. With an unsound request the browser stays on an error page.
    const std::string problem = checkAuthRequest(request);
    if (!problem.empty())
        return html("<h2>Error 400: invalid_request</h2><p>" + escapeHtml(problem) + "</p>", 400);
    return redirect(withQuery(request.param("redirect_uri"),
                              {{"error", "access_denied"}, {"state", QString::fromStdString(request.param("state"))}}));
}

// Builds the three dot-separated parts of a JWT: header, payload and, in place of a signature, a
// fixed text, in line with the "none" algorithm in the header. The sub is derived from the email
// exactly as in userinfo, so both name the same account.
std::string idToken(const Google& google, const Grant& grant)
{
    const qint64 now = nowSeconds();
    const Json header{{"alg", "none"}, {"typ", "JWT"}};
    const Json payload{{"iss", "https://accounts.google.com"}, {"aud", grant.clientId},
                       {"sub", "standin-" + grant.email}, {"email", grant.email},
                       {"email_verified", true}, {"iat", now}, {"exp", now + google.idTokenLifetime}};
    return base64Url(QByteArray::fromStdString(dump(header))) + "." +
           base64Url(QByteArray::fromStdString(dump(payload))) + ".standin";
}

// Records a new access token and builds the token reply. The caller decides on withRefresh: a code
// exchange passes true, a refresh passes false, so the client goes on using the refresh token it
// has.
Json issueTokens(Google& google, const Grant& grant, bool withRefresh)
{
    const std::string access = "standin-at-" + randomText(40);
    // The expiry is fixed now from the current lifetime: issued at second 1000 with 3599, the
    // token expires at 4599.
    google.accessTokens[access] = Token{grant.email, nowSeconds() + google.lifetime};
    Json reply = Json::object();
    reply["access_token"] = access;
    reply["expires_in"] = google.lifetime;
    if (withRefresh) {
        const std::string refresh = "1//standin-rt-" + randomText(40);
        // The whole grant is kept, because a refresh must check the client id and repeat the
        // account and scope.
        google.refreshTokens[refresh] = grant;
        reply["refresh_token"] = refresh;
    }
    reply["scope"] = grant.scope;
    reply["token_type"] = "Bearer";
    reply["id_token"] = idToken(google, grant);
    return reply;
}

// The form fields of a token request; '+' stands for a blank in forms.
std::map<std::string, std::string> formFields(const std::string& body)
{
    QString text = QString::fromStdString(body);
    // Must happen before decoding, while an escaped plus is still "%2B": "a+b%2Bc" becomes "a
    // b+c". Done afterwards, it would turn the real plus into a blank as well.
    text.replace(QLatin1Char('+'), QStringLiteral("%20"));
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded))
        fields[name.toStdString()] = value.toStdString();
    return fields;
}

// Exchanges a code or a refresh token for new tokens. Failures take the OAuth error form, and the
// checks run from the form's encoding over the client to the grant itself.
Reply token(Google& google, const Request& request)
{
    // Only the start is compared, so a charset parameter after the type is accepted.
    if (request.header("content-type").rfind("application/x-www-form-urlencoded", 0) != 0)
        return oauthError("invalid_request", "the body must be form-encoded");
    auto fields = formFields(request.body);
    const std::string grantType = fields["grant_type"];
    // Indexing the map gives "" for a field that was not sent, so missing and empty fields are
    // treated alike here and below.
    if (fields["client_id"].empty())
        return oauthError("invalid_client", "client_id is missing", 401);

    if (grantType == "authorization_code") {
        const auto it = google.codes.find(fields["code"]);
        if (it == google.codes.end())
            return oauthError("invalid_grant", "Malformed auth code.");
        // A copy, because erasing the entry invalidates the iterator while the grant is still
        // needed.
        const Grant grant = it->second;
        google.codes.erase(it);  // a code serves once, whatever happens next
        if (grant.clientId != fields["client_id"])
            return oauthError("invalid_grant", "The code was issued to another client.");
        if (grant.redirectUri != fields["redirect_uri"])
            return oauthError("redirect_uri_mismatch", "Bad Request");
        const std::string verifier = fields["code_verifier"];
        // The length limits and alphabet are those PKCE sets for a verifier.
        if (verifier.size() < 43 || verifier.size() > 128 || !onlyOf(verifier, kUnreserved))
            return oauthError("invalid_grant", "Invalid code verifier.");
        // Repeats the client's S256 step: the hash of the verifier in base64url must equal the
        // challenge stored by approve. Both sides are unpadded, so the texts can be compared
        // directly.
        const std::string challenge =
            base64Url(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256));
        if (challenge != grant.challenge)
            return oauthError("invalid_grant", "Invalid code verifier.");
        return json(issueTokens(google, grant, true));
    }
    if (grantType == "refresh_token") {
        const auto it = google.refreshTokens.find(fields["refresh_token"]);
        if (it == google.refreshTokens.end())
            return oauthError("invalid_grant", "Token has been expired or revoked.");
        if (it->second.clientId != fields["client_id"])
            return oauthError("unauthorized_client", "Unauthorized");
        // The entry stays in refreshTokens, so the same refresh token can be used again and again
        // until the state is cleared.
        return json(issueTokens(google, it->second, false));
    }
    return oauthError("unsupported_grant_type", "Invalid grant_type: " + grantType);
}

Reply userinfo(Google& google, const Request& request)
{
    const std::string authorization = request.header("authorization");
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0)
        return json(Json{{"error", "invalid_request"}, {"error_description", "Invalid Credentials"}}, 401);
    // What follows "Bearer " is the key exactly as issueTokens stored it.
    const auto it = google.accessTokens.find(authorization.substr(prefix.size()));
    // The second of expiry itself is already too late. With a lifetime of zero or less a token is
    // refused from the start, which lets a test reach the expired case without waiting.
    if (it == google.accessTokens.end() || it->second.expiresAt <= nowSeconds())
        return json(Json{{"error", "invalid_token"}, {"error_description", "Invalid Credentials"}}, 401);
    const std::string& email = it->second.email;
    return json(Json{{"sub", "standin-" + email}, {"email", email}, {"email_verified", true}});
}

Reply configure(Google& google, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    // The reader refers to the parsed body without owning it, so body must outlive it. The current
    // settings serve as fallbacks, so a member left out keeps its value.
    BodyReader reader{*body, {}};
    const std::string email = reader.optionalText("email", google.email);
    const long long lifetime = reader.optionalInt("expires_in", google.lifetime);
    const long long idLifetime = reader.optionalInt("id_token_expires_in", google.idTokenLifetime);
    // Nothing is assigned until every member has been read, so a request with one bad member
    // changes no setting.
    if (reader.error)
        return *reader.error;
    google.email = email;
    google.lifetime = lifetime;
    google.idTokenLifetime = idLifetime;
    return ok();
}

}  // namespace

void addGoogleRoutes(Server& server, State& state)
{
    // The handlers and the clear callback each hold a share of this one object, so it lives on
    // after this function returns.
    auto google = std::make_shared<Google>();
    state.onClear([google] { google->clear(); });
    server.route("GET", kAuthPath, [google](const Request& r) { return consentPage(*google, r); });
    server.route("GET", kAuthPath + "/approve", [google](const Request& r) { return approve(*google, r); });
    server.route("GET", kAuthPath + "/deny", [](const Request& r) { return deny(r); });
    server.route("POST", "/token", [google](const Request& r) { return token(*google, r); });
    server.route("GET", "/oauth2/v3/userinfo", [google](const Request& r) { return userinfo(*google, r); });
    server.route("POST", std::string(kControlPrefix) + "google",
                 [google](const Request& r) { return configure(*google, r); });
}

}  // namespace standin
