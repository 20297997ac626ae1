/*
 * Reads the language preference afresh on each call, with Arabic also standing in when no
 * preferences plug-in is registered, and finds the dialogs' parent window.
 */
#include "plugin_texts.h"

#include "core/platform/preferences.h"

#include <QApplication>

namespace ledgio {

QString PluginTexts::language()
{
    QString language = QStringLiteral("ar");
    if (auto* preferences = PlatformRegistry::instance().find<Preferences>(PluginKind::Preferences))
        language = preferences->getString("language").value_or(language);
    return language;
}

QWidget* PluginTexts::dialogParent()
{
    return QApplication::activeWindow();
}

}  // namespace ledgio
