/*
 * Turns file operations into HTTP requests to Google Drive. Each one builds an address, awaits the
 * shared client and puts the reply through the same status check before it uses a body, so a
 * failed request surfaces as an exception and not as an empty result. Creating and updating share
 * one upload path and differ in verb and address.
 */
#include "core/drive_api.h"

#include "core/google_authorized_client.h"
#include "core/app_config.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace ledgio {

namespace {

// Values are percent-encoded before QUrlQuery sees them, since it leaves a raw '+' alone and
// servers commonly read that as a blank; encoded, it travels as %2B. Names go in as given.
QUrl withQuery(const QString& address, const std::vector<std::pair<QString, QString>>& items)
{
    QUrl url(address);
    QUrlQuery query;
    for (const auto& [name, value] : items)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}

// Encoding the id turns a slash into %2F, so it can't add a path segment.
QString fileAddress(const QString& base, const QString& fileId)
{
    return base + QStringLiteral("/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId));
}

// Status 0 is taken as no HTTP answer, so the response's error text is used; otherwise the message
// carries the code, as in "Deleting the Drive file failed: Drive answered 404".
void check(const HttpResponse& response, const char* what)
{
    if (!response.ok()) {
        const std::string reason = response.status == 0 ? response.error.toStdString()
                                                        : "Drive answered " + std::to_string(response.status);
        throw DriveError(std::string(what) + ": " + reason);
    }
}

// A body that doesn't parse and one holding, say, an array are refused alike, so callers can look
// up members straight away.
Json objectOf(const HttpResponse& response, const char* what)
{
    auto json = response.json();
    if (!json || !json->is_object())
        throw DriveError(std::string(what) + ": the answer is not a JSON object");
    return std::move(*json);
}

}  // namespace

DriveApi::DriveApi(std::shared_ptr<GoogleAuthorizedClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<Json>> DriveApi::list(ListQuery query)
{
    std::vector<std::pair<QString, QString>> items{{QStringLiteral("q"), query.q},
                                                    {QStringLiteral("spaces"), query.spaces},
                                                    {QStringLiteral("fields"), query.fields},
                                                    {QStringLiteral("pageSize"), QString::number(query.pageSize)}};
    if (!query.orderBy.isEmpty())
        items.emplace_back(QStringLiteral("orderBy"), query.orderBy);
    const HttpResponse response =
        co_await m_client->send("GET", withQuery(AppConfig::googleDriveUrl() + QStringLiteral("/files"), items));
    check(response, "Listing the Drive files failed");
    const Json answer = objectOf(response, "Listing the Drive files failed");
    std::vector<Json> files;
    const auto it = answer.find("files");
    if (it != answer.end() && it->is_array()) {
        // Elements that aren't objects are left out, so the caller may look up members in each one
        // returned.
        for (const auto& file : *it) {
            if (file.is_object())
                files.push_back(file);
        }
    }
    co_return files;
}

QCoro::Task<QByteArray> DriveApi::download(QString fileId, std::function<void(qint64, qint64)> progress)
{
    // alt=media asks Drive for the content; without it the same address answers with the metadata.
    const HttpResponse response = co_await m_client->send(
        "GET", withQuery(fileAddress(AppConfig::googleDriveUrl(), fileId), {{QStringLiteral("alt"), QStringLiteral("media")}}),
        {}, {}, std::move(progress));
    check(response, "Downloading the Drive file failed");
    co_return response.body;
}

QCoro::Task<Json> DriveApi::create(Json metadata, QByteArray content, QString mimeType)
{
    co_return co_await upload("POST", QStringLiteral("/files"), std::move(metadata), std::move(content),
                              std::move(mimeType));
}

QCoro::Task<Json> DriveApi::update(QString fileId, Json metadata, QByteArray content, QString mimeType)
{
    // Just the path, since upload puts its own base address before it.
    co_return co_await upload("PATCH", QStringLiteral("/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId)),
                              std::move(metadata), std::move(content), std::move(mimeType));
}

QCoro::Task<> DriveApi::remove(QString fileId)
{
    const HttpResponse response =
        co_await m_client->send("DELETE", QUrl(fileAddress(AppConfig::googleDriveUrl(), fileId)));
    check(response, "Deleting the Drive file failed");
}

QCoro::Task<Json> DriveApi::upload(QByteArray verb, QString path, Json metadata, QByteArray content, QString mimeType)
{
    // One multipart request: the metadata part, then the content part.
    const QByteArray boundary =
        "ledgio_" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // The boundary's 64 random bits make it very unlikely to occur in the content, which isn't
    // searched for it.
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
    body += QByteArray::fromStdString(dumpJson(metadata));
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Type: " + mimeType.toUtf8() + "\r\n\r\n";
    body += content;
    // The line break before the boundary belongs to the delimiter, so the content arrives without
    // extra bytes; the closing -- ends the message.
    body += "\r\n--" + boundary + "--\r\n";
    const QUrl url = withQuery(AppConfig::googleDriveUploadUrl() + path,
                               {{QStringLiteral("uploadType"), QStringLiteral("multipart")},
                                {QStringLiteral("fields"), QStringLiteral("id,name,modifiedTime")}});
    const HttpResponse response =
        co_await m_client->send(verb, url, body, "multipart/related; boundary=" + boundary);
    check(response, "Uploading the Drive file failed");
    co_return objectOf(response, "Uploading the Drive file failed");
}

}  // namespace ledgio
