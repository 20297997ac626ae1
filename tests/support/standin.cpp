/*
 * Runs a child program as a local HTTP server and drives it with blocking requests. start()
 * launches the process, learns its port from the first line of its output and then creates the
 * network manager. The request helpers build JSON or a query and pass it through send(), which
 * turns an asynchronous reply into a plain status and body. stop() undoes this and leaves the
 * object ready for another start(). startStandin() ties the server to the program under test
 * through environment variables, set before the store is opened and the clients sign in.
 */
#include "standin.h"

#include "core/ledgio_api.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "support/test_platform.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTest>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

namespace ledgio::test {

namespace {

// Launching and reporting the port each get this allowance, so a failing start() can take about 20
// s, plus the wait in stop().
constexpr int kStartMs = 10000;
// send() adds 1000 for each whole million bytes of body: 2,500,000 bytes give 32,000 ms.
constexpr int kReplyMs = 30000;

}  // namespace

Json Standin::Reply::json() const
{
    return parseJson(std::string_view(body.constData(), std::size_t(body.size()))).value_or(Json());
}

Standin::Standin() = default;

Standin::~Standin() { stop(); }

bool Standin::start()
{
    // A second start() ends the earlier process first, so its port and network manager are not
    // kept beside the new one.
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(LEDGIO_STANDIN_PATH));
    // No fixed port is asked for; the one in use is read from the program's output below.
    m_process->setArguments({QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--exit-with-stdin")});
    // Only standard error is forwarded, so diagnostics appear in the test's log while standard
    // output stays readable here for the port line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start();
    if (!m_process->waitForStarted(kStartMs)) {
        qWarning() << "ledgio_standin did not start:" << m_process->errorString();
        stop();
        return false;
    }

    const QDeadlineTimer deadline(kStartMs);
    // New output may hold just part of a line, so the wait repeats until a whole line is buffered,
    // all within one deadline.
    while (!m_process->canReadLine()) {
        if (m_process->state() != QProcess::Running || deadline.hasExpired() ||
            !m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // A wait that failed may still have brought the line in, as when the program printed
            // it and ended at once.
            if (m_process->canReadLine())
                break;
            qWarning() << "ledgio_standin did not report its port";
            stop();
            return false;
        }
    }
    const QByteArray line = m_process->readLine().trimmed();
    const QList<QByteArray> words = line.split(' ');
    bool ok = false;
    // "LISTENING 49152" gives 49152; "LISTENING" alone leaves `ok` false.
    const uint port = words.size() == 2 && words[0] == "LISTENING" ? words[1].toUInt(&ok) : 0;
    // The range is checked before the cast to quint16, which would turn 70000 into 4464.
    if (!ok || port == 0 || port > 65535) {
        qWarning() << "ledgio_standin printed an unexpected line:" << line;
        stop();
        return false;
    }
    m_port = quint16(port);
    // Created last, so a non-null m_network tells send() that start() got through.
    m_network = std::make_unique<QNetworkAccessManager>();
    return true;
}

// Also runs from the failure paths of start() and on an object that was never started, so each
// member may be unset.
void Standin::stop()
{
    m_network.reset();
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            // Waiting for the end keeps the QProcess from being destroyed while its program still
            // runs.
            m_process->waitForFinished(kStartMs);
        }
        m_process.reset();
    }
    m_port = 0;
}

bool Standin::isRunning() const
{
    // m_port keeps its value when the program ends by itself, so the process state has to be
    // checked too.
    return m_process && m_process->state() == QProcess::Running && m_port != 0;
}

QString Standin::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

// Blocks the caller but not the thread's event loop, so timers and requests of the code under test
// go on meanwhile.
Standin::Reply Standin::send(const QByteArray& method, const QString& target,
                             const QByteArray& body, const Headers& headers)
{
    Reply result;
    if (!m_network) {
        qWarning() << "Standin::send before start()";
        return result;
    }
    // baseUrl() ends without a slash, so `target` must begin with one.
    QNetworkRequest request(QUrl(baseUrl() + target));
    // Tests see what the stand-in answered, redirects included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // abort() makes the reply emit finished, so a timeout leaves the loop the same way as an
    // answer does.
    QObject::connect(&giveUp, &QTimer::timeout, reply, &QNetworkReply::abort);
    // A long body (a bench's seed of a whole shop) is given time to be read
    // and kept on a busy machine: a second more for each megabyte.
    giveUp.start(kReplyMs + int(body.size() / 1'000'000) * 1000);
    // A reply that has already finished would not emit the signal again, and the loop would not
    // end.
    if (!reply->isFinished())
        loop.exec();

    // Without a response the attribute is an invalid QVariant, which toInt() turns into the 0 that
    // Reply documents.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    reply->deleteLater();
    return result;
}

