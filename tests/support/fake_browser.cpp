/*
 * Records each address it is asked to open, turns it into the follow-up address that `action`
 * calls for, and starts a fetch without waiting. Pages arrive through the event loop, so a test
 * calls settle() before it reads them.
 */
#include "support/fake_browser.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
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
        // Encoded first because the query would keep a plus sign as it is, which form decoding
        // reads as a space: "a+b@c" goes out as "a%2Bb%40c".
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
    ++m_fetching;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
        pages << Page{url, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        // Counted down after the page is stored, so a count of zero means that `pages` is
        // complete.
        --m_fetching;
        reply->deleteLater();
    });
}

bool FakeBrowser::settle()
{
    if (QTest::qWaitFor([this] { return m_fetching == 0; }, LEDGIO_TEST_WAIT_MS))
        return true;
    qWarning() << m_fetching << "fetch(es) of the browser never ended";
    return false;
}

bool FakeBrowser::forget()
{
    // Waits before clearing; after a timeout the lists are emptied all the same and false is
    // returned.
    const bool settled = settle();
    opened.clear();
    pages.clear();
    return settled;
}

}  // namespace ledgio::test
