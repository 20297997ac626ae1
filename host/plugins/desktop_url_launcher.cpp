/*
 * Hands addresses to the desktop and tells beforehand whether one has a handler. canOpen() answers
 * for common schemes directly; for others it reads the files from handlerFiles() in turn until
 * declaresHandler() finds an entry.
 */
#include "desktop_url_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace ledgio {

bool DesktopUrlLauncher::openExternal(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

QStringList DesktopUrlLauncher::handlerFiles()
{
    QStringList files;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        files << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
        files << QDir(folder).filePath(QStringLiteral("mimeinfo.cache"));
    }
    return files;
}

bool DesktopUrlLauncher::declaresHandler(const QString& fileText, const QString& mimeType)
{
    const QString prefix = mimeType + QLatin1Char('=');
    for (const QStringView line : QStringView(fileText).split(QLatin1Char('\n'))) {
        const QStringView trimmed = line.trimmed();
        // The prefix ends in "=", so "tel" does not match a longer scheme.
        // "x-scheme-handler/tel=phone.desktop;" counts, while an empty value or a lone ";" names
        // no handler.
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive) && trimmed.size() > prefix.size()
            && trimmed.mid(prefix.size()).trimmed() != QLatin1String(";"))
            return true;
    }
    return false;
}

bool DesktopUrlLauncher::canOpen(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
        || scheme == QLatin1String("file"))
        return true;
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme;
    for (const QString& path : handlerFiles()) {
        QFile file(path);
        // Many listed files need not exist: a missing one has size 0 and then fails to open. Like
        // one above 4 MiB, it is passed over and the search goes on.
        if (file.size() > 4 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        if (declaresHandler(QString::fromUtf8(file.readAll()), mimeType))
            return true;
    }
    return false;
}

}  // namespace ledgio
