#pragma once

#include "core/platform/url_launcher.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>

namespace ledgio::test {

// Plays the system browser for the Google consent: records every address it
// is asked to open and, like a user at the stand-in's sign-in page, presses
// a button and follows the redirect back to the application.
class FakeBrowser : public UrlLauncher
{
public:
    enum class Action {
        Approve,  // press "Sign in"
        Deny,     // press "Cancel"
        Ignore,   // leave the page open and do nothing
        Custom,   // fetch the address that `custom` makes of the opened one
        Missing,  // no browser can be started: the address is not opened
    };

    // The last page of a fetch, after its redirects.
    struct Page
    {
        QUrl asked;  // the address the fetch started from
        int status = 0;
        QByteArray body;
    };

    bool openExternal(const QUrl& url) override;

    // Fetches an address as the browser would, following redirects; the
    // final page joins `pages` when the fetch ends. A fetch outlives the
    // sign-in that it answers: the application has its answer before the
    // browser has its page.
    void visit(const QUrl& url);
    // Waits until every fetch started has ended; false, with a warning,
    // when one never ends.
    bool settle();
    // Forgets what was opened and fetched, once every fetch has ended, so
    // that a page of an earlier fetch never lands among the next ones.
    bool forget();

    Action action = Action::Approve;
    QString loginEmail;  // the account typed on the sign-in page; empty keeps the stand-in's
    std::function<QUrl(const QUrl& opened)> custom;

    QList<QUrl> opened;
    QList<Page> pages;  // in the order their fetches ended

private:
    QNetworkAccessManager m_network;
    int m_fetching = 0;
};

}  // namespace ledgio::test
