#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace ledgio {

// File work off the interface thread.

// The whole file, or nothing when it cannot be read.
QCoro::Task<std::optional<QByteArray>> readFileAsync(QString path);
// Who may read a file written: the user's usual modes (files he saves for
// himself), or him alone (copies kept in the application's folders).
enum class FileModes { Usual, OwnerOnly };

// Writes the whole file atomically and flushed; false on any failure.
QCoro::Task<bool> writeFileAsync(QString path, QByteArray bytes, FileModes modes = FileModes::Usual);
// Removes the file when it exists; failures are ignored.
QCoro::Task<> removeFileAsync(QString path);

// Whether `path` lies inside `folder` once both are made absolute and clean.
bool isInsideFolder(const QString& path, const QString& folder);

// Whether `path` lies inside the documents folder, whether or not a file is
// there yet. False while no documents folder is known.
bool isInDocumentsFolder(const QString& path);

// Whether `path` names an existing file inside `folder`, links followed.
bool isFileInside(const QString& path, const QString& folder);

// Whether a stored path names an existing file inside the documents folder,
// links followed. Only such a file is read or shown (a logo, a picture, an
// attachment): a stored path may have come from another computer. False
// while no documents folder is known.
bool isDocumentsFile(const QString& path);

}  // namespace ledgio
