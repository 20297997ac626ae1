/*
 * Creates files and folders and narrows their modes through one helper, setMode, which looks at
 * the path itself and passes over links.
 */
#include "core/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgio::PrivateFiles {

namespace {

// Cleaning drops a trailing slash; with it, lstat would follow a link to a folder instead of
// seeing the link.
QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(QDir::cleanPath(path));
}

// Narrows the mode only when it differs: an unchanged file keeps its change time.
void setMode(const QByteArray& path, mode_t wanted)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return;
    // The mask takes in the setuid, setgid and sticky bits, so a folder at 02700 counts as
    // different from 0700.
    if ((info.st_mode & 07777) != wanted)
        ::chmod(path.constData(), wanted);
}

}  // namespace

bool makeFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    setMode(nativePath(path), kFolderMode);
    return true;
}

void restrictFile(const QString& path)
{
    if (!path.isEmpty())
        setMode(nativePath(path), kFileMode);
}

bool createFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    // Without O_TRUNC an existing file keeps its contents, and O_NOFOLLOW makes the open fail on a
    // link.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0)
        return false;
    ::close(fd);
    // The mode given to open counts only for a new file, so an existing one is narrowed here.
    setMode(native, kFileMode);
    return true;
}

void secureFolder(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(nativePath(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    setMode(nativePath(path), kFolderMode);
    // Hidden entries must be asked for, or dot files would keep their modes.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo file = it.fileInfo();
        if (file.isSymLink())
            continue;
        setMode(nativePath(entry), file.isDir() ? kFolderMode : kFileMode);
    }
}

int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return -1;
    // Special bits are dropped: 02700 is reported as 0700.
    return static_cast<int>(info.st_mode & 0777);
}

}  // namespace ledgio::PrivateFiles