Json Standin::requests()
{
    const Reply reply = send("GET", QStringLiteral("/_standin/requests"));
    const Json list = reply.json();
    // A failed request also gives an empty array, so callers can iterate without a check.
    return reply.status == 200 && list.is_array() ? list : Json::array();
}

Json Standin::requestsTo(const QString& path)
{
    Json matching = Json::array();
    const std::string wanted = path.toStdString();
    for (const Json& record : requests()) {
        // The match is exact: "/api/sync/push" does not find "/api/sync/push/1". The order of
        // requests() is kept.
        if (textOf(record, "path") == wanted)
            matching.push_back(record);
    }
    return matching;
}

bool Standin::reset() { return send("POST", QStringLiteral("/_standin/reset"), "{}").status == 200; }

bool Standin::script(const QString& method, const QString& path, int status, const Json& body,
                     int delayMs, int times)
{
    Json order = Json::object();
    order["method"] = method.toStdString();
    order["path"] = path.toStdString();
    order["status"] = status;
    order["body"] = body;
    order["delay_ms"] = delayMs;
    order["times"] = times;
    const Reply reply = send("POST", QStringLiteral("/_standin/script"),
                             QByteArray::fromStdString(dumpJson(order)));
    if (reply.status != 200)
        qWarning() << "Standin::script refused:" << reply.body;
    return reply.status == 200;
}

bool Standin::seed(const QString& workspace, const Json& blobs)
{
    Json order = Json::object();
    order["workspace_id"] = workspace.toStdString();
    order["blobs"] = blobs;
    const Reply reply = send("POST", QStringLiteral("/_standin/seed"),
                             QByteArray::fromStdString(dumpJson(order)));
    if (reply.status != 200)
        qWarning() << "Standin::seed refused:" << reply.body;
    return reply.status == 200;
}

Json Standin::entries(const QString& workspace)
{
    // send() expects an encoded target, so the name is escaped here: "LDG 1" becomes "LDG%201".
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("workspace_id"), workspace);
    const Reply reply = send("GET", QStringLiteral("/_standin/entries?") +
                                        query.toString(QUrl::FullyEncoded));
    const Json list = reply.json();
    return reply.status == 200 && list.is_array() ? list : Json::array();
}

// Builds one element of the array that seed() takes; `data` is stored as a JSON string, not as
// nested JSON.
Json Standin::blob(const std::string& dbName, const std::string& key, const std::string& data,
                   const std::string& updatedAt)
{
    Json entry = Json::object();
    entry["db_name"] = dbName;
    entry["key"] = key;
    entry["data"] = data;
    entry["updated_at"] = updatedAt;
    return entry;
}

bool startStandin(Standin& standin, const StandinStart& start)
{
    if (!standin.start())
        return false;
    // The variables last for the whole process: a later call with a flag off leaves the address
    // set by an earlier one.
    const QString base = standin.baseUrl();
    if (start.googleDrive) {
        qputenv("LEDGIO_GOOGLE_DRIVE_URL", (base + QStringLiteral("/drive/v3")).toUtf8());
        qputenv("LEDGIO_GOOGLE_DRIVE_UPLOAD_URL", (base + QStringLiteral("/upload/drive/v3")).toUtf8());
    }
    if (start.googleToken)
        qputenv("LEDGIO_GOOGLE_TOKEN_URL", (base + QStringLiteral("/token")).toUtf8());
    qputenv("LEDGIO_SERVICE_URL", base.toUtf8());
    // await() rethrows, so a store that fails to open ends in an exception, not in a false result.
    if (start.openStore)
        await(LocalDb::instance().initAndMigrate());
    if (start.apiSignIn)
        LedgioApi::initAuth();
    if (start.syncSignIn)
        ServerSyncService::initAuth();
    return true;
}

bool syncSettles()
{
    // qWaitFor() handles events between its checks, which lets the sync progress, and returns as
    // soon as busy() is false.
    return QTest::qWaitFor([] { return !ServerSyncService::busy(); }, 30000);
}

}  // namespace ledgio::test
