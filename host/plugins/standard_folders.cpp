#include "standard_folders.h"

#include "core/private_files.h"

#include <QDir>
#include <QStandardPaths>

namespace ledgio {

namespace {

QString made(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

}  // namespace

QString StandardFolders::applicationSupport() const
{
    // The stores: for this computer's user alone.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    PrivateFiles::makeFolder(path);
    return path;
}

QString StandardFolders::documents() const
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral("Documents"));
    return made(QDir(base).filePath(QStringLiteral("Ledgio")));
}

QString StandardFolders::cache() const
{
    // Made from the stores (the icons drawn): for this user alone too.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    PrivateFiles::makeFolder(path);
    return path;
}

}  // namespace ledgio
