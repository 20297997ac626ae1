#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>

#include <optional>

namespace ledgio {

// Keeps a copy of a picked image in the documents folder as
// "<prefix>_<milliseconds>.<extension>" and gives its path; the source path
// when the copy cannot be made. The extension comes from the file name (1 to
// 5 letters or digits, in lower case), else "jpg". `oldPath`, a previous copy
// with the same prefix inside the documents folder, is deleted.
QCoro::Task<QString> persistPickedImage(QString sourcePath, QString prefix, std::optional<QString> oldPath = {});

// Like persistPickedImage, but the copy is the picture scaled down, keeping
// its proportions, to fit `maxSize` (a height of 0 leaves the height free) and
// written as JPEG of that quality over white: "<prefix>_<milliseconds>.jpg".
// Nothing when the picture cannot be read or written.
QCoro::Task<std::optional<QString>> persistScaledImage(QString sourcePath, QString prefix, QSize maxSize, int quality,
                                                       std::optional<QString> oldPath = {});

// A picked picture kept as a scaled copy (persistScaledImage); a picture the
// scaler cannot read is copied as it is (persistPickedImage).
QCoro::Task<QString> persistPickedPicture(QString sourcePath, QString prefix, QSize maxSize, int quality,
                                          std::optional<QString> oldPath = {});

}  // namespace ledgio
