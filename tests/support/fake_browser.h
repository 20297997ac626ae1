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

    bool openExternal(const QUrl& url) override;

    // Fetches an address as the browser would, following redirects; the
    // final page lands in lastPage / lastStatus.
    void visit(const QUrl& url);

    Action action = Action::Approve;
    QString loginEmail;  // the account typed on the sign-in page; empty keeps the stand-in's
    std::function<QUrl(const QUrl& opened)> custom;

    QList<QUrl> opened;
    QByteArray lastPage;
    int lastStatus = 0;
    int finished = 0;  // pages fetched to their end

private:
    QNetworkAccessManager m_network;
};

}  // namespace ledgio::test
