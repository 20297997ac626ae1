// ledgio_standin: plays the Ledgio service on 127.0.0.1 for tests and for
// trying the application without an account.
//
//   ledgio_standin [--port N] [--exit-with-stdin]
//
// Once it listens it prints one line "LISTENING <port>" on stdout.
// --exit-with-stdin ends the program when its standard input closes, so a
// stand-in started by a test never outlives the test.
//
// Besides the service's endpoints it answers these, for tests:
//   GET  /_standin/requests             every recorded request, oldest first:
//                                       [{method, path, query{}, headers{}, body}]
//   POST /_standin/reset                forgets requests, scripts, entries, devices, accounts
//   POST /_standin/script               {method, path, status, body, delay_ms, times, headers}
//   POST /_standin/seed                 {workspace_id, blobs: [{db_name, key, data, updated_at}]}
//   GET  /_standin/entries?workspace_id the entries of a workspace
//   GET  /_standin/drive/files          every Drive file with its content
//   POST /_standin/drive/files          {name, parents, mimeType, content}: a file
//                                       written by another computer
//   POST /_standin/google               {email, expires_in, id_token_expires_in} of the
//                                       test Google account (google_routes.cpp)

#include "routes.h"
#include "server.h"
#include "state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <unistd.h>
#endif

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ledgio_standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in of the Ledgio service"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: chosen by the system)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption stdinOption(QStringLiteral("exit-with-stdin"),
                                         QStringLiteral("Exit when standard input closes."));
    parser.addOption(portOption);
    parser.addOption(stdinOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "ledgio_standin: --port takes a number from 0 to 65535\n");
        return 2;
    }

    standin::State state;
    standin::Server server;
    standin::addSyncRoutes(server, state);
    standin::addServiceRoutes(server, state);
    standin::addControlRoutes(server, state);
    standin::addDriveRoutes(server, state);
    standin::addGoogleRoutes(server, state);

    const quint16 listening = server.listen(QHostAddress::LocalHost, quint16(port));
    if (listening == 0) {
        std::fprintf(stderr, "ledgio_standin: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

#ifdef Q_OS_UNIX
    if (parser.isSet(stdinOption)) {
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                notifier->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }
#endif

    std::printf("LISTENING %u\n", unsigned(listening));
    std::fflush(stdout);
    return app.exec();
}
