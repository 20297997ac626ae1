/*
 * Lets the user pick one image in a file dialog that opens in the pictures folder, and gives its
 * path, or nothing when the dialog is cancelled.
 */
#include "dialog_file_selector.h"

#include "plugin_texts.h"

#include "l10n/app_localizations.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

namespace ledgio {

QString DialogFileSelector::imageFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString suffix = QString::fromLatin1(format).toLower();
        // Both cases are listed because name filters may be matched case-sensitively: "png" gives
        // "*.png" and "*.PNG".
        patterns << QStringLiteral("*.") + suffix << QStringLiteral("*.") + suffix.toUpper();
    }
    patterns.removeDuplicates();
    return LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.images")) + QStringLiteral(" (")
           + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> DialogFileSelector::pickImage()
{
    const QString title = LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.choose_image"));
    // This blocks in the dialog's own event loop, so the task is already complete when the caller
    // gets it.
    const QString path = QFileDialog::getOpenFileName(
            PluginTexts::dialogParent(), title,
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), imageFilter());
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

}  // namespace ledgio
