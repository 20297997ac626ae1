#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ledgio {

class GoogleAuthorizedClient;

// A Drive request that failed: no reply, or a status other than success.
class DriveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The Drive v3 files interface, through the signed-in user's client. Every
// operation throws DriveError (or GoogleAuthError) when it fails.
class DriveApi
{
public:
    struct ListQuery
    {
        QString q;
        QString spaces;
        QString fields;
        int pageSize = 100;
        QString orderBy;  // empty: the interface's own order
    };

    explicit DriveApi(std::shared_ptr<GoogleAuthorizedClient> client);

    // The "files" member of the answer (file resources), empty when absent.
    QCoro::Task<std::vector<Json>> list(ListQuery query);
    // The file's whole content; `progress` is told the bytes received so far
    // and the whole size (-1 while unknown).
    QCoro::Task<QByteArray> download(QString fileId, std::function<void(qint64, qint64)> progress = {});
    // Creates a file with its metadata and content in one request; gives the new resource.
    QCoro::Task<Json> create(Json metadata, QByteArray content, QString mimeType);
    // Replaces the content and the given metadata of a file; gives the resource.
    QCoro::Task<Json> update(QString fileId, Json metadata, QByteArray content, QString mimeType);
    QCoro::Task<> remove(QString fileId);

private:
    QCoro::Task<Json> upload(QByteArray verb, QString path, Json metadata, QByteArray content, QString mimeType);

    std::shared_ptr<GoogleAuthorizedClient> m_client;
};

}  // namespace ledgio
