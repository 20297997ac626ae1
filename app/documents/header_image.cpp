/*
 * Copies a picked picture for the document header and shrinks the copy on a worker thread, so the
 * interface does not wait for the scaling.
 */
#include "documents/header_image.h"

#include "core/file_io.h"
#include "core/image_store.h"
#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace ledgio {

namespace {

constexpr int kLargestSide = 1000;
constexpr int kQuality = 90;

// Scales the copy in place when it is larger than the header needs; a
// picture that cannot be read or written again stays as copied.
void fitInPlace(const QString& path)
{
    QImageReader reader(path);
    // The orientation stored beside the pixels is applied now, as the rewritten picture would not
    // carry it.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull() || (image.width() <= kLargestSide && image.height() <= kLargestSide))
        return;
    // The longer side becomes 1000: 4000 × 3000 gives 1000 × 750.
    image = image.scaled(QSize(kLargestSide, kLargestSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The new picture takes the copy's place only at commit(); a failed write leaves the copy
    // whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QImageWriter writer(&file, format);
    writer.setQuality(kQuality);
    if (writer.write(image))
        file.commit();
}

}  // namespace

QCoro::Task<std::optional<QString>> keepHeaderImage(QString sourcePath, QString kind)
{
    const QString copy = co_await persistPickedImage(sourcePath, QStringLiteral("org_") + kind);
    // The same path back means there is no copy, and scaling would overwrite the user's own
    // picture.
    if (copy == sourcePath)
        co_return std::nullopt;
    co_await QtConcurrent::run([copy] { fitInPlace(copy); });
    co_return copy;
}

bool headerImageShown(const QString& path)
{
    return isDocumentsFile(path);
}

}  // namespace ledgio
