/*
 * Keeps two maker functions in static storage and calls them to build the side panels. provide()
 * fills both; while one is empty, its panel function returns nullptr. The openers wrap this in
 * callbacks that build a panel at each call and hand it to DesktopLayout.
 */
#include "kit/shell_panels.h"

#include "core/detached.h"
#include "kit/desktop_layout.h"

#include <QPointer>

namespace ledgio {

namespace {

// Built on first use, so it exists however early provide() is called.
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

std::function<void()> ShellPanels::notificationsOpener(QWidget* context, AppState& state, QString category)
{
    // The context is watched and may die first, but state is held by reference and must outlive
    // the callback.
    return [self = QPointer<QWidget>(context), &state, category] {
        if (!self)
            return;
        // The maker is looked up at call time, so an opener made before provide() works after it.
        if (QWidget* panel = notifications(state, category))
            detached(DesktopLayout::showSidePanel(self, panel));
    };
}

std::function<void()> ShellPanels::settingsOpener(QWidget* context, AppState& state)
{
    return [self = QPointer<QWidget>(context), &state] {
        if (!self)
            return;
        if (QWidget* panel = settings(state))
            detached(DesktopLayout::showSidePanel(self, panel));
    };
}

}  // namespace ledgio
