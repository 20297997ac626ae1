/*
 * Copies a picked image into the documents folder, under a name made of the prefix, the time in
 * milliseconds and the extension, and returns the copy's path. When a step before that fails, the
 * caller gets the source path back.
 */
#include "utils/image_store.h"

#include "platform/folders.h"
#include "utils/date_time.h"
#include "utils/file_io.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ledgio {

namespace {

QString extensionOf(const QString& sourcePath)
{
    // Only the file's own name counts: a dot in a folder name is no extension.
    const QString name = QFileInfo(sourcePath).fileName();
    // "Photo.PNG" gives "png"; a name without a dot, or with an extension outside the pattern,
    // gives "jpg". The bytes are not converted.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("jpg");
    const QString extension = name.mid(dot + 1).toLower();
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9]{1,5}$"));
    return allowed.match(extension).hasMatch() ? extension : QStringLiteral("jpg");
}

}  // namespace

QCoro::Task<QString> persistPickedImage(QString sourcePath, QString prefix, std::optional<QString> oldPath)
{
    try {
        const QString documents = Folders::get().documents();
        const QString copy = QDir(documents).filePath(prefix + QLatin1Char('_')
                                                      + QString::number(Clock::now().millisSinceEpoch())
                                                      + QLatin1Char('.') + extensionOf(sourcePath));
        if (!isInsideFolder(copy, documents))
            co_return sourcePath;
        const auto bytes = co_await readFileAsync(sourcePath);
        if (!bytes || !co_await writeFileAsync(copy, *bytes))
            co_return sourcePath;
        // The old image goes only after the new one is written, and only if it carries this prefix
        // and lies in the documents folder.
        if (oldPath && !oldPath->isEmpty() && *oldPath != copy && oldPath->contains(prefix + QLatin1Char('_'))
            && isInsideFolder(*oldPath, documents))
            co_await removeFileAsync(*oldPath);
        co_return copy;
    } catch (...) {
        co_return sourcePath;
    }
}

}  // namespace ledgio
