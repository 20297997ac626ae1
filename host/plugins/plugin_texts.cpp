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
    if (language == QLatin1String("fr"))
        return fr;
    return language == QLatin1String("en") ? en : ar;
}

QWidget* PluginTexts::dialogParent()
{
    return QApplication::activeWindow();
}

}  // namespace ledgio
