/*
 * Puts a picked image into the documents folder under a name made of a prefix and the current
 * milliseconds, either byte for byte or re-encoded as a JPEG that fits a given size. The combined
 * function tries the scaled copy first and falls back to the plain one. Both kinds write the new
 * file before deleting the older copy, so a failed write leaves the older one in place. Failures,
 * exceptions included, come back as the source path or as nothing instead of being thrown.
 */
#include "core/image_store.h"

#include "core/platform/folders.h"
#include "core/date_time.h"
#include "core/file_io.h"
#include "core/private_files.h"

#include <QCoroFuture>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QFileInfo>
#include <QRegularExpression>

namespace ledgio {

namespace {

QString extensionOf(const QString& sourcePath)
{
    // Only the file's own name counts: a dot in a folder name is no extension.
    const QString name = QFileInfo(sourcePath).fileName();
    // The last dot decides: "scan.tar.GZ" gives "gz", while "photo." gives an empty extension,
    // which fails the pattern below and becomes "jpg".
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
        // The prefix is joined into the path as given, so one holding ".." could lead elsewhere;
        // such a copy is given up before anything is read or written.
        if (!isInsideFolder(copy, documents))
            co_return sourcePath;
        const auto bytes = co_await readFileAsync(sourcePath);
        if (!bytes || !co_await writeFileAsync(copy, *bytes, FileModes::OwnerOnly))
            co_return sourcePath;
        // Two calls within one millisecond make the same name: the fresh copy must then not be
        // deleted as the older one. The folder check keeps a picture picked from elsewhere from
        // being removed.
        if (oldPath && !oldPath->isEmpty() && *oldPath != copy && oldPath->contains(prefix + QLatin1Char('_'))
            && isInsideFolder(*oldPath, documents))
            co_await removeFileAsync(*oldPath);
        co_return copy;
    } catch (...) {
        co_return sourcePath;
    }
}

QCoro::Task<std::optional<QString>> persistScaledImage(QString sourcePath, QString prefix, QSize maxSize, int quality,
                                                       std::optional<QString> oldPath)
{
    try {
        const QString documents = Folders::get().documents();
        const QString copy = QDir(documents).filePath(prefix + QLatin1Char('_')
                                                      + QString::number(Clock::now().millisSinceEpoch())
                                                      + QStringLiteral(".jpg"));
        if (!isInsideFolder(copy, documents))
            co_return std::nullopt;
        // Decoding, scaling and encoding run on a pool thread, so the awaiting thread stays free
        // meanwhile. The lambda captures by value and shares no variable with the coroutine.
        const bool written = co_await QtConcurrent::run([sourcePath, copy, maxSize, quality]() {
            QImageReader reader(sourcePath);
            // Applies the orientation kept in the picture's metadata; without it a photo taken
            // sideways could be written sideways.
            reader.setAutoTransform(true);
            QImage image = reader.read();
            if (image.isNull())
                return false;
            // Pictures are only ever shrunk. With a maxSize of 800 x 0, one of 1600 x 1200 is
            // fitted into 800 x 1200 and becomes 800 x 600, while one of 600 x 3000 keeps its
            // size.
            const int maxHeight = maxSize.height() > 0 ? maxSize.height() : image.height();
            if (image.width() > maxSize.width() || image.height() > maxHeight)
                image = image.scaled(QSize(maxSize.width(), maxHeight), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (image.hasAlphaChannel()) {
                // JPEG has no transparency: see-through parts become white, not black.
                QImage flat(image.size(), QImage::Format_RGB32);
                flat.fill(Qt::white);
                QPainter painter(&flat);
                painter.drawImage(0, 0, image);
                painter.end();
                image = flat;
            }
            QDir().mkpath(QFileInfo(copy).absolutePath());
            // The data goes to a temporary file that takes the final name only at commit, so a
            // return before that leaves no half-written copy.
            QSaveFile file(copy);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QImageWriter writer(&file, "jpg");
            writer.setQuality(quality);
            if (!writer.write(image.convertToFormat(QImage::Format_RGB32)) || !file.commit())
                return false;
            PrivateFiles::restrictFile(copy);
            return true;
        });
        if (!written)
            co_return std::nullopt;
        if (oldPath && !oldPath->isEmpty() && *oldPath != copy && oldPath->contains(prefix + QLatin1Char('_'))
            && isInsideFolder(*oldPath, documents))
            co_await removeFileAsync(*oldPath);
        co_return copy;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QString> persistPickedPicture(QString sourcePath, QString prefix, QSize maxSize, int quality,
                                          std::optional<QString> oldPath)
{
    // The older path is handed to both calls, since the scaler deletes it only after its own copy
    // is written.
    if (auto scaled = co_await persistScaledImage(sourcePath, prefix, maxSize, quality, oldPath))
        co_return *scaled;
    co_return co_await persistPickedImage(sourcePath, prefix, oldPath);
}

}  // namespace ledgio
