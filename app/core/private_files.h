#pragma once

#include <QString>

namespace ledgio {

// The data and configuration folders hold the books and the password hashes:
// they and everything in them are for the computer user who runs Ledgio
// alone (folders 0700, files 0600). Files the user saves for himself
// (exports, PDFs) keep his usual modes and never go through here.
namespace PrivateFiles {

constexpr int kFolderMode = 0700;
constexpr int kFileMode = 0600;

// Makes the folder (and any missing parent) and gives the folder itself
// mode 0700, also when it was there already with wider modes. False when
// it cannot be made.
bool makeFolder(const QString& path);

// Gives a file mode 0600 when it exists.
void restrictFile(const QString& path);

// Creates an empty file with mode 0600 when it is missing, so that a
// library that creates it with wider modes finds it made; an existing file
// is given mode 0600. False when it cannot be made.
bool createFile(const QString& path);

// The folder and every folder in it 0700, every file in them 0600. Links are
// neither followed nor changed.
void secureFolder(const QString& path);

// The mode bits (0777) of a file or folder, or -1 when it is missing.
int modeOf(const QString& path);

}  // namespace PrivateFiles

}  // namespace ledgio
