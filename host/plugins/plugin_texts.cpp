#include "plugin_texts.h"

#include "l10n/app_localizations.h"
#include "core/platform/preferences.h"

#include <QApplication>

namespace ledgio {

QString PluginTexts::pick(const QString& ar, const QString& en, const QString& fr)
{
    QString language = QStringLiteral("ar");
    if (auto* preferences = PlatformRegistry::instance().find<Preferences>(PluginKind::Preferences))
        language = preferences->getString("language").value_or(language);
    return pickByLanguage(language, ar, en, fr);
}

QWidget* PluginTexts::dialogParent()
{
    return QApplication::activeWindow();
}

}  // namespace ledgio
