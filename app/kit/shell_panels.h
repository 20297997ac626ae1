#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ledgio {

class AppState;

// The side panels that every module frame opens from its top bar but that
// belong to the shell (settings, notifications). The shell provides them
// when it is loaded, so that modules never include the shell.
class ShellPanels
{
public:
    using SettingsMaker = std::function<QWidget*(AppState&)>;
    using NotificationsMaker = std::function<QWidget*(AppState&, const QString& category)>;

    static void provide(SettingsMaker settings, NotificationsMaker notifications);

    // nullptr when no shell is loaded.
    static QWidget* settings(AppState& state);
    static QWidget* notifications(AppState& state, const QString& category);

    // What a frame's bell and settings buttons do: open the panel at the
    // side of `context`, while it lives and a shell is loaded.
    static std::function<void()> notificationsOpener(QWidget* context, AppState& state, QString category);
    static std::function<void()> settingsOpener(QWidget* context, AppState& state);
};

}  // namespace ledgio
