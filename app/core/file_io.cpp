/*
 * Runs whole-file reads, writes and removals on Qt's thread pool, and decides whether a path lies
 * within a folder. The three tasks capture their arguments by value, so the worker does not depend
 * on the caller's variables. The path checks run on the calling thread and build on each other:
 * isInsideFolder() compares cleaned text, and isFileInside() adds the existence and link checks.
 */
#include "core/file_io.h"

#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"
#include "core/private_files.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace ledgio {

QCoro::Task<std::optional<QByteArray>> readFileAsync(QString path)
{
    co_return co_await QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray bytes = file.readAll();
        // readAll() returns what it got even when reading broke off, so the error state tells a
        // partial file from a whole or empty one.
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        return bytes;
    });
}

QCoro::Task<bool> writeFileAsync(QString path, QByteArray bytes, FileModes modes)
{
    co_return co_await QtConcurrent::run([path, bytes, modes]() {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Set before the first byte is written, so that private content does not sit in the
        // temporary file under wider modes.
        if (modes == FileModes::OwnerOnly)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(bytes) != bytes.size() || !file.commit())
            return false;
        if (modes == FileModes::OwnerOnly)
            PrivateFiles::restrictFile(path);
        return true;
    });
}

QCoro::Task<> removeFileAsync(QString path)
{
    co_await QtConcurrent::run([path]() { QFile::remove(path); });
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps siblings out: with folder /a/docs, /a/docs/x passes while /a/docs2/x
    // and /a/docs itself do not.
    return cleanPath.startsWith(cleanFolder + QLatin1Char('/'));
}

bool isInDocumentsFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const auto* folders = PlatformRegistry::instance().find<Folders>(PluginKind::Folders);
    return folders && isInsideFolder(path, folders->documents());
}

bool isFileInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty() || !QFileInfo(path).isFile() || !isInsideFolder(path, folder))
        return false;
    // A link in the folder that leads out of it does not count: both sides
    // are compared once every link is followed.
    const QString real = QFileInfo(folder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // A folder that does not exist has an empty canonical path, and the bare slash would then
    // match any absolute path.
    return !real.isEmpty() && file.startsWith(real + QLatin1Char('/'));
}

bool isDocumentsFile(const QString& path)
{
    const auto* folders = PlatformRegistry::instance().find<Folders>(PluginKind::Folders);
    return folders && isFileInside(path, folders->documents());
}

}  // namespace ledgio
