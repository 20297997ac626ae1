#include "kit/shell_panels.h"

namespace ledgio {

namespace {

ShellPanels::SettingsMaker& settingsMaker()
{
    static ShellPanels::SettingsMaker maker;
    return maker;
}

ShellPanels::NotificationsMaker& notificationsMaker()
{
    static ShellPanels::NotificationsMaker maker;
    return maker;
}

}  // namespace

void ShellPanels::provide(SettingsMaker settings, NotificationsMaker notifications)
{
    settingsMaker() = std::move(settings);
    notificationsMaker() = std::move(notifications);
}

QWidget* ShellPanels::settings(AppState& state)
{
    return settingsMaker() ? settingsMaker()(state) : nullptr;
}

QWidget* ShellPanels::notifications(AppState& state, const QString& category)
{
    return notificationsMaker() ? notificationsMaker()(state, category) : nullptr;
}

}  // namespace ledgio
