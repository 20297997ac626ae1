#pragma once

// Starts the loopback stand-in of the service (ledgio_standin) for a test and
// talks to it synchronously: a local event loop runs until each reply is in.
//
//   ledgio::test::Standin standin;
//   QVERIFY(startStandin(standin, {.syncSignIn = true}));
//   standin.script("POST", "/api/sync/push", 500, Json{{"success", false}});
//   ... run the code under test ...
//   const Json sent = standin.requestsTo("/api/sync/push");

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QProcess;

namespace ledgio::test {

// Waits (generously) until the program's sync has ended what it started or
// was asked to start: a pull, a send, a retry already due. False when it
// never settled. Wait for this before the stand-in's requests are counted
// or cleared, or before another computer's stores are put in place.
bool syncSettles();

class Standin
{
public:
    struct Reply
    {
        int status = 0;  // 0: no reply (connection failed or gave up after 30 s)
        QByteArray body;
        // The body as JSON; null when it is not JSON.
        Json json() const;
    };

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    Standin();
    ~Standin();  // kills the program
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    // Launches the program and waits (up to 10 s) for its "LISTENING <port>"
    // line. False, with a warning, when it does not come up.
    bool start();
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString baseUrl() const;  // "http://127.0.0.1:<port>"

    // One request to the stand-in; `target` is a path with its query, already
    // encoded ("/api/sync/pull?workspace_id=LDG-1"). A body goes as JSON.
    Reply send(const QByteArray& method, const QString& target, const QByteArray& body = {},
               const Headers& headers = {});

    // Every recorded request, oldest first: {method, path, query, headers, body}
    // with decoded query parameters and lower-case header names.
    Json requests();
    // The recorded requests whose path is `path`.
    Json requestsTo(const QString& path);
    // Forgets requests, scripts, entries, devices and accounts.
    bool reset();
    // The next `times` requests (-1: all) of `method` on `path` get this reply
    // after `delayMs`, instead of the normal one. A text `body` is sent as it
    // is; any other JSON as JSON.
    bool script(const QString& method, const QString& path, int status, const Json& body,
                int delayMs = 0, int times = 1);
    // Stores entries ({db_name, key, data, updated_at}) in a workspace.
    bool seed(const QString& workspace, const Json& blobs);
    // The entries of a workspace, in the order of change.
    Json entries(const QString& workspace);

    static Json blob(const std::string& dbName, const std::string& key, const std::string& data,
                     const std::string& updatedAt);

private:
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QNetworkAccessManager> m_network;
    quint16 m_port = 0;
};

// The start lines of a test that talks to the stand-in, after its platform
// is in place; each flag takes one.
struct StandinStart
{
    bool openStore = true;     // opens and migrates the program's store
    bool apiSignIn = false;    // the service client reads its stored grant
    bool syncSignIn = false;   // the sync reads its stored grant
    bool googleDrive = false;  // Drive's files and uploads are asked of the stand-in
    bool googleToken = false;  // so are Google's tokens
};

// Starts the stand-in, points LEDGIO_SERVICE_URL (and the Google addresses
// asked for) at it, then opens the store and signs the clients in, as
// `start` asks. False, with a warning, when the stand-in does not come up.
bool startStandin(Standin& standin, const StandinStart& start = {});

}  // namespace ledgio::test
