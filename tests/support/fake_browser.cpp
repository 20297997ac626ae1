#include "support/fake_browser.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace ledgio::test {

bool FakeBrowser::openExternal(const QUrl& url)
{
    opened << url;
    QUrl next = url;
    QUrlQuery query(url);
    switch (action) {
    case Action::Approve:
        next.setPath(url.path() + QStringLiteral("/approve"));
        if (!loginEmail.isEmpty())
            query.addQueryItem(QStringLiteral("login_email"), QString::fromLatin1(QUrl::toPercentEncoding(loginEmail)));
        next.setQuery(query);
        break;
    case Action::Deny:
        next.setPath(url.path() + QStringLiteral("/deny"));
        break;
    case Action::Ignore:
        return true;
    case Action::Missing:
        return false;
    case Action::Custom:
        next = custom(url);
        break;
    }
    visit(next);
    return true;
}

void FakeBrowser::visit(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        lastPage = reply->readAll();
        ++finished;
        reply->deleteLater();
    });
}

}  // namespace ledgio::test
